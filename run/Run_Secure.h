#pragma once
// Secure mode's one rule for every file the game's code writes, appends to or saves: a plain
// name (no backslash or slash) whose file, symbolic links followed, lies in the game's folder
// (the working directory).
#include <string>

// True when secure mode is on and the rule refuses a write to name.
bool Run_SecureWriteRefused(const std::string& name);
