#include "functions/Support_Data_Structures.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <new>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "functions/Builtins_Context.h"
#include "functions/Function_String.h"
#include "platform/process/Memory.h"
#include "platform/signal/Signal.h"
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Support_Stream.h"

void DS_Set_Precision(double x) { Builtins().DS_Precision = std::fabs(x); }

namespace {

int Compare_Reals(double a, double b) {
  if (a == b) return 0;
  if (std::isnan(a) || std::isnan(b)) return int{std::isnan(a)} - int{std::isnan(b)};
  if (std::isinf(a) || std::isinf(b)) return a < b ? -1 : 1;
  const double precision = Builtins().DS_Precision;
  const double tolerance =
      precision > 0 ? precision : std::max(1e-12, 1e-12 * std::min(std::fabs(a), std::fabs(b)));
  if (std::fabs(a - b) <= tolerance) return 0;
  return a < b ? -1 : 1;
}

// An emptied array gives its memory back.
void Release(std::vector<RDS_Value>& array) { std::vector<RDS_Value>().swap(array); }

// ---- the string form: a typed record in hexadecimal text ----

constexpr int32_t kStackHeader = 101, kQueueHeader = 201, kListHeader = 301, kMapHeader = 401,
                  kPriorityHeader = 501, kGridHeader = 601;
constexpr int64_t kValueBytes = 16;  // the shortest value record: kind, val and an empty str

// A value record: the kind, then both fields whatever the kind.
void Write_Value(CStream& s, const RValue& v) {
  s.WriteInteger(v.kind);
  s.WriteReal(v.val);
  s.WriteString(v.str);
}

template <class It>
void Write_Values(CStream& s, It first, It last) {
  for (; first != last; ++first) Write_Value(s, *first);
}

void Read_Value(CStream& s, RDS_Value& v) {
  v.kind = static_cast<RValueKind>(s.ReadInteger());
  if (v.kind != vkReal && v.kind != vkString)
    throw EStreamError("a value is neither a real nor a string");
  v.val = s.ReadReal();
  v.str = s.ReadString();
}

// n value records must fit in what is left of the stream before anything is allocated for them.
void Check_Records(const CStream& s, int64_t n) {
  if (n < 0 || n > static_cast<int64_t>(s.Remaining()) / kValueBytes)
    throw EStreamError("the record holds more values than the text");
}

std::vector<RDS_Value> Read_Values(CStream& s, int64_t n) {
  Check_Records(s, n);
  std::vector<RDS_Value> values(static_cast<size_t>(n));
  for (RDS_Value& v : values) Read_Value(s, v);
  return values;
}

template <class F>
std::string Write_Record(int32_t header, F body) {
  CStream s;
  s.WriteInteger(header);
  body(s);
  return s.ConvertToString();
}

// The text's bytes; true when they begin with header.
bool Open_Record(CStream& s, std::string_view str, int32_t header) {
  try {
    s.ConvertFromString(str);
  } catch (const std::invalid_argument& e) {
    throw EStreamError(e.what());
  }
  return s.ReadInteger() == header;
}

}  // namespace

int DS_Compare_Values(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return a.kind == vkReal ? -1 : 1;
  if (a.kind == vkString) return Function_String_Compare(a.str, b.str);
  return Compare_Reals(a.val, b.val);
}

void DS_Value_Operation(int32_t op, RValue& cell, const RValue& val) {
  if (op == 2 && cell.kind == val.kind) {
    if (cell.kind == vkReal)
      cell.val += val.val;
    else
      cell.str += val.str;
    return;
  }
  if (op == 3) {
    if (cell.kind == vkReal && val.kind == vkReal) cell.val *= val.val;
    return;
  }
  // Set: the kind and the field it selects; the other field keeps what it held.
  cell.kind = val.kind;
  if (val.kind == vkString)
    cell.str = val.str;
  else
    cell.val = val.val;
}

// ---- CDS_Stack ----

void CDS_Stack::Clear() { Release(i_val); }

void CDS_Stack::Assign(const CDS_Stack& data) { i_val = data.i_val; }

std::string CDS_Stack::WriteToString() const {
  return Write_Record(kStackHeader, [&](CStream& s) {
    s.WriteInteger(Size());
    Write_Values(s, i_val.begin(), i_val.end());
  });
}

bool CDS_Stack::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kStackHeader)) return false;
  i_val = Read_Values(s, s.ReadInteger());
  return true;
}

void CDS_Stack::Push(const RValue& val) { i_val.push_back(val); }

