#pragma once
// The script layer as the runner starts it, for the fixtures that compile or load a game: every
// field back to its start, then the built-in constants, variables and functions registered by
// the runner's own steps.
#include "code/Script_Context.h"
#include "runner/application/Runner_Modules.h"

inline void Test_StartScripts() {
  Script_Reset();
  Runner_InitModules(TModulesFor::GamePack);
}
