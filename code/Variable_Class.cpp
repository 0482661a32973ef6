#include "code/Variable_Class.h"

#include "runner/Option_Main.h"
#include "runner/Support_Stream.h"

namespace {

constexpr int32_t kListVersion = 440;
// Smallest stream form of a value record, a variable and a row, for checking counts.
constexpr int64_t kValueBytes = 4 + 8 + 4;
constexpr int64_t kVariableBytes = 4 + kValueBytes + 4;
constexpr int64_t kRowBytes = 4;

void WriteValue(CStream& str, const RValue& v) {
  str.WriteInteger(v.kind);
  str.WriteReal(v.val);
  str.WriteString(v.kind == 1 ? std::string_view(v.str) : std::string_view());
}

RValue ReadValue(CStream& str) {
  RValue v;
  v.kind = str.ReadInteger();
  v.val = str.ReadReal();
  v.str = str.ReadString();
  return v;
}

bool Fits(const CStream& str, int32_t count, int64_t each) {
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

void Recycle(std::vector<RVariable>& vars) {
  RRowPool& pool = Pool();
  for (RVariable& v : vars)
    for (std::vector<RElement>& row : v.value) {
      const size_t bytes = row.capacity() * sizeof(RElement);
      if (bytes == 0 || pool.bytes + bytes > kPoolBytes) continue;
      row.clear();
      pool.bytes += bytes;
      pool.rows.push_back(std::move(row));
    }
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

CVariableList::~CVariableList() { Recycle(v_vars); }

void CVariableList::Clear() {
  Recycle(v_vars);
  v_vars.clear();
  index_.clear();
}

void CVariableList::Assign(const CVariableList& val) {
  Recycle(v_vars);
  v_vars = val.v_vars;
  index_ = val.index_;
}

void CVariableList::Rehash(size_t capacity) {
  index_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (size_t n = 0; n < v_vars.size(); ++n) {
    size_t s = Slot(v_vars[n].ind, mask);
    while (index_[s] != 0) s = (s + 1) & mask;
    index_[s] = static_cast<int32_t>(n + 1);
  }
}

RVariable& CVariableList::Add(int32_t var_ind) {
  RVariable& v = v_vars.emplace_back();
  v.ind = var_ind;
  if (v_vars.size() * 2 > index_.size()) Rehash(index_.empty() ? 8 : index_.size() * 2);
  else {
    const size_t mask = index_.size() - 1;
    size_t s = Slot(var_ind, mask);
    while (index_[s] != 0) s = (s + 1) & mask;
    index_[s] = static_cast<int32_t>(v_vars.size());
  }
  return v_vars.back();
}

void CVariableList::SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val, uint32_t& hint) {
  RVariable* v = Lookup(var_ind, hint);
  if (!v) {
    v = &Add(var_ind);
    hint = static_cast<uint32_t>(v_vars.size() - 1);
  }
  if (arr_ind == 0) {
    Code_CopyValue(v->simplevalue, val);
    return;
  }
  const size_t row = static_cast<size_t>(arr_ind / Variable_RowLength);
  const size_t column = static_cast<size_t>(arr_ind % Variable_RowLength);
  if (v->value.size() <= row) v->value.resize(row + 1);
  std::vector<RElement>& r = v->value[row];
  if (r.capacity() == 0) Reuse(r);
  if (r.size() <= column) r.resize(column + 1);  // grows geometrically
  r[column].Set(val);
}

bool CVariableList::GetVar(int32_t var_ind, int32_t arr_ind, RValue& val, uint32_t& hint) {
  if (RVariable* v = Lookup(var_ind, hint)) {
    if (arr_ind == 0) {
      Code_CopyValue(val, v->simplevalue);
      return true;
    }
    if (arr_ind > 0) {
      const size_t row = static_cast<size_t>(arr_ind / Variable_RowLength);
      const size_t column = static_cast<size_t>(arr_ind % Variable_RowLength);
      if (row < v->value.size() && column < v->value[row].size()) {
        v->value[row][column].Get(val);
        return true;
      }
    }
  }
  if (!ROptions.uninitzero) return false;
  Code_SetReal(val, 0);
  return true;
}

void CVariableList::Init(int32_t var_ind) {
  if (!Lookup(var_ind)) Add(var_ind);
}

void CVariableList::SaveToStream(CStream& str) const {
  str.WriteInteger(kListVersion);
  str.WriteInteger(Count());
  for (const RVariable& v : v_vars) {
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
      if (Lookup(id)) return false;  // one entry per id
      RVariable& v = Add(id);
      v.simplevalue = ReadValue(str);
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