RValue CDS_Stack::Pop() {
  if (i_val.empty()) return RValue();
  RValue top = std::move(i_val.back());
  i_val.pop_back();
  return top;
}

RValue CDS_Stack::Top() const { return i_val.empty() ? RDS_Value() : i_val.back(); }

// ---- CDS_Queue ----

void CDS_Queue::Clear() {
  i_first = 0;
  i_last = 0;
  Release(i_val);
}

void CDS_Queue::Assign(const CDS_Queue& data) {
  i_first = data.i_first;
  i_last = data.i_last;
  i_val = data.i_val;
}

std::string CDS_Queue::WriteToString() const {
  return Write_Record(kQueueHeader, [&](CStream& s) {
    s.WriteInteger(i_first);
    s.WriteInteger(i_last);
    s.WriteInteger(static_cast<int32_t>(i_val.size()));
    Write_Values(s, i_val.begin(), i_val.end());
  });
}

bool CDS_Queue::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kQueueHeader)) return false;
  const int32_t first = s.ReadInteger();
  const int32_t last = s.ReadInteger();
  const int32_t n = s.ReadInteger();
  if (last < 0 || last > first || first > n)
    throw EStreamError("the queue's indices lie outside its slots");
  std::vector<RDS_Value> val = Read_Values(s, n);
  i_first = first;
  i_last = last;
  i_val = std::move(val);
  return true;
}

void CDS_Queue::Enqueue(const RValue& val) {
  if (static_cast<size_t>(i_first) >= i_val.size()) i_val.resize(static_cast<size_t>(i_first) + 16);
  i_val[static_cast<size_t>(i_first++)] = val;
}

RValue CDS_Queue::Dequeue() {
  RValue head;
  if (i_last != i_first) head = i_val[static_cast<size_t>(i_last++)];
  if (i_last > 16 && i_last > i_first / 2) {
    // Copies, not moves: the slots behind the values keep what they held.
    for (int32_t k = 0; k < i_first - i_last; ++k)
      i_val[static_cast<size_t>(k)] = i_val[static_cast<size_t>(k + i_last)];
    i_first -= i_last;
    i_last = 0;
  }
  return head;
}

RValue CDS_Queue::Head() const {
  return Empty() ? RDS_Value() : i_val[static_cast<size_t>(i_last)];
}

RValue CDS_Queue::Tail() const {
  return Empty() ? RDS_Value() : i_val[static_cast<size_t>(i_first - 1)];
}

// ---- CDS_List ----

void CDS_List::Clear() { Release(i_val); }

void CDS_List::Assign(const CDS_List& data) { i_val = data.i_val; }

std::string CDS_List::WriteToString() const {
  return Write_Record(kListHeader, [&](CStream& s) {
    s.WriteInteger(Size());
    Write_Values(s, i_val.begin(), i_val.end());
  });
}

bool CDS_List::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kListHeader)) return false;
  i_val = Read_Values(s, s.ReadInteger());
  return true;
}

void CDS_List::Insert(int32_t ind, const RValue& val) {
  if (ind >= 0 && ind <= Size()) i_val.insert(i_val.begin() + ind, val);
}

void CDS_List::Delete(int32_t ind) {
  if (ind >= 0 && ind < Size()) i_val.erase(i_val.begin() + ind);
}

int32_t CDS_List::Find(const RValue& val) const {
  for (size_t k = 0; k < i_val.size(); ++k)
    if (DS_Compare(i_val[k], val) == 0) return static_cast<int32_t>(k);
  return -1;
}

namespace {

// Whether two reals are equal by DS_Compare without being the same value. Such a pair makes
// equality something other than an equivalence (values each within the tolerance of the next
// may lie apart), and then only the insertion sort itself says where each value ends. Among
// sorted reals such a pair, if any, has one side by side.
bool Near_Reals(const std::vector<RDS_Value>& values) {
  std::vector<double> reals;
  for (const RDS_Value& v : values)
    if (v.kind == vkReal && !std::isnan(v.val)) reals.push_back(v.val);
  std::sort(reals.begin(), reals.end());
  for (size_t k = 1; k < reals.size(); ++k)
    if (reals[k] != reals[k - 1] && DS_Compare(Code_Real(reals[k - 1]), Code_Real(reals[k])) == 0)
      return true;
  return false;
}

// A sort that a signal stops throws this.
struct EStopped {};

void Stop_At_Signal() {
  if (Signal_Stopping()) throw EStopped{};
}

// Each place in turn is swapped down while the test holds: the value of the one before it
// compares above its value (ascending), or not above it (descending).
void Insertion_Sort(std::vector<size_t>& order, const std::vector<RDS_Value>& values, bool ascend) {
  for (size_t i = 1; i < order.size(); ++i)
    for (size_t j = i; j >= 1; --j) {
      Stop_At_Signal();
      const int c = DS_Compare(values[order[j - 1]], values[order[j]]);
      if (ascend ? c <= 0 : c > 0) break;
      std::swap(order[j - 1], order[j]);
    }
}

}  // namespace

