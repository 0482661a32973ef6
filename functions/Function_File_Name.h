#pragma once
// File names from game code, shared by every file built-in, and the filename_ built-ins.
#include <string>

#include "platform/filename/GamePath.h"

struct RValue;

// True when the name holds a backslash or a slash.
bool File_HasPath(const std::string& name);
// In secure mode, when refused: reports message and returns true (the built-in then stops).
bool File_SecureRefuses(RValue& result, bool refused, const std::string& message);
