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

// The common operators on two reals without a possible error; false leaves the operation to
// Code_Operator_Binary (other operators, and results that need its checks).
inline bool Code_Operator_RealFast(int32_t op, double l, double r, double& out) {
  switch (op) {
    case symPlus: out = l + r; return std::isfinite(out);
    case symMinus: out = l - r; return std::isfinite(out);
    case symMultiply: out = l * r; return std::isfinite(out);
    case symAssign:
    case symEqual:
    case symNotEqual:
    case symLess:
    case symLessEqual:
    case symGreaterEqual:
    case symGreater: out = Code_Operator_Compare(op, l - r) ? 1.0 : 0.0; return true;
    case symAnd: out = l >= 0.5 && r >= 0.5 ? 1.0 : 0.0; return true;
    case symOr: out = l >= 0.5 || r >= 0.5 ? 1.0 : 0.0; return true;
    default: return false;
  }
}