// Where equality is an equivalence, a stable sort puts every value where the insertion sort does.
void CDS_List::Sort(bool ascend) {
  // The places are sorted, and the values then moved to theirs: a sort that a signal stops (a
  // long list of long texts takes a while) leaves the list as it was.
  std::vector<size_t> order(i_val.size());
  std::iota(order.begin(), order.end(), size_t{0});
  try {
    if (Near_Reals(i_val)) {
      Insertion_Sort(order, i_val, ascend);
    } else {
      // Equal values end in the reverse of their order when descending, as an insertion sort
      // that passes over equal neighbours leaves them.
      if (!ascend) std::reverse(order.begin(), order.end());
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        Stop_At_Signal();
        const int compared = DS_Compare(i_val[a], i_val[b]);
        return ascend ? compared < 0 : compared > 0;
      });
    }
  } catch (const EStopped&) {
    return;
  }
  std::vector<RDS_Value> sorted;
  sorted.reserve(i_val.size());
  for (size_t k : order) sorted.push_back(std::move(i_val[k]));
  i_val.swap(sorted);
}

void CDS_List::Shuffle() {
  const auto n = static_cast<uint32_t>(i_val.size());
  for (uint64_t k = 0, times = 8 * uint64_t{n}; k < times; ++k) {
    const uint32_t a = Random_Below(n);
    const uint32_t b = Random_Below(n);
    if (a != b) std::swap(i_val[a], i_val[b]);
  }
}

// ---- CDS_Map ----

namespace {

// See CDS_Map.
bool Plain_Key(const RValue& key) {
  if (key.kind == vkString)
    return std::all_of(key.str.begin(), key.str.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return Builtins().DS_Precision < 1 && std::fabs(key.val) < 1e9 && std::trunc(key.val) == key.val;
}

// The order of DS_Compare among plain keys, whatever the tolerance.
bool Plain_Less(const RValue& a, const RValue& b) {
  if (a.kind != b.kind) return a.kind == vkReal;
  return a.kind == vkReal ? a.val < b.val : a.str < b.str;
}

}  // namespace

void CDS_Map::Clear() {
  i_pairs.Clear();
  std::vector<RPending>().swap(i_pending);
  std::vector<RPair>().swap(i_added);
  i_index.Clear();
  i_indexing = true;
  i_plain = true;
  i_precision = Builtins().DS_Precision;
}

void CDS_Map::Assign(const CDS_Map& data) {
  if (&data == this) return;
  i_pairs.Assign(data.i_pairs);
  i_pending = data.i_pending;
  i_added = data.i_added;
  i_index = data.i_index;
  i_indexing = data.i_indexing;
  i_plain = data.i_plain;
  i_precision = data.i_precision;
}

std::string CDS_Map::WriteToString() const {
  Settle();
  return Write_Record(kMapHeader, [&](CStream& s) {
    s.WriteInteger(Size());
    for (const CDS_Tree::RLeaf* leaf = i_pairs.FirstLeaf(); leaf; leaf = leaf->next)
      Write_Values(s, leaf->key.begin(), leaf->key.begin() + leaf->count);
    for (const CDS_Tree::RLeaf* leaf = i_pairs.FirstLeaf(); leaf; leaf = leaf->next)
      Write_Values(s, leaf->val.begin(), leaf->val.begin() + leaf->count);
  });
}

bool CDS_Map::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kMapHeader)) return false;
  const int32_t numb = s.ReadInteger();
  Check_Records(s, 2 * int64_t{numb});
  std::vector<RDS_Value> keys = Read_Values(s, numb);
  std::vector<RDS_Value> vals = Read_Values(s, numb);
  // Stored order is kept; a key out of order goes where Add would put it.
  i_pairs.Clear();
  std::vector<RPending>().swap(i_pending);
  std::vector<RPair>().swap(i_added);
  for (int32_t k = 0; k < numb; ++k) i_pairs.Append(std::move(keys[k]), std::move(vals[k]));
  Rebuild();
  return true;
}

