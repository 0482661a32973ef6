#include "runner/foundation/Support_Random.h"

#include "platform/window/Clock.h"

uint32_t Random_Seed = 0;

static void Random_Advance() { Random_Seed = Random_Seed * 134775813u + 1u; }

void Random_Randomize() { Random_Seed = static_cast<uint32_t>(Clock_Counter()); }

uint32_t Random_Below(uint32_t n) {
  Random_Advance();
  return static_cast<uint32_t>((static_cast<uint64_t>(Random_Seed) * n) >> 32);
}

double Random_Real() {
  Random_Advance();
  return Random_Seed * (1.0 / 4294967296.0);
}
