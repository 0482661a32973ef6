#pragma once
// What every fuzz target does first with each input: the shared random generator starts from the
// same seed, so that an input always takes the same path, and a run's figures and a found input's
// failure repeat.
#include "runner/foundation/Foundation_Context.h"

inline void Fuzz_StartInput() { Foundation().Random_Seed = 1; }
