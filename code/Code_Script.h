#pragma once
// Calls of the game's scripts: the running script's state, and the way the interpreter runs a
// script's code itself once the script list has made its scripts reachable.
#include <cstdint>

#include "code/Code_Main.h"

class CInstance;

// argument_count, and the index of the running script (-1 outside scripts): together, so that a
// call saves and sets them as one.
struct RScriptRunning {
  int32_t argumentCount;
  int32_t index;
};

// Where calls of the game's scripts go, for the interpreter and the world's own callers alike:
// installed by the world at start-up; until then a script call fails.
struct RScriptWorld {
  // Runs script index with argc arguments into result; false when the script does not exist, its
  // run fails or checkargs finds the argument count wrong (Code_ErrorText says why).
  bool (*execute)(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* args,
                  bool checkargs, RValue& result) = nullptr;
  // What lets the interpreter run a script's code itself; without code (a stand-in runner), every
  // call goes through execute.
  // False when script index does not exist; else its code, nullptr when it was never compiled.
  bool (*code)(int32_t index, const CCode*& code) = nullptr;
  // After a failed run: the script's name put in front of Code_ErrorText.
  void (*failed)(int32_t index) = nullptr;
  // The error of a call whose argument count does not match what the code uses.
  void (*argumentError)(int32_t index, const CCode& code, int32_t argc) = nullptr;
};
// The record installed.
const RScriptWorld& Code_Script_World();
// Installs world; the calls that remember a script look it up again.
void Code_Script_Install(const RScriptWorld& world);

// Runs script index, whose code is code (nullptr: never compiled), for self and other with the
// argc arguments in args, the caller's fresh frame (see Code_Arguments.h), into result. The
// caller's argument count and script are kept. world names the script in errors.
bool Code_Execute_Script(const RScriptWorld& world, int32_t index, const CCode* code,
                         CInstance* self, CInstance* other, int32_t argc, RValue* args,
                         bool checkargs, RValue& result);