// Among plain keys the tree's own search agrees with Plain_Less under a tolerance below 1, so a
// short run goes in pair by pair; a long one, or one under another tolerance, is merged whole.
// The run is sorted as it is kept, two reals compared as they are.
void CDS_Map::Settle() const {
  if (i_pending.empty()) return;
  const auto before = [&](const RPending& p, const RValue& key) {  // Plain_Less(p's key, key)
    return p.added >= 0 ? Plain_Less(i_added[static_cast<size_t>(p.added)].key, key)
                        : key.kind != vkReal || p.key < key.val;
  };
  const auto less = [&](const RPending& a, const RPending& b) {
    if (b.added >= 0) return before(a, i_added[static_cast<size_t>(b.added)].key);
    if (a.added < 0) return a.key < b.key;
    const RValue& key = i_added[static_cast<size_t>(a.added)].key;
    return key.kind == vkReal && key.val < b.key;
  };
  const auto take = [&](const RPending& p) {
    return p.added >= 0 ? std::move(i_added[static_cast<size_t>(p.added)])
                        : RPair{Code_Real(p.key), Code_Real(p.val)};
  };
  std::stable_sort(i_pending.begin(), i_pending.end(), less);
  if (Builtins().DS_Precision < 1 && i_pending.size() * 32 < static_cast<size_t>(i_pairs.Size())) {
    for (const RPending& p : i_pending) {
      RPair pair = take(p);
      i_pairs.Insert(std::move(pair.key), std::move(pair.val));
    }
  } else {
    std::vector<RPair> tree;
    tree.reserve(static_cast<size_t>(i_pairs.Size()));
    for (CDS_Tree::RLeaf* leaf = i_pairs.FirstLeaf(); leaf; leaf = leaf->next)
      for (int32_t k = 0; k < leaf->count; ++k)
        tree.push_back({std::move(leaf->key[static_cast<size_t>(k)]),
                        std::move(leaf->val[static_cast<size_t>(k)])});
    i_pairs.Clear();
    // On equal keys the tree's pairs come first.
    auto t = tree.begin();
    auto p = i_pending.begin();
    while (t != tree.end() || p != i_pending.end()) {
      RPair next = p == i_pending.end() || (t != tree.end() && !before(*p, t->key))
                       ? std::move(*t++)
                       : take(*p++);
      i_pairs.Append(std::move(next.key), std::move(next.val));
    }
  }
  std::vector<RPending>().swap(i_pending);
  std::vector<RPair>().swap(i_added);
}

void CDS_Map::Unindex() const {
  i_indexing = false;
  i_index.Clear();
}

void CDS_Map::Rebuild() const {
  Settle();
  i_index.Clear();
  i_indexing = true;
  i_plain = true;
  i_precision = Builtins().DS_Precision;
  const RValue* before = nullptr;
  for (const CDS_Tree::RLeaf* leaf = i_pairs.FirstLeaf(); leaf; leaf = leaf->next)
    for (int32_t k = 0; k < leaf->count; ++k) {
      const RValue& key = leaf->key[static_cast<size_t>(k)];
      if (before && DS_Compare(*before, key) == 0 && !DS_Exact_Equal(*before, key))
        return Unindex();
      i_index.Add(key, leaf->val[static_cast<size_t>(k)]);
      i_plain = i_plain && Plain_Key(key);
      before = &key;
    }
}

bool CDS_Map::Indexing() const {
  if (i_indexing && i_precision != Builtins().DS_Precision) Rebuild();
  return i_indexing;
}

bool CDS_Map::Indexed(const RValue& key, RValue* val, bool& missing) const {
  missing = false;
  if (!Indexing()) return false;
  const bool held = i_index.Get(key, val);
  missing = !held && i_plain && Plain_Key(key);
  return held;
}

CDS_Tree::RPosition CDS_Map::FindEqual(const RValue& key) const {
  Settle();
  CDS_Tree::RPosition at = i_pairs.LowerBound(key);
  if (at.Valid() && DS_Compare(at.Key(), key) != 0) at = i_pairs.End();
  return at;
}

