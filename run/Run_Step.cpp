/*
 * Advances the current room by one step. Early returns guard the start, then the event phases run,
 * and only if they leave no room change pending do drawing, animation and counting follow. The
 * pending change in the world state is the one signal by which an event stops the rest.
 */
#include "run/Run_Step.h"

#include "graphics/device/Device_Context.h"
#include "graphics/device/Graphics_Window.h"
#include "graphics/world/Particle_Main.h"
#include "graphics/world/Room_Draw.h"
#include "platform/window/Window.h"
#include "run/IO_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Class.h"
#include "run/Run_Debug.h"
#include "run/Run_Handle_Collision.h"
#include "run/Run_Handle_Interaction.h"
#include "run/Run_Handle_Others.h"
#include "run/Run_Main.h"
#include "run/Run_Windows.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Option_Main.h"

namespace {

bool Pending() { return World().Run_PendingRoomChange != Run_RoomChangeNone; }

// Without a game window there is no focus to lose.
bool GameWindowActive() { return !Device().GR_Window_Form || Device().GR_Window_Form->Active(); }

// Must run before any phase moves an instance, so the previous values hold the state at the start
// of the step.
void RememberPositions(CRoom& room) {
  for (int32_t i = 0; i < room.Number(); i++) {
    CInstance* inst = room.GetInstance(i);
    if (!inst) continue;
    inst->i_xprevious = inst->x();
    inst->i_yprevious = inst->y();
    inst->SetPathPositionPrevious(inst->pathposition());
  }
}

// The phases that perform events, in order; false when one left a room change pending.
bool RunEventPhases(CRoom& room) {
  static void (*const phases[])(CRoom&) = {
      [](CRoom& r) { Run_HandleStep(r, 1); },
      Run_HandleTimeLines,
      Run_HandleAlarms,
      Run_HandleKeyboard,
      Run_HandleJoystick,
      Run_HandleMouse,
      [](CRoom& r) { Run_HandleStep(r, 0); },
  };
  // The check follows each phase, not each event: a change requested in the alarms lets that phase
  // return, and the keyboard phase is not reached.
  for (void (*phase)(CRoom&) : phases) {
    phase(room);
    if (Pending()) return false;
  }
  // Motion and the other events share one check, so a change requested during motion still lets
  // the other events run.
  Run_HandleMotion(room);
  Run_HandleOtherEvents(room);
  if (Pending()) return false;
  Run_HandleCollisions(room);
  if (Pending()) return false;
  Run_HandleStep(room, 2);
  return !Pending();
}

}  // namespace

void Run_Step() {
  RWorld& w = World();
  if (Run_WindowEmbedded()) return;
  const bool active = GameWindowActive();
  if (Foundation().ROptions.freezeonfocus && !active) return;
  Run_HandleFunctionKeys();
  if (!active) IO_Clear();  // what was typed elsewhere does not reach the game
  CRoom* room = w.Run_CurrentRoom;
  if (!room) return;
  RememberPositions(*room);
  // Leaving here also skips the removal of marked instances, the step count and the clearing of
  // the step's input.
  if (!RunEventPhases(*room)) return;
  Particle_System_Update_All();
  room->RemoveMarked();
  if (w.Run_AutomaticDraw)
    GR_Screen_Redraw(*room);  // also sorts the instances by depth for the next step
  room->ScrollBackground();
  Run_HandleAnimation(*room);
  // Adding as unsigned avoids signed overflow, which is undefined: 2147483647 goes on to
  // -2147483648.
  w.Run_StepCount = static_cast<int32_t>(static_cast<uint32_t>(w.Run_StepCount) + 1u);  // wraps
  Run_Debug_Update();
  IO_ClearStepInput();
}
