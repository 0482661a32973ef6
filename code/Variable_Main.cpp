/*
 * Routes reads and writes of script variables to the globals, the built-in table or an instance's
 * own list. For an instance, ids up to 9999 go to the built-in getters and setters and higher ids
 * to its list. Instances are reached through the function table Variable_World, which starts out
 * as an empty world, so calls made before the game installs its own find nothing. An owner from
 * 100000 up is an instance id, looked up with a small position cache; other valid owners are an
 * object index or -3 for the whole room.
 */
#include "code/Variable_Main.h"

#include <unordered_map>

#include "code/Code_Error.h"
#include "code/Code_Variable.h"
#include "code/Script_Context.h"
#include "runner/foundation/Support_Stream.h"

namespace {

constexpr int32_t kGlobalsVersion = 700;

// This file's own: the positions in the room's instance array where the last instances were found
// by id. A position is only a guess, checked against the room each time, so it needs no reset.
int32_t CacheFirst = -1, CacheSecond = -1;

CVariableList* NoVars(CInstance*) { return nullptr; }
int32_t NoId(const CInstance*) { return 0; }
bool NotMarked(const CInstance*) { return false; }
int32_t NoCount() { return 0; }
CInstance* NoInstance(int32_t) { return nullptr; }
int32_t NoObjCount(int32_t) { return 0; }
CInstance* NoObjInstance(int32_t, int32_t) { return nullptr; }
// The entries stand in the field order of RVariableWorld and none is null, so callers need no test
// before a call.
constexpr RVariableWorld kNoWorld = {NoVars,     NoId,       NotMarked,    NoCount,
                                     NoInstance, NoObjCount, NoObjInstance};

}  // namespace

RVariableWorld Variable_World = kNoWorld;

namespace {

bool Unmarked(CInstance* inst) { return inst && !Variable_World.marked(inst); }

CInstance* FirstUnmarked(int32_t owner) {
  if (owner == -3) {
    const int32_t n = Variable_World.count();
    for (int32_t i = 0; i < n; ++i)
      if (CInstance* inst = Variable_World.instance(i); Unmarked(inst)) return inst;
    return nullptr;
  }
  const int32_t n = Variable_World.objCount(owner);
  for (int32_t i = 0; i < n; ++i)
    if (CInstance* inst = Variable_World.objInstance(owner, i); Unmarked(inst)) return inst;
  return nullptr;
}

bool CachedAt(int32_t position, int32_t id) {
  // The room may have changed or shrunk since the position was stored.
  if (position < 0 || position >= Variable_World.count()) return false;
  CInstance* inst = Variable_World.instance(position);
  return inst && Variable_World.id(inst) == id;
}

}  // namespace

void Variable_InitGlobals() {
  Script().Variable_GlobalList.Clear();
  Script().Variable_DeclaredGlobal.assign(Variable_DeclaredAtStart, 0);
}

void Variable_DeclareGlobal(int32_t id) {
  RScript& s = Script();
  if (id < Code_Variable_UserBase) return;
  // With ids counted from 100000, id 103500 gives n = 3500, and a flag list too short for it grows
  // to 4500, leaving room for later declarations.
  const size_t n = static_cast<size_t>(id - Code_Variable_UserBase);
  if (n >= s.Variable_DeclaredGlobal.size())
    s.Variable_DeclaredGlobal.resize(n + 1000, 0);  // id - 99000 entries
  s.Variable_DeclaredGlobal[n] = 1;
  s.Variable_GlobalList.Init(id);
}

void Variable_SetGlobal(int32_t id, int32_t index, const RValue& value) {
  Script().Variable_GlobalList.SetVar(id, index, value);
}

bool Variable_GetGlobal(int32_t id, int32_t index, RValue& value) {
  return Script().Variable_GlobalList.GetVar(id, index, value);
}

void Variable_SaveGlobals(CStream& stream) {
  RScript& s = Script();
  stream.WriteInteger(kGlobalsVersion);
  s.Variable_GlobalList.SaveToStream(stream);
  stream.WriteInteger(static_cast<int32_t>(s.Variable_DeclaredGlobal.size()));
  for (uint8_t flag : s.Variable_DeclaredGlobal) stream.WriteBoolean(flag != 0);
}

