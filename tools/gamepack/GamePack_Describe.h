#pragma once
// Reading a game folder's game.json into what the game-data writer writes.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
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

// An integer JSON value within low..high into out; false otherwise.
bool GamePack_Integer(const nlohmann::json& v, int64_t low, int64_t high, int32_t& out);

// Fills desc and options, and the lists of the resource kinds it can write, from the text of
// game.json; file names are relative to game_dir.
void GamePack_Describe(const std::string& json_text, const std::string& game_dir,
                       TGameDataDesc& desc, TOptions& options);
