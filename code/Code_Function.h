#pragma once
// The built-in function table and the function-id space shared with scripts and extensions.
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Main.h"

class CInstance;

// self, other, number of arguments, the arguments, the result (starts as the real 0).
using TRoutine = void (*)(CInstance* self, CInstance* other, int32_t argnumb, RValue* args,
                          RValue& result);

struct RFunction {
  std::string f_name;  // at most 64 characters
  TRoutine f_routine = nullptr;
  int32_t f_argnumb = 0;   // -1: any number from 0 to 16
  bool f_reading = false;  // only reads its arguments and touches no variable or code
};

constexpr int32_t Code_Function_ScriptBase = 100000;
constexpr int32_t Code_Function_ExtensionBase = 500000;

// An extension-package function.
struct RExtensionFunction {
  std::string name;
  int32_t argnumb = -1;
};

// Where calls of extension functions go: installed by the game world at start-up; until then such
// a call fails. Scripts are reached through Code_Script_World (Code_Script.h).
struct RFunctionWorld {
  bool (*extensionCall)(int32_t index, CInstance* self, CInstance* other, RValue& result,
                        RValue* args, int32_t argc);
};
extern RFunctionWorld Code_Function_World;

void Code_Function_Add(const std::string& name, TRoutine routine, int32_t argnumb);
// A routine that only reads its arguments, runs no code and touches no variable: a string held by
// a variable may be lent to it rather than copied (see Code_Text.h).
void Code_Function_AddReading(const std::string& name, TRoutine routine, int32_t argnumb);
int32_t Code_Function_AddExtension(const std::string& name, int32_t argnumb);
// Script, then extension function, then built-in; false and id -1 when unknown.
bool Code_Function_Find(const std::string& name, int32_t& id);
// -1 any; -100 unknown id.
int32_t Code_Function_ArgCount(int32_t id);
void Code_Function_Clear();
void Code_Function_ClearExtensions();
