#include "code/Variable_Class.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Fields.h"

namespace {

constexpr int32_t kListVersion = 440;
// Smallest stream form of a value record, a variable and a row, for checking counts.
constexpr int64_t kValueBytes = 4 + 8 + 4;
constexpr int64_t kVariableBytes = 4 + kValueBytes + 4;
constexpr int64_t kRowBytes = 4;

const std::string kNoText;  // written for a value that holds no text

// A value record: kind, real and text.
template <typename Value, typename Io>
void ValueFields(Value& v, Io&& io) {
  int32_t kind = static_cast<int32_t>(v.kind);
  io(kind);
  if constexpr (Fields_Reading<Value>) v.kind = static_cast<decltype(v.kind)>(kind);
  io(v.val);
  if constexpr (Fields_Reading<Value>)
    io(v.str);
  else
    io(v.kind == vkString ? v.str : kNoText);
}

// A value kept in place, a simple value or an element. An element is written from a value got
// out of it; either is read whole and then set as a value is set (a real keeps no text).
void SetPlaced(RValue& place, RValue&& v) { place = std::move(v); }
void SetPlaced(RElement& place, RValue&& v) { place.Set(v); }

template <typename Place, typename Io>
void PlacedValueFields(Place& place, Io&& io) {
  if constexpr (std::is_same_v<Place, const RValue>) {
    ValueFields(place, io);
  } else {
    RValue v;
    if constexpr (Fields_Reading<Place>) {
      ValueFields(v, io);
      SetPlaced(place, std::move(v));
    } else {
      place.Get(v);
      ValueFields(std::as_const(v), io);
    }
  }
}

// A variable after its id: the simple value, then its rows of elements.
template <typename Variable, typename Io>
bool VariableFields(Variable& v, Io&& io) {
  PlacedValueFields(v.simplevalue, io);
  if constexpr (Fields_Reading<Variable>) v.Touch();
  // Read, more rows or elements than a row's length are refused; written, all are.
  constexpr bool kReading = Fields_Reading<Variable>;
  int32_t rows = static_cast<int32_t>(v.value.size());
  if (!io.Count(rows, kRowBytes) || (kReading && rows > Variable_RowLength)) return false;
  Fields_Size(v.value, rows);
  for (auto& row : v.value) {
    int32_t length = static_cast<int32_t>(row.size());
    if (!io.Count(length, kValueBytes) || (kReading && length > Variable_RowLength)) return false;
    Fields_Size(row, length);
    for (auto& element : row) PlacedValueFields(element, io);
  }
  return true;
}

// Storage of rows that went away, handed to new rows, so that arrays made and dropped again and
// again do not go back to the system allocator (and fault in fresh pages) each time. Never freed,
// so lists destroyed at exit can still return their rows.
struct RRowPool {
  std::vector<std::vector<RElement>> rows;
  size_t bytes = 0;
};
constexpr size_t kPoolBytes = size_t(16) << 20;

RRowPool& Pool() {
  static RRowPool* pool = new RRowPool;
  return *pool;
}

// Hands a row's storage to the pool, while the pool has room.
void Recycle(std::vector<RElement>& row) {
  RRowPool& pool = Pool();
  const size_t bytes = row.capacity() * sizeof(RElement);
  if (bytes == 0 || pool.bytes + bytes > kPoolBytes) return;
  row.clear();
  pool.bytes += bytes;
  pool.rows.push_back(std::move(row));
}

// A new row's storage, from the pool when it has some.
void Reuse(std::vector<RElement>& row) {
  RRowPool& pool = Pool();
  if (pool.rows.empty()) return;
  row = std::move(pool.rows.back());
  pool.rows.pop_back();
  pool.bytes -= row.capacity() * sizeof(RElement);
}

}  // namespace

void RVariable::Set(int32_t arr_ind, const RValue& val) {
  if (arr_ind == 0) {
    Code_CopyValue(simplevalue, val);
    Touch();
    return;
  }
  SetElement(static_cast<size_t>(arr_ind / Variable_RowLength),
             static_cast<size_t>(arr_ind % Variable_RowLength), val);
}

void RVariable::SetElement(size_t row, size_t column, const RValue& val) {
  if (value.size() <= row) value.resize(row + 1);
  std::vector<RElement>& r = value[row];
  if (r.capacity() == 0) Reuse(r);
  if (r.size() <= column) r.resize(column + 1);  // grows geometrically
  r[column].Set(val);
}

