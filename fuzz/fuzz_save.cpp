// Loads arbitrary input as a saved game of a small game: nothing may crash; a file that is
// refused leaves the run state exactly as it was, and one that is taken saves to a file that
// loads again without a word.
#include <cstdint>
#include <string>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "fuzz/Fuzz_Files.h"
#include "fuzz/Fuzz_Save_World.h"
#include "run/Run_Room.h"
#include "run/Run_Save.h"
#include "run/World_Context.h"

namespace {

std::string folder;
std::vector<uint8_t> before;                 // the run state at the start of every input, saved
int32_t first_instance = 0, first_tile = 0;  // the id counters then

std::vector<uint8_t> State(const std::string& name) {
  Game_Save(folder + "/" + name);
  return Fuzz_ReadFile(folder + "/" + name);
}

// The game just started, with one global of its own.
void Restart() {
  RWorld& w = World();
  World_Reset();  // the rooms and objects too: made again as they were
  Fuzz_MakeSaveWorld();
  Variable_InitGlobals();
  w.Instance_LastId = first_instance;
  w.Tile_LastId = first_tile;
  w.Runner_GameId = 4242;
  Run_StartGame();
  Variable_SetGlobal(Fuzz_Variable(1), 3, Code_String("before"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = Fuzz_Setup("fuzz_save");
  Fuzz_MakeSaveWorld();
  first_instance = World().Instance_LastId;
  first_tile = World().Tile_LastId;
  Restart();
  before = State("before.sav");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Restart();
  Fuzz_StartInput();  // after the game's start, which seeds the generator from the clock
  const std::string input = folder + "/input.sav";
  Fuzz_Check(Fuzz_WriteFile(input, data, size));
  Script().Code_ErrorLast.clear();
  Game_Load(input);
  if (!Script().Code_ErrorLast.empty()) {
    Fuzz_Check(State("after.sav") == before);
  } else {
    State("saved.sav");
    Game_Load(folder + "/saved.sav");
    Fuzz_Check(Script().Code_ErrorLast.empty());
  }
  return 0;
}
