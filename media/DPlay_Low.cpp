/*
 * Carries messages between the session service and the game. Sending encodes a record into a byte
 * buffer; polling drains the service, decodes each message and sends it either to the queue or to
 * the shared-value table. The queue is a vector used up to MP_QueueUsed, in which taken places
 * stay as holes until they are compacted away; MP_QueueFirst skips the holes at the front.
 * MP_ReceivedBytes must rise and fall with the values held, since it decides whether a new message
 * is accepted.
 */
#include "media/DPlay_Low.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "media/DPlay_Shared.h"
#include "media/Media_Context.h"

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool Matches(const TMess& m, int32_t player) {
  // The sign is tested before the cast, because a negative selector would otherwise turn into a
  // large id and could match a sender.
  return player == 0 || (player > 0 && m.player == uint32_t(player));
}

// A place is taken: its value is given back at once (a real assigned later would keep the text
// otherwise), and so is its part of the budget.
void Release(TQueuePlace& place) {
  // The cost is worked out while the text is still there; after the next two lines it would come
  // out too small.
  Media().MP_ReceivedBytes -= MP_Received_Cost(place.mess.val);
  std::string().swap(place.mess.val.str);
  place.mess.val.kind = vkReal;
  place.taken = true;
}

}  // namespace

size_t MP_Received_Cost(const RValue& value) {
  return sizeof(RValue) + (value.kind == vkString ? value.str.size() : 0);
}

// ---- the wire form ----

void MP_Mess_Encode(const TMess& message, uint32_t& size, TMessBuffer& buffer) {
  buffer[0] = message.ismessage ? 1 : 0;
  PutU32(&buffer[1], uint32_t(message.messid));
  bool text = message.val.kind == vkString;
  buffer[5] = text ? 1 : 0;
  if (text) {
    // The longest text gives 10 + 32000 = 32010 bytes, which fits the buffer.
    uint32_t n = uint32_t(std::min<size_t>(message.val.str.size(), kMP_MaxText));
    PutU32(&buffer[6], n);
    std::memcpy(&buffer[10], message.val.str.data(), n);
    size = 10 + n;
  } else {
    // The bit pattern is sent, low half first, so the real arrives exactly: 1.0 is
    // 0x3FF0000000000000 and ends in F0 3F.
    uint64_t bits = std::bit_cast<uint64_t>(message.val.val);
    PutU32(&buffer[6], uint32_t(bits));
    PutU32(&buffer[10], uint32_t(bits >> 32));
    size = 14;
  }
}

bool MP_Mess_Decode(const uint8_t* buffer, uint32_t size, TMess& message) {
  if (size < 6) return false;
  RValue val;
  if (buffer[5] != 0) {
    if (size < 10) return false;
    uint32_t n = GetU32(buffer + 6);
    // The limit is tested first, so 10 + n cannot wrap around for a huge count.
    if (n > kMP_MaxText || size != 10 + n) return false;
    val = Code_String(std::string(reinterpret_cast<const char*>(buffer + 10), n));
  } else {
    if (size != 14) return false;
    uint64_t bits = uint64_t(GetU32(buffer + 6)) | uint64_t(GetU32(buffer + 10)) << 32;
    val = Code_Real(std::bit_cast<double>(bits));
  }
  // Assigned only after the length checks have passed, which keeps the caller's message untouched
  // on failure.
  message.ismessage = buffer[0] != 0;
  message.messid = int32_t(GetU32(buffer + 1));
  message.val = std::move(val);
  return true;
}

bool MP_Mess_Send(TDirectPlay* dp, uint32_t sender, const TMess& message, bool guaranteed) {
  if (!dp) return false;
  // Static, so the 33000 bytes stay off the stack; each call overwrites them, and calls must not
  // overlap.
  static TMessBuffer buffer;
  uint32_t size = 0;
  MP_Mess_Encode(message, size, buffer);
  return !DP_Failed(dp->Send(sender, message.player, guaranteed ? uint32_t(kDPSend_Guaranteed) : 0u,
                             buffer.data(), size));
}

