#pragma once
// Outside-library calls: functions of libraries the game names at run time, defined once with
// their argument and result kinds and then called by id with script values.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dll/Library.h"

struct RValue;

enum : int32_t { dll_cdecl = 0, dll_stdcall = 1 };  // call types (one convention here)
enum : int32_t { ty_real = 0, ty_string = 1 };      // argument and result kinds

// One defined function.
struct RDllFunction {
  std::string dll_name;                // library name as the definition gave it
  LibraryHandle dll_handle = nullptr;  // nullptr once the library was freed
  std::string function_name;
  void* function_addr = nullptr;
  int32_t calltype = dll_cdecl;
  int32_t argnumb = 0;       // 0..16
  int32_t argtype[17] = {};  // the first argnumb are used
  int32_t resulttype = ty_real;
  CLibraryCall call;  // the call's shape, prepared at definition
};

// The definitions are Media().DLL_Functions, the function id the index; relative library names
// are taken from Media().DLL_Folder.

// argtypes holds argnumb kinds; a kind other than ty_string is a real, and so is the result.
// At most 16 arguments, and strings only with up to 4. The library is loaded once for all
// definitions naming it (letter case ignored) until it is freed. The new id, or -1.
int32_t DLL_Define(const std::string& dllname, const std::string& funcname, int32_t calltype,
                   int32_t argnumb, const int32_t* argtypes, int32_t resulttype);
// Calls function id with argc values, each passed as its declared kind. Failures leave the real 0
// and set only the last-error text (error_last).
void DLL_Call(int32_t id, int32_t argc, const RValue* args, RValue& result);
// Frees the library of that name (letter case ignored); its definitions stay but cannot be called.
void DLL_Free(const std::string& dllname);
void DLL_FreeAll();
// Module end: frees every library still loaded and empties the table.
void DLL_Finalize();
