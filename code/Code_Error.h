#pragma once
// Compile and execution errors of a code object: the first one is kept with its line and caret.
#include <cstdint>
#include <string>

class CCode;

void Code_Error_Set(const CCode* code, int32_t position, const std::string& message);
