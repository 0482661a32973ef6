// Guaranteed messages across a move of the host role: each sending player numbers its guaranteed
// messages; a joined game keeps what it sent until every addressee has acknowledged it (through
// the host) and sends the rest again to a new host; an addressee takes each number of a sender
// once, so that what comes again is dropped, and messages of one sender stay in their order.
#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kAckEntry = 12;  // receiver, sender, seq

size_t Cost(const TDPKept& k) { return k.data.size() + kDP_InboxEntryCost; }

}  // namespace

uint32_t TDPState::Guarantee_Number(TDPId from) {
  uint32_t& seq = sent_seq[from];
  if (++seq == 0) seq = 1;  // 0 stands for unguaranteed
  return seq;
}

void TDPState::Guarantee_Keep(TDPId from, TDPId to, uint32_t seq,
                              const std::vector<uint8_t>& data) {
  TDPKept k{from, to, seq, data, {}};
  if (to != kDPId_AllPlayers) {
    k.waiting.push_back(to);
  } else {
    for (const auto& [id, player] : players)
      if (id != from) k.waiting.push_back(id);
  }
  if (k.waiting.empty()) return;
  kept_bytes += Cost(k);
  kept.push_back(std::move(k));
  while (kept_bytes > kDP_KeptLimit) {
    kept_bytes -= Cost(kept.front());
    kept.pop_front();
  }
}

bool TDPState::Guarantee_Fresh(TDPId to, TDPId from, uint32_t seq) {
  if (seq == 0) return true;
  // A message that comes again is acknowledged again: the first acknowledgement may be lost.
  unacked.insert({to, from});
  uint32_t& last = seen[{to, from}];
  if (seq <= last) return false;
  last = seq;
  return true;
}

void TDPState::Guarantee_Acked(const std::vector<uint8_t>& entries) {
  bool any = false;
  for (size_t at = 0; at + kAckEntry <= entries.size(); at += kAckEntry) {
    TDPId receiver = DP_GetU32(&entries[at]), sender = DP_GetU32(&entries[at + 4]);
    uint32_t seq = DP_GetU32(&entries[at + 8]);
    if (!IsLocal(sender)) continue;
    for (TDPKept& k : kept) {
      if (k.from != sender || k.seq > seq) continue;
      auto gone = std::remove(k.waiting.begin(), k.waiting.end(), receiver);
      any = any || gone != k.waiting.end();
      k.waiting.erase(gone, k.waiting.end());
    }
  }
  if (!any) return;
  std::erase_if(kept, [&](const TDPKept& k) {
    if (!k.waiting.empty()) return false;
    kept_bytes -= Cost(k);
    return true;
  });
}

void TDPState::Guarantee_Forget(TDPId player) {
  for (TDPKept& k : kept) std::erase(k.waiting, player);
  std::erase_if(kept, [&](const TDPKept& k) {
    if (!k.waiting.empty()) return false;
    kept_bytes -= Cost(k);
    return true;
  });
  std::erase_if(seen,
                [&](const auto& e) { return e.first.first == player || e.first.second == player; });
  std::erase_if(unacked, [&](const auto& e) { return e.first == player || e.second == player; });
  sent_seq.erase(player);
}

std::vector<uint8_t> TDPState::Guarantee_TakeAcks() {
  std::vector<uint8_t> entries;
  auto it = unacked.begin();
  for (; it != unacked.end() && entries.size() + kAckEntry <= kDP_MaxMessage; ++it) {
    DP_PutU32(entries, it->first);
    DP_PutU32(entries, it->second);
    DP_PutU32(entries, seen[*it]);
  }
  unacked.erase(unacked.begin(), it);  // the rest go next time
  return entries;
}

void TDPState::Guarantee_Clear() {
  sent_seq.clear();
  kept.clear();
  kept_bytes = 0;
  seen.clear();
  unacked.clear();
}
