#pragma once
// The objects of game.json with their events and actions, and the action lists of events (also
// read for time-line moments), written through CObject, CEvent and CAction.
#include <nlohmann/json_fwd.hpp>
#include <string>

class CEvent;

// Empties the objects list.
void GamePack_ClearObjects();
// Hands the function look-up of actions the names of the game's scripts, once they are read.
void GamePack_ShareScriptNames();
// The objects section in two steps: every object's slot and name first, so that any entry may
// refer to any object, then their fields and events. Raise EDescription.
void GamePack_NameObjects(const std::string& path, const nlohmann::json& value);
void GamePack_ReadObjects(const std::string& path, const nlohmann::json& value);
// Fills event with the list of actions at path.
void GamePack_ReadEvent(const std::string& path, const nlohmann::json& actions, CEvent& event);
