// Action built-ins that answer the questions of action lists, and those that run code: scripts,
// the parent's event and drawing a value.
#include <cmath>

#include "code/Code_Error.h"
#include "code/Code_Script.h"

#include "code/Script_Context.h"
#include "functions/Function_Action_Families.h"
#include "functions/Function_Action_Support.h"
#include "functions/Function_Drawing.h"
#include "graphics/world/Graphics_Text.h"
#include "run/IO_Main.h"
#include "run/Run_Command.h"
#include "runner/foundation/Support_Random.h"

namespace {

using Args = RValue*;

constexpr double kDiceScale = 1000;  // chances in thousandths of a throw

// x, y, objects (0 only solid ones): nothing is in the way there.
bool Empty(CInstance* self, Args a) {
  const double x = Action_X(self, a[0]), y = Action_Y(self, a[1]);
  return Action_Menu(a[2]) != 0 ? Instance_PlaceEmpty(self, x, y) : Instance_PlaceFree(self, x, y);
}
void Action_IfEmpty(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Empty(self, a));
}
void Action_IfCollision(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, !Empty(self, a));
}
void Action_IfObject(CInstance* self, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(
      r, Instance_PlaceMeeting(self, Action_X(self, a[1]), Action_Y(self, a[2]), Arg_Int(a[0])));
}

// Operation 1 less than, 2 greater than, any other equal to, as d compares with 0.
bool Compare(double d, const RValue& operation) {
  switch (Action_Menu(operation)) {
    case 1: return d < 0;
    case 2: return d > 0;
    default: return d == 0;
  }
}
void Action_IfNumber(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  Result_Bool(r, Compare(Instance_Count(Arg_Int(a[0])) - Arg_Real(a[1]), a[2]));
}
void Action_IfVariable(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  if (a[0].kind != a[1].kind) return Function_Error(r, "Cannot compare arguments.");
  const double d = a[0].kind == vkReal ? a[0].val - a[1].val : a[0].str.compare(a[1].str);
  Result_Bool(r, Compare(d, a[2]));
}

// sides: a chance of 1 in sides; always for 1 side or fewer.
void Action_IfDice(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const double sides = Arg_Real(a[0]);
  if (!(sides > 1)) return Result_Bool(r, true);
  const double faces = std::fmin(std::nearbyint(sides * kDiceScale), 4294967295.0);
  Result_Bool(r, Random_Below(static_cast<uint32_t>(faces)) < kDiceScale);
}

void Action_If(CInstance*, CInstance*, int32_t, Args a, RValue& r) { r = a[0]; }

// button: 1 left, 2 right, 3 middle held or just released; any other: no button held.
void Action_IfMouse(CInstance*, CInstance*, int32_t, Args a, RValue& r) {
  const int32_t button = Action_Menu(a[0]);
  if (button >= 1 && button <= 3)
    return Result_Bool(r, IO_CheckButton(button) || IO_CheckButtonReleased(button));
  Result_Bool(r, !IO_CheckButton(1) && !IO_CheckButton(2) && !IO_CheckButton(3));
}

// script and five arguments; a failure in the script is reported here.
void Action_ExecuteScript(CInstance* self, CInstance* other, int32_t, Args a, RValue& r) {
  constexpr int32_t kArguments = 5;
  if (!Code_Script_World().execute(Arg_Int(a[0]), self, other, kArguments, a + 1, false, r) &&
      Script().Code_ErrorPending) {
    Code_Error_Runtime(Script().Code_ErrorText, false);
    Script().Code_ErrorPending = false;
  }
}

void Action_DrawVariable(CInstance* self, CInstance*, int32_t, Args a, RValue&) {
  GR_Text_Draw(Function_Drawing_Text(a[0]), -1, -1, Action_X(self, a[1]), Action_Y(self, a[2]));
}

}  // namespace

void Action_RegisterQuestions() {
  Code_Function_Add("action_if_empty", Action_IfEmpty, 3);
  Code_Function_Add("action_if_collision", Action_IfCollision, 3);
  Code_Function_Add("action_if_object", Action_IfObject, 3);
  Code_Function_Add("action_if_number", Action_IfNumber, 3);
  Code_Function_Add("action_if_dice", Action_IfDice, 1);
  Action_AddAs("action_if_question", "show_question", 1);
  Code_Function_Add("action_if", Action_If, 1);
  Code_Function_Add("action_if_mouse", Action_IfMouse, 1);
  Action_AddAs("action_if_aligned", "place_snapped", 2);
  Code_Function_Add("action_execute_script", Action_ExecuteScript, 6);
  Action_AddAs("action_inherited", "event_inherited", 0);
  Code_Function_Add("action_if_variable", Action_IfVariable, 3);
  Code_Function_Add("action_draw_variable", Action_DrawVariable, 3);
}
