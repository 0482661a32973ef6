// The remainder of whole numbers, worked out in integers, against the full routine's long double
// difference from the quotient of div, bit for bit: signs, zeros, and sizes on both sides of the
// edges of the integer path, where the double quotient rounds to a whole number and where the
// quotient times the right side leaves 64 bits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "code/Code_Operator.h"

namespace {

double FullRemainder(double l, double r) {
  const long double q = Code_Operator_Quotient(l, r);
  return static_cast<double>(static_cast<long double>(l) - q * static_cast<long double>(r));
}

TEST(CodeOperatorRemainder, WholeNumbersAgreeWithTheFullRoutineBitForBit) {
  std::vector<std::pair<double, double>> cases = {
      {7, 3},
      {-7, 3},
      {7, -3},
      {-7, -3},
      {6, 3},
      {-6, 3},
      {6, -3},
      {-0.0, 3},
      {0, -3},
      {1, 1},
      {4503599627370495.0, 3},  // 2^52 - 1, the largest size worked out in integers
      {4503599627370496.0, 7},
      {-4503599627370497.0, 2},
      {9007199254740991.0, 10},
      {789999993, 1000003},
      {1e15 + 1, -999999999999999.0}};
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) {
    const auto size = [&] { return std::ldexp(1.0, static_cast<int>(random() % 53)); };
    const double l = std::trunc(std::ldexp(static_cast<double>(random() >> 11), -53) * size()) *
                     (k % 2 ? 1 : -1);
    const double r = std::trunc(std::ldexp(static_cast<double>(random() >> 11), -53) * size()) *
                     (k % 3 ? 1 : -1);
    if (r != 0) cases.emplace_back(l, r);
  }
  for (auto [l, r] : cases)
    ASSERT_EQ(std::bit_cast<uint64_t>(Code_Operator_Remainder(l, r)),
              std::bit_cast<uint64_t>(FullRemainder(l, r)))
        << l << " mod " << r;
}

}  // namespace
