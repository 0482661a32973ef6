#pragma once
// File names from game code, shared by every file built-in, and the filename_ built-ins.
#include <string>

struct RValue;

// True when the name holds a backslash or a slash.
bool File_HasPath(const std::string& name);
// The name as a path of this system: a backslash separates folders, and a name that does not
// exist as written is looked up without regard to ASCII case, folder by folder (the first match
// in name order wins). The parts that match nothing are kept as written, so new files get the
// name the game gave them.
std::string File_GamePath(const std::string& name);
// In secure mode, when refused: reports message and returns true (the built-in then stops).
bool File_SecureRefuses(RValue& result, bool refused, const std::string& message);
