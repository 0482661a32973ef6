#pragma once
// What the saved-game fuzz target and its seed generator share: a game of two objects and three
// rooms (the first persistent) with its id, which a saved game must name.
#include <cstdint>

#include "code/Code_Variable.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Hooks.h"
#include "run/World_Context.h"
#include "runner/application/Runner_Error.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

inline void Fuzz_MakeSaveWorld() {
  RWorld& w = World();
  Run_InstallHooks();
  Runner_InstallErrorHooks();
  w.Runner_GameId = 4242;
  w.Object_List.Clear();
  w.Object_List.AddEmpty();
  w.Object_List.AddEmpty();
  w.Room_List.Clear();
  for (const char* name : {"r0", "r1", "r2"}) w.Room_List.SetName(w.Room_List.AddEmpty(), name);
  w.Room_List.Get(0)->r_persistent = true;
  w.Room_List.Get(0)->AddInstance(10, 10, 0);
  w.Room_List.Get(1)->AddInstance(20, 20, 1);
  w.Room_List.Get(1)->AddInstance(30, 30, 0);
  w.Room_Order = {0, 1, 2};
}

// A variable id of the game's own.
inline constexpr int32_t Fuzz_Variable(int32_t n) { return Code_Variable_UserBase + n; }
