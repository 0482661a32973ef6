#pragma once
// Gives the game world what it asks of the runner's windows (run/Run_Windows.h); once at start-up.
void Windows_InstallHooks();
