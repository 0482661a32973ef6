/*
 * Passes the step's refresh and the game window's key combinations on to the routines Run_Debugger
 * holds, reading the debug flag at each call and skipping an empty entry.
 */
#include "run/Run_Debug.h"

#include "platform/window/Window_Shift.h"
#include "run/World_Context.h"

RRunDebugger Run_Debugger;

namespace {

void Call(void (*routine)()) {
  if (routine) routine();
}

}  // namespace

void Run_Debug_Update() {
  if (World().Runner_DebugMode) Call(Run_Debugger.update);
}

void Run_Debug_HandleKey(int key) {
  if (!World().Runner_DebugMode) return;
  const bool ctrl = Window_CtrlHeld(), ctrl_alt = ctrl && Window_AltHeld();
  // Alt is not tested here, so Ctrl+Alt+E executes too.
  if (ctrl && key == 'E') Call(Run_Debugger.doExecute);
  if (ctrl_alt && key == 'R') Call(Run_Debugger.doRun);
  if (ctrl_alt && key == 'P') Call(Run_Debugger.doPause);
  if (ctrl_alt && key == 'S') Call(Run_Debugger.doStep);
  if (ctrl_alt && key == 'N') Call(Run_Debugger.doRestart);
}
