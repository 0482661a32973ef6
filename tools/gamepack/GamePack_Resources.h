#pragma once
// The resource sections of game.json other than objects and rooms, read into the lists of the
// modules the loader fills (constants, triggers, sounds, sprites, backgrounds, paths, scripts,
// time lines).
#include <string>

#include <nlohmann/json_fwd.hpp>

// True when key names a section handled here.
bool GamePack_IsResourceSection(const std::string& key);
// Empties every list handled here.
void GamePack_ClearResources();
// Fills the section's list from value; path is the section's JSON path. Raises EDescription.
void GamePack_ReadResources(const std::string& key, const std::string& path,
                            const nlohmann::json& value, const std::string& game_dir);
