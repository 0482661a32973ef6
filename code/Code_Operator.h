#pragma once
// The meaning of the unary and binary operators, shared by the folder and the interpreter.
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "code/Code_Main.h"
#include "code/Code_Phase1.h"

// Real arithmetic raises this on an invalid operation, a division by zero or an overflow, instead
// of giving NaN or infinity.
class EMathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// result, unless finite operands gave NaN or infinity: then EMathError.
double Code_Operator_Checked(double result, double a, double b);

// Longest string that n * 'text' may build.
constexpr size_t Code_Operator_MaxString = size_t(1) << 30;

// The result replaces the (left) operand; on failure the error is recorded at position.
bool Code_Operator_Unary(const CCode* code, int32_t position, int32_t op, RValue& value);
bool Code_Operator_Binary(const CCode* code, int32_t position, int32_t op, RValue& left,
                          const RValue& right);

// Whether op compares: = (in an expression), ==, !=, <, <=, >= or >.
static_assert(symLess + 1 == symLessEqual && symLessEqual + 1 == symEqual &&
              symEqual + 1 == symNotEqual && symNotEqual + 1 == symGreaterEqual &&
              symGreaterEqual + 1 == symGreater);
constexpr bool Code_Operator_IsCompare(int32_t op) {
  return op == symAssign || (op >= symLess && op <= symGreater);
}

// The comparison op of a difference d: equal within 1e-13, != exactly the negation of ==.
inline bool Code_Operator_Compare(int32_t op, double d) {
  switch (op) {
    case symNotEqual: return !(-1e-13 < d && d < 1e-13);
    case symLess: return d < -1e-13;
    case symLessEqual: return d <= 1e-13;
    case symGreaterEqual: return d >= -1e-13;
    case symGreater: return d > 1e-13;
    default: return -1e-13 < d && d < 1e-13;  // = and ==
  }
}

// The quotient q of div (the low 32 bits of L / R truncated) and the remainder of mod, L - q x R
// with that same q, for R not 0; like the other operators they raise EMathError when finite
// operands give no finite quotient.
int32_t Code_Operator_Quotient(double l, double r);
double Code_Operator_Remainder(double l, double r);

// Operator Op on two reals as Code_Operator_Binary computes it; false leaves the operation to
// Code_Operator_Binary (other operators, and operands or results that need its checks).
template <int32_t Op>
inline bool Code_Operator_Real(double l, double r, double& out) {
  if constexpr (Op == symPlus) {
    out = l + r;
    return std::isfinite(out);
  } else if constexpr (Op == symMinus) {
    out = l - r;
    return std::isfinite(out);
  } else if constexpr (Op == symMultiply) {
    out = l * r;
    return std::isfinite(out);
  } else if constexpr (Op == symDivide) {
    out = l / r;
    return r != 0 && std::isfinite(out);
  } else if constexpr (Op == symDiv) {
    if (r == 0) return false;
    out = Code_Operator_Quotient(l, r);
    return true;
  } else if constexpr (Op == symMod) {
    if (r == 0) return false;
    out = Code_Operator_Remainder(l, r);
    return true;
  } else if constexpr (Code_Operator_IsCompare(Op)) {
    out = Code_Operator_Compare(Op, l - r) ? 1.0 : 0.0;
    return true;
  } else if constexpr (Op == symAnd) {
    out = l >= 0.5 && r >= 0.5 ? 1.0 : 0.0;
    return true;
  } else if constexpr (Op == symOr) {
    out = l >= 0.5 || r >= 0.5 ? 1.0 : 0.0;
    return true;
  } else if constexpr (Op == symXor) {
    out = (l >= 0.5) != (r >= 0.5) ? 1.0 : 0.0;
    return true;
  } else {
    return false;
  }
}
