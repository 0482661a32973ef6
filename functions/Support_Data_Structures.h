#pragma once
// The six containers behind the ds_ built-ins: stack, queue, list, sorted map, priority queue and
// grid of script values. They share one comparison of values and each turns its whole content
// into a typed record in the stream's hexadecimal text form and back. They know nothing of ids
// or error messages. Values are held whole (RDS_Value): the record gives both fields of every
// value, kind, real and text, and copies keep both.
//
// ReadFromString: false, and nothing changed, when the text holds another class's record. A text
// that is not a whole record of the class (odd characters, cut short, counts or indices that the
// bytes cannot hold, a value kind other than real or string) raises EStreamError, and the
// structure is left exactly as it was: the record is read aside and taken only when whole.
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code/Code_Main.h"
#include "functions/Builtins_Context.h"
#include "functions/Support_DS_Index.h"
#include "functions/Support_DS_Tree.h"
#include "functions/Support_DS_Value.h"

// The tolerance of DS_Compare for reals is DS_Precision, in RBuiltins (Builtins_Context.h).
void DS_Set_Precision(double x);  // stores |x|

// The sign orders a against b; 0 is equal. Reals within the tolerance are equal (with tolerance
// 0: within 1e-12 relative, at least 1e-12); strings compare by UTF-16 code units; every real
// comes before every string. NaN equals NaN and comes after every other real.
int DS_Compare_Values(const RValue& a, const RValue& b);
// The same; two reals whose difference is finite, under a tolerance above 0, are decided inline,
// since every search, sort and priority choice compares through here.
inline int DS_Compare(const RValue& a, const RValue& b) {
  if (a.kind == vkReal && b.kind == vkReal) {
    const double d = a.val - b.val;
    const double precision = Builtins().DS_Precision;
    if (precision > 0 && std::isfinite(d)) return d > precision ? 1 : d < -precision ? -1 : 0;
  }
  return DS_Compare_Values(a, b);
}

// What a grid cell does with a value: op 1 set (the kind and its field; the other field stays),
// 2 add (text appended; set when the kinds differ), 3 multiply (reals only).
void DS_Value_Operation(int32_t op, RValue& cell, const RValue& val);

class CDS_Stack {
 public:
  CDS_Stack() = default;
  CDS_Stack(const CDS_Stack&) = delete;
  CDS_Stack& operator=(const CDS_Stack&) = delete;

  void Clear();
  bool Empty() const { return i_val.empty(); }
  int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
  void Assign(const CDS_Stack& data);
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  void Push(const RValue& val);
  RValue Pop();        // the real 0 when empty
  RValue Top() const;  // the real 0 when empty

 private:
  std::vector<RDS_Value> i_val;  // element 0 is the bottom
};

// The queue's array is longer than its values: it grows to the end index + 16, keeps its consumed
// slots before the head until it compacts, and is written whole by the string form.
class CDS_Queue {
 public:
  CDS_Queue() = default;
  CDS_Queue(const CDS_Queue&) = delete;
  CDS_Queue& operator=(const CDS_Queue&) = delete;

  void Clear();
  bool Empty() const { return i_first == i_last; }
  int32_t Size() const { return i_first - i_last; }
  void Assign(const CDS_Queue& data);
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  void Enqueue(const RValue& val);
  // The head, removed (the real 0 when empty); then the values move to the front once more than
  // 16 slots, and more than half of the used ones, are consumed.
  RValue Dequeue();
  RValue Head() const;  // the real 0 when empty
  RValue Tail() const;  // the last enqueued value; the real 0 when empty

 private:
  int32_t i_first = 0;           // one past the last enqueued value
  int32_t i_last = 0;            // the head
  std::vector<RDS_Value> i_val;  // consumed slots before the head and spare ones behind the end
};

class CDS_List {
 public:
  CDS_List() = default;
  CDS_List(const CDS_List&) = delete;
  CDS_List& operator=(const CDS_List&) = delete;

