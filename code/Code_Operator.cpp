/*
 * Computes the unary and binary operators on script values, writing the result over the (left)
 * operand. Code_Operator_Binary picks the operator, checks the operand kinds, and sends real
 * arithmetic through Code_Operator_Checked, div and mod through one shared quotient, and
 * comparisons through a signed difference that the header's Code_Operator_Compare judges. Trouble
 * comes out in two ways: wrong kinds, a zero divisor or too long a text record an error and return
 * false, while finite operands without a finite result raise EMathError. In both cases the operand
 * is still unchanged, because it is written last.
 */
#include "code/Code_Operator.h"

#include <cmath>
#include <cstdint>

#include "code/Code_Error.h"
#include "code/Code_Phase1.h"
#include "runner/foundation/Support_Round.h"

// Infinity or NaN passes through when an operand already had it; only a result newly gone bad
// raises. So 1e308 * 10 is an overflow, but infinity + 1 stays infinity.
double Code_Operator_Checked(double result, double a, double b) {
  if (std::isfinite(result) || !std::isfinite(a) || !std::isfinite(b)) return result;
  if (std::isnan(result)) throw EMathError("Invalid floating point operation");
  throw EMathError("Floating point overflow");
}

namespace {

// Converting a double outside the int64 range is undefined in C++, so NaN becomes 0 and larger
// values stick at the nearest limit; the constant is 2^63, the first value that no longer fits.
int64_t TruncInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Keeps the low 8 bits of the rounded count and reads them as signed: 200 becomes -56, 256 becomes
// 0.
int32_t ShiftCount(double r) { return static_cast<int8_t>(static_cast<uint8_t>(Round_Int64(r))); }

inline bool Truth(double v) { return v >= 0.5; }

bool Fail(const CCode* code, int32_t position, const char* message) {
  Code_Error_Set(code, position, message);
  return false;
}

// Difference for comparisons: L - R for reals, the UTF-16 ordinal order for strings.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Needs operands of equal kind, since only the left kind is looked at. Strings give -1, 0 or 1,
// far outside the tolerance of Code_Operator_Compare. Non-ASCII text has to be converted because
// UTF-8 bytes sort differently: U+1F600 comes before U+FF5E in UTF-16 (D83D < FF5E) but after it
// in bytes (F0 > EF).
double Difference(const RValue& l, const RValue& r) {
  if (l.kind == vkReal) return l.val - r.val;
  if (IsAscii(l.str) && IsAscii(r.str)) {  // bytes are code units
    int c = l.str.compare(r.str);
    return c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0);
  }
  std::u16string a = Code_Utf8ToUtf16(l.str), b = Code_Utf8ToUtf16(r.str);
  int c = a.compare(b);
  return c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0);
}

void SetReal(RValue& v, double x) { Code_SetReal(v, x); }

}  // namespace

// Truncates toward zero, then wraps to 32 bits: -7 div 2 is -3, and 3000000000 div 1 is
// -1294967296.
int32_t Code_Operator_Quotient(double l, double r) {
  const int64_t q = TruncInt64(Code_Operator_Checked(l / r, l, r));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q)));
}

// The remainder takes the sign of the left operand while the quotient fits 32 bits: -7 mod 2 is -7
// - (-3 * 2) = -1. With a wrapped quotient the result can be larger than the divisor.
double Code_Operator_Remainder(double l, double r) {
  const int64_t q = Code_Operator_Quotient(l, r);
  // Whole numbers below 2^52 in size, 0 on the left aside (its sign stays, below): the same
  // difference, exact in 64-bit integers while q x R fits in them.
  if (l != 0 && std::fabs(l) < 0x1p52 && std::fabs(r) < 0x1p52) {
    // Comparing the integers with the originals rejects fractions, so 5.5 mod 2 takes the long
    // double path below: 5.5 - 2 * 2 = 1.5.
    const auto li = static_cast<int64_t>(l), ri = static_cast<int64_t>(r);
    int64_t product, difference;
    if (static_cast<double>(li) == l && static_cast<double>(ri) == r &&
        !__builtin_mul_overflow(q, ri, &product) &&
        !__builtin_sub_overflow(li, product, &difference))
      return static_cast<double>(difference);
  }
  return static_cast<double>(static_cast<long double>(l) -
                             static_cast<long double>(q) * static_cast<long double>(r));
}

bool Code_Operator_Unary(const CCode* code, int32_t position, int32_t op, RValue& value) {
  // Tested before the kind, so that an unknown operator is reported as such even on a string.
  if (op != symNot && op != symPlus && op != symMinus && op != symBitNot)
    return Fail(code, position, "Internal error: unknown unary operator.");
  if (value.kind != vkReal)
    return Fail(code, position, "Wrong type of arguments to unary operator.");
  switch (op) {
    // A real counts as true from 0.5 up: not 0.4 is 1, not 0.5 is 0.
    case symNot: value.val = Truth(value.val) ? 0.0 : 1.0; break;
    case symMinus: value.val = -value.val; break;
    case symBitNot: value.val = static_cast<double>(~Round_Int64(value.val)); break;
    default: break;
  }
  return true;
}

