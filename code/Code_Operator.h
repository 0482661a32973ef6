#pragma once
// The meaning of the unary and binary operators, shared by the folder and the interpreter.
#include <cstdint>

#include "code/Code_Main.h"

// The result replaces the (left) operand; on failure the error is recorded at position.
bool Code_Operator_Unary(const CCode* code, int32_t position, int32_t op, RValue& value);
bool Code_Operator_Binary(const CCode* code, int32_t position, int32_t op, RValue& left,
                          const RValue& right);
