#pragma once
// File names from game code, written for a system whose file names ignore case and whose folders
// are separated by backslashes.
#include <string>

// The name as a path of this system: a backslash separates folders, and a name that does not
// exist as written is looked up without regard to ASCII case, folder by folder (the first match
// in name order wins). The parts that match nothing are kept as written, so new files get the
// name the game gave them.
std::string File_GamePath(const std::string& name);
