/*
 * Keeps the local copy of the shared values in step with the session and charges what it holds
 * against the received-data budget. A write goes out to the other players before the local entry
 * changes, while a received one enters through MP_Shared_Store. The value and cost tables grow
 * together, so one index serves both.
 */
#include "media/DPlay_Shared.h"

#include <vector>

#include "media/DPlay_Low.h"
#include "media/Media_Context.h"

namespace {

// The entry takes a value of that cost of the budget (0: our own).
void Set(int64_t index, const RValue& value, size_t cost) {
  // The old cost comes off the total before the new one goes on, so replacing a 30-byte entry with
  // a 10-byte one frees 20.
  RMedia& m = Media();
  m.MP_ReceivedBytes = m.MP_ReceivedBytes - m.MP_SharedCost[size_t(index)] + cost;
  m.MP_SharedCost[size_t(index)] = uint32_t(cost);
  RValue& entry = m.MP_Shared[size_t(index)];
  entry = value;
  if (entry.kind != vkString) std::string().swap(entry.str);  // a real keeps no text behind it
}

bool InRange(int64_t index) { return index >= 0 && index <= kMP_SharedMaxIndex; }

}  // namespace

void MP_Shared_Grow(int64_t count) {
  RMedia& m = Media();
  if (count <= int64_t(m.MP_Shared.size())) return;
  m.MP_Shared.resize(size_t(count));
  m.MP_SharedCost.resize(size_t(count));
}

// Only the table's own costs are taken off, so the queue's share of MP_ReceivedBytes stays
// counted.
void MP_Shared_Clear() {
  RMedia& m = Media();
  for (uint32_t cost : m.MP_SharedCost) m.MP_ReceivedBytes -= cost;
  m.MP_Shared.clear();
  m.MP_SharedCost.clear();
}

void MP_Shared_SetGuaranteed(bool guaranteed) { Media().MP_SharedGuaranteed = guaranteed; }

void MP_Shared_Read(TDirectPlay* dp, uint32_t local, int64_t index, RValue& value) {
  if (!InRange(index)) return;
  MP_Shared_Grow(index + 1);
  // Polling comes before the copy so that writes already received are seen.
  MP_Poll(dp, local);
  value = Media().MP_Shared[size_t(index)];
}

bool MP_Shared_Write(TDirectPlay* dp, uint32_t local, int64_t index, const RValue& value) {
  if (!InRange(index)) return false;
  MP_Shared_Grow(index + 1);
  TMess m;
  m.player = kDPId_AllPlayers;
  m.ismessage = false;
  m.messid = int32_t(index);
  m.val = value;
  if (!MP_Mess_Send(dp, local, m, Media().MP_SharedGuaranteed)) return false;
  Set(index, value, 0);
  return true;
}

void MP_Shared_Store(int64_t index, const RValue& value) {
  RMedia& m = Media();
  if (!InRange(index)) return;
  MP_Shared_Grow(index + 1);
  size_t cost = MP_Received_Cost(value), old = m.MP_SharedCost[size_t(index)];
  // A write that costs no more than the old entry passes even when the budget is full.
  if (cost > old && m.MP_ReceivedBytes - old + cost > kMP_ReceivedBudget) return;
  Set(index, value, cost);
}
