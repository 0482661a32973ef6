#pragma once
// Installs the routines through which the game world reaches the debugger window (Run_Debugger):
// called once at start-up.
void Debug_InstallHooks();
