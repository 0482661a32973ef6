/*
 * Registers game_save, which saves during the call, and game_load, which just records a request
 * and asks for a room change.
 */
#include "functions/Function_Game_Saving.h"

#include "code/Code_Function.h"
#include "functions/Function_Main.h"
#include "run/Run_Save.h"
#include "run/World_Context.h"

namespace {

// The main loop loads after the step.
void Game_LoadRequest(CInstance*, CInstance*, int32_t, RValue* a, RValue&) {
  World().Run_PendingLoadFile = Arg_Text(a[0]);
  // Noted now, while the event that asked is still running.
  World().Run_PendingLoadEvent = Run_RunningEvent();
  Run_RequestRoomChange(Run_RoomChangeLoad);
}

void Game_SaveNow(CInstance*, CInstance*, int32_t, RValue* a, RValue&) {
  Game_Save(Arg_Text(a[0]));
}

}  // namespace

void Function_Game_RegisterSaving() {
  Code_Function_Add("game_load", Game_LoadRequest, 1);
  Code_Function_Add("game_save", Game_SaveNow, 1);
}