  void Clear();
  bool Empty() const { return i_val.empty(); }
  int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
  void Assign(const CDS_List& data);
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  // Positions outside the list are ignored (Insert takes 0..count). The calls that games make
  // most often are written here, to be inlined.
  void Add(const RValue& val) { i_val.push_back(val); }
  void Insert(int32_t ind, const RValue& val);
  void Replace(int32_t ind, const RValue& val) {
    if (ind >= 0 && ind < Size()) i_val[static_cast<size_t>(ind)] = val;
  }
  void Delete(int32_t ind);
  int32_t Find(const RValue& val) const;  // lowest equal position, or -1
  RValue GetValue(int32_t ind) const {    // the real 0 outside the list
    if (ind < 0 || ind >= Size()) return RValue();
    return i_val[static_cast<size_t>(ind)];
  }
  // Stable when ascending; descending puts equal values in the reverse of their order.
  void Sort(bool ascend);
  void Shuffle();  // 8 x count swaps drawn from the shared random generator

 private:
  std::vector<RDS_Value> i_val;
};

// Keys ascending by DS_Compare; equal keys may occur more than once, in the order of adding.
// The pairs live in one B+ tree, so every operation is logarithmic. Beside it a hash index holds
// the value of the first pair of each exact key, and answers the lookups of a key that is there,
// as long as no two keys are equal by DS_Compare without being the same value: the first equal
// key is then the first pair of that very key.
//
// While every key is plain (a whole real below 10^9 in size under a tolerance below 1, or a text
// of ASCII characters), no two keys are equal without being the same, and a plain key the index
// lacks is not there. An add then goes only into the index and a pending run in the order of
// adding; the first operation that needs the order sorts the run stably and merges it into the
// tree behind the equal keys there, which puts every pair where an add into the tree would have.
class CDS_Map {
 public:
  CDS_Map() = default;
  CDS_Map(const CDS_Map&) = delete;
  CDS_Map& operator=(const CDS_Map&) = delete;

  void Clear();
  bool Empty() const { return Size() == 0; }
  int32_t Size() const { return i_pairs.Size() + static_cast<int32_t>(i_pending.size()); }
  void Assign(const CDS_Map& data);
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  void Add(const RValue& key, const RValue& val);      // behind the keys equal to key
  void Replace(const RValue& key, const RValue& val);  // the first equal key's value; else nothing
  void Delete(const RValue& key);                      // the first pair with an equal key
  bool Exists(const RValue& key) const;
  RValue Find(const RValue& key) const;          // the first equal key's value, or the real 0
  RValue FindPrevious(const RValue& key) const;  // the largest key below key, or the real 0
  RValue FindNext(const RValue& key) const;      // the smallest key above key, or the real 0
  RValue FindFirst() const;
  RValue FindLast() const;

 private:
  struct RPair {
    RDS_Value key;
    RDS_Value val;
  };

  // The first pair whose key is equal to key, the pending pairs merged first; invalid when there
  // is none.
  CDS_Tree::RPosition FindEqual(const RValue& key) const;
  // Whether the index holds key, its value copied into val when val is given; when not, missing
  // tells whether key is known not to be there without a search (plain, among plain keys).
  bool Indexed(const RValue& key, RValue* val, bool& missing) const;
  // Whether the index serves, rebuilt first when the precision changed since it was made.
  bool Indexing() const;
  void Rebuild() const;
  void Unindex() const;
  void Settle() const;  // the pending pairs merged into the tree

  // A pair added behind the tree's pairs: a real key and a real value, or the place of the pair
  // in i_added.
  struct RPending {
    double key;
    double val;
    int32_t added;  // -1: the reals key and val
  };

  mutable CDS_Tree i_pairs;
  mutable std::vector<RPending> i_pending;  // in the order of adding
  mutable std::vector<RPair> i_added;       // the pending pairs not of two reals
  mutable CDS_Index i_index;
  mutable bool i_indexing = true;  // false once two keys are equal but not the same
  mutable bool i_plain = true;     // whether every key is plain
  mutable double i_precision = Builtins().DS_Precision;  // the precision the index was checked with
};

