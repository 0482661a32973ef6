#pragma once
// Shared values: a table indexed 0..1000000 that every player of a session mirrors. A write is
// sent to all players; received writes are stored when the connection is polled.
#include <cstdint>

#include "code/Code_Main.h"
#include "platform/dplay/DPlay.h"

constexpr int64_t kMP_SharedMaxIndex = 1000000;

// An index outside 0..1000000 leaves value as it is; else polls and copies the entry.
void MP_Shared_Read(TDirectPlay* dp, uint32_t local, int64_t index, RValue& value);
// False for an index outside 0..1000000 or when the write could not be sent; the local entry
// changes only when it was.
bool MP_Shared_Write(TDirectPlay* dp, uint32_t local, int64_t index, const RValue& value);
// A received write; an index outside 0..1000000 is ignored, and so is a write that would pass
// the budget of received data (kMP_ReceivedBudget).
void MP_Shared_Store(int64_t index, const RValue& value);
void MP_Shared_SetGuaranteed(bool guaranteed);
// Grows the table to count entries, the new ones real 0.
void MP_Shared_Grow(int64_t count);
void MP_Shared_Clear();
