/*
 * Reads, writes and compiles one event's list of actions; loading and saving share a single field
 * routine, so both follow the same order.
 */
#include "run/Event_Class.h"

#include "run/Event_Retire.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"

namespace {

constexpr uint64_t kActionMinSize = 4;  // an action record is at least its version

}  // namespace

void CEvent::Clear() {
  if (!e_actions.empty()) Event_RetireValue(std::move(e_actions));
  e_actions.clear();
}

template <typename Self, typename Io>
bool CEvent::Fields(Self& r, Io&& io) {
  if (!io.Version(Event_RecordVersion)) return false;
  int32_t count = r.Count();
  if (!io.Count(count, kActionMinSize)) return false;
  if constexpr (Fields_Reading<Self>) r.e_actions.reserve(static_cast<size_t>(count));
  for (size_t i = 0; i < size_t(count); i++) {
    if constexpr (Fields_Reading<Self>) r.e_actions.push_back(std::make_unique<CAction>(akNormal));
    // The action is already in the list when its record is refused, so after a failed load it and
    // the ones before it remain.
    if (!io.Record(*r.e_actions[i])) return false;
  }
  return true;
}

bool CEvent::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CEvent::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CEvent::Compile() {
  for (int32_t i = 0; i < Count(); i++) {
    // Not reset on failure, so the index still tells which action did not compile.
    World().Run_EventAction = i;
    if (!e_actions[static_cast<size_t>(i)]->Compile()) return false;
  }
  return true;
}
