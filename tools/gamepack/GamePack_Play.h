#pragma once
// Playing a packed game from gamepack, so that packing and playing are one command.
#include <string>
#include <vector>

// A new folder of our own for a game packed only to be played; "" when none can be made.
std::string GamePack_MakePlayFolder();
// Runs the game executable in the current directory with args and waits for it to end: its exit
// status, or 128 + the signal that ended it. An interrupt from the terminal reaches the game,
// which ends itself; interrupt, termination and hang-up signals that a process sends to gamepack
// are passed on to it.
int GamePack_Play(const std::string& exe, const std::vector<std::string>& args);
