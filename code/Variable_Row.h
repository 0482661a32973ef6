#pragma once
// A row of the built-in variable table: its name and the routines that read and write it.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"

class CInstance;

// Built-in variables: the instance (ignored by global ones), the flat index, the value.
using TGetRoutine = bool (*)(CInstance* inst, int32_t index, RValue& val);
using TSetRoutine = bool (*)(CInstance* inst, int32_t index, const RValue& val);
// The getter of a variable whose value is always a real, at index 0, without a value record.
using TRealRoutine = double (*)(CInstance* inst);
// The setter of a variable that takes a real at index 0 as its setter does, without a value record.
using TSetRealRoutine = void (*)(CInstance* inst, double val);

struct RBuiltInVariable {
  std::string b_name;  // at most 64 characters
  TGetRoutine b_getter = nullptr;
  TSetRoutine b_setter = nullptr;  // absent for read-only variables
  bool b_settable = false;
  TRealRoutine b_real = nullptr;        // the getter's real, when it always gives one
  TSetRealRoutine b_setreal = nullptr;  // the setter's on a real, when it always succeeds
};

constexpr int32_t Variable_BuiltInMax = 500;
constexpr int32_t Variable_BuiltInLimit = 9999;  // ids up to this one are built-in rows
