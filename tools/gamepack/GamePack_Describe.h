#pragma once
// Reading a game folder's game.json into what the game-data writer writes.
#include <stdexcept>
#include <string>

#include "runner/GameData_Chunks.h"
#include "runner/Option_Main.h"

// A description that cannot be written: the JSON path of the field and the reason.
struct EDescription : std::runtime_error {
  EDescription(std::string path, const std::string& reason)
      : std::runtime_error(reason), field(std::move(path)) {}
  std::string field;
};

// Fills desc and options from the text of game.json; file names are relative to game_dir.
void GamePack_Describe(const std::string& json_text, const std::string& game_dir,
                       TGameDataDesc& desc, TOptions& options);
