#pragma once
// Strings lent to reading built-ins, and what the character routines need of a text, worked out
// once per text. A variable's text carries a stamp that changes with every write of the variable,
// so a stamp names one text for as long as any variable holds it.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"

// A stamp never used before. The count is the function's own and is never reset: a stamp names
// one text for the life of the program, even across a reset of the layer, so that nothing
// remembered under a stamp can be taken for another text.
inline uint64_t Code_Text_NewStamp() {
  static uint64_t last = 0;
  return ++last;
}

// The call under way whose string arguments were lent by variables: their stamps, 0 for an
// argument that was not lent. args nullptr: none.
struct RTextLent {
  const RValue* args = nullptr;
  uint64_t stamps[16] = {};
};

// A text in characters: whether it is all ASCII, its UTF-8 characters (as Text_UTF8Length counts
// them) and, unless all ASCII, its UTF-16 units.
struct RTextInfo {
  uint64_t stamp = 0;
  bool ascii = true;
  int64_t chars = 0;
  std::u16string units;
};

// What args[i] (a string) holds in characters: remembered for a lent text, worked out anew for
// any other.
const RTextInfo& Code_Text_Info(const RValue* args, int32_t i);
