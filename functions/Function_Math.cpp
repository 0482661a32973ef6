/*
 * Carries out the numeric built-ins, from random draws, rounding and logarithms to trigonometry,
 * averages and vectors, and registers them by name. Handlers read their arguments through the Arg_
 * helpers, so a string takes part as 0, and write the answer to r. Failures take two paths:
 * Checked reports a message and leaves 0, while Unchecked and Whole32 raise an arithmetic error
 * that leaves the handler at once. The seed is the only state kept between calls, and it lives in
 * the Foundation context.
 */
#include "functions/Function_Math.h"

#include <cmath>
#include <cstdint>

#include "code/Code_Function.h"
#include "code/Code_Operator.h"
#include "functions/Function_Main.h"
#include "functions/Function_String.h"
#include "runner/foundation/Foundation_Context.h"
#include "runner/foundation/Support_Random.h"

namespace {

using Args = RValue*;

constexpr double kPi = 3.14159265358979323846;

// x, or the real 0 with the message when the computation failed (NaN or infinity).
void Checked(RValue& result, double x, const char* message) {
  // One test catches NaN and both infinities: exp(1000) overflows to infinity, so the message is
  // reported and the result is 0.
  if (std::isfinite(x))
    Result_Real(result, x);
  else
    Function_Error(result, message);
}
// x; NaN or infinity from finite operands raises the arithmetic error of the operators.
double Unchecked(double x, double a, double b = 0.0) { return Code_Operator_Checked(x, a, b); }

// A whole number as a 32-bit integer; beyond the range an invalid operation.
int32_t Whole32(double f) {
  // The negated form makes NaN fail as well, since each comparison with NaN is false. Without the
  // test the cast below would be undefined for such values.
  if (!(f >= -2147483648.0 && f <= 2147483647.0))
    throw EMathError("Invalid floating point operation");
  return static_cast<int32_t>(f);
}
// Rounding comes before the range test, so 2147483647.5 is accepted by Floor32 but raises the
// error in Ceil32.
int32_t Floor32(double x) { return Whole32(std::floor(x)); }
int32_t Ceil32(double x) { return Whole32(std::ceil(x)); }

// A random integer below count; 0 when count is below 1.
int64_t DrawBelow(int64_t count) {
  if (count < 1) count = 0;
  // The full 32-bit span, from -2147483648 to 2147483647, has 4294967296 values, which the cast
  // would wrap to 0; the cap prevents that.
  if (count > 0xFFFFFFFF) count = 0xFFFFFFFF;
  return Random_Below(static_cast<uint32_t>(count));
}

void Math_IsReal(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, a[0].kind == vkReal);
}
void Math_IsString(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, a[0].kind == vkString);
}

void Math_Random(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Random_Real() * Arg_Real(a[0]));
}
void Math_RandomRange(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The bounds may come in either order: (5, 2) and (2, 5) cover the same range.
  double lo = std::fmin(Arg_Real(a[0]), Arg_Real(a[1])),
         hi = std::fmax(Arg_Real(a[0]), Arg_Real(a[1]));
  Result_Real(r, lo + Random_Real() * Unchecked(hi - lo, hi, lo));
}
void Math_IRandom(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The upper bound is included: 6.9 floors to 6, the count is 7 and the results run from 0 to 6.
  // Adding 1 in 64 bits keeps 2147483647 from overflowing, and a negative bound gives 0.
  Result_Real(r, static_cast<double>(DrawBelow(int64_t{Floor32(Arg_Real(a[0]))} + 1)));
}
void Math_IRandomRange(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // Both bounds are floored before counting, so (1.5, 3.9) gives lo 1, hi 3 and a count of 3, with
  // results 1 to 3. The 64-bit type keeps hi - lo + 1 from overflowing.
  int64_t lo = Floor32(std::fmin(Arg_Real(a[0]), Arg_Real(a[1])));
  int64_t hi = Floor32(std::fmax(Arg_Real(a[0]), Arg_Real(a[1])));
  Result_Real(r, static_cast<double>(lo + DrawBelow(hi - lo + 1)));
}
void Math_RandomSetSeed(CInstance*, CInstance*, int32_t, Args a, RValue&) {
  // Only the low 32 bits of the rounded value are kept, so -1 is stored as 4294967295.
  // random_get_seed reads the seed as signed and gives -1 back.
  Foundation().Random_Seed =
      static_cast<uint32_t>(static_cast<uint64_t>(Round_Int64(Arg_Real(a[0]))));
}
void Math_RandomGetSeed(CInstance*, CInstance*, int32_t, Args, RValue& r) {
  Result_Real(r, static_cast<int32_t>(Foundation().Random_Seed));
}
void Math_Randomize(CInstance*, CInstance*, int32_t, Args, RValue&) { Random_Randomize(); }

