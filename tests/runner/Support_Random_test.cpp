/*
 * Pins the generator's seed sequence and the rounding and truncating helpers to exact values.
 */
#include "runner/foundation/Support_Random.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Round.h"

#include <gtest/gtest.h>

TEST(Random, LinearCongruenceFromFixedSeed) {
  RFoundation& f = Foundation();
  f.Random_Seed = 0;
  EXPECT_EQ(Random_Below(100), 0u);  // seed 1
  EXPECT_EQ(f.Random_Seed, 1u);
  f.Random_Seed = 0xFFFFFFFFu;
  Random_Below(10);
  // Each draw sets the seed to seed * 134775813 + 1 modulo 2^32, so a seed of 0 becomes 1.
  EXPECT_EQ(f.Random_Seed, static_cast<uint32_t>(0xFFFFFFFFu * 134775813u + 1u));
  EXPECT_EQ(Random_Below(0), 0u);
  f.Random_Seed = 0x7FFFFFFF;
  double r = Random_Real();
  EXPECT_GE(r, 0.0);
  EXPECT_LT(r, 1.0);
}

TEST(Round, HalvesToEvenAndDefinedOutOfRange) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {{0.5, 0},    {1.5, 2}, {2.5, 2},           {-0.5, 0},          {-1.5, -2},
               {1.4999, 1}, {NAN, 0}, {1e300, INT64_MAX}, {-1e300, INT64_MIN}};
  for (auto c : cases) EXPECT_EQ(Round_Int64(c.in), c.out) << c.in;
  // Round_Int32 wraps, so 2^32 + 5 gives 5, whereas Trunc_Int32 below stops at INT32_MAX.
  EXPECT_EQ(Round_Int32(4294967296.0 + 5), 5);
  EXPECT_EQ(Trunc_Int32(-2.7), -2);
  EXPECT_EQ(Trunc_Int32(1e20), INT32_MAX);
}
