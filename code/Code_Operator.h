#pragma once
// The meaning of the unary and binary operators, shared by the folder and the interpreter.
#include <cstdint>
#include <stdexcept>

#include "code/Code_Main.h"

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
