#pragma once
// What the player sees of a script error and what ends with it: the error window, as the game's
// settings ask for it, and the end of the program after a fatal error. Installed into
// Code_Error_World once at start-up.
void Runner_InstallErrorHooks();
