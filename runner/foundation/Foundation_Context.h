#pragma once
// The foundation's state: every field of the layer that others read, in one record with its
// start values, reached by its name (RFoundation& f = Foundation(); then f.ROptions). The
// temporary folder, the clock's zero and the popup menu being shown are their files' own.
#include <cstdint>

#include "runner/foundation/Option_Main.h"

struct RFoundation {
  TOptions ROptions;         // the game settings, read once from the game data
  uint32_t Random_Seed = 0;  // the shared random generator's state (Support_Random.h)
  bool Trace_Enabled = false;
};

extern RFoundation Foundation_Context;  // reached through Foundation()
inline RFoundation& Foundation() { return Foundation_Context; }

// Every field to its start value.
void Foundation_Reset();
