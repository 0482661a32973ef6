#include "media/DPlay_Shared.h"

#include <vector>

#include "media/DPlay_Low.h"

bool MP_SharedGuaranteed = true;

namespace {

std::vector<RValue> shared;
std::vector<uint32_t> received_cost;  // per entry: its part of the budget, 0 for our own writes

// The entry takes a value of that cost of the budget (0: our own).
void Set(int64_t index, const RValue& value, size_t cost) {
  MP_ReceivedBytes = MP_ReceivedBytes - received_cost[size_t(index)] + cost;
  received_cost[size_t(index)] = uint32_t(cost);
  RValue& entry = shared[size_t(index)];
  entry = value;
  if (entry.kind != vkString) std::string().swap(entry.str);  // a real keeps no text behind it
}

bool InRange(int64_t index) { return index >= 0 && index <= kMP_SharedMaxIndex; }

}  // namespace

void MP_Shared_Grow(int64_t count) {
  if (count <= int64_t(shared.size())) return;
  shared.resize(size_t(count));
  received_cost.resize(size_t(count));
}

void MP_Shared_Clear() {
  for (uint32_t cost : received_cost) MP_ReceivedBytes -= cost;
  shared.clear();
  received_cost.clear();
}

void MP_Shared_SetGuaranteed(bool guaranteed) { MP_SharedGuaranteed = guaranteed; }

void MP_Shared_Read(TDirectPlay* dp, uint32_t local, int64_t index, RValue& value) {
  if (!InRange(index)) return;
  MP_Shared_Grow(index + 1);
  MP_Poll(dp, local);
  value = shared[size_t(index)];
}

bool MP_Shared_Write(TDirectPlay* dp, uint32_t local, int64_t index, const RValue& value) {
  if (!InRange(index)) return false;
  MP_Shared_Grow(index + 1);
  TMess m;
  m.player = kDPId_AllPlayers;
  m.ismessage = false;
  m.messid = int32_t(index);
  m.val = value;
  if (!MP_Mess_Send(dp, local, m, MP_SharedGuaranteed)) return false;
  Set(index, value, 0);
  return true;
}

void MP_Shared_Store(int64_t index, const RValue& value) {
  if (!InRange(index)) return;
  MP_Shared_Grow(index + 1);
  size_t cost = MP_Received_Cost(value), old = received_cost[size_t(index)];
  if (cost > old && MP_ReceivedBytes - old + cost > kMP_ReceivedBudget) return;
  Set(index, value, cost);
}
