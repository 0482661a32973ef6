/*
 * Connects script-callable names to C++ handlers for room changes, ending and restarting,
 * transitions, waiting and platform queries, and brings in the other game-play families.
 * Function_Game_Register fills the function table by calling the families' own registrations and
 * adding this module's handlers around them. At call time a handler converts entries of the
 * argument array with the Arg_ helpers, passes them to room, transition or timing code, and writes
 * a result only where the call has an answer. The room-changing handlers share one piece of state,
 * the transition kind held by World().
 */
#include "functions/Function_Game.h"

#include <cmath>

#include "code/Code_Function.h"
#include "code/builtins/Variable_BuiltIn.h"
#include "functions/Builtins_Context.h"
#include "functions/Function_Game_Families.h"
#include "functions/Function_Game_Planning.h"
#include "functions/Function_Game_Saving.h"
#include "functions/Function_Main.h"
#include "graphics/world/Graphics_Transition.h"
#include "run/Run_Command.h"
#include "run/Run_Room.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Various.h"
#include "runner/resources/Room_Main.h"

namespace {

using Args = RValue*;

void Game_RoomGoto(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  Room_Goto(Arg_Int(a[0]), World().Run_TransitionKind);
}
void Game_RoomGotoPrevious(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Room_GotoPrevious(World().Run_TransitionKind);
}
void Game_RoomGotoNext(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Room_GotoNext(World().Run_TransitionKind);
}

// The neighbour of room numb in the room order; -1 for a room that is not one, or at the end
// of the order that edge names.
void Game_RoomPrevious(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t numb = Arg_Int(a[0]);
  // Exists is tested first, so Room_Previous is asked only about a listed room that has another
  // before it. With the order 3, 1, 2, room 1 gives 3, while room 3 and an unlisted 9 both give
  // -1.
  Result_Real(r, World().Room_List.Exists(numb) && numb != Room_First() ? Room_Previous(numb) : -1);
}
void Game_RoomNext(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t numb = Arg_Int(a[0]);
  Result_Real(r, World().Room_List.Exists(numb) && numb != Room_Last() ? Room_Next(numb) : -1);
}

void Game_RoomRestart(CInstance*, CInstance*, int32_t, Args, RValue&) {
  Room_Restart(World().Run_TransitionKind);
}
void Game_End(CInstance*, CInstance*, int32_t, Args, RValue&) { Game_RequestEnd(); }
void Game_Restart(CInstance*, CInstance*, int32_t, Args, RValue&) { Game_RequestRestart(); }

void Game_TransitionDefine(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, GR_Transition_Define(Arg_Int(a[0]), Arg_Text(a[1])));
}
void Game_TransitionExists(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, GR_Transition_Exists(Arg_Int(a[0])));
}

void Game_Sleep(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // The script counts in milliseconds. Scaling before rounding keeps fractions, so 1.5 waits 1500
  // microseconds.
  Timing_WaitMicroseconds(Round_Int64(Arg_Real(a[0]) * 1000.0));
}

void Game_GetPlatform(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, Builtins().OS_Type);
}
void Game_GetDevice(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, Builtins().OS_Device);
}
// The platform calls that have nothing to do here.
void Game_PlatformNothing(CInstance*, CInstance*, int32_t, Args, RValue& r) { Result_Real(r, 0); }

}  // namespace

// Handlers index their arguments without looking at the count they receive, so the number given
// here must cover the highest index a handler reads. The saving family is added between
// game_restart and transition_define; moving it would shift the table positions of its neighbours.
void Function_Game_Register() {
  Function_Game_RegisterMoving();
  Function_Game_RegisterPlanning();
  Function_Game_RegisterQueries();
  Function_Game_RegisterInstances();
  Function_Game_RegisterActivation();
  Code_Function_Add("room_goto", Game_RoomGoto, 1);
  Code_Function_Add("room_goto_previous", Game_RoomGotoPrevious, 0);
  Code_Function_Add("room_goto_next", Game_RoomGotoNext, 0);
  Code_Function_Add("room_previous", Game_RoomPrevious, 1);
  Code_Function_Add("room_next", Game_RoomNext, 1);
  Code_Function_Add("room_restart", Game_RoomRestart, 0);
  Code_Function_Add("game_end", Game_End, 0);
  Code_Function_Add("game_restart", Game_Restart, 0);
  Function_Game_RegisterSaving();
  Code_Function_Add("transition_define", Game_TransitionDefine, 2);
  Code_Function_Add("transition_exists", Game_TransitionExists, 1);
  Code_Function_Add("sleep", Game_Sleep, 1);
  Code_Function_Add("Pellum_GetPlatform", Game_GetPlatform, 0);
  Code_Function_Add("Pellum_GetDevice", Game_GetDevice, 0);
  // These names share one handler that reads no arguments and answers 0, so only their argument
  // counts differ.
  Code_Function_Add("Pellum_OpenURL", Game_PlatformNothing, 1);
  Code_Function_Add("Pellum_GetTimer", Game_PlatformNothing, 0);
  Code_Function_Add("Pellum_AddVirtualKey", Game_PlatformNothing, 5);
  Code_Function_Add("Pellum_DeleteVirtualKey", Game_PlatformNothing, 1);
  Code_Function_Add("Pellum_ShowVirtualKey", Game_PlatformNothing, 1);
  Code_Function_Add("Pellum_HideVirtualKey", Game_PlatformNothing, 1);
}