// Pairs of value and priority kept unsorted in array order (a removed pair's place takes the last
// pair). Among equal priorities the pair at the lowest array index is chosen. An index of the
// array by priority finds the minimum and maximum in logarithmic time as long as no two
// priorities are equal by DS_Compare without being the same value: the tolerance then orders
// them truly. Once two are (a chain of priorities each within the tolerance of the next has no
// true order), the index is given up and the minimum and maximum are found by a scan of the
// array, as the index would find them otherwise.
class CDS_Priority {
 public:
  CDS_Priority();
  CDS_Priority(const CDS_Priority&) = delete;
  CDS_Priority& operator=(const CDS_Priority&) = delete;

  void Clear();
  bool Empty() const { return i_val.empty(); }
  int32_t Size() const { return static_cast<int32_t>(i_val.size()); }
  void Assign(const CDS_Priority& data);
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  void Add(const RValue& val, const RValue& priority);
  void Change(const RValue& val, const RValue& priority);  // the first equal value's priority
  RValue Find(const RValue& val) const;  // the first equal value's priority, or the real 0
  void Delete(const RValue& val);        // the first pair with an equal value
  RValue FindMin();                      // the real 0 when empty
  RValue FindMax();
  RValue DeleteMin();
  RValue DeleteMax();

 private:
  // Orders array indices by priority, then by index; a probe stands before its equal priorities.
  struct RProbe {
    const RValue* priority;
  };
  struct ROrder {
    using is_transparent = void;
    const std::vector<RDS_Value>* priority;
    bool operator()(int32_t a, int32_t b) const;
    bool operator()(int32_t a, RProbe b) const {
      return DS_Compare((*priority)[a], *b.priority) < 0;
    }
    bool operator()(RProbe a, int32_t b) const {
      return DS_Compare(*a.priority, (*priority)[b]) <= 0;
    }
  };
  using TOrder = std::multiset<int32_t, ROrder>;

  int32_t IndexOf(const RValue& val) const;  // the first equal value, or -1
  // Whether the index serves, built again first when the precision changed since.
  bool Indexing();
  void Rebuild();
  void Index(int32_t k);  // pair k into the index; given up when its priority is near a neighbour's
  void Unindex();
  // The pair a scan from slot 0 chooses: the smallest (sign -1) or largest (+1) priority; -1 when
  // empty.
  int32_t Scan(int sign) const;
  int32_t MinIndex();
  int32_t MaxIndex();
  RValue RemoveAt(int32_t k);

  std::vector<RDS_Value> i_val;
  std::vector<RDS_Value> i_priority;  // the priority of i_val[k] is i_priority[k]
  TOrder i_order;
  std::vector<TOrder::iterator> i_where;  // the index entry of pair k
  bool i_indexing = true;                 // false once two priorities are near but not the same
  double i_precision = -1;                // the precision the index was built with
};

// The sum, maximum, minimum and count of the real cells of a region or disk.
struct RDS_Cells {
  double sum = 0;
  double max = -100000000;
  double min = 100000000;
  int64_t count = 0;
  double Mean() const { return count > 0 ? sum / static_cast<double>(count) : 0.0; }
};

// Where a grid search found its value.
struct RDS_Found {
  bool found = false;
  int64_t x = 0;
  int64_t y = 0;
};

// Cells (x, y): x the column, y the row. Regions take their corners in either order; disks are
// the cells within r of a centre. Both are visited column by column, x then y ascending.
// A cell is kept whole: set to a value of the other kind it keeps its old field (a text under a
// real), and copies, shuffles, resizes and the string form carry both fields.
class CDS_Grid {
 public:
  CDS_Grid() = default;
  CDS_Grid(const CDS_Grid&) = delete;
  CDS_Grid& operator=(const CDS_Grid&) = delete;

