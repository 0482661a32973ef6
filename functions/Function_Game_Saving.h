#pragma once
// Game-play built-ins that save and load the game.

// Appends game_load and game_save to the function table, and lets saved games reach their files
// by the names games give them.
void Function_Game_RegisterSaving();
