/*
 * Steps one shared 32-bit seed by a wrapping multiply and add, then scales it to the range asked
 * for.
 */
#include "runner/foundation/Support_Random.h"

#include "platform/window/Clock.h"
#include "runner/foundation/Foundation_Context.h"

static void Random_Advance() {
  Foundation().Random_Seed = Foundation().Random_Seed * 134775813u + 1u;
}

void Random_Randomize() { Foundation().Random_Seed = static_cast<uint32_t>(Clock_Counter()); }

uint32_t Random_Below(uint32_t n) {
  Random_Advance();
  // Seed / 2^32 times n: seed 0x80000000 with n = 10 gives 5.
  return static_cast<uint32_t>((static_cast<uint64_t>(Foundation().Random_Seed) * n) >> 32);
}

double Random_Real() {
  Random_Advance();
  return Foundation().Random_Seed * (1.0 / 4294967296.0);
}
