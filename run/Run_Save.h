#pragma once
// Saved games: the whole run state (score, lives, health, globals, every room state with its
// instances and tiles, the id counters) in one file, written at once and read back between steps.
#include <cstdint>
#include <string>

inline constexpr int32_t Game_SaveVersion = 540;

// "_save" + the game id + ".sav", the file of the F5 and F6 keys.
std::string Game_SaveFileName();

// Writes the run state to a temporary file beside fname and renames it over fname, so a failed
// save keeps the old file. In secure mode a name with a folder is refused, and a state that makes
// a file larger than 256 MiB is not saved. Failures are non-fatal run-time errors.
void Game_Save(const std::string& fname);
// Replaces the run state by the saved game; a missing file does nothing. The version and the game
// id are judged first, then the whole file (at most 256 MiB) is read and checked before anything
// changes, so a file of another version or game, or one cut short, damaged or too large, leaves
// the game as it was, with a non-fatal run-time error. No event is performed.
void Game_Load(const std::string& fname);
// The load asked for by the pending Run_RoomChangeLoad: nothing pending, input cleared, then
// Game_Load of Run_PendingLoadFile, whose errors name the event that asked for it.
void Run_LoadGame();
