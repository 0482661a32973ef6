/*
 * Routes the game world's help and splash calls through Run_Windows.
 */
#include "windows/Windows_Hooks.h"

#include "run/Run_Windows.h"
#include "windows/Help_Main.h"
#include "windows/Runner_Splash.h"

void Windows_InstallHooks() {
  // Entries are matched by position, so their order matters.
  Run_Windows = {Help_IsEmbedded, Help_Unembed, Help_Show, Splash_IsEmbedded,
                 [](int key) { Splash_HandleKey(key); }};
}
