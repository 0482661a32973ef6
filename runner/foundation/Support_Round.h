#pragma once
// Checked conversions of reals to integers: NaN and out-of-range values have defined results.
#include <cmath>
#include <cstdint>
#include <limits>

// Nearest integer, halves to even; NaN gives 0, values beyond the range give the nearest limit.
inline int64_t Round_Int64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  // A whole number, as ids and indices mostly are, needs no rounding (nearbyint is a library call).
  if (const auto whole = static_cast<int64_t>(v); static_cast<double>(whole) == v) return whole;
  return static_cast<int64_t>(std::nearbyint(v));  // default rounding mode: halves to even
}

// Nearest integer, halves to even, then the low 32 bits read as signed.
inline int32_t Round_Int32(double v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Round_Int64(v))));
}

// Fraction dropped, clamped to the 32-bit range; NaN gives 0.
inline int32_t Trunc_Int32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
