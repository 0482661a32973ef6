#pragma once
// One multiplayer message: its record, its wire form, sending and polling, and the queue of
// received user messages (4000 places, in arrival order).
//
// Wire form (little-endian): ismessage (1 byte: 1 user message, 0 shared-value write), messid
// (signed 32-bit), 1 byte that is not 0 for a string, then for a string its byte count L (32-bit,
// at most 32000) and its bytes, for a real its 64-bit IEEE value. 14 bytes for a real,
// 10 + L for a string. The sender travels in the session service's header, never in the data.
#include <array>
#include <cstdint>

#include "code/Code_Main.h"
#include "platform/dplay/DPlay.h"

struct TMess {
  uint32_t player = 0;     // sending: the addressee, 0 = all; received: the sender
  bool ismessage = false;  // true: a user message; false: a shared-value write
  int32_t messid = 0;      // the message id; for a shared-value write the value's index
  RValue val;
};

// A place of the queue of received user messages.
struct TQueuePlace {
  TMess mess;
  bool taken = false;
};

constexpr uint32_t kMP_BufferSize = 33000;  // more than the longest message
constexpr uint32_t kMP_MaxText = 32000;     // longer texts are cut
constexpr int kMP_QueueSize = 4000;
// Received user messages waiting in the queue and received shared values together hold at most
// this many bytes; what would pass it is dropped as a lost unguaranteed message is.
constexpr size_t kMP_ReceivedBudget = 64u << 20;
using TMessBuffer = std::array<uint8_t, kMP_BufferSize>;

void MP_Mess_Encode(const TMess& message, uint32_t& size, TMessBuffer& buffer);
// Reads exactly one message of size bytes; false (message untouched) for anything else.
// `player` is not touched.
bool MP_Mess_Decode(const uint8_t* buffer, uint32_t size, TMess& message);
// From sender to message.player; true when the session service took it.
bool MP_Mess_Send(TDirectPlay* dp, uint32_t sender, const TMess& message, bool guaranteed);
// Takes every message waiting for the local player: user messages into the queue, shared-value
// writes into the table. System messages, undecodable and oversized ones are dropped.
void MP_Poll(TDirectPlay* dp, uint32_t local);

// What a received value costs of the budget (what the queue and the table hold now is
// Media().MP_ReceivedBytes).
size_t MP_Received_Cost(const RValue& value);

// The player argument selects the sender: 0 any, a positive id that sender, negative none.
// Dropped when the queue stays full or the budget would be passed.
void MP_Queue_Append(const TMess& message);
bool MP_Queue_Take(int32_t player, TMess& message);
int MP_Queue_Count(int32_t player);
void MP_Queue_Discard(int32_t player);
void MP_Queue_Compact();

bool MP_Poll_Take(TDirectPlay* dp, uint32_t local, int32_t player, TMess& message);
int MP_Poll_Count(TDirectPlay* dp, uint32_t local, int32_t player);
void MP_Poll_Discard(TDirectPlay* dp, uint32_t local, int32_t player);
