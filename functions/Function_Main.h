#pragma once
// What every built-in handler shares: reading arguments, setting results, reporting errors, and
// the registration of all built-in modules.
#include <cstdint>
#include <string>

#include "code/Code_Main.h"
#include "runner/foundation/Support_Round.h"

// Arguments are read without a kind check: a string reads as the number 0, a real as the
// empty text (a real may still hold an old text, which must not show through).
inline double Arg_Real(const RValue& v) { return v.kind == vkReal ? v.val : 0.0; }
inline const std::string& Arg_Text(const RValue& v) {
  static const std::string empty;
  return v.kind == vkString ? v.str : empty;
}
// An index, id, count or mode: rounded, halves to even, used as 32 bits.
inline int32_t Arg_Int(const RValue& v) { return Round_Int32(Arg_Real(v)); }
// A truth argument: 0.5 or more.
inline bool Arg_Bool(const RValue& v) { return Arg_Real(v) >= 0.5; }

inline void Result_Real(RValue& result, double x) { Code_SetReal(result, x); }
inline void Result_Bool(RValue& result, bool b) { Code_SetReal(result, b ? 1.0 : 0.0); }
inline void Result_Text(RValue& result, std::string s) {
  result.kind = vkString;
  result.val = 0.0;
  result.str = std::move(s);
}

// A non-fatal run-time error; the result is set back to the real 0.
void Function_Error(RValue& result, const std::string& message);

// Registers the built-ins of every module, once, before any game is loaded.
void Function_RegisterAll();
