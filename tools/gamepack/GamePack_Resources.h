#pragma once
// The resource sections of game.json other than objects and rooms, read into the lists of the
// modules the loader fills. Each takes the section's JSON path and value and the game folder that
// file names are relative to, and raises EDescription.
#include <string>

#include "tools/gamepack/GamePack_Fields.h"

// Empties every list handled here.
void GamePack_ClearResources();

void GamePack_ReadConstants(TAt path, TValue value, const std::string& game_dir);
void GamePack_ReadTriggers(TAt path, TValue value, const std::string& game_dir);
void GamePack_ReadSounds(TAt path, TValue value, const std::string& game_dir);
void GamePack_ReadSprites(TAt path, TValue value, const std::string& game_dir);
void GamePack_ReadBackgrounds(TAt path, TValue value, const std::string& game_dir);
void GamePack_ReadPaths(TAt path, TValue value, const std::string& game_dir);
// Also hands the function look-up of actions the scripts' names.
void GamePack_ReadScripts(TAt path, TValue value, const std::string& game_dir);
// Once the objects are named: moments' actions may refer to them.
void GamePack_ReadTimeLines(TAt path, TValue value, const std::string& game_dir);