bool Variable_LoadGlobals(CStream& stream) {
  RScript& s = Script();
  auto load = [&] {
    if (stream.ReadInteger() != kGlobalsVersion) return false;
    if (!s.Variable_GlobalList.LoadFromStream(stream)) return false;
    const int32_t n = stream.ReadInteger();
    // A flag is counted as 4 bytes, so 1000 flags need 4000 bytes left before the list is sized.
    if (n < 0 || static_cast<int64_t>(n) * 4 > stream.Size() - stream.Position()) return false;
    s.Variable_DeclaredGlobal.assign(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
      s.Variable_DeclaredGlobal[static_cast<size_t>(i)] = stream.ReadBoolean();
    return true;
  };
  bool ok = false;
  try {
    ok = load();
  } catch (const EStreamError&) {
  }
  // The list may have loaded well before the flags failed, so both are reset together and no half
  // of a save remains.
  if (!ok) {
    s.Variable_GlobalList.Clear();
    s.Variable_DeclaredGlobal.assign(Variable_DeclaredAtStart, 0);
  }
  return ok;
}

int32_t Variable_AddBuiltIn(const std::string& name, TGetRoutine getter, TSetRoutine setter,
                            bool settable, TRealRoutine real, TSetRealRoutine setReal) {
  RScript& s = Script();
  if (s.Variable_BuiltInCount >= Variable_BuiltInMax) {
    Code_Error_World.message("INTERNAL ERROR: Adding too many variables");
    return 0;
  }
  // Ids follow the order of registration from 0, so moving a registration changes the ids after
  // it.
  const int32_t id = s.Variable_BuiltInCount++;
  RBuiltInVariable& row = s.Variable_BuiltInTable[id];
  row.b_name = name.substr(0, 64);
  row.b_getter = getter;
  row.b_setter = setter;
  row.b_settable = settable;
  row.b_real = real;
  // A read-only row drops the direct real setter, so that route cannot write it.
  row.b_setreal = settable ? setReal : nullptr;
  // When a name is registered twice, lookup keeps finding the first row.
  s.Variable_BuiltInIndex.try_emplace(row.b_name, id);
  if (row.b_name == "argument") s.Code_Variable_ArgumentId = id;
  if (row.b_name == "argument0") s.Code_Variable_Argument0Id = id;
  if (row.b_name == "argument15") s.Code_Variable_Argument15Id = id;
  return id;
}

int32_t Variable_FindBuiltIn(const std::string& name) {
  auto it = Script().Variable_BuiltInIndex.find(name);
  return it == Script().Variable_BuiltInIndex.end() ? -1 : it->second;
}

std::string Variable_GetBuiltInName(int32_t id) {
  if (id < 0 || id >= Script().Variable_BuiltInCount) return "<unknown built-in variable>";
  return Script().Variable_BuiltInTable[id].b_name;
}

void Variable_ClearBuiltIns() {
  RScript& s = Script();
  for (int32_t i = 0; i < s.Variable_BuiltInCount; ++i)
    s.Variable_BuiltInTable[i] = RBuiltInVariable{};
  s.Variable_BuiltInCount = 0;
  s.Variable_BuiltInIndex.clear();
  // No row has id -1, so the old argument ids cannot point at rows registered later.
  s.Code_Variable_ArgumentId = s.Code_Variable_Argument0Id = s.Code_Variable_Argument15Id = -1;
}

bool Variable_GetListedVar(CInstance* inst, int32_t id, int32_t index, RValue& value) {
  CVariableList* vars = Variable_World.vars(inst);
  // With uninitialised reads set to give 0, this succeeds for an absent variable too.
  return vars && vars->GetVar(id, index, value);
}

bool Variable_SetListedVar(CInstance* inst, int32_t id, int32_t index, const RValue& value) {
  CVariableList* vars = Variable_World.vars(inst);
  if (!vars) return false;
  vars->SetVar(id, index, value);
  return true;
}

// A marked instance (destroyed, or replaced by a change during this step) gives way to a live
// one with the same id; it is found only when no live one has the id.
CInstance* Variable_FindInstance(int32_t id) {
  for (int32_t position : {CacheFirst, CacheSecond})
    if (CachedAt(position, id) && Unmarked(Variable_World.instance(position)))
      return Variable_World.instance(position);
  // The first guess moves down before the scan: from 4 and 9, a find at 12 leaves 12 and 4, while
  // a search without a live match leaves 4 twice.
  CacheSecond = CacheFirst;
  CInstance* marked = nullptr;
  // Scanning from the end makes the highest position win among live instances with the same id.
  for (int32_t i = Variable_World.count() - 1; i >= 0; --i) {
    CInstance* inst = Variable_World.instance(i);
    if (!inst || Variable_World.id(inst) != id) continue;
    if (Unmarked(inst)) {
      CacheFirst = i;
      return inst;
    }
    if (!marked) marked = inst;
  }
  return marked;
}

bool Variable_GetObjectVar(int32_t owner, int32_t id, int32_t index, RValue& value) {
  CInstance* inst = nullptr;
  if (owner >= 100000) {
    inst = Variable_FindInstance(owner);
    if (!Unmarked(inst)) return false;
  } else if (owner >= 0 || owner == -3) {
    inst = FirstUnmarked(owner);
  }
  return inst && Variable_GetInstanceVar(inst, id, index, value);
}

bool Variable_SetObjectVar(int32_t owner, int32_t id, int32_t index, const RValue& value) {
  if (owner >= 100000) {
    CInstance* inst = Variable_FindInstance(owner);
    // A missing or marked instance drops the write but still reports success, whereas a read from
    // it fails.
    return !Unmarked(inst) || Variable_SetInstanceVar(inst, id, index, value);
  }
  if (owner < 0 && owner != -3) return false;
  const bool all = owner == -3;
  // The count is taken once, so positions added by a setter while the loop runs are not visited.
  const int32_t n = all ? Variable_World.count() : Variable_World.objCount(owner);
  bool result = true;
  for (int32_t i = 0; i < n; ++i) {
    CInstance* inst = all ? Variable_World.instance(i) : Variable_World.objInstance(owner, i);
    // The result is that of the last instance written, and true when there was none.
    if (Unmarked(inst)) result = Variable_SetInstanceVar(inst, id, index, value);
  }
  return result;
}
