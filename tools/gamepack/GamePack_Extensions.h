#pragma once
// The extensions section of game.json: packages of files (outside libraries, script files, other
// files) with the functions and constants they add, read into the package list the loader fills
// and, for the files' bytes, into desc. Raises EDescription.
#include <string>

#include "runner/application/GameData_Chunks.h"
#include "tools/gamepack/GamePack_Fields.h"

void GamePack_ReadExtensions(TAt path, TValue value, const std::string& game_dir,
                             TGameDataDesc& desc);
