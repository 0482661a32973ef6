#pragma once
// The families of action built-ins, each registered in its table's order by
// Register_ActionFunctions, and what their registration shares.
#include <cstdint>
#include <string>

#include "code/Code_Function.h"

void Action_RegisterSetSprite();  // action_set_sprite, which is listed among the obsolete names
void Action_RegisterMovement();   // motion, paths and stepping
void Action_RegisterObjects();    // instances, sprites, sounds and rooms (action_set_sprite aside)
void Action_RegisterTiming();  // alarms, time lines, messages, splash screens, the game, resources
void Action_RegisterQuestions();  // questions and code

// The handler of the built-in registered as name; the built-ins are registered before the actions.
TRoutine Action_Builtin(const std::string& name);
// An action that does what an existing built-in does, on that built-in's handler.
inline void Action_AddAs(const std::string& name, const std::string& builtin, int32_t argnumb) {
  Code_Function_Add(name, Action_Builtin(builtin), argnumb);
}
