#pragma once
// The shared random generator: every random choice of the runner draws from it. Its state is
// Random_Seed, in RFoundation (runner/foundation/Foundation_Context.h).
#include <cstdint>

void Random_Randomize();            // seed from the high-resolution clock
uint32_t Random_Below(uint32_t n);  // 0..n-1 (0 for n = 0)
double Random_Real();               // [0, 1)