void Math_Abs(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, std::fabs(Arg_Real(a[0])));
}
void Math_Round(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // This goes through 64 bits, while floor and ceil are held to 32: 3000000000 can be rounded here
  // but raises an error there.
  Result_Real(r, static_cast<double>(Round_Int64(Arg_Real(a[0]))));
}
void Math_Floor(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Floor32(Arg_Real(a[0])));
}
void Math_Ceil(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Ceil32(Arg_Real(a[0])));
}
void Math_Sign(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  // Values closer to zero than 1e-13 count as zero, so leftovers of rounding such as 5e-14 give 0
  // and not 1. The limits themselves already give -1 and 1.
  Result_Real(r, x <= -0.0000000000001 ? -1.0 : x < 0.0000000000001 ? 0.0 : 1.0);
}
void Math_Frac(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  // Truncation goes toward zero, so the fraction keeps the sign of x: -2.75 gives -0.75.
  Result_Real(r, x - std::trunc(x));
}
void Math_Sqrt(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  if (x < 0)
    Function_Error(r, "Cannot apply sqrt to negative number.");
  else
    Result_Real(r, std::sqrt(x));
}
void Math_Sqr(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  Result_Real(r, Unchecked(x * x, x));
}
void Math_Exp(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Checked(r, std::exp(Arg_Real(a[0])), "Error in function exp().");
}

// A logarithm, defined for x above 0.
template <double (*F)(double)>
void Logarithm(RValue& r, double x, const char* message) {
  // Zero is turned away together with the negative numbers, as its logarithm would be minus
  // infinity.
  if (x > 0)
    Checked(r, F(x), message);
  else
    Function_Error(r, message);
}
void Math_Ln(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Logarithm<std::log>(r, Arg_Real(a[0]), "Error in function ln().");
}
void Math_Log2(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Logarithm<std::log2>(r, Arg_Real(a[0]), "Error in function log2().");
}
void Math_Log10(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Logarithm<std::log10>(r, Arg_Real(a[0]), "Error in function log10().");
}
void Math_Sin(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, std::sin(Arg_Real(a[0])));
}
void Math_Cos(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, std::cos(Arg_Real(a[0])));
}
void Math_Tan(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, std::tan(Arg_Real(a[0])));
}
void Math_ArcSin(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  // Outside -1 to 1 the arcsine is NaN, so the range is tested first and the script gets the
  // message and 0.
  if (std::fabs(x) <= 1)
    Result_Real(r, std::asin(x));
  else
    Function_Error(r, "Error in function arcsin().");
}
void Math_ArcCos(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  if (std::fabs(x) <= 1)
    Result_Real(r, std::acos(x));
  else
    Function_Error(r, "Error in function arccos().");
}
void Math_ArcTan(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Checked(r, std::atan(Arg_Real(a[0])), "Error in function arctan().");
}
void Math_ArcTan2(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Checked(r, std::atan2(Arg_Real(a[0]), Arg_Real(a[1])), "Error in function arctan2().");
}
void Math_DegToRad(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Arg_Real(a[0]) * 0.017453292519943295769);
}
void Math_RadToDeg(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double x = Arg_Real(a[0]);
  // The factor is above 1, so a huge x can overflow and needs the check; the factor in degtorad is
  // below 1 and cannot cause that.
  Result_Real(r, Unchecked(x * 57.295779513082320877, x));
}

// x to the power n; NaN or infinity when it fails.
double Power(double x, double n) {
  // Whole exponents are multiplied out, which allows a negative base: -2 to the power 3 is -8.
  // Fractional or larger exponents go through the logarithm below.
  if (n == std::trunc(n) && std::fabs(n) <= 2147483647.0) {
    if (n < 0 && x == 0) return NAN;
    double result = 1.0, square = x;
    // Each bit of the exponent stands for one squaring. For n = 5, binary 101, the result takes x,
    // skips x^2 and takes x^4, giving x^5 in three rounds.
    for (uint32_t k = static_cast<uint32_t>(std::fabs(n)); k != 0; k >>= 1) {
      if (k & 1) result *= square;
      if (k > 1) square *= square;
    }
    // A negative exponent is the reciprocal of the positive power: 2 to the power -2 is 1 / 4.
    // Base 0 has already left as NaN, which Checked reports.
    return n < 0 ? 1.0 / result : result;
  }
  // Zero and negative bases must leave before the logarithm, which is not finite for them.
  if (x == 0) return 0.0;
  if (x < 0) return NAN;
  return std::exp(n * std::log(x));
}
void Math_Power(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Checked(r, Power(Arg_Real(a[0]), Arg_Real(a[1])), "Error in function power().");
}
void Math_LogN(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double n = Arg_Real(a[0]), x = Arg_Real(a[1]);
  // The base is the first argument, so (2, 8) gives 3. Base 1 is refused because its logarithm is
  // 0 and would be the divisor.
  if (x <= 0 || n <= 0 || n == 1)
    Function_Error(r, "Error in function logn().");
  else
    Checked(r, std::log2(x) / std::log2(n), "Error in function logn().");
}

