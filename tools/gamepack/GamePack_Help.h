#pragma once
// The game information of game.json: its rich text (inline or from a file) and its window
// settings, into the game-information module that writes the chunk.
#include <string>

#include "tools/gamepack/GamePack_Fields.h"

// Resets the game information, then reads the entry at path (an object).
void GamePack_ReadHelp(TAt path, TValue v, const std::string& dir);
// The game information as a new game has it.
void GamePack_ClearHelp();
