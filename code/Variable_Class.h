#pragma once
// A list of named script values with optional two-dimensional arrays: an instance's own
// variables, the globals, or the var locals of one run.
#include <cstdint>
#include <memory>
#include <vector>

#include "code/Code_Main.h"

class CStream;

// Flat array index i * 32000 + j.
constexpr int32_t Variable_RowLength = 32000;

// An array element in 16 bytes: a real in place, any other value on the heap.
class RElement {
 public:
  RElement() = default;
  RElement(const RElement& o) : e_val(o.e_val), e_other(o.e_other ? std::make_unique<RValue>(*o.e_other) : nullptr) {}
  RElement(RElement&&) noexcept = default;
  RElement& operator=(const RElement& o) {
    if (this != &o) Set(o.e_other ? *o.e_other : Code_Real(o.e_val));
    return *this;
  }
  RElement& operator=(RElement&&) noexcept = default;

  void Get(RValue& v) const {
    if (e_other) v = *e_other;
    else Code_SetReal(v, e_val);
  }
  void Set(const RValue& v) {
    if (v.kind == 0) {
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

struct RVariable {
  int32_t ind = 0;     // variable id
  RValue simplevalue;  // flat index 0
  // flat index k > 0 is element k mod 32000 of row k div 32000; element 0 of row 0 is unused
  std::vector<std::vector<RElement>> value;
};

class CVariableList {
 public:
  CVariableList() = default;
  CVariableList(const CVariableList&) = default;
  CVariableList& operator=(const CVariableList&) = default;
  ~CVariableList();

  void Clear();
  void Assign(const CVariableList& val);  // deep copy
  // Creates the variable (real 0) when absent; grows its rows and elements, zero-filled.
  void SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val) {
    uint32_t hint = 0;
    SetVar(var_ind, arr_ind, val, hint);
  }
  // False when absent or outside what exists, unless uninitialised reads give 0.
  bool GetVar(int32_t var_ind, int32_t arr_ind, RValue& val) {
    uint32_t hint = 0;
    return GetVar(var_ind, arr_ind, val, hint);
  }
  // The same, trying first the position in hint (where the id was found last, in this list or
  // another) and leaving there where it was found.
  void SetVar(int32_t var_ind, int32_t arr_ind, const RValue& val, uint32_t& hint);
  bool GetVar(int32_t var_ind, int32_t arr_ind, RValue& val, uint32_t& hint);
  void Init(int32_t var_ind);  // creates with real 0 when absent
  // The address of a variable's simple value, or nullptr when absent; hint as above.
  RValue* Find(int32_t var_ind, uint32_t& hint) {
    RVariable* v = Lookup(var_ind, hint);
    return v ? &v->simplevalue : nullptr;
  }

  void SaveToStream(CStream& str) const;
  // Clears first; false on a bad version, a count that the stream cannot hold, or a short stream.
  bool LoadFromStream(CStream& str);

  int32_t Count() const { return static_cast<int32_t>(v_vars.size()); }
  const RVariable& Item(int32_t n) const { return v_vars[static_cast<size_t>(n)]; }

 private:
  bool Load(CStream& str);
  RVariable* Lookup(int32_t var_ind, uint32_t& hint) {
    if (hint < v_vars.size() && v_vars[hint].ind == var_ind) return &v_vars[hint];
    RVariable* v = Lookup(var_ind);
    if (v) hint = static_cast<uint32_t>(v - v_vars.data());
    return v;
  }
  RVariable* Lookup(int32_t var_ind) {
    if (index_.empty()) return nullptr;
    const size_t mask = index_.size() - 1;
    for (size_t s = Slot(var_ind, mask);; s = (s + 1) & mask) {
      const int32_t at = index_[s];
      if (at == 0) return nullptr;
      RVariable& v = v_vars[static_cast<size_t>(at - 1)];
      if (v.ind == var_ind) return &v;
    }
  }
  static size_t Slot(int32_t id, size_t mask) { return (static_cast<uint32_t>(id) * 2654435769u >> 7) & mask; }
  RVariable& Add(int32_t var_ind);
  void Rehash(size_t capacity);

  std::vector<RVariable> v_vars;  // in creation order, which is the stream order
  std::vector<int32_t> index_;    // open addressing on the id: position + 1, 0 empty
};
