#pragma once
// The interpreter: runs compiled code for a self and an other instance.
#include <cstdint>

#include "code/Code_Main.h"

class CInstance;

// Nested runs (scripts calling scripts, code run by built-ins) fail beyond this depth, or when they
// would take more than three quarters of the stack.
constexpr int32_t Code_Exec_MaxDepth = 10000;

// True unless the run ended with an error, which is then in Code_ErrorText.
bool Code_Execute(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// On failure reports the error as a non-fatal run-time error and clears the latch.
bool Code_Execute_Report(CInstance* self, CInstance* other, const CCode* code, RValue& result);
// On failure the result is the string "ERROR" and the caller reports Code_ErrorText.
inline bool Code_Execute_Quiet(CInstance* self, CInstance* other, const CCode* code,
                               RValue& result) {
  if (Code_Execute(self, other, code, result)) return true;
  result = Code_String("ERROR");
  return false;
}
