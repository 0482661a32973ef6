#pragma once
// The built-in constants in registration order.
#include <array>

struct RBuiltInConstant {
  const char* name;
  double value;
};

extern const std::array<RBuiltInConstant, 331> Code_Constant_BuiltIns;
