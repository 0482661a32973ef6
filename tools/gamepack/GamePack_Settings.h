#pragma once
// The settings section of game.json, read into the settings record the writer stores.
#include <string>

#include "runner/foundation/Option_Main.h"
#include "tools/gamepack/GamePack_Fields.h"

// Fills options from the settings object at path; pictures are relative to game_dir.
void GamePack_ReadSettings(TAt path, TValue value, TOptions& options, const std::string& game_dir);