bool RVariable::Get(int32_t arr_ind, RValue& val) const {
  if (arr_ind == 0) {
    Code_CopyValue(val, simplevalue);
    return true;
  }
  if (arr_ind < 0) return false;
  const RElement* e = Element(static_cast<size_t>(arr_ind / Variable_RowLength),
                              static_cast<size_t>(arr_ind % Variable_RowLength));
  if (!e) return false;
  e->Get(val);
  return true;
}

void RVariable::DropRows() {
  for (std::vector<RElement>& row : value) Recycle(row);
  value.clear();
}

uint64_t CVariableList::NewEpoch() {
  static uint64_t last = 0;
  return ++last;
}

CVariableList::~CVariableList() { Drop(); }

void CVariableList::Drop() {
  for (int32_t n = 0; n < v_count; n++) At(n).DropRows();
  for (int32_t k = 0; k < std::min(v_count, kNear); k++)
    std::destroy_at(&v_near[static_cast<size_t>(k)].var);
  v_far.reset();
  v_count = 0;
  index_.clear();
  v_epoch = NewEpoch();
}

void CVariableList::Clear() { Drop(); }

void CVariableList::Assign(const CVariableList& val) {
  if (this == &val) return;
  Drop();
  CopyFrom(val);
}

void CVariableList::CopyFrom(const CVariableList& o) {
  for (int32_t n = 0; n < o.Count(); n++) Enter(Emplace(o.Item(n)));
}

template <typename... Args>
RVariable& CVariableList::Emplace(Args&&... args) {
  if (v_count < kNear)
    return *std::construct_at(&v_near[static_cast<size_t>(v_count++)].var,
                              std::forward<Args>(args)...);
  if (!v_far) v_far = std::make_unique<std::deque<RVariable>>();
  v_count++;
  return v_far->emplace_back(std::forward<Args>(args)...);
}

void CVariableList::Enter(RVariable& v) {
  if (v_count <= kNear) {
    v_nearIds[static_cast<size_t>(v_count - 1)] = v.ind;
  } else if (static_cast<size_t>(v_count) * 2 > index_.size()) {
    Reindex();
  } else {
    const size_t mask = index_.size() - 1;
    size_t s = Slot(v.ind, mask);
    while (index_[s]) s = (s + 1) & mask;
    index_[s] = &v;
  }
}

void CVariableList::Reindex() {
  size_t capacity = 8;
  while (capacity < static_cast<size_t>(v_count) * 2) capacity *= 2;
  index_.assign(capacity, nullptr);
  const size_t mask = index_.size() - 1;
  for (int32_t n = 0; n < v_count; n++) {
    RVariable& v = At(n);
    size_t s = Slot(v.ind, mask);
    while (index_[s]) s = (s + 1) & mask;
    index_[s] = &v;
  }
}

RVariable& CVariableList::Add(int32_t var_ind) {
  RVariable& v = Emplace();
  v.ind = var_ind;
  Enter(v);
  return v;
}

bool CVariableList::GetVar(int32_t var_ind, int32_t arr_ind, RValue& val) {
  if (const RVariable* v = Locate(var_ind); v && v->Get(arr_ind, val)) return true;
  if (!Foundation().ROptions.uninitzero) return false;
  Code_SetReal(val, 0);
  return true;
}

void CVariableList::Init(int32_t var_ind) { Obtain(var_ind); }

template <typename Self, typename Io>
bool CVariableList::Fields(Self& r, Io&& io) {
  if (!io.Version(kListVersion)) return false;
  int32_t count = r.Count();
  if (!io.Count(count, kVariableBytes)) return false;
  for (int32_t n = 0; n < count; ++n) {
    // Each behind its id; read, a variable is made for the id once.
    if constexpr (Fields_Reading<Self>) {
      int32_t id = 0;
      io(id);
      if (r.Locate(id)) return false;
      if (!VariableFields(r.Add(id), io)) return false;
    } else {
      const RVariable& v = r.Item(n);
      io(v.ind);
      VariableFields(v, io);
    }
  }
  return true;
}

void CVariableList::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CVariableList::LoadFromStream(CStream& str) {
  Clear();
  try {
    if (Fields(*this, RReadFields{str})) return true;
  } catch (const EStreamError&) {
  }
  Clear();
  return false;
}
