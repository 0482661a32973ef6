#pragma once
// Reading a game folder's game.json into what the game-data writer writes.
#include <string>

#include "runner/application/GameData_Chunks.h"
#include "runner/foundation/Option_Main.h"

// Fills desc and options, and the lists of the resource kinds it can write, from the text of
// game.json, and compiles every piece of the game's code; file names are relative to game_dir.
// Raises EDescription (GamePack_Fields.h).
void GamePack_Describe(const std::string& json_text, const std::string& game_dir,
                       TGameDataDesc& desc, TOptions& options);
// What the description holds, for gamepack's report: "3 sprites, 1 sound, 2 objects, 1 room".
std::string GamePack_Summary();
