#pragma once
// What the saved-game fuzz target and its seed generator share: a game of two objects and three
// rooms (the first persistent) with its id, which a saved game must name.
#include <cstdint>

#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Hooks.h"
#include "runner/application/Runner_Error.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

inline void Fuzz_MakeSaveWorld() {
  Run_InstallHooks();
  Runner_InstallErrorHooks();
  Runner_GameId = 4242;
  Object_List.Clear();
  Object_List.AddEmpty();
  Object_List.AddEmpty();
  Room_List.Clear();
  for (const char* name : {"r0", "r1", "r2"}) Room_List.SetName(Room_List.AddEmpty(), name);
  Room_List.Get(0)->r_persistent = true;
  Room_List.Get(0)->AddInstance(10, 10, 0);
  Room_List.Get(1)->AddInstance(20, 20, 1);
  Room_List.Get(1)->AddInstance(30, 30, 0);
  Room_Order = {0, 1, 2};
}

// A variable id of the game's own.
inline constexpr int32_t Fuzz_Variable(int32_t n) { return Code_Variable_UserBase + n; }
