/*
 * Puts the action built-ins into the function table family by family, and finds the handlers of
 * built-ins already in it. Retired action names share one empty handler, so a call to them leaves
 * its result untouched. Some families borrow handlers by name while they register, so the
 * built-ins they borrow from must be in the table first.
 */
#include "functions/Function_Action.h"

#include <algorithm>
#include <stdexcept>

#include "code/Script_Context.h"
#include "functions/Function_Action_Families.h"
#include "functions/Function_Action_Score.h"
#include "functions/Function_Main.h"

namespace {

// The names of actions that are no longer made: old games still compile and run, and they do
// nothing.
void Action_Obsolete(CInstance*, CInstance*, int32_t, RValue*, RValue&) {}

}  // namespace

TRoutine Action_Builtin(const std::string& name) {
  auto row = std::find_if(Script().Code_Function_Table.begin(), Script().Code_Function_Table.end(),
                          [&](const RFunction& f) { return f.f_name == name; });
  // A misspelt name or a wrong registration order fails here, during registration, not in a later
  // script call.
  if (row == Script().Code_Function_Table.end())
    throw std::logic_error("built-in not registered: " + name);
  return row->f_routine;
}

void Register_ActionFunctions() {
  Code_Function_Add("action_path_old", Action_Obsolete, 3);
  Action_RegisterSetSprite();
  Code_Function_Add("action_draw_font", Action_Obsolete, 1);
  Code_Function_Add("action_draw_font_old", Action_Obsolete, 6);
  Code_Function_Add("action_fill_color", Action_Obsolete, 1);
  Code_Function_Add("action_line_color", Action_Obsolete, 1);
  Code_Function_Add("action_highscore", Action_Obsolete, 0);
  Action_RegisterMovement();
  Action_RegisterObjects();
  Action_RegisterTiming();
  Action_RegisterQuestions();
  Register_ActionFunctions_Score();
}