void MP_Poll(TDirectPlay* dp, uint32_t local) {
  if (!dp) return;
  static TMessBuffer buffer;
  for (;;) {
    // Set afresh on each pass, because Receive writes to all three: size goes in as the room
    // available and comes back as the message's length.
    TDPId from = 0, to = local;
    uint32_t size = kMP_BufferSize;
    TDPResult r = dp->Receive(&from, &to, kDPReceive_All, buffer.data(), &size);
    if (r == kDP_BufferTooSmall) {
      // Longer than any message: taken and dropped, so that it cannot hold up the rest.
      std::vector<uint8_t> oversized(size);
      if (DP_Failed(dp->Receive(&from, &to, kDPReceive_All, oversized.data(), &size))) return;
      continue;
    }
    if (DP_Failed(r)) return;
    TMess m;
    if (from == kDPId_SysMsg || !MP_Mess_Decode(buffer.data(), size, m)) continue;
    // Decoding leaves player alone, so the sender is filled in from the service here.
    m.player = from;
    if (m.ismessage) {
      MP_Queue_Append(m);
    } else {
      MP_Shared_Store(m.messid, m.val);
    }
  }
}

// ---- the queue ----

void MP_Queue_Append(const TMess& message) {
  RMedia& m = Media();
  // Holes are reclaimed only when the end is reached: with 4000 places used and 10 of them taken,
  // compacting leaves 3990 and room for this message.
  if (m.MP_QueueUsed == kMP_QueueSize) MP_Queue_Compact();
  size_t cost = MP_Received_Cost(message.val);
  if (m.MP_QueueUsed == kMP_QueueSize || m.MP_ReceivedBytes + cost > kMP_ReceivedBudget) return;
  m.MP_ReceivedBytes += cost;
  // The vector grows only when needed; after a compaction, old places beyond the used part are
  // overwritten instead.
  if (size_t(m.MP_QueueUsed) == m.MP_Queue.size())
    m.MP_Queue.push_back(TQueuePlace{message, false});
  else
    m.MP_Queue[size_t(m.MP_QueueUsed)] = TQueuePlace{message, false};
  m.MP_QueueUsed++;
}

bool MP_Queue_Take(int32_t player, TMess& message) {
  RMedia& m = Media();
  for (int i = m.MP_QueueFirst; i < m.MP_QueueUsed; i++) {
    TQueuePlace& place = m.MP_Queue[size_t(i)];
    if (place.taken || !Matches(place.mess, player)) continue;
    // Copied before Release, which empties the text.
    message = place.mess;
    Release(place);
    // Only holes at the front are skipped. If places 0, 1, 2 are waiting and 1 is taken, first
    // stays 0; taking 0 then moves it to 2.
    while (m.MP_QueueFirst < m.MP_QueueUsed && m.MP_Queue[size_t(m.MP_QueueFirst)].taken)
      m.MP_QueueFirst++;
    return true;
  }
  return false;
}

int MP_Queue_Count(int32_t player) {
  RMedia& m = Media();
  int n = 0;
  for (int i = m.MP_QueueFirst; i < m.MP_QueueUsed; i++)
    if (!m.MP_Queue[size_t(i)].taken && Matches(m.MP_Queue[size_t(i)].mess, player)) n++;
  return n;
}

void MP_Queue_Discard(int32_t player) {
  RMedia& m = Media();
  for (int i = m.MP_QueueFirst; i < m.MP_QueueUsed; i++)
    if (!m.MP_Queue[size_t(i)].taken && Matches(m.MP_Queue[size_t(i)].mess, player))
      Release(m.MP_Queue[size_t(i)]);
  MP_Queue_Compact();
}

void MP_Queue_Compact() {
  RMedia& m = Media();
  int kept = 0;
  for (int i = 0; i < m.MP_QueueUsed; i++) {
    if (m.MP_Queue[size_t(i)].taken) continue;
    // Moving forwards keeps arrival order: taken, A, taken, B becomes A, B with kept = 2. The
    // budget is not touched, as Release has already given back what the taken places cost.
    if (kept != i) m.MP_Queue[size_t(kept)].mess = std::move(m.MP_Queue[size_t(i)].mess);
    m.MP_Queue[size_t(kept)].taken = false;
    kept++;
  }
  m.MP_QueueUsed = kept;
  m.MP_QueueFirst = 0;
}

bool MP_Poll_Take(TDirectPlay* dp, uint32_t local, int32_t player, TMess& message) {
  // Polling first lets messages still held by the service be taken in this same call; it may also
  // store shared values.
  MP_Poll(dp, local);
  return MP_Queue_Take(player, message);
}

int MP_Poll_Count(TDirectPlay* dp, uint32_t local, int32_t player) {
  MP_Poll(dp, local);
  return MP_Queue_Count(player);
}

void MP_Poll_Discard(TDirectPlay* dp, uint32_t local, int32_t player) {
  MP_Poll(dp, local);
  MP_Queue_Discard(player);
}
