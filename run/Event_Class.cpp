#include "run/Event_Class.h"

#include "run/Event_Retire.h"
#include "run/Run_Global.h"
#include "runner/foundation/Support_Stream.h"

namespace {

constexpr uint64_t kActionMinSize = 4;  // an action record is at least its version

}  // namespace

void CEvent::Clear() {
  if (!e_actions.empty()) Event_RetireValue(std::move(e_actions));
  e_actions.clear();
}

bool CEvent::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != Event_RecordVersion) return false;
  int32_t count = str.ReadInteger();
  if (count < 0 || static_cast<uint64_t>(count) * kActionMinSize > str.Remaining()) return false;
  e_actions.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    CAction& action = *e_actions.emplace_back(std::make_unique<CAction>(akNormal));
    if (!action.LoadFromStream(str)) return false;
  }
  return true;
}

void CEvent::SaveToStream(CStream& str) const {
  str.WriteInteger(Event_RecordVersion);
  str.WriteInteger(Count());
  for (const auto& a : e_actions) a->SaveToStream(str);
}

bool CEvent::Compile() {
  for (int32_t i = 0; i < Count(); i++) {
    Run_EventAction = i;
    if (!e_actions[static_cast<size_t>(i)]->Compile()) return false;
  }
  return true;
}