void CDS_Map::Add(const RValue& key, const RValue& val) {
  const bool indexing = Indexing();
  if (indexing && i_plain && Plain_Key(key)) {
    i_index.Add(key, val);  // a pair of the same key before it keeps its place
    if (key.kind == vkReal && val.kind == vkReal) {
      i_pending.push_back({key.val, val.val, -1});
    } else {
      i_pending.push_back({0, 0, static_cast<int32_t>(i_added.size())});
      i_added.push_back({key, val});
    }
    return;
  }
  i_plain = false;  // or not read before the index is rebuilt
  Settle();
  const CDS_Tree::RPosition at = i_pairs.Insert(key, val);
  if (!indexing) return;
  // A neighbour equal to key but not the same value ends the index.
  const auto apart = [&](const CDS_Tree::RPosition& p) {
    return DS_Compare(p.Key(), key) == 0 && !DS_Exact_Equal(p.Key(), key);
  };
  CDS_Tree::RPosition before = at, behind = at;
  if ((i_pairs.Previous(before) && apart(before)) || (i_pairs.Next(behind) && apart(behind)))
    return Unindex();
  i_index.Add(key, val);
}

void CDS_Map::Replace(const RValue& key, const RValue& val) {
  if (bool missing; !Indexed(key, nullptr, missing) && missing) return;
  const CDS_Tree::RPosition at = FindEqual(key);
  if (!at.Valid()) return;
  at.Val() = val;
  if (Indexing()) i_index.Set(at.Key(), val);
}

void CDS_Map::Delete(const RValue& key) {
  if (bool missing; !Indexed(key, nullptr, missing) && missing) return;
  const CDS_Tree::RPosition at = FindEqual(key);
  if (!at.Valid()) return;
  if (Indexing()) {
    // The next pair of the same key, if any, becomes the first.
    CDS_Tree::RPosition behind = at;
    if (i_index.Get(at.Key(), nullptr) && i_pairs.Next(behind) &&
        DS_Exact_Equal(behind.Key(), at.Key()))
      i_index.Set(at.Key(), behind.Val());
    else
      i_index.Remove(at.Key());
  }
  i_pairs.Erase(at);
}

bool CDS_Map::Exists(const RValue& key) const {
  bool missing;
  return Indexed(key, nullptr, missing) || (!missing && FindEqual(key).Valid());
}

RValue CDS_Map::Find(const RValue& key) const {
  bool missing;
  if (RValue val; Indexed(key, &val, missing)) return val;
  if (missing) return RValue();
  const CDS_Tree::RPosition at = FindEqual(key);
  return at.Valid() ? at.Val() : RValue();
}

RValue CDS_Map::FindPrevious(const RValue& key) const {
  Settle();
  CDS_Tree::RPosition at = i_pairs.LowerBound(key);
  return i_pairs.Previous(at) ? at.Key() : RValue();
}

RValue CDS_Map::FindNext(const RValue& key) const {
  Settle();
  const CDS_Tree::RPosition at = i_pairs.UpperBound(key);
  return at.Valid() ? at.Key() : RValue();
}

RValue CDS_Map::FindFirst() const {
  Settle();
  return Empty() ? RDS_Value() : i_pairs.First().Key();
}

RValue CDS_Map::FindLast() const {
  Settle();
  CDS_Tree::RPosition at = i_pairs.End();
  return i_pairs.Previous(at) ? at.Key() : RValue();
}

// ---- CDS_Priority ----

bool CDS_Priority::ROrder::operator()(int32_t a, int32_t b) const {
  const int c =
      DS_Compare((*priority)[static_cast<size_t>(a)], (*priority)[static_cast<size_t>(b)]);
  return c != 0 ? c < 0 : a < b;
}

CDS_Priority::CDS_Priority() : i_order(ROrder{&i_priority}) {}

void CDS_Priority::Clear() {
  Release(i_val);
  Release(i_priority);
  Rebuild();
}

void CDS_Priority::Assign(const CDS_Priority& data) {
  if (&data == this) return;
  i_val = data.i_val;
  i_priority = data.i_priority;
  Rebuild();
}

std::string CDS_Priority::WriteToString() const {
  return Write_Record(kPriorityHeader, [&](CStream& s) {
    s.WriteInteger(Size());
    Write_Values(s, i_priority.begin(), i_priority.end());
    Write_Values(s, i_val.begin(), i_val.end());
  });
}

bool CDS_Priority::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kPriorityHeader)) return false;
  const int32_t numb = s.ReadInteger();
  Check_Records(s, 2 * int64_t{numb});
  std::vector<RDS_Value> priority = Read_Values(s, numb);
  std::vector<RDS_Value> val = Read_Values(s, numb);
  i_priority = std::move(priority);
  i_val = std::move(val);
  Rebuild();
  return true;
}

void CDS_Priority::Rebuild() {
  i_precision = Builtins().DS_Precision;
  i_indexing = true;
  i_order.clear();
  i_where.assign(i_val.size(), {});
  for (int32_t k = 0; k < Size() && i_indexing; ++k) Index(k);
}

