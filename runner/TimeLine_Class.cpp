/*
 * Keeps a time line as two vectors in step with each other: index i of both is one moment, its
 * step and its stored event. Loading walks through an event's actions only to find its end, then
 * copies the whole span, so saving writes the same bytes back. The searches count on rising steps;
 * AddMoment inserts in that order, while loading takes the order as stored.
 */
#include "runner/TimeLine_Class.h"

namespace {

constexpr int32_t kEventVersion = 400;
constexpr int32_t kActionVersion = 440;

// A count of items of at least min_size bytes each that fits in what is left.
bool Fits(const CStream& str, int32_t count, uint64_t min_size) {
  // The sign is tested before the cast, and the product is taken in 64 bits, so a damaged count
  // can neither wrap nor cause a large allocation.
  return count >= 0 && static_cast<uint64_t>(count) * min_size <= str.Remaining();
}

// Moves past one action and keeps nothing of it. The fields must be read in this order, since the
// texts and lists vary in length.
bool SkipAction(CStream& str) {
  if (str.ReadInteger() != kActionVersion) return false;
  for (int i = 0; i < 3; i++) str.ReadInteger();  // library, action, kind
  for (int i = 0; i < 3; i++) str.ReadBoolean();  // relative, question, applies-to
  str.ReadInteger();                              // execution kind
  str.ReadString();                               // function name
  str.ReadString();                               // code
  str.ReadInteger();                              // argument count
  int32_t types = str.ReadInteger();
  if (!Fits(str, types, 4)) return false;
  for (int32_t i = 0; i < types; i++) str.ReadInteger();
  str.ReadInteger();  // applies to
  str.ReadBoolean();  // relative
  int32_t texts = str.ReadInteger();
  if (!Fits(str, texts, 4)) return false;
  for (int32_t i = 0; i < texts; i++) str.ReadString();
  str.ReadBoolean();  // not
  return true;
}

void EmptyEvent(TStoredRecord& record) {
  CStream str;
  str.WriteInteger(kEventVersion);
  str.WriteInteger(0);
  // CopyFrom reads from the position, which the writes left at the end.
  str.SetPosition(0);
  record.CopyFrom(str, str.Size());
}

}  // namespace

bool TimeLine_ReadEventRecord(CStream& str, TStoredRecord& record) {
  int64_t start = str.Position();
  if (str.ReadInteger() != kEventVersion) return false;
  int32_t count = str.ReadInteger();
  if (!Fits(str, count, 4)) return false;
  for (int32_t i = 0; i < count; i++)
    if (!SkipAction(str)) return false;
  int64_t end = str.Position();
  // Goes back to copy the bytes just walked over; CopyFrom leaves the position behind the event
  // again.
  str.SetPosition(start);
  record.CopyFrom(str, end - start);
  return true;
}

void CTimeLine::Clear() {
  s_event.clear();
  s_step.clear();
}

bool CTimeLine::LoadFromStream(CStream& str) {
  Clear();
  if (str.ReadInteger() != TimeLine_RecordVersion) return false;
  int32_t count = str.ReadInteger();
  if (!Fits(str, count, 12)) return false;  // a step and an empty event record each
  s_event.resize(static_cast<size_t>(count));
  s_step.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; i++) {
    s_step[i] = str.ReadInteger();
    // A damaged event leaves the rest of the record unreadable: the whole entry fails.
    if (!TimeLine_ReadEventRecord(str, s_event[i])) return false;
  }
  return true;
}

void CTimeLine::SaveToStream(CStream& str) const {
  str.WriteInteger(TimeLine_RecordVersion);
  str.WriteInteger(Count());
  for (int32_t i = 0; i < Count(); i++) {
    str.WriteInteger(s_step[i]);
    s_event[i].SaveToStream(str);
  }
}

// The pointer leads into the vector, so adding or deleting moments or loading again can invalidate
// it.
const TStoredRecord* CTimeLine::GetEvent(int32_t index) const {
  return index >= 0 && index < Count() ? &s_event[static_cast<size_t>(index)] : nullptr;
}

int32_t CTimeLine::GetStep(int32_t index) const {
  return index >= 0 && index < Count() ? s_step[static_cast<size_t>(index)] : 0;
}

int32_t CTimeLine::Find(int32_t step) const {
  for (int32_t i = 0; i < Count(); i++)
    if (s_step[i] == step) return i;
  return -1;
}

// An equal step counts too. With steps 10, 20 and 30, 20 gives 1, 25 gives 2 and 31 gives 3, the
// count; an empty time line gives -1.
int32_t CTimeLine::FindLarger(double step) const {
  if (s_step.empty()) return -1;
  for (int32_t i = 0; i < Count(); i++)
    if (s_step[i] >= step) return i;
  return Count();
}

// Searches from the end and accepts an equal step: with 10, 20 and 30, 25 gives 1 and 5 gives -1.
int32_t CTimeLine::FindSmaller(double step) const {
  for (int32_t i = Count() - 1; i >= 0; i--)
    if (s_step[i] <= step) return i;
  return -1;
}

void CTimeLine::AddMoment(int32_t step) {
  int32_t at = FindLarger(step);
  // An empty time line gave -1; its first moment goes to index 0.
  if (at < 0) at = 0;
  // A step that is already there keeps its event.
  if (at < Count() && s_step[at] == step) return;
  s_step.insert(s_step.begin() + at, step);
  s_event.emplace(s_event.begin() + at);
  EmptyEvent(s_event[at]);
}

void CTimeLine::DeleteMoment(int32_t step) {
  int32_t at = Find(step);
  // An unknown step changes nothing. Otherwise both vectors lose the same index, so they stay
  // matched.
  if (at < 0) return;
  s_step.erase(s_step.begin() + at);
  s_event.erase(s_event.begin() + at);
}