// The smallest (sign -1) or largest (sign 1) argument: numbers while the result is a real, texts
// while it is a string; ties keep the earlier argument.
void Extreme(int32_t argc, Args a, RValue& r, int sign) {
  if (argc == 0) return;
  r = a[0];
  for (int32_t i = 1; i < argc; ++i) {
    // The kind of the best value so far decides how the next one is compared. For the minimum of 3
    // and "a", the text reads as 0 and wins, and from then on the arguments are compared as texts,
    // with reals read as empty.
    bool better = r.kind == vkReal ? (sign < 0 ? Arg_Real(a[i]) < r.val : Arg_Real(a[i]) > r.val)
                                   : sign * Function_String_Compare(Arg_Text(a[i]), r.str) > 0;
    if (better) r = a[i];
  }
}
void Math_Min(CInstance*, CInstance*, int32_t n, Args a, RValue& r) { Extreme(n, a, r, -1); }
void Math_Max(CInstance*, CInstance*, int32_t n, Args a, RValue& r) { Extreme(n, a, r, 1); }

void Math_Mean(CInstance*, CInstance*, int32_t n, Args a, RValue& r) {
  if (n == 0) return;
  double sum = 0;
  // The sum is checked at each step, so an overflow is raised as soon as it happens. Strings add 0
  // but still count in n: 4 and "x" average 2.
  for (int32_t i = 0; i < n; ++i) sum = Unchecked(sum + Arg_Real(a[i]), sum, Arg_Real(a[i]));
  Result_Real(r, sum / n);
}
// The first argument with fewer than half of the numbers below it and at least half at or below.
void Math_Median(CInstance*, CInstance*, int32_t n, Args a, RValue& r) {
  for (int32_t k = 0; k < n; ++k) {
    int32_t below = 0, upto = 0;
    for (int32_t i = 0; i < n; ++i) {
      below += Arg_Real(a[i]) < Arg_Real(a[k]);
      upto += Arg_Real(a[i]) <= Arg_Real(a[k]);
    }
    // For 5, 1, 3 half is 1.5: 5 has two below, 1 has only one at or below, and 3 fits with one
    // below and two at or below. With an even count the lower middle value is chosen, so 1, 2, 3,
    // 4 gives 2.
    if (below < n / 2.0 && n / 2.0 <= upto) {
      r = a[k];
      return;
    }
  }
}
void Math_Choose(CInstance*, CInstance*, int32_t n, Args a, RValue& r) {
  // With no arguments nothing is drawn and r stays as it was.
  if (n > 0) r = a[Random_Below(static_cast<uint32_t>(n))];
}

// Length of (x, y, z); the division of two vectors' dot product by their lengths.
double Length(double x, double y, double z) {
  double s = x * x + y * y + z * z;
  return std::sqrt(Unchecked(s, x, y));
}
double Dot(double x1, double y1, double z1, double x2, double y2, double z2) {
  // Dividing by both lengths leaves the cosine of the angle: (1, 0) and (5, 5) give about 0.707,
  // whatever their sizes. A zero vector makes this 0 / 0, which Unchecked raises as an error.
  double num = x1 * x2 + y1 * y2 + z1 * z2, den = Length(x1, y1, z1) * Length(x2, y2, z2);
  return Unchecked(num / den, num, den);
}
void Math_DotProduct(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Dot(Arg_Real(a[0]), Arg_Real(a[1]), 0, Arg_Real(a[2]), Arg_Real(a[3]), 0));
}
void Math_DotProduct3D(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Dot(Arg_Real(a[0]), Arg_Real(a[1]), Arg_Real(a[2]), Arg_Real(a[3]), Arg_Real(a[4]),
                     Arg_Real(a[5])));
}
void Math_PointDistance3D(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Length(Arg_Real(a[3]) - Arg_Real(a[0]), Arg_Real(a[4]) - Arg_Real(a[1]),
                        Arg_Real(a[5]) - Arg_Real(a[2])));
}
void Math_PointDistance(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Length(Arg_Real(a[2]) - Arg_Real(a[0]), Arg_Real(a[3]) - Arg_Real(a[1]), 0));
}
void Math_PointDirection(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  double dx = Arg_Real(a[2]) - Arg_Real(a[0]), dy = Arg_Real(a[3]) - Arg_Real(a[1]);
  if (dx == 0) {
    // Y grows downward, so a target straight below lies at 270 and one straight above at 90. Two
    // equal points give 0.
    Result_Real(r, dy > 0 ? 270.0 : dy < 0 ? 90.0 : 0.0);
    return;
  }
  double angle = std::atan2(dy, dx) * 180.0 / kPi;
  // Flipping the sign turns the downward y into counterclockwise degrees from 0 up to 360: an
  // offset of (1, 1) has angle 45 and gives 315, while (1, -1) has -45 and gives 45.
  Result_Real(r, angle > 0 ? 360.0 - angle : -angle);
}
// Within 0.0001 of a whole number the value becomes that number.
double Snapped(double v) {
  // The cosine of 90 degrees comes out as about 6e-17, not 0, so a length of 10 would leave a tiny
  // offset; snapping makes it exactly 0. A true 2.99995 also becomes 3.
  double whole = std::nearbyint(v);
  return std::fabs(v - whole) < 0.0001 ? whole : v;
}
void Math_LengthDirX(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Real(r, Snapped(Arg_Real(a[0]) * std::cos(Arg_Real(a[1]) * kPi / 180.0)));
}
void Math_LengthDirY(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  // The minus sign matches point_direction: length 10 in direction 90 gives -10, which is upward.
  Result_Real(r, Snapped(-Arg_Real(a[0]) * std::sin(Arg_Real(a[1]) * kPi / 180.0)));
}

}  // namespace

