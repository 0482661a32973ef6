#pragma once
// The debugger window as the game world reaches it: the step refreshes it and the game window's
// key combinations call its commands. The window stands above the world and installs these
// routines at start-up; until then, and outside debug mode, nothing happens.

struct RRunDebugger {
  void (*update)() = nullptr;  // refreshes every debugger window
  void (*doExecute)() = nullptr;
  void (*doRun)() = nullptr;
  void (*doPause)() = nullptr;
  void (*doStep)() = nullptr;
  void (*doRestart)() = nullptr;
};
extern RRunDebugger Run_Debugger;

// After every completed step: the debugger's refresh, in debug mode.
void Run_Debug_Update();
// The debug-mode combinations of a key going down in the game window (virtual-key code), with
// Ctrl and Alt as they are held now: Ctrl+E executes code, Ctrl+Alt+R runs, Ctrl+Alt+P pauses,
// Ctrl+Alt+S steps, Ctrl+Alt+N restarts. The key goes on to the game as well.
void Run_Debug_HandleKey(int key);
