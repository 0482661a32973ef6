#pragma once
// What the action built-ins share: the running action's relative flag applied to coordinates and
// values, and menu and check-box arguments.
#include <cstdint>

#include "functions/Function_Main.h"
#include "run/Instance_Class.h"
#include "run/World_Context.h"

// A coordinate: an offset from self's position while the action is relative.
inline double Action_X(const CInstance* self, const RValue& v) {
  return World().Action_Relative ? self->x() + Arg_Real(v) : Arg_Real(v);
}
inline double Action_Y(const CInstance* self, const RValue& v) {
  return World().Action_Relative ? self->y() + Arg_Real(v) : Arg_Real(v);
}
// A value: added to the current one while the action is relative.
inline double Action_Value(const RValue& v, double current) {
  return World().Action_Relative ? current + Arg_Real(v) : Arg_Real(v);
}
// A menu choice 0, 1, 2, ...: rounded, halves to even.
inline int32_t Action_Menu(const RValue& v) { return Arg_Int(v); }
// A check box: true at 0.5 or more.
inline bool Action_Check(const RValue& v) { return Arg_Bool(v); }
