#pragma once
// A game world for benchmarks of whole steps: the engine's tables registered afresh and the
// objects list emptied, then a room stepped without drawing.
#include <benchmark/benchmark.h>

#include "code/Script_Context.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Global.h"
#include "run/Run_Hooks.h"
#include "run/Run_Step.h"
#include "runner/application/Runner_Error.h"
#include "runner/application/Runner_Modules.h"
#include "runner/resources/Object_Main.h"

inline void Bench_StartWorld() {
  Object_List.Clear();
  Script_Reset();
  Runner_InitModules(TModulesFor::GamePack);  // the built-in tables
  Run_InstallHooks();
  Runner_InstallErrorHooks();
}

// Steps the room once per iteration; an event that fails spoils the figure.
inline void Bench_RunSteps(benchmark::State& state, CRoom& room) {
  Run_CurrentRoom = &room;
  Run_AutomaticDraw = false;
  Run_PendingRoomChange = Run_RoomChangeNone;
  for (auto _ : state) Run_Step();
  if (Run_PendingRoomChange != Run_RoomChangeNone) state.SkipWithError("an event failed");
  Run_CurrentRoom = nullptr;
}
