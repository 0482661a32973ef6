#pragma once
// A list of named script values with optional two-dimensional arrays: an instance's own
// variables, the globals, or the var locals of one run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "code/Code_Text.h"

#include "code/Code_Main.h"

class CStream;

// Flat array index i * 32000 + j.
constexpr int32_t Variable_RowLength = 32000;

// An array element in 16 bytes: a real in place, any other value on the heap.
class RElement {
 public:
  RElement() = default;
  RElement(const RElement& o)
      : e_val(o.e_val), e_other(o.e_other ? std::make_unique<RValue>(*o.e_other) : nullptr) {}
  RElement(RElement&&) noexcept = default;
  RElement& operator=(const RElement& o) {
    if (this != &o) Set(o.e_other ? *o.e_other : Code_Real(o.e_val));
    return *this;
  }
  RElement& operator=(RElement&&) noexcept = default;

  void Get(RValue& v) const {
    if (e_other)
      v = *e_other;
    else
      Code_SetReal(v, e_val);
  }
  // The real held, or nullptr for another value.
  const double* Real() const { return e_other ? nullptr : &e_val; }
  void SetReal(double x) {
    e_val = x;
    e_other.reset();
  }
  void Set(const RValue& v) {
    if (v.kind == vkReal) {
      e_val = v.val;
      e_other.reset();
    } else if (e_other) {
      *e_other = v;
    } else {
      e_other = std::make_unique<RValue>(v);
    }
  }

 private:
  double e_val = 0.0;
  std::unique_ptr<RValue> e_other;
};

// What a read or write of the simple value touches comes first, within 32 bytes.
struct RVariable {
  int32_t ind = 0;                        // variable id
  uint64_t stamp = Code_Text_NewStamp();  // changes whenever simplevalue is written
  RValue simplevalue;                     // flat index 0
  // flat index k > 0 is element k mod 32000 of row k div 32000; element 0 of row 0 is unused
  std::vector<std::vector<RElement>> value;

  void Touch() { stamp = Code_Text_NewStamp(); }
  // Index 0 writes the simple value; otherwise rows and elements grow, zero-filled.
  void Set(int32_t arr_ind, const RValue& val);
  // False when the row or column is negative or beyond what exists.
  bool Get(int32_t arr_ind, RValue& val) const;
  // Element column of row (not the simple value): the rows and the row grow as for Set.
  void SetElement(size_t row, size_t column, const RValue& val);
  // The element when it exists, else nullptr.
  const RElement* Element(size_t row, size_t column) const {
    if (row >= value.size() || column >= value[row].size()) return nullptr;
    return &value[row][column];
  }
  RElement* Element(size_t row, size_t column) {
    return const_cast<RElement*>(static_cast<const RVariable*>(this)->Element(row, column));
  }
  // Hands the rows' storage back for later arrays.
  void DropRows();
};

// Variables keep their addresses while the list only grows. A list's epoch changes whenever
// variables may go away (Clear, Assign, loading, destruction) and no two lists ever share one, so
// an address remembered with the epoch stays valid while the list shows that epoch. The first few
// variables live in the list itself and are found by a scan of their ids, so an instance with few
// variables reads them from its own memory (the first one's simple value in the cache line of the
// count and the ids); beyond those an index on the id finds every variable.
class CVariableList {
 public:
  CVariableList() : v_epoch(NewEpoch()) {}
  CVariableList(const CVariableList& o) : CVariableList() { CopyFrom(o); }
  CVariableList& operator=(const CVariableList& o) {
    if (this != &o) Assign(o);
    return *this;
  }
  ~CVariableList();

  void Clear();
  void Assign(const CVariableList& val);  // deep copy
  // Creates the variable (real 0) when absent; grows its rows and elements, zero-filled.
  void SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val) {
    Obtain(var_ind).Set(arr_ind, val);
  }
  // False when absent or outside what exists, unless uninitialised reads give 0.
  bool GetVar(int32_t var_ind, int32_t arr_ind, RValue& val);
  void Init(int32_t var_ind);  // creates with real 0 when absent

  // The variable with that id, or nullptr.
  RVariable* Locate(int32_t var_ind) {
    if (v_count <= kNear) {
      for (int32_t k = 0; k < v_count; ++k)
        if (v_nearIds[static_cast<size_t>(k)] == var_ind)
          return &v_near[static_cast<size_t>(k)].var;
      return nullptr;
    }
    const size_t mask = index_.size() - 1;
    for (size_t s = Slot(var_ind, mask);; s = (s + 1) & mask) {
      RVariable* v = index_[s];
      if (!v || v->ind == var_ind) return v;
    }
  }
  // The variable with that id when it is the one at place near among the first variables
  // (near may be any number), else nullptr.
  RVariable* NearAt(int32_t near, int32_t var_ind) {
    if (static_cast<uint32_t>(near) >= static_cast<uint32_t>(std::min(v_count, kNear)))
      return nullptr;
    const size_t k = static_cast<size_t>(near);
    return v_nearIds[k] == var_ind ? &v_near[k].var : nullptr;
  }
  // The place of v among the first variables, -1 when it is not one of them.
  int32_t NearIndex(const RVariable* v) const {
    for (int32_t k = 0; k < std::min(v_count, kNear); ++k)
      if (&v_near[static_cast<size_t>(k)].var == v) return k;
    return -1;
  }
  // The variable with that id, made (real 0) when absent.
  RVariable& Obtain(int32_t var_ind) {
    RVariable* v = Locate(var_ind);
    return v ? *v : Add(var_ind);
  }
  uint64_t Epoch() const { return v_epoch; }

  void SaveToStream(CStream& str) const;
  // Clears first; false on a bad version, a count that the stream cannot hold, or a short stream.
  bool LoadFromStream(CStream& str);

  int32_t Count() const { return v_count; }
  // In creation order, which is the stream order.
  const RVariable& Item(int32_t n) const {
    return n < kNear ? v_near[static_cast<size_t>(n)].var
                     : (*v_far)[static_cast<size_t>(n - kNear)];
  }

 private:
  static constexpr int32_t kNear = 4;  // variables held in the list itself
  // Storage for one variable, which exists only while its number is below the count.
  union RNearSlot {
    RNearSlot() {}
    ~RNearSlot() {}
    RVariable var;
  };

  static uint64_t NewEpoch();
  static size_t Slot(int32_t id, size_t mask) {
    return (static_cast<uint32_t>(id) * 2654435769u >> 7) & mask;
  }
  // The list's fields in stream order, for reading and writing
  // (runner/foundation/Support_Fields.h).
  template <typename Self, typename Io>
  static bool Fields(Self& r, Io&& io);
  RVariable& Add(int32_t var_ind);
  // The next variable, made from args, then entered under its id once that is set.
  template <typename... Args>
  RVariable& Emplace(Args&&... args);
  void Enter(RVariable& v);
  void CopyFrom(const CVariableList& o);  // into an empty list
  void Reindex();                         // the index anew, for the variables as they stand
  void Drop();                            // rows handed back, variables gone, a new epoch
  RVariable& At(int32_t n) { return const_cast<RVariable&>(Item(n)); }

  int32_t v_count = 0;
  std::array<int32_t, kNear> v_nearIds{};  // ids of the first variables, for the scan
  uint64_t v_epoch;
  std::array<RNearSlot, kNear> v_near;
  std::unique_ptr<std::deque<RVariable>> v_far;  // the variables after the first kNear; never moved
  std::vector<RVariable*>
      index_;  // once the count passes kNear: open addressing on the id; nullptr empty
};
