#include "runner/resources/Trigger_Main.h"

#include "code/Code_Error.h"
#include "runner/resources/Resource_Names.h"
#include "runner/foundation/Support_Stream.h"

TResourceList<CTrigger> Trigger_List("", 1, false);

void CTrigger::Clear() {
  i_code.reset();
  i_name.clear();
  i_condition.clear();
  i_constname.clear();
  i_moment = 1;
}

bool CTrigger::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Trigger_RecordVersion) return false;
  i_name = str.ReadString();
  i_condition = str.ReadString();
  i_moment = str.ReadInteger();
  i_constname = str.ReadString();
  return true;
}

void CTrigger::SaveToStream(CStream& str) const {
  str.WriteInteger(Trigger_RecordVersion);
  str.WriteString(i_name);
  str.WriteString(i_condition);
  str.WriteInteger(i_moment);
  str.WriteString(i_constname);
}

bool CTrigger::Prepare() {
  i_code = std::make_unique<CCode>(i_condition, false);
  if (i_code->Compile()) return true;
  Code_Error_Report("COMPILATION ERROR in condition of trigger " + i_name + "\r" + Code_ErrorText,
                    true);
  return false;
}

bool Trigger_LoadFromStream(CStream& stream) {
  return Resource_LoadAndShareNames(Trigger_List, Code_Constant_Triggers, stream,
                                    [](int32_t, const CTrigger& t) { return t.i_constname; });
}

void Trigger_SaveToStream(CStream& stream) { Trigger_List.SaveToStream(stream); }

int32_t Trigger_Count() { return Trigger_List.Count(); }

std::string Trigger_GetName(int32_t index) {
  const CTrigger* trigger = Trigger_List.Get(index);
  return trigger ? trigger->i_name : "<Deleted>";
}

int32_t Trigger_FindByConstName(const std::string& name) {
  for (int32_t i = 0; i < Trigger_List.Count(); i++)
    if (Trigger_List.Exists(i) && Trigger_List.Get(i)->i_constname == name) return i;
  return -1;
}

bool Trigger_PrepareAll() {
  return Trigger_List.ForEach([](int32_t, CTrigger& trigger) { return trigger.Prepare(); });
}
