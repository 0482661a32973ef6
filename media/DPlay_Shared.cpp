#include "media/DPlay_Shared.h"

#include <vector>

#include "media/DPlay_Low.h"

bool MP_SharedGuaranteed = true;

namespace {

std::vector<RValue> shared;

bool InRange(int64_t index) { return index >= 0 && index <= kMP_SharedMaxIndex; }

}  // namespace

void MP_Shared_Grow(int64_t count) {
  if (count > int64_t(shared.size())) shared.resize(size_t(count));
}

void MP_Shared_Clear() { shared.clear(); }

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
  shared[size_t(index)] = value;
  return true;
}

void MP_Shared_Store(int64_t index, const RValue& value) {
  if (!InRange(index)) return;
  MP_Shared_Grow(index + 1);
  shared[size_t(index)] = value;
}
