// Variables by name: the global ones, and those of the instance running the code (where the
// names of built-in instance variables reach their getters and setters).
#include <cstdint>
#include <string>

#include "code/Code_Function.h"
#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "functions/Function_Main.h"
#include "functions/Function_Misc_Families.h"

namespace {

using Args = RValue*;

using TGetVariable = bool (*)(CInstance* self, int32_t id, int32_t index, RValue& value);
using TSetVariable = bool (*)(CInstance* self, int32_t id, int32_t index, const RValue& value);

bool GlobalGet(CInstance*, int32_t id, int32_t index, RValue& value) {
  return Variable_GetGlobal(id, index, value);
}
bool GlobalSet(CInstance*, int32_t id, int32_t index, const RValue& value) {
  Variable_SetGlobal(id, index, value);
  return true;
}

// The flat index of the N indices at a (none: 0), each rounded and within 0..31999; false after
// reporting one that is not.
template <int32_t N>
bool FlatIndex(const RValue* a, RValue& r, int32_t& flat) {
  flat = 0;
  for (int32_t k = 0; k < N; k++) {
    const int64_t i = Round_Int64(Arg_Real(a[k]));
    if (i < 0 || i >= Variable_RowLength) {
      Function_Error(r, "Array index >= 32000");
      return false;
    }
    flat = flat * Variable_RowLength + static_cast<int32_t>(i);
  }
  return true;
}

// (name): 1 when the variable can be read.
template <TGetVariable Get>
void Misc_VariableExists(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  RValue value;
  Result_Bool(r, Get(self, Code_Variable_GetId(Arg_Text(a[0])), 0, value));
}

// (name, N indices): the value; the real 0 when there is none.
template <TGetVariable Get, int32_t N>
void Misc_VariableGet(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  int32_t flat;
  if (!FlatIndex<N>(a + 1, r, flat)) return;
  RValue value;
  if (Get(self, Code_Variable_GetId(Arg_Text(a[0])), flat, value)) r = std::move(value);
}

// (name, N indices, value): stored as given.
template <TSetVariable Set, int32_t N>
void Misc_VariableSet(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  int32_t flat;
  if (!FlatIndex<N>(a + 1, r, flat)) return;
  Set(self, Code_Variable_GetId(Arg_Text(a[0])), flat, a[1 + N]);
}

// The seven built-ins of one kind of variable, named prefix + exists, get, ... array2_set.
template <TGetVariable Get, TSetVariable Set>
void RegisterKind(const std::string& prefix) {
  Code_Function_Add(prefix + "exists", Misc_VariableExists<Get>, 1);
  Code_Function_Add(prefix + "get", Misc_VariableGet<Get, 0>, 1);
  Code_Function_Add(prefix + "array_get", Misc_VariableGet<Get, 1>, 2);
  Code_Function_Add(prefix + "array2_get", Misc_VariableGet<Get, 2>, 3);
  Code_Function_Add(prefix + "set", Misc_VariableSet<Set, 0>, 2);
  Code_Function_Add(prefix + "array_set", Misc_VariableSet<Set, 1>, 3);
  Code_Function_Add(prefix + "array2_set", Misc_VariableSet<Set, 2>, 4);
}

}  // namespace

void Function_Misc_RegisterVariables() {
  RegisterKind<GlobalGet, GlobalSet>("variable_global_");
  RegisterKind<Variable_GetInstanceVar, Variable_SetInstanceVar>("variable_local_");
}
