#pragma once
// The game's extension packages: loaded with the game, their constants defined, library
// functions bound and script functions compiled while the game is prepared, their initialization
// and finalization functions run at every game start and end. Their functions are numbered in
// package, file and function order (the numbers the compiler gives them, from 500000 on).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "runner/resources/Extension_Class.h"

class CInstance;
class CStream;

// One function of a package, by its number.
struct RExtensionSlot {
  const CExtensionFunction* function = nullptr;
  const CExtensionPackage* package = nullptr;
  int32_t handle = -1;  // the outside-library function, -1 when none
  bool script = false;
  std::unique_ptr<CCode> code;  // a script function's compiled code, null when none
};

// The packages, and by function number what each function is: a part of the world's record.
struct RExtensionGlobal {
  std::vector<CExtensionPackage> Extension_Packages;
  std::vector<RExtensionSlot> Extension_Slots;
};

// Empties the package list and the function numbers, also the compiler's.
void Extension_Clear();
// Numbers the functions of the packages in order and hands them to the compiler.
void Extension_NumberFunctions();
// The chunk; a package that fails to load shows "Error in loading extension packages.". The
// functions are handed to the compiler in order.
bool Extension_LoadFromStream(CStream& stream);
// The writer's side: the world's extension packages with contents[package][file] the files'
// bytes.
void Extension_SaveToStream(CStream& stream, const std::vector<std::vector<std::string>>& contents);
bool Extension_Prepare();
// False after the fatal report of the first failure.
bool Extension_RunInitFunctions();
bool Extension_RunFinalFunctions();

// -1 when no function has that name (exact, the first in package order).
int32_t Extension_FindFunctionId(const std::string& name);
// -1 any; -100 for an unknown number.
int32_t Extension_GetArgCount(int32_t id);
std::string Extension_GetFunctionName(int32_t id);
// At most 16 arguments. False, with Code_ErrorText saying why, for an unknown number, in secure
// mode and when a script function fails; an outside-library call sets only the last-error text.
bool Extension_CallFunction(int32_t id, CInstance* self, CInstance* other, RValue& result,
                            RValue* args, int32_t argc);