// Entering a priority, the index meets the priorities nearest to it beside it: when neither is
// near it, no other is, so a priority near another but not the same is always seen here.
void CDS_Priority::Index(int32_t k) {
  const TOrder::iterator at = i_order.insert(k);
  i_where[static_cast<size_t>(k)] = at;
  const RValue& p = i_priority[static_cast<size_t>(k)];
  const auto near = [&](TOrder::iterator n) {
    const RValue& q = i_priority[static_cast<size_t>(*n)];
    return DS_Compare(p, q) == 0 && !DS_Exact_Equal(p, q);
  };
  const TOrder::iterator behind = std::next(at);
  if ((at != i_order.begin() && near(std::prev(at))) || (behind != i_order.end() && near(behind)))
    Unindex();
}

void CDS_Priority::Unindex() {
  i_indexing = false;
  i_order.clear();
  std::vector<TOrder::iterator>().swap(i_where);
}

bool CDS_Priority::Indexing() {
  if (i_precision != Builtins().DS_Precision) Rebuild();
  return i_indexing;
}

int32_t CDS_Priority::IndexOf(const RValue& val) const {
  for (size_t k = 0; k < i_val.size(); ++k)
    if (DS_Compare(i_val[k], val) == 0) return static_cast<int32_t>(k);
  return -1;
}

void CDS_Priority::Add(const RValue& val, const RValue& priority) {
  const bool indexing = Indexing();
  i_val.push_back(val);
  i_priority.push_back(priority);
  if (!indexing) return;
  i_where.emplace_back();
  Index(Size() - 1);
}

void CDS_Priority::Change(const RValue& val, const RValue& priority) {
  const int32_t k = IndexOf(val);
  if (k < 0) return;
  const bool indexing = Indexing();
  if (indexing) i_order.erase(i_where[static_cast<size_t>(k)]);
  i_priority[static_cast<size_t>(k)] = priority;
  if (indexing) Index(k);
}

RValue CDS_Priority::Find(const RValue& val) const {
  const int32_t k = IndexOf(val);
  return k < 0 ? RDS_Value() : i_priority[static_cast<size_t>(k)];
}

void CDS_Priority::Delete(const RValue& val) {
  const int32_t k = IndexOf(val);
  if (k >= 0) RemoveAt(k);
}

// From slot 0, a pair takes the place of the one chosen so far only when its priority lies
// beyond that one's.
int32_t CDS_Priority::Scan(int sign) const {
  int32_t chosen = -1;
  for (int32_t k = 0; k < Size(); ++k)
    if (chosen < 0 ||
        DS_Compare(i_priority[static_cast<size_t>(k)], i_priority[static_cast<size_t>(chosen)]) *
                sign >
            0)
      chosen = k;
  return chosen;
}

int32_t CDS_Priority::MinIndex() {
  if (!Indexing()) return Scan(-1);
  return i_order.empty() ? -1 : *i_order.begin();
}

int32_t CDS_Priority::MaxIndex() {
  if (!Indexing()) return Scan(1);
  if (i_order.empty()) return -1;
  // The largest priority, at the lowest index among those equal to it.
  return *i_order.lower_bound(RProbe{&i_priority[static_cast<size_t>(*i_order.rbegin())]});
}

RValue CDS_Priority::FindMin() {
  const int32_t k = MinIndex();
  return k < 0 ? RDS_Value() : i_val[static_cast<size_t>(k)];
}

RValue CDS_Priority::FindMax() {
  const int32_t k = MaxIndex();
  return k < 0 ? RDS_Value() : i_val[static_cast<size_t>(k)];
}

RValue CDS_Priority::DeleteMin() {
  const int32_t k = MinIndex();
  return k < 0 ? RDS_Value() : RemoveAt(k);
}

RValue CDS_Priority::DeleteMax() {
  const int32_t k = MaxIndex();
  return k < 0 ? RDS_Value() : RemoveAt(k);
}

// The pair's value; the last pair moves into its place (its priority, entered again, is one the
// index held already).
RValue CDS_Priority::RemoveAt(int32_t k) {
  const bool indexing = Indexing();
  const auto at = static_cast<size_t>(k), last = i_val.size() - 1;
  RValue removed = std::move(i_val[at]);
  if (indexing) {
    i_order.erase(i_where[at]);
    if (at != last) i_order.erase(i_where[last]);
  }
  if (at != last) {
    i_val[at] = std::move(i_val[last]);
    i_priority[at] = std::move(i_priority[last]);
  }
  i_val.pop_back();
  i_priority.pop_back();
  if (!indexing) return removed;
  i_where.pop_back();
  if (at != last) i_where[at] = i_order.insert(k);
  return removed;
}

