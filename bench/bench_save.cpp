// Saving and loading a game whose one room holds 10,000 instances with 20 variables each (19
// reals and one text): the time of each, and the file's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "code/Variable_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Hooks.h"
#include "run/Run_Save.h"
#include "run/World_Context.h"
#include "runner/application/Runner_Error.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"
#include "runner/resources/Object_Main.h"
#include "runner/resources/Room_Main.h"

namespace {

constexpr int kVariables = 20;

// The game in room 0, saved once to a file in a fresh folder; its name.
std::string Setup(int instances) {
  RWorld& w = World();
  RFoundation& f = Foundation();
  f.ROptions.showerrors = false;
  f.ROptions.logerrors = false;
  Run_InstallHooks();
  Runner_InstallErrorHooks();
  Variable_InitGlobals();
  // The benchmark library may call a benchmark function more than once, so the lists are emptied
  // first; AddInstance and Run_CurrentRoomIndex below both refer to entry 0.
  w.Object_List.Clear();
  w.Object_List.AddEmpty();
  w.Room_List.Clear();
  w.Room_List.AddEmpty();
  w.Run_RoomCopies.clear();
  w.Run_RoomCopies.push_back(std::make_unique<CRoom>());
  CRoom& room = *w.Run_RoomCopies[0];
  // Integer division puts 640 instances in a row, one pixel apart, with the rows 8 apart: instance
  // 641 stands at (1, 8) and instance 9999 at (399, 120).
  for (int i = 0; i < instances; i++) {
    CInstance* inst = room.AddInstance(i % 640, i / 640 * 8, 0);
    inst->SetHSpeed(i % 5);
    inst->SetAlarm(0, i % 30);
    // The reals differ by instance and by variable: variable 2 of instance 3 holds 3 * 0.5 + 2 =
    // 3.5.
    for (int v = 0; v < kVariables - 1; v++)
      inst->i_vars.SetVar(Code_Variable_UserBase + v, 0, Code_Real(i * 0.5 + v));
    inst->i_vars.SetVar(Code_Variable_UserBase + kVariables - 1, 0,
                        Code_String("name " + std::to_string(i)));
  }
  w.Run_CurrentRoomIndex = 0;
  w.Run_CurrentRoom = &room;
  auto folder = std::filesystem::temp_directory_path() / "bench_save";
  std::filesystem::create_directories(folder);
  std::string name = (folder / "game.sav").string();
  // This untimed save gives BM_Load its file; BM_Save writes over the same path on every pass.
  Game_Save(name);
  return name;
}

void Teardown(const std::string& name) {
  RWorld& w = World();
  // Run_RoomCopies owns the room and this pointer only borrows it, so it is cleared before the
  // copies are destroyed.
  w.Run_CurrentRoom = nullptr;
  w.Run_RoomCopies.clear();
  w.Room_List.Clear();
  w.Object_List.Clear();
  std::filesystem::remove_all(std::filesystem::path(name).parent_path());
}

// Must run before Teardown: file_size throws when the file is gone.
void Report(benchmark::State& state, const std::string& name) {
  if (!Script().Code_ErrorLast.empty()) state.SkipWithError(Script().Code_ErrorLast.c_str());
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(name)) / 1e6;
}

void BM_Save(benchmark::State& state) {
  const std::string name = Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) Game_Save(name);
  Report(state, name);
  Teardown(name);
}
BENCHMARK(BM_Save)->Arg(10000)->ArgName("instances")->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string name = Setup(static_cast<int>(state.range(0)));
  for (auto _ : state) Game_Load(name);
  // Checked once, outside the timed loop, and read through World() again instead of from a room
  // pointer kept since Setup.
  if (!World().Run_CurrentRoom || World().Run_CurrentRoom->Number() != state.range(0))
    state.SkipWithError("not loaded");
  Report(state, name);
  Teardown(name);
}
BENCHMARK(BM_Load)->Arg(10000)->ArgName("instances")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
