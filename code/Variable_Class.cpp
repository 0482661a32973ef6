/*
 * Keeps script variables by id, each with a simple value and growable rows of array elements, and
 * copies and streams whole lists. Emplace makes a variable, its id is set, and Enter then files it
 * under that id, so the order matters. Up to four variables are found by scanning their ids; the
 * fifth brings in a hash index over all of them. Drop empties a list: it offers row storage to a
 * shared pool that later arrays draw on, and takes a new epoch so that remembered addresses lapse.
 */
#include "code/Variable_Class.h"

#include <algorithm>
#include <memory>

#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/foundation/Support_Stream.h"

namespace {

constexpr int32_t kListVersion = 440;
// Smallest stream form of a value record, a variable and a row, for checking counts.
constexpr int64_t kValueBytes = 4 + 8 + 4;
// With 16 bytes for a value this comes to 24, so a count of 1000 variables is accepted only when
// at least 24000 bytes remain.
constexpr int64_t kVariableBytes = 4 + kValueBytes + 4;
constexpr int64_t kRowBytes = 4;

void WriteValue(CStream& str, const RValue& v) {
  str.WriteInteger(v.kind);
  str.WriteReal(v.val);
  // A value that is not a string writes an empty one, so every record has the same three fields
  // and leftover text in v.str stays out of the stream.
  str.WriteString(v.kind == vkString ? std::string_view(v.str) : std::string_view());
}

RValue ReadValue(CStream& str) {
  RValue v;
  v.kind = static_cast<RValueKind>(str.ReadInteger());
  v.val = str.ReadReal();
  v.str = str.ReadString();
  return v;
}

bool Fits(const CStream& str, int32_t count, int64_t each) {
  // The product is 64-bit, so a huge count from a damaged stream cannot wrap round and pass.
  return count >= 0 && count * each <= str.Size() - str.Position();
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
  // The capacity moved along with the row, so this takes off exactly what Recycle added.
  pool.bytes -= row.capacity() * sizeof(RElement);
}

}  // namespace

void RVariable::Set(int32_t arr_ind, const RValue& val) {
  if (arr_ind == 0) {
    Code_CopyValue(simplevalue, val);
    Touch();
    return;
  }
  // Index 64005 becomes row 2, column 5.
  SetElement(static_cast<size_t>(arr_ind / Variable_RowLength),
             static_cast<size_t>(arr_ind % Variable_RowLength), val);
}

void RVariable::SetElement(size_t row, size_t column, const RValue& val) {
  if (value.size() <= row) value.resize(row + 1);
  std::vector<RElement>& r = value[row];
  // Only a row without storage may draw on the pool, since Reuse replaces the whole vector.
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
  // The slots' union has an empty destructor, so the variables in them must be destroyed by hand;
  // the deque destroys its own.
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
  // A copy takes over the id and stamp with the value, but index entries are made anew because
  // they must point into this list.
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
    // Enter relies on v being the newest variable, whose place is the count less one.
    v_nearIds[static_cast<size_t>(v_count - 1)] = v.ind;
  } else if (static_cast<size_t>(v_count) * 2 > index_.size()) {
    // The table stays at most half full, so a probe always meets an empty slot and ends. The fifth
    // variable finds no table and builds 16 slots; the ninth needs 18 and doubles it to 32.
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
  // No check for an existing id is made here; Obtain and Load look first, as a second entry with
  // the same id would never be found.
  RVariable& v = Emplace();
  v.ind = var_ind;
  Enter(v);
  return v;
}

bool CVariableList::GetVar(int32_t var_ind, int32_t arr_ind, RValue& val) {
  if (const RVariable* v = Locate(var_ind); v && v->Get(arr_ind, val)) return true;
  // The zero is only handed to the caller; no variable is created.
  if (!Foundation().ROptions.uninitzero) return false;
  Code_SetReal(val, 0);
  return true;
}

void CVariableList::Init(int32_t var_ind) { Obtain(var_ind); }

void CVariableList::SaveToStream(CStream& str) const {
  str.WriteInteger(kListVersion);
  str.WriteInteger(Count());
  for (int32_t n = 0; n < Count(); n++) {
    const RVariable& v = Item(n);
    str.WriteInteger(v.ind);
    WriteValue(str, v.simplevalue);
    str.WriteInteger(static_cast<int32_t>(v.value.size()));
    RValue e;
    for (const std::vector<RElement>& row : v.value) {
      str.WriteInteger(static_cast<int32_t>(row.size()));
      for (const RElement& element : row) {
        element.Get(e);
        WriteValue(str, e);
      }
    }
  }
}

bool CVariableList::LoadFromStream(CStream& str) {
  Clear();
  if (Load(str)) return true;
  // A failed load may have added some variables already, and they must not remain.
  Clear();
  return false;
}

bool CVariableList::Load(CStream& str) {
  try {
    if (str.ReadInteger() != kListVersion) return false;
    const int32_t count = str.ReadInteger();
    if (!Fits(str, count, kVariableBytes)) return false;
    for (int32_t n = 0; n < count; ++n) {
      const int32_t id = str.ReadInteger();
      if (Locate(id)) return false;  // one entry per id
      RVariable& v = Add(id);
      v.simplevalue = ReadValue(str);
      v.Touch();
      const int32_t rows = str.ReadInteger();
      if (!Fits(str, rows, kRowBytes) || rows > Variable_RowLength) return false;
      v.value.resize(static_cast<size_t>(rows));
      for (std::vector<RElement>& row : v.value) {
        const int32_t length = str.ReadInteger();
        if (!Fits(str, length, kValueBytes) || length > Variable_RowLength) return false;
        row.resize(static_cast<size_t>(length));
        for (RElement& e : row) e.Set(ReadValue(str));
      }
    }
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}
