/*
 * Keeps the moments of a time line in two parallel vectors: s_step[i] is the step at which
 * s_event[i] belongs. AddMoment keeps the steps ascending and without duplicates, and the searches
 * depend on that order; loading takes them as stored. Removed events are handed to the retire
 * routines instead of being destroyed here.
 */
#include "runner/resources/TimeLine_Class.h"

#include "run/Event_Main.h"
#include "run/Event_Retire.h"
#include "run/World_Context.h"
#include "runner/foundation/Support_Fields.h"

void CTimeLine::Clear() {
  if (!s_event.empty()) Event_RetireValue(std::move(s_event));
  // The vector may have been moved from, so it is cleared to be certainly empty and in line with
  // s_step.
  s_event.clear();
  s_step.clear();
}

template <typename Self, typename Io>
bool CTimeLine::Fields(Self& r, Io&& io) {
  if (!io.Version(TimeLine_RecordVersion)) return false;
  int32_t count = r.Count();
  // a step and an empty event record each
  if (!io.Count(count, 12)) return false;
  Fields_Size(r.s_event, count);
  Fields_Size(r.s_step, count);
  for (size_t i = 0; i < size_t(count); i++) {
    io(r.s_step[i]);
    // The event must exist before the next line reads into it.
    if constexpr (Fields_Reading<Self>) r.s_event[i] = std::make_unique<CEvent>();
    // A damaged event leaves the rest of the record unreadable: the whole entry fails.
    if (!io.Record(*r.s_event[i])) return false;
  }
  return true;
}

bool CTimeLine::LoadFromStream(CStream& str) {
  Clear();
  return Fields(*this, RReadFields{str});
}

void CTimeLine::SaveToStream(CStream& str) const { Fields(*this, RWriteFields{str}); }

bool CTimeLine::Compile() {
  World().Run_EventType = Event_TimeLineType;
  for (int32_t i = 0; i < Count(); i++) {
    // The event number is the step, not the index, and must be set before each Compile. The first
    // failure ends the loop and leaves these values at the failing moment.
    World().Run_EventNumber = s_step[i];
    if (!s_event[i]->Compile()) return false;
  }
  return true;
}

CEvent* CTimeLine::GetEvent(int32_t index) {
  return index >= 0 && index < Count() ? s_event[static_cast<size_t>(index)].get() : nullptr;
}

const CEvent* CTimeLine::GetEvent(int32_t index) const {
  return index >= 0 && index < Count() ? s_event[static_cast<size_t>(index)].get() : nullptr;
}

int32_t CTimeLine::GetStep(int32_t index) const {
  return index >= 0 && index < Count() ? s_step[static_cast<size_t>(index)] : 0;
}

int32_t CTimeLine::Find(int32_t step) const {
  for (int32_t i = 0; i < Count(); i++)
    if (s_step[i] == step) return i;
  return -1;
}

// First position whose step is at least the given one. With steps 10, 20, 30: 20 gives 1, 25 gives
// 2 and 31 gives 3, the count; an empty list gives -1.
int32_t CTimeLine::FindLarger(double step) const {
  if (s_step.empty()) return -1;
  for (int32_t i = 0; i < Count(); i++)
    if (s_step[i] >= step) return i;
  return Count();
}

// Last position whose step is at most the given one: with 10, 20, 30, 25 gives 1 and 5 gives -1.
int32_t CTimeLine::FindSmaller(double step) const {
  for (int32_t i = Count() - 1; i >= 0; i--)
    if (s_step[i] <= step) return i;
  return -1;
}

void CTimeLine::AddMoment(int32_t step) {
  int32_t at = FindLarger(step);
  if (at < 0) at = 0;
  // A step that is present keeps its event. Otherwise both vectors grow at the same position: 15
  // goes to position 1 between 10 and 20.
  if (at < Count() && s_step[at] == step) return;
  s_step.insert(s_step.begin() + at, step);
  s_event.insert(s_event.begin() + at, std::make_unique<CEvent>());
}

void CTimeLine::DeleteMoment(int32_t step) {
  int32_t at = Find(step);
  if (at < 0) return;
  s_step.erase(s_step.begin() + at);
  // Ownership passes to the retire routine, leaving a null entry that the next line erases.
  Event_Retire(std::shared_ptr<CEvent>(std::move(s_event[static_cast<size_t>(at)])));
  s_event.erase(s_event.begin() + at);
}
