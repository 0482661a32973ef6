#pragma once
// Calls of the game's scripts: the running script's state, and the way the interpreter runs a
// script's code itself once the script list has made its scripts reachable.
#include <cstdint>

#include "code/Code_Function.h"
#include "code/Code_Main.h"

class CInstance;

// argument_count, and the index of the running script (-1 outside scripts): together, so that a
// call saves and sets them as one.
struct RScriptRunning {
  int32_t argumentCount;
  int32_t index;
};

// What the script list gives the interpreter, installed by the list when its scripts compile.
struct RScriptWorld {
  // The routine of Code_Function_World that these belong to: calls take the direct way only while
  // it is the one installed there.
  decltype(RFunctionWorld::scriptExecute) execute = nullptr;
  // False when script index does not exist; else its code, nullptr when it was never compiled.
  bool (*code)(int32_t index, const CCode*& code) = nullptr;
  // After a failed run: the script's name put in front of Code_ErrorText.
  void (*failed)(int32_t index) = nullptr;
  // The error of a call whose argument count does not match what the code uses.
  void (*argumentError)(int32_t index, const CCode& code, int32_t argc) = nullptr;
};
extern RScriptWorld Code_Script_World;

// Runs script index, whose code is code (nullptr: never compiled), for self and other with the
// argc arguments in args, the caller's fresh frame (see Code_Arguments.h), into result. The
// caller's argument count and script are kept. world names the script in errors.
bool Code_Execute_Script(const RScriptWorld& world, int32_t index, const CCode* code,
                         CInstance* self, CInstance* other, int32_t argc, RValue* args,
                         bool checkargs, RValue& result);
