#pragma once
// Preparing the loaded game: priority, included files, constants, triggers, compiled code, the
// sounds with the sound engine, graphics with the textures, and the input handlers; the loading
// window closes at the end.

// False after a step failed and its message was shown.
bool Runner_PrepareGame();
// Applies the game's priority setting: 1 above normal, 2 high; anything else leaves it.
void Runner_SetPriority();
// Display mode, game window, device and textures; false after telling the user why.
bool Init_Graphics();
