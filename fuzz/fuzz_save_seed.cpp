// Writes saved games of the saved-game target's game as seed inputs: one at the start, one after
// play has changed every part of the run state: fuzz_save_seed OUT_DIR.
#include <cstdio>
#include <string>

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "fuzz/Fuzz_Files.h"
#include "fuzz/Fuzz_Save_World.h"
#include "run/Run_Room.h"
#include "run/Run_Save.h"
#include "run/World_Context.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_save_seed OUT_DIR\n");
    return 2;
  }
  Fuzz_Builtins();
  Fuzz_MakeSaveWorld();
  const std::string dir = argv[1];
  Run_StartGame();
  // Saved before anything below changes the state, so this seed holds the game as it just started.
  Game_Save(dir + "/start.sav");

  // The room changes first because the instances and the tile below are taken from, or added to,
  // Run_CurrentRoom; done later, the edits would belong to the room left behind.
  Run_ChangeRoom(1);
  World().Run_Score = 1234;
  World().Run_Lives = 3;
  World().Run_Health = 87.5;
  World().Run_StepCount = 99;
  World().Run_TransitionKind = 7;
  Variable_SetGlobal(Fuzz_Variable(1), 0, Code_Real(6.25));
  // Two-dimensional arrays have 32000 places to a row, so index 32001 = 1 * 32000 + 1 is element
  // [1, 1].
  Variable_SetGlobal(Fuzz_Variable(1), 32001, Code_String("row one"));
  Variable_DeclareGlobal(Fuzz_Variable(12));
  CInstance* a = World().Run_CurrentRoom->GetInstance(0);
  a->SetHSpeed(3);
  a->SetVSpeed(-4);
  a->SetAlarm(3, 17);
  a->SetPathIndex(2);
  a->SetPathPosition(0.4);
  a->i_timelineindex = 1;
  a->i_vars.SetVar(Fuzz_Variable(2), 0, Code_String("mine"));
  a->i_vars.SetVar(Fuzz_Variable(2), 5, Code_Real(-2));
  // The flag is set directly on the instance, so UpdateActive is called after it and before the
  // save.
  World().Run_CurrentRoom->GetInstance(1)->i_deactivated = true;
  World().Run_CurrentRoom->UpdateActive();
  RTile tile;
  tile.x = 8;
  tile.w = tile.h = 16;
  tile.depth = -5;
  tile.alpha = 0.5;
  World().Run_CurrentRoom->AddTile(tile);
  Game_Save(dir + "/played.sav");
  // Game_Save's outcome is read from the last error text, so an error left by any step above also
  // gives exit code 1.
  return Script().Code_ErrorLast.empty() ? 0 : 1;
}
