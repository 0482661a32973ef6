/*
 * Translates variable names to ids and back, with built-in names taking precedence over the game's
 * own.
 */
#include "code/Code_Variable.h"

#include "code/Script_Context.h"
#include "code/Variable_Main.h"

int32_t Code_Variable_GetId(const std::string& name) {
  int32_t id = Variable_FindBuiltIn(name);
  if (id < 0) return Code_Variable_GetUserId(name);
  return id;
}

// Adds an unknown name on first use, so the third new name gets 100002.
int32_t Code_Variable_GetUserId(const std::string& name) {
  int32_t index = Script().Code_Variable_UserNames.Find(name);
  if (index < 0) index = Script().Code_Variable_UserNames.Add(name);
  return Code_Variable_UserBase + index;
}

std::string Code_Variable_GetName(int32_t id) {
  if (id >= Code_Variable_UserBase) return Code_Variable_GetUserName(id);
  return Variable_GetBuiltInName(id);
}

std::string Code_Variable_GetUserName(int32_t id) {
  // Widened first, since subtracting from a very negative id could overflow 32 bits.
  int64_t index = static_cast<int64_t>(id) - Code_Variable_UserBase;
  if (index < 0 || index >= Script().Code_Variable_UserNames.Count()) return "<unknown variable>";
  return Script().Code_Variable_UserNames.names[static_cast<size_t>(index)];
}

// Ids given out earlier become stale, as numbering starts again at 100000.
void Code_Variable_ClearUser() { Script().Code_Variable_UserNames.Clear(); }