bool Code_Operator_Binary(const CCode* code, int32_t position, int32_t op, RValue& left,
                          const RValue& right) {
  const bool reals = left.kind == vkReal && right.kind == vkReal;
  // Copied before anything is written to left; for a string operand these numbers mean nothing and
  // the cases below do not use them.
  const double l = left.val, r = right.val;
  switch (op) {
    case symPlus:
      if (reals)
        SetReal(left, Code_Operator_Checked(l + r, l, r));
      else if (left.kind == vkString && right.kind == vkString)
        left.str += right.str;
      else
        return Fail(code, position, "Wrong type of arguments to +.");
      return true;
    case symMinus:
      if (!reals) return Fail(code, position, "Wrong type of arguments to -.");
      SetReal(left, Code_Operator_Checked(l - r, l, r));
      return true;
    case symMultiply:
      if (reals) {
        SetReal(left, Code_Operator_Checked(l * r, l, r));
      } else if (left.kind == vkReal && right.kind == vkString) {
        // Only the number may stand on the left: 3 * 'ab' gives 'ababab', 'ab' * 3 is refused. A
        // count of zero or less gives the empty text.
        int64_t n = Round_Int64(l);
        // Dividing the limit avoids overflowing n * size, and the empty test keeps the divisor
        // from being 0. For a text of 3 bytes, n may be at most 2^30 / 3 = 357913941.
        if (n > 0 && !right.str.empty() &&
            static_cast<uint64_t>(n) > Code_Operator_MaxString / right.str.size())
          return Fail(code, position, "String too long.");
        std::string s;
        if (n > 0 && !right.str.empty()) {  // the empty text repeated stays empty
          s.reserve(right.str.size() * static_cast<size_t>(n));
          for (int64_t i = 0; i < n; ++i) s += right.str;
        }
        left = Code_String(std::move(s));
      } else {
        return Fail(code, position, "Wrong type of arguments to *.");
      }
      return true;
    case symDivide:
      if (!reals) return Fail(code, position, "Wrong type of arguments to /.");
      // Caught before dividing, so a zero divisor is a recorded script error with a position and
      // not an EMathError.
      if (r == 0) return Fail(code, position, "Division by 0.");
      SetReal(left, Code_Operator_Checked(l / r, l, r));
      return true;
    case symDiv:
      if (!reals) return Fail(code, position, "Wrong type of arguments to div.");
      if (r == 0) return Fail(code, position, "Division by 0.");
      SetReal(left, Code_Operator_Quotient(l, r));
      return true;
    case symMod: {
      if (!reals) return Fail(code, position, "Wrong type of arguments to mod.");
      if (r == 0) return Fail(code, position, "Modulo by 0.");
      SetReal(left, Code_Operator_Remainder(l, r));
      return true;
    }
    case symAssign:
    case symEqual:
    case symNotEqual:
    case symLess:
    case symLessEqual:
    case symGreaterEqual:
    case symGreater: {
      // Mixed kinds are an error, not simply unequal: 1 == '1' fails. Reals go by the tolerance,
      // so 0.1 + 0.2 == 0.3 gives 1.
      if (left.kind != right.kind) return Fail(code, position, "Cannot compare arguments.");
      SetReal(left, Code_Operator_Compare(op, Difference(left, right)) ? 1.0 : 0.0);
      return true;
    }
    case symAnd:
      if (!reals) return Fail(code, position, "Wrong type of arguments for &&.");
      // Both operands have been evaluated by now; any short-circuiting would have to happen before
      // this call.
      SetReal(left, Truth(l) && Truth(r) ? 1.0 : 0.0);
      return true;
    case symOr:
      if (!reals) return Fail(code, position, "Wrong type of arguments for ||.");
      SetReal(left, Truth(l) || Truth(r) ? 1.0 : 0.0);
      return true;
    case symXor:
      if (!reals) return Fail(code, position, "Wrong type of arguments for ^^.");
      SetReal(left, Truth(l) != Truth(r) ? 1.0 : 0.0);
      return true;
    case symBitOr:
      if (!reals) return Fail(code, position, "Wrong type of arguments for |.");
      SetReal(left, static_cast<double>(Round_Int64(l) | Round_Int64(r)));
      return true;
    case symBitAnd:
      if (!reals) return Fail(code, position, "Wrong type of arguments for &.");
      SetReal(left, static_cast<double>(Round_Int64(l) & Round_Int64(r)));
      return true;
    case symBitXor:
      if (!reals) return Fail(code, position, "Wrong type of arguments for ^.");
      SetReal(left, static_cast<double>(Round_Int64(l) ^ Round_Int64(r)));
      return true;
    case symShiftLeft:
    case symShiftRight: {
      if (!reals)
        return Fail(code, position,
                    op == symShiftLeft ? "Wrong type of arguments for <<."
                                       : "Wrong type of arguments for >>.");
      // Unsigned, so a right shift fills with zeros even for negative numbers: -8 >> 1 is about
      // 9.22e18, not -4.
      uint64_t bits = static_cast<uint64_t>(Round_Int64(l));
      int32_t c = ShiftCount(r);
      if (c < 0) c &= 31;  // negative counts shift by the count modulo 32
      uint64_t result = 0;
      // C++ leaves shifts of 64 or more undefined, so counts from 64 to 127 give 0 here. A count
      // of -1 has already become 31.
      if (c < 64) result = op == symShiftLeft ? bits << c : bits >> c;
      SetReal(left, static_cast<double>(static_cast<int64_t>(result)));
      return true;
    }
    default: return Fail(code, position, "Internal error: unknown binary operator.");
  }
}
