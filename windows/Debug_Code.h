#pragma once
// Code the debugger runs for itself: watch expressions and executed programs. Each text is
// compiled when it is run and runs quietly on a temporary instance (at 0, 0, id 0, object 0)
// as self and other; the error latch of whatever code the run interrupted is kept.
#include <string>

#include "code/Code_Main.h"

enum class TDebugRun { Done, CompileError, RunError };

// On a failing run the result is the string "ERROR".
TDebugRun Debug_RunCode(const std::string& text, bool isexp, RValue& result);
