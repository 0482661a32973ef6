/*
 * Reads and writes trigger records, compiles their conditions and looks triggers up by index or
 * constant name. One Fields template serves both directions, so loading and saving share the same
 * stream order. Loading leaves i_code empty, and Trigger_PrepareAll fills it afterwards from
 * i_condition.
 */
#include "runner/resources/Trigger_Main.h"

#include "code/Code_Error.h"
#include "code/Script_Context.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"
#include "runner/resources/Resource_Names.h"

void CTrigger::Clear() {
  i_code.reset();
  i_name.clear();
  i_condition.clear();
  i_constname.clear();
  i_moment = 1;
}

template <typename Self, typename Io>
bool CTrigger::Fields(Self& r, Io&& io) {
  if (!io.Version(Trigger_RecordVersion)) return false;
  io(r.i_name);
  io(r.i_condition);
  io(r.i_moment);
  io(r.i_constname);
  return true;
}

// Clearing first means a wrong version leaves an empty trigger with moment 1, since Fields then
// stops before its first field.
bool CTrigger::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CTrigger::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CTrigger::Prepare() {
  i_code = std::make_unique<CCode>(i_condition, false);
  if (i_code->Compile()) return true;
  Code_Error_Report(
      "COMPILATION ERROR in condition of trigger " + i_name + "\r" + Script().Code_ErrorText, true);
  return false;
}

bool Trigger_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(World().Trigger_List, Script().Code_Constant_Triggers, stream,
                                    [](int32_t, const CTrigger& t) { return t.i_constname; });
}

void Trigger_SaveToStream(CStream& stream) { World().Trigger_List.SaveToStream(stream); }

int32_t Trigger_Count() { return World().Trigger_List.Count(); }

std::string Trigger_GetName(int32_t index) {
  const CTrigger* trigger = World().Trigger_List.Get(index);
  return trigger ? trigger->i_name : "<Deleted>";
}

int32_t Trigger_FindByConstName(const std::string& name) {
  RWorld& w = World();
  // Count takes in empty slots, so Exists must be asked before Get is dereferenced. If slots 2 and
  // 4 share a constant name, the result is 2.
  for (int32_t i = 0; i < w.Trigger_List.Count(); i++)
    if (w.Trigger_List.Exists(i) && w.Trigger_List.Get(i)->i_constname == name) return i;
  return -1;
}

bool Trigger_PrepareAll() {
  return World().Trigger_List.ForEach([](int32_t, CTrigger& trigger) { return trigger.Prepare(); });
}
