#pragma once
// The objects of game.json with their events and actions, and the action lists of events (also
// read for time-line moments), written through CObject, CEvent and CAction.
#include <string>

#include "tools/gamepack/GamePack_Compile.h"
#include "tools/gamepack/GamePack_Fields.h"

class CEvent;

// Empties the objects list.
void GamePack_ClearObjects();
// The objects section: every object's slot and name first, so that any entry may refer to any
// object, then their fields and events. Code files are relative to dir, the game folder.
void GamePack_ReadObjects(TAt path, TValue value, const std::string& dir);
// Fills event with the list of actions at path; its code is compiled with the stage. Code files
// are relative to dir, the game folder.
void GamePack_ReadEvent(TAt path, TValue actions, CEvent& event, TCodeStage stage,
                        const std::string& dir);
