#pragma once
// Stack traces of thrown exceptions: once tracking is on, every throw records where it happened.
#include <string>

void StackTrace_Start();
void StackTrace_Stop();
// The stack recorded at the last throw, one demangled frame per line ("" when none was recorded).
std::string StackTrace_LastException();
// The current stack, one frame per line.
std::string StackTrace_Current();
