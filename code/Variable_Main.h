#pragma once
// Where variables live: the globals with their declared-global flags, the built-in variable table,
// and the routines that reach the variables of an instance, of an object's instances or of the
// instance with an id.
#include <cstdint>
#include <string>
#include <vector>

#include "code/Code_Main.h"
#include "code/Script_Context.h"
#include "code/Variable_Class.h"
#include "code/Variable_Row.h"

class CInstance;
class CStream;

// How variables reach instances and the current room: installed by the game world at start-up;
// until then no instance has variables and the room is empty.
struct RVariableWorld {
  CVariableList* (*vars)(CInstance* inst);  // the instance's own list
  int32_t (*id)(const CInstance* inst);
  bool (*marked)(const CInstance* inst);  // destroyed this step
  int32_t (*count)();                     // the room's instance array
  CInstance* (*instance)(int32_t n);
  int32_t (*objCount)(int32_t obj);  // an object's instances including its descendants
  CInstance* (*objInstance)(int32_t obj, int32_t n);
};
extern RVariableWorld Variable_World;

void Variable_InitGlobals();
void Variable_DeclareGlobal(int32_t id);
inline bool Variable_IsDeclaredGlobal(int32_t id) {
  const std::vector<uint8_t>& declared = Script().Variable_DeclaredGlobal;
  const int64_t n = static_cast<int64_t>(id) - 100000;
  return n >= 0 && n < static_cast<int64_t>(declared.size()) &&
         declared[static_cast<size_t>(n)] != 0;
}
void Variable_SetGlobal(int32_t id, int32_t index, const RValue& value);
bool Variable_GetGlobal(int32_t id, int32_t index, RValue& value);
void Variable_SaveGlobals(CStream& stream);
// False on another version or a damaged block; the globals are then left empty.
bool Variable_LoadGlobals(CStream& stream);

int32_t Variable_AddBuiltIn(const std::string& name, TGetRoutine getter, TSetRoutine setter,
                            bool settable, TRealRoutine real = nullptr,
                            TSetRealRoutine setReal = nullptr);
int32_t Variable_FindBuiltIn(const std::string& name);  // -1 when no row has that name
std::string Variable_GetBuiltInName(int32_t id);
void Variable_ClearBuiltIns();

// The getter of built-in variable id (up to 9999); false when no row has one.
inline bool Variable_GetBuiltIn(CInstance* inst, int32_t id, int32_t index, RValue& value) {
  const RScript& s = Script();
  if (id < 0 || id >= s.Variable_BuiltInCount || !s.Variable_BuiltInTable[id].b_getter)
    return false;
  return s.Variable_BuiltInTable[id].b_getter(inst, index, value);
}
// The setter of built-in variable id (up to 9999); false when no row has one or it is read-only.
inline bool Variable_SetBuiltIn(CInstance* inst, int32_t id, int32_t index, const RValue& value) {
  const RScript& s = Script();
  if (id < 0 || id >= s.Variable_BuiltInCount) return false;
  const RBuiltInVariable& row = s.Variable_BuiltInTable[id];
  return row.b_settable && row.b_setter && row.b_setter(inst, index, value);
}
// A variable of the instance's own list (ids from 10000 on); false when it has none.
bool Variable_GetListedVar(CInstance* inst, int32_t id, int32_t index, RValue& value);
bool Variable_SetListedVar(CInstance* inst, int32_t id, int32_t index, const RValue& value);
// A built-in variable or one of the instance's own, inline where code reaches them.
inline bool Variable_GetInstanceVar(CInstance* inst, int32_t id, int32_t index, RValue& value) {
  if (id <= Variable_BuiltInLimit) return Variable_GetBuiltIn(inst, id, index, value);
  return Variable_GetListedVar(inst, id, index, value);
}
inline bool Variable_SetInstanceVar(CInstance* inst, int32_t id, int32_t index,
                                    const RValue& value) {
  if (id <= Variable_BuiltInLimit) return Variable_SetBuiltIn(inst, id, index, value);
  return Variable_SetListedVar(inst, id, index, value);
}
// owner: -3 all, an object index or an instance id.
bool Variable_GetObjectVar(int32_t owner, int32_t id, int32_t index, RValue& value);
bool Variable_SetObjectVar(int32_t owner, int32_t id, int32_t index, const RValue& value);
// The instance of the room with that id, marked or not, through the two-entry cache; nullptr when
// absent.
CInstance* Variable_FindInstance(int32_t id);
