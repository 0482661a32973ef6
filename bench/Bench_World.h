#pragma once
// A game world for benchmarks of whole steps: the engine's tables registered afresh and the
// objects list emptied, then a room stepped without drawing.
#include <benchmark/benchmark.h>

#include "code/Script_Context.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Hooks.h"
#include "run/Run_Step.h"
#include "run/World_Context.h"
#include "runner/application/Runner_Error.h"
#include "runner/application/Runner_Modules.h"
#include "runner/resources/Object_Main.h"

inline void Bench_StartWorld() {
  World().Object_List.Clear();
  Script_Reset();
  Runner_InitModules(TModulesFor::GamePack);  // the built-in tables
  Run_InstallHooks();
  Runner_InstallErrorHooks();
}

// Steps the room once per iteration; an event that fails spoils the figure.
inline void Bench_RunSteps(benchmark::State& state, CRoom& room) {
  RWorld& w = World();
  w.Run_CurrentRoom = &room;
  w.Run_AutomaticDraw = false;
  w.Run_PendingRoomChange = Run_RoomChangeNone;
  for (auto _ : state) Run_Step();
  if (w.Run_PendingRoomChange != Run_RoomChangeNone) state.SkipWithError("an event failed");
  w.Run_CurrentRoom = nullptr;
}
