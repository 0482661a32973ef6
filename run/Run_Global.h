#pragma once
// The global run state.

extern bool Runner_DebugMode;  // the game data asks for the debugger
extern bool Run_Running;       // the main loop is running