  int32_t Width() const { return i_w; }
  int32_t Height() const { return i_h; }
  void Assign(const CDS_Grid& data);  // takes the size too
  std::string WriteToString() const;
  bool ReadFromString(std::string_view str);

  // Cells inside both sizes keep their values, new ones are the real 0; a negative size is 0.
  // False, and the grid unchanged, when w x h cells cannot be had.
  bool Resize(int64_t w, int64_t h);
  void Clear(const RValue& val);  // every cell a copy of val
  void Cell_Operation(int32_t op, int64_t x, int64_t y, const RValue& val);
  void Region_Operation(int32_t op, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                        const RValue& val);
  void Disk_Operation(int32_t op, double x, double y, double r, const RValue& val);
  // op on this grid's cells with a region of source (which may be this grid), its top-left at
  // (xpos, ypos); every source cell is read before it is overwritten.
  void Grid_Operation(int32_t op, const CDS_Grid& source, int64_t x1, int64_t y1, int64_t x2,
                      int64_t y2, int64_t xpos, int64_t ypos);
  RValue Get_Cell(int64_t x, int64_t y) const;  // the real 0 outside the grid

  RDS_Cells Region_Cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
  RDS_Cells Disk_Cells(double x, double y, double r) const;
  double Get_Sum(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    return Region_Cells(x1, y1, x2, y2).sum;
  }
  double Get_Max(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    return Region_Cells(x1, y1, x2, y2).max;
  }
  double Get_Min(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    return Region_Cells(x1, y1, x2, y2).min;
  }
  double Get_Mean(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    return Region_Cells(x1, y1, x2, y2).Mean();
  }
  double Get_Disk_Sum(double x, double y, double r) const { return Disk_Cells(x, y, r).sum; }
  double Get_Disk_Max(double x, double y, double r) const { return Disk_Cells(x, y, r).max; }
  double Get_Disk_Min(double x, double y, double r) const { return Disk_Cells(x, y, r).min; }
  double Get_Disk_Mean(double x, double y, double r) const { return Disk_Cells(x, y, r).Mean(); }

  // The first cell equal to val in visiting order.
  RDS_Found Value_Find(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const RValue& val) const;
  RDS_Found Value_Disk_Find(double x, double y, double r, const RValue& val) const;
  bool Value_Exists(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const RValue& val) const {
    return Value_Find(x1, y1, x2, y2, val).found;
  }
  int64_t Value_X(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const RValue& val) const {
    return Value_Find(x1, y1, x2, y2, val).x;
  }
  int64_t Value_Y(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const RValue& val) const {
    return Value_Find(x1, y1, x2, y2, val).y;
  }
  bool Value_Disk_Exists(double x, double y, double r, const RValue& val) const {
    return Value_Disk_Find(x, y, r, val).found;
  }
  int64_t Value_Disk_X(double x, double y, double r, const RValue& val) const {
    return Value_Disk_Find(x, y, r, val).x;
  }
  int64_t Value_Disk_Y(double x, double y, double r, const RValue& val) const {
    return Value_Disk_Find(x, y, r, val).y;
  }

  void Shuffle();  // 8 x width x height swaps drawn from the shared random generator

 private:
  RDS_Value& Cell(int64_t x, int64_t y) { return i_val[static_cast<size_t>(x * i_h + y)]; }
  const RDS_Value& Cell(int64_t x, int64_t y) const {
    return i_val[static_cast<size_t>(x * i_h + y)];
  }
  // Calls visit(x, y, cell) over the region or disk until it returns false.
  template <class G, class F>
  static void Region(G& grid, int64_t x1, int64_t y1, int64_t x2, int64_t y2, F visit);
  template <class G, class F>
  static void Disk(G& grid, double x, double y, double r, F visit);

  int32_t i_w = 0;
  int32_t i_h = 0;
  std::vector<RDS_Value> i_val;  // column by column: cell (x, y) at x * i_h + y
};
