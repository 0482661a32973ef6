#include "code/Code_Variable.h"

#include "code/Variable_Main.h"

int32_t Code_Variable_Argument0Id = -1;
int32_t Code_Variable_Argument15Id = -1;
int32_t Code_Variable_ArgumentId = -1;

namespace {
RNameList UserNames;  // id 100000 + index
}

int32_t Code_Variable_GetId(const std::string& name) {
  int32_t id = Variable_FindBuiltIn(name);
  if (id < 0) return Code_Variable_GetUserId(name);
  return id;
}

int32_t Code_Variable_GetUserId(const std::string& name) {
  int32_t index = UserNames.Find(name);
  if (index < 0) index = UserNames.Add(name);
  return Code_Variable_UserBase + index;
}

std::string Code_Variable_GetName(int32_t id) {
  if (id >= Code_Variable_UserBase) return Code_Variable_GetUserName(id);
  return Variable_GetBuiltInName(id);
}

std::string Code_Variable_GetUserName(int32_t id) {
  int64_t index = static_cast<int64_t>(id) - Code_Variable_UserBase;
  if (index < 0 || index >= UserNames.Count()) return "<unknown variable>";
  return UserNames.names[static_cast<size_t>(index)];
}

void Code_Variable_ClearUser() { UserNames.Clear(); }
