#pragma once
// A plain hint below the compiler's own message, for the mistakes whose message points a beginner
// the wrong way: a string that is never closed, a constant or resource name assigned to, an
// else after two statements of an if without braces.
#include <cstdint>
#include <string>

// "hint: …" for code that did not compile with message at line and position (as gamepack shows
// them: lines counted as an editor counts them, positions 1-based in the line); "" when the code
// does not show the cause.
std::string GamePack_CodeHint(const std::u16string& code, const std::string& message, int32_t line,
                              int32_t position);