// ---- CDS_Grid ----

namespace {

void Gather(RDS_Cells& cells, const RValue& v) {
  if (v.kind != vkReal) return;
  cells.sum += v.val;
  if (v.val >= cells.max) cells.max = v.val;
  if (v.val <= cells.min) cells.min = v.val;
  ++cells.count;
}

}  // namespace

template <class G, class F>
void CDS_Grid::Region(G& grid, int64_t x1, int64_t y1, int64_t x2, int64_t y2, F visit) {
  const int64_t xa = std::max<int64_t>(0, std::min(x1, x2)),
                xb = std::min<int64_t>(grid.i_w - 1, std::max(x1, x2));
  const int64_t ya = std::max<int64_t>(0, std::min(y1, y2)),
                yb = std::min<int64_t>(grid.i_h - 1, std::max(y1, y2));
  if (ya > yb) return;  // no rows: the columns of a grid without height are not walked
  for (int64_t x = xa; x <= xb; ++x)
    for (int64_t y = ya; y <= yb; ++y)
      if (!visit(x, y, grid.Cell(x, y))) return;
}

template <class G, class F>
void CDS_Grid::Disk(G& grid, double x, double y, double r, F visit) {
  if (std::isnan(x) || std::isnan(y) || std::isnan(r)) return;
  const double xa = std::max(0.0, std::floor(x - r)),
               xb = std::min(grid.i_w - 1.0, std::ceil(x + r));
  const double ya = std::max(0.0, std::floor(y - r)),
               yb = std::min(grid.i_h - 1.0, std::ceil(y + r));
  if (xa > xb || ya > yb) return;  // both ranges now lie inside the grid
  for (auto i = static_cast<int64_t>(xa); i <= static_cast<int64_t>(xb); ++i)
    for (auto j = static_cast<int64_t>(ya); j <= static_cast<int64_t>(yb); ++j) {
      const double dx = static_cast<double>(i) - x, dy = static_cast<double>(j) - y;
      if (dx * dx + dy * dy <= r * r && !visit(i, j, grid.Cell(i, j))) return;
    }
}

void CDS_Grid::Assign(const CDS_Grid& data) {
  if (&data == this) return;
  i_w = data.i_w;
  i_h = data.i_h;
  i_val = data.i_val;
}

std::string CDS_Grid::WriteToString() const {
  return Write_Record(kGridHeader, [&](CStream& s) {
    s.WriteInteger(i_w);
    s.WriteInteger(i_h);
    Write_Values(s, i_val.begin(), i_val.end());
  });
}

bool CDS_Grid::ReadFromString(std::string_view str) {
  CStream s;
  if (!Open_Record(s, str, kGridHeader)) return false;
  const int32_t w = s.ReadInteger();
  const int32_t h = s.ReadInteger();
  if (w < 0 || h < 0) throw EStreamError("a grid size is negative");
  std::vector<RDS_Value> val = Read_Values(s, int64_t{w} * h);
  i_w = w;
  i_h = h;
  i_val = std::move(val);
  return true;
}

