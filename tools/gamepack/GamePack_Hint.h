#pragma once
// A plain hint below the compiler's own message, for the mistakes whose message points a beginner
// the wrong way: a string or a block that is never closed, a constant or resource name assigned
// to, an else after two statements of an if without braces, a var list that goes on over a line
// break, forms the language does not have (++, ?:, function definitions), a call with another
// number of arguments than its function takes, a string and a number added.
#include <cstdint>
#include <string>

// "hint: …" for code that did not compile with message at line and position (as gamepack shows
// them: lines counted as an editor counts them, positions 1-based in the line); "" when the code
// does not show the cause.
std::string GamePack_CodeHint(const std::u16string& code, const std::string& message, int32_t line,
                              int32_t position);
