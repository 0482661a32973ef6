/*
 * Runs one-line programs through the runner's number, geometry and random built-ins and compares
 * what they return. Tables of program and expected text go through RunReport, whose text is the
 * returned value, followed by " !" and the message when an error was reported. Failures without a
 * message of their own are expected as a thrown EMathError, and a wrong argument count as a
 * compile error. The random tests depend on state: the seed lives in the Foundation and carries
 * over from one Run to the next, so exact sequences set it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "code/Code_Operator.h"
#include "run/World_Context.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"
#include "tests/functions/Function_Test.h"

namespace {

using MathFunctions = FunctionTest;

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. sign treats a tiny value as
// zero: 0.00000000000005 gives 0, while -0.0000001 still gives -1. The is_real and is_string line
// weights its answers by 1, 10 and 100, so 11 means yes, yes, no.
TEST_F(MathFunctions, Arithmetic) {
  const Case cases[] = {
      {"return round(2.5)", "2"},
      {"return round(3.5)", "4"},
      {"return round(-2.5)", "-2"},
      {"return floor(-0.5)", "-1"},
      {"return ceil(-0.5)", "0"},
      {"return frac(-1.25)", "-0.25"},
      {"return sign(0.00000000000005)", "0"},
      {"return sign(-0.0000001)", "-1"},
      {"return sign(3)", "1"},
      {"return abs(-3)", "3"},
      {"return sqr(-3)", "9"},
      {"return power(-8, 3)", "-512"},
      {"return power(2, -2)", "0.25"},
      {"return power(0, 0)", "1"},
      {"return power(0, 0.5)", "0"},
      {"return power(4, 0.5)", "2"},
      {"return logn(2, 8)", "3"},
      {"return radtodeg(degtorad(90))", "90"},
      {"return arctan2(1, 0)", "1.5707963267948966"},
      {"return arctan2(0, -1)", "3.141592653589793"},
      {"return is_real(1) + is_string('a') * 10 + is_real('a') * 100", "11"},
      {"v = 'abc' v = 5 return is_real(v) + is_string(v)", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// With an even count median takes the lower of the two middle values, so 1, 2, 3, 4 gives 2 and
// not 2.5. Empty lists give 0, and sixteen arguments are accepted.
TEST_F(MathFunctions, ArgumentLists) {
  const Case cases[] = {
      {"return min(3, 1, 2)", "1"},
      {"return max(3, 1, 2)", "3"},
      {"return min('b', 'a')", "'a'"},
      {"return max(1, 'a')", "1"},  // a string's number is 0
      {"return min('b', 1)", "1"},  // a real's text is empty
      {"return max('\xEF\xBF\xBD', '\xF0\x9F\x98\x80')",
       "'\xEF\xBF\xBD'"},  // UTF-16 order, not byte order
      {"return min3(2, 2.5, 1.5)", "1.5"},
      {"return min() + max() + mean() + median() + choose()", "0"},
      {"return mean(1, 2, 6)", "3"},
      {"return median(5, 1, 3)", "3"},
      {"return median(1, 2, 3, 4)", "2"},
      {"return median(2, 2, 1)", "2"},
      {"return choose('only')", "'only'"},
      {"return max(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)", "15"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// The y axis points down while angles turn anticlockwise, so a target at y + 10 lies at 270 and
// lengthdir_y(10, 90) is -10. The dot products are divided by both lengths: (1, 0) with (2, 0) is
// 2 / (1 * 2) = 1.
TEST_F(MathFunctions, Geometry) {
  const Case cases[] = {
      {"return point_direction(0, 0, 0, 10)", "270"},
      {"return point_direction(0, 0, 10, -10)", "45"},
      {"return point_direction(0, 0, -10, 0)", "180"},
      {"return point_direction(0, 0, 10, 10)", "315"},
      {"return point_direction(5, 5, 5, 5)", "0"},
      {"return lengthdir_y(10, 90)", "-10"},
      {"return lengthdir_x(10, 90)", "0"},
      {"return lengthdir_x(10, 60)", "5"},
      {"return dot_product(1, 0, 2, 0)", "1"},
      {"return dot_product(1, 0, 0, 3)", "0"},
      {"return dot_product_3d(0, 0, 2, 0, 0, -5)", "-1"},
      {"return point_distance(1, 1, 4, 5)", "5"},
      {"return point_distance_3d(0, 0, 0, 2, 3, 6)", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
}

// Failures report their own message as a non-fatal error and give the real 0.
TEST_F(MathFunctions, FailuresReportTheirMessage) {
  // The last case shows that the program continues after the failure: a becomes 0, and a + 1
  // returns 1 with the message still attached.
  const Case cases[] = {
      {"return sqrt(-1)", "0 !Cannot apply sqrt to negative number."},
      {"return exp(1000)", "0 !Error in function exp()."},
      {"return ln(0)", "0 !Error in function ln()."},
      {"return log2(-1)", "0 !Error in function log2()."},
      {"return log10(0)", "0 !Error in function log10()."},
      {"return arcsin(1.5)", "0 !Error in function arcsin()."},
      {"return arccos(-2)", "0 !Error in function arccos()."},
      {"return power(-8, 1/3)", "0 !Error in function power()."},
      {"return power(0, -1)", "0 !Error in function power()."},
      {"return power(10, 400)", "0 !Error in function power()."},
      {"return power(power(10, 300), 1.5)", "0 !Error in function power()."},
      {"return logn(1, 8)", "0 !Error in function logn()."},
      {"return logn(2, 0)", "0 !Error in function logn()."},
      {"a = sqrt(-1) return a + 1", "1 !Cannot apply sqrt to negative number."},
  };
  for (const Case& c : cases) EXPECT_EQ(RunReport(c.text), c.result) << c.text;
  EXPECT_EQ(World().Run_PendingRoomChange, Run_RoomChangeNone);  // the game goes on
}

// Without their own message, arithmetic failures raise the operators' error.
TEST_F(MathFunctions, UnguardedFailuresRaiseTheArithmeticError) {
  // The square of 10^200 is beyond a double, a vector of length zero cannot be normalised, and
  // 10^10 does not fit a 32-bit integer.
  EXPECT_THROW(Run("return sqr(power(10, 200))"), EMathError);
  EXPECT_THROW(Run("return dot_product(0, 0, 1, 0)"), EMathError);
  EXPECT_THROW(Run("return floor(power(10, 10))"), EMathError);
}

TEST_F(MathFunctions, ArgumentCountsAreChecked) {
  for (const char* text :
       {"sqrt(1, 2)", "random_get_seed(1)", "min3(1, 2)", "point_distance(1, 2, 3)"})
    EXPECT_EQ(Run(text).rfind("compile error", 0), 0u) << text;
}

// The generator of the runner: seed * 134775813 + 1, integers by the high 32 bits of seed * n.
TEST_F(MathFunctions, RandomSequenceFromAFixedSeed) {
  RFoundation& f = Foundation();
  // The unsigned product wraps modulo 2^32, as the generator needs. From 5 the first step gives
  // 673879066, and 673879066 * 100 >> 32 is 15. irandom(99) has 100 possible results, hence
  // next(100).
  uint32_t seed = 5;
  auto next = [&](uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(seed) * n) >> 32);
  };
  uint32_t first = next(100), second = next(100);
  // Both draws are below 100, so the factor 1000 keeps them apart in one number.
  std::string expected = std::to_string(first * 1000 + second);
  EXPECT_EQ(Run("random_set_seed(5) a = irandom(99) b = irandom(99) return a * 1000 + b"),
            expected);
  EXPECT_EQ(Run("random_set_seed(5) a = irandom(99) b = irandom(99) return a * 1000 + b"),
            expected);
  // The second program set the seed back to 5 and drew twice, so the stored seed matches the local
  // one after its two steps.
  EXPECT_EQ(f.Random_Seed, seed);
  // The seed is kept as 32 unsigned bits but read back signed, so 0xFFFFFFFF returns as -1.
  EXPECT_EQ(Run("random_set_seed(-1) return random_get_seed()"), "-1");
  EXPECT_EQ(f.Random_Seed, 0xFFFFFFFFu);
  EXPECT_EQ(Run("random_set_seed(4294967301) return random_get_seed()"), "5");  // low 32 bits
  // random(1) is the new seed divided by 2^32; multiplying by 2^32 brings back the seed itself,
  // 943430692 here.
  EXPECT_EQ(Run("random_set_seed(7) return random(1) * 4294967296"),
            std::to_string(7u * 134775813u + 1u));
}

TEST_F(MathFunctions, RandomRanges) {
  std::set<std::string> seen;
  // The bounds may come in either order and lose their fractions: 3.7 and 1.2 become 3 and 1, both
  // included. With 200 draws, missing one of three values is practically impossible.
  for (int i = 0; i < 200; ++i) seen.insert(Run("return irandom_range(3.7, 1.2)"));
  EXPECT_EQ(seen, (std::set<std::string>{"1", "2", "3"}));
  seen.clear();
  for (int i = 0; i < 200; ++i) seen.insert(Run("return choose('a', 'b')"));
  EXPECT_EQ(seen, (std::set<std::string>{"'a'", "'b'"}));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(Run("v = random_range(5, 2) return v >= 2 && v < 5"), "1");
    EXPECT_EQ(Run("v = irandom(2.9) return v >= 0 && v <= 2 && v == floor(v)"), "1");
  }
  EXPECT_EQ(Run("return irandom(-3)"), "0");  // no choice: 0
  EXPECT_EQ(Run("random_set_seed(1) randomize() return random_get_seed() != 1"), "1");
}

}  // namespace
