// Functions of outside libraries, defined and called by the game (refused in secure mode), and
// the address of a built-in's handler.
#include <cstdint>
#include <string>
#include <utility>

#include "code/Code_Function.h"
#include "code/Script_Context.h"
#include "functions/Function_Main.h"
#include "functions/Function_Misc_Families.h"
#include "media/Media_Context.h"
#include "media/Support_DLL.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"

namespace {

using Args = RValue*;

constexpr int32_t kMaxStringArguments = 4;  // beyond this count every argument is a real

// In secure mode: reports the refusal and returns true (the built-in then does nothing else).
bool SecureRefuses(RValue& r) {
  if (!World().Run_SecureMode) return false;
  Function_Error(r, "In secure mode you cannot use DLLs");
  return true;
}

// An argument or result kind: a string for a value that rounds to 1, else a real.
int32_t Kind(const RValue& v) { return Arg_Int(v) == 1 ? ty_string : ty_real; }

// The definition, with a library named without a folder taken from the game's folder (whatever
// folder other users of the libraries set); the new id, or -1 after reporting the failure.
void Define(RValue& r, const RValue& dll, const RValue& name, int32_t calltype, int32_t argnumb,
            const int32_t* kinds, int32_t resultkind) {
  std::string& libraries = Media().DLL_Folder;
  const std::string folder = std::exchange(libraries, Runner_ExeFolder());
  const int32_t id =
      DLL_Define(Arg_Text(dll), Arg_Text(name), calltype, argnumb, kinds, resultkind);
  libraries = folder;
  if (id < 0) Function_Error(r, "Error defining an external function.");
  Result_Real(r, id);
}

// (dll, name, calltype, restype, argnumb, argtype1, ...)
void Misc_ExternalDefine(CInstance*, CInstance*, int32_t argc, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  constexpr int32_t kFixed = 5;
  if (argc < kFixed || argc - kFixed != Arg_Int(a[4]))
    return Function_Error(r, "Wrong number of arguments to external_define()");
  const int32_t argnumb = argc - kFixed;
  if (argnumb > kLibrary_MaxArgs)
    return Function_Error(r, "DLL functions can have at most 16 arguments");
  int32_t kinds[kLibrary_MaxArgs];
  bool typed = false;  // some argument type is not 0
  for (int32_t i = 0; i < argnumb; i++) {
    kinds[i] = Kind(a[kFixed + i]);
    typed = typed || Arg_Int(a[kFixed + i]) != 0;
  }
  if (argnumb > kMaxStringArguments && typed)
    return Function_Error(r,
                          "DLL functions with more than 4 arguments cannot have string arguments");
  Define(r, a[0], a[1], Arg_Int(a[2]), argnumb, kinds, Kind(a[3]));
}

// (id, arguments...)
void Misc_ExternalCall(CInstance*, CInstance*, int32_t argc, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  DLL_Call(Arg_Int(a[0]), argc - 1, a + 1, r);  // without an id, no definition has the count -1
}

void Misc_ExternalFree(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  DLL_Free(Arg_Text(a[0]));
}

// The handler's address of a built-in function; -1 for anything else.
void Misc_GetFunctionAddress(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  int32_t id = -1;
  Result_Real(r, -1);
  if (Code_Function_Find(Arg_Text(a[0]), id) && id >= 0 && id < Code_Function_ScriptBase)
    Result_Real(r, static_cast<double>(reinterpret_cast<uintptr_t>(
                       Script().Code_Function_Table[static_cast<size_t>(id)].f_routine)));
}

// (dll, name, argtype1 .. argtypeN, restype): cdecl with N arguments of the given kinds.
template <int32_t N>
void Misc_ExternalDefineTyped(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  int32_t kinds[N + 1];
  for (int32_t i = 0; i < N; i++) kinds[i] = Kind(a[2 + i]);
  Define(r, a[0], a[1], dll_cdecl, N, kinds, Kind(a[2 + N]));
}

// (dll, name, restype): cdecl with N real arguments.
template <int32_t N>
void Misc_ExternalDefineReals(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  const int32_t kinds[N] = {};
  Define(r, a[0], a[1], dll_cdecl, N, kinds, Kind(a[2]));
}

// (id, a1 .. aN)
template <int32_t N>
void Misc_ExternalCallFixed(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (SecureRefuses(r)) return;
  DLL_Call(Arg_Int(a[0]), N, a + 1, r);
}

}  // namespace

void Function_Misc_RegisterExternals() {
  Code_Function_Add("external_define", Misc_ExternalDefine, -1);
  Code_Function_Add("external_call", Misc_ExternalCall, -1);
  Code_Function_Add("external_free", Misc_ExternalFree, 1);
  Code_Function_Add("get_function_address", Misc_GetFunctionAddress, 1);
  Code_Function_Add("external_define0", Misc_ExternalDefineTyped<0>, 3);
  Code_Function_Add("external_call0", Misc_ExternalCallFixed<0>, 1);
  Code_Function_Add("external_define1", Misc_ExternalDefineTyped<1>, 4);
  Code_Function_Add("external_call1", Misc_ExternalCallFixed<1>, 2);
  Code_Function_Add("external_define2", Misc_ExternalDefineTyped<2>, 5);
  Code_Function_Add("external_call2", Misc_ExternalCallFixed<2>, 3);
  Code_Function_Add("external_define3", Misc_ExternalDefineTyped<3>, 6);
  Code_Function_Add("external_call3", Misc_ExternalCallFixed<3>, 4);
  Code_Function_Add("external_define4", Misc_ExternalDefineTyped<4>, 7);
  Code_Function_Add("external_call4", Misc_ExternalCallFixed<4>, 5);
  Code_Function_Add("external_define5", Misc_ExternalDefineReals<5>, 3);
  Code_Function_Add("external_call5", Misc_ExternalCallFixed<5>, 6);
  Code_Function_Add("external_define6", Misc_ExternalDefineReals<6>, 3);
  Code_Function_Add("external_call6", Misc_ExternalCallFixed<6>, 7);
  Code_Function_Add("external_define7", Misc_ExternalDefineReals<7>, 3);
  Code_Function_Add("external_call7", Misc_ExternalCallFixed<7>, 8);
  Code_Function_Add("external_define8", Misc_ExternalDefineReals<8>, 3);
  Code_Function_Add("external_call8", Misc_ExternalCallFixed<8>, 9);
}
