/*
 * Fills Run_Debugger with the refresh routine and one generated function per command; each looks
 * the debugger window up when it is called, so without a window the command does nothing.
 */
#include "windows/Debug_Hooks.h"

#include "run/Run_Debug.h"
#include "windows/Debug_Main.h"
#include "windows/Windows_Context.h"

namespace {

// The game window's combinations reach the window while it exists.
template <void (TDebugForm::*command)()>
void Command() {
  RWindows& w = Windows();
  if (w.DebugForm) (w.DebugForm->*command)();
}

}  // namespace

void Debug_InstallHooks() {
  Run_Debugger = {Debug_Update,
                  Command<&TDebugForm::DoExecute>,
                  Command<&TDebugForm::DoRun>,
                  Command<&TDebugForm::DoPause>,
                  Command<&TDebugForm::DoStep>,
                  Command<&TDebugForm::DoRestart>};
}