// Handlers with a fixed count read a[0], a[1] and so on without looking at the count passed in, so
// the number given here must cover the highest index they read.
void Function_Math_Register() {
  Code_Function_Add("is_real", Math_IsReal, 1);
  Code_Function_Add("is_string", Math_IsString, 1);
  Code_Function_Add("random", Math_Random, 1);
  Code_Function_Add("random_range", Math_RandomRange, 2);
  Code_Function_Add("irandom", Math_IRandom, 1);
  Code_Function_Add("irandom_range", Math_IRandomRange, 2);
  Code_Function_Add("random_set_seed", Math_RandomSetSeed, 1);
  Code_Function_Add("random_get_seed", Math_RandomGetSeed, 0);
  Code_Function_Add("randomize", Math_Randomize, 0);
  Code_Function_Add("abs", Math_Abs, 1);
  Code_Function_Add("round", Math_Round, 1);
  Code_Function_Add("floor", Math_Floor, 1);
  Code_Function_Add("ceil", Math_Ceil, 1);
  Code_Function_Add("sign", Math_Sign, 1);
  Code_Function_Add("frac", Math_Frac, 1);
  Code_Function_Add("sqrt", Math_Sqrt, 1);
  Code_Function_Add("sqr", Math_Sqr, 1);
  Code_Function_Add("exp", Math_Exp, 1);
  Code_Function_Add("ln", Math_Ln, 1);
  Code_Function_Add("log2", Math_Log2, 1);
  Code_Function_Add("log10", Math_Log10, 1);
  Code_Function_Add("sin", Math_Sin, 1);
  Code_Function_Add("cos", Math_Cos, 1);
  Code_Function_Add("tan", Math_Tan, 1);
  Code_Function_Add("arcsin", Math_ArcSin, 1);
  Code_Function_Add("arccos", Math_ArcCos, 1);
  Code_Function_Add("arctan", Math_ArcTan, 1);
  Code_Function_Add("arctan2", Math_ArcTan2, 2);
  Code_Function_Add("degtorad", Math_DegToRad, 1);
  Code_Function_Add("radtodeg", Math_RadToDeg, 1);
  Code_Function_Add("power", Math_Power, 2);
  Code_Function_Add("logn", Math_LogN, 2);
  // The handlers registered with -1 work from the count they receive and accept zero arguments.
  // min3 and max3 reuse the same two handlers with the count fixed at 3.
  Code_Function_Add("min", Math_Min, -1);
  Code_Function_Add("max", Math_Max, -1);
  Code_Function_Add("min3", Math_Min, 3);
  Code_Function_Add("max3", Math_Max, 3);
  Code_Function_Add("mean", Math_Mean, -1);
  Code_Function_Add("median", Math_Median, -1);
  Code_Function_Add("choose", Math_Choose, -1);
  Function_String_Register();
  Code_Function_Add("dot_product", Math_DotProduct, 4);
  Code_Function_Add("dot_product_3d", Math_DotProduct3D, 6);
  Code_Function_Add("point_distance_3d", Math_PointDistance3D, 6);
  Code_Function_Add("point_distance", Math_PointDistance, 4);
  Code_Function_Add("point_direction", Math_PointDirection, 4);
  Code_Function_Add("lengthdir_x", Math_LengthDirX, 2);
  Code_Function_Add("lengthdir_y", Math_LengthDirY, 2);
}