bool CDS_Grid::Resize(int64_t w, int64_t h) {
  w = std::max<int64_t>(w, 0);
  h = std::max<int64_t>(h, 0);
  constexpr int64_t kSide = std::numeric_limits<int32_t>::max();
  // Cells that cannot fit in the memory the program may take are not asked for.
  if (w > kSide || h > kSide || static_cast<uint64_t>(w * h) > Memory_Limit() / sizeof(RDS_Value))
    return false;
  std::vector<RDS_Value> val;
  try {
    val.resize(static_cast<size_t>(w * h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t x = 0; x < std::min<int64_t>(w, i_w); ++x)
    for (int64_t y = 0; y < std::min<int64_t>(h, i_h); ++y)
      std::swap(val[static_cast<size_t>(x * h + y)], Cell(x, y));
  i_w = static_cast<int32_t>(w);
  i_h = static_cast<int32_t>(h);
  i_val = std::move(val);
  return true;
}

void CDS_Grid::Clear(const RValue& val) {
  const RDS_Value copy(val);
  for (RDS_Value& cell : i_val) cell = copy;
}

void CDS_Grid::Cell_Operation(int32_t op, int64_t x, int64_t y, const RValue& val) {
  if (x >= 0 && x < i_w && y >= 0 && y < i_h) DS_Value_Operation(op, Cell(x, y), val);
}

void CDS_Grid::Region_Operation(int32_t op, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                                const RValue& val) {
  Region(*this, x1, y1, x2, y2, [&](int64_t, int64_t, RValue& cell) {
    DS_Value_Operation(op, cell, val);
    return true;
  });
}

void CDS_Grid::Disk_Operation(int32_t op, double x, double y, double r, const RValue& val) {
  Disk(*this, x, y, r, [&](int64_t, int64_t, RValue& cell) {
    DS_Value_Operation(op, cell, val);
    return true;
  });
}

void CDS_Grid::Grid_Operation(int32_t op, const CDS_Grid& source, int64_t x1, int64_t y1,
                              int64_t x2, int64_t y2, int64_t xpos, int64_t ypos) {
  int64_t sx1 = std::max<int64_t>(0, std::min(x1, x2)),
          sx2 = std::min<int64_t>(source.i_w - 1, std::max(x1, x2));
  int64_t sy1 = std::max<int64_t>(0, std::min(y1, y2)),
          sy2 = std::min<int64_t>(source.i_h - 1, std::max(y1, y2));
  if (sx2 < sx1 || sy2 < sy1) return;
  // Sizes stay below 2^31: a place further off than 2^32 leaves nothing either way, and keeps
  // the sums below in range.
  constexpr int64_t kFar = int64_t{1} << 32;
  xpos = std::clamp(xpos, -kFar, kFar);
  ypos = std::clamp(ypos, -kFar, kFar);
  if (xpos < 0) {
    sx1 -= xpos;
    xpos = 0;
  }
  if (ypos < 0) {
    sy1 -= ypos;
    ypos = 0;
  }
  if (sx2 + xpos - sx1 > i_w - 1) sx2 = i_w - 1 + sx1 - xpos;
  if (sy2 + ypos - sy1 > i_h - 1) sy2 = i_h - 1 + sy1 - ypos;
  if (sx2 < sx1 || sy2 < sy1) return;
  // Away from the place: a region moved onto an overlapping part of its own grid is read before
  // it is overwritten.
  const bool xup = sx1 >= xpos, yup = sy1 >= ypos;
  for (int64_t a = 0; a <= sx2 - sx1; ++a) {
    const int64_t i = xup ? sx1 + a : sx2 - a;
    for (int64_t b = 0; b <= sy2 - sy1; ++b) {
      const int64_t j = yup ? sy1 + b : sy2 - b;
      DS_Value_Operation(op, Cell(xpos + i - sx1, ypos + j - sy1), source.Cell(i, j));
    }
  }
}

RValue CDS_Grid::Get_Cell(int64_t x, int64_t y) const {
  return x >= 0 && x < i_w && y >= 0 && y < i_h ? Cell(x, y) : RDS_Value();
}

RDS_Cells CDS_Grid::Region_Cells(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  RDS_Cells cells;
  Region(*this, x1, y1, x2, y2, [&](int64_t, int64_t, const RValue& v) {
    Gather(cells, v);
    return true;
  });
  return cells;
}

RDS_Cells CDS_Grid::Disk_Cells(double x, double y, double r) const {
  RDS_Cells cells;
  Disk(*this, x, y, r, [&](int64_t, int64_t, const RValue& v) {
    Gather(cells, v);
    return true;
  });
  return cells;
}

RDS_Found CDS_Grid::Value_Find(int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                               const RValue& val) const {
  RDS_Found found;
  Region(*this, x1, y1, x2, y2, [&](int64_t x, int64_t y, const RValue& v) {
    if (DS_Compare(v, val) != 0) return true;
    found = {true, x, y};
    return false;
  });
  return found;
}

RDS_Found CDS_Grid::Value_Disk_Find(double x, double y, double r, const RValue& val) const {
  RDS_Found found;
  Disk(*this, x, y, r, [&](int64_t i, int64_t j, const RValue& v) {
    if (DS_Compare(v, val) != 0) return true;
    found = {true, i, j};
    return false;
  });
  return found;
}

void CDS_Grid::Shuffle() {
  const auto w = static_cast<uint32_t>(i_w), h = static_cast<uint32_t>(i_h);
  for (uint64_t k = 0, times = 8 * uint64_t{i_val.size()}; k < times; ++k) {
    const uint32_t x1 = Random_Below(w), x2 = Random_Below(w);
    const uint32_t y1 = Random_Below(h), y2 = Random_Below(h);
    if (x1 != x2 || y1 != y2) std::swap(Cell(x1, y1), Cell(x2, y2));
  }
}
