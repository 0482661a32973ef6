// What a host lets its peers make it hold: links (per address, without a player, descriptors
// kept for the game), time (joining, silence, a game that does not come back after a move) and
// bytes (unsent and untaken, per link and in all).
#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"

bool TDPState::Host_Admit(int fd, const sockaddr_in& peer) {
  if (fd >= descriptor_limit) return false;  // what is left is the game's
  const uint32_t address = peer.sin_addr.s_addr;
  size_t from_there = 0, waiting = 0;
  std::map<uint32_t, std::vector<TDPLink*>> pending;  // links without a player, oldest first
  for (auto& link : links) {
    if (link->lost || link->serial || link->fd < 0) continue;
    uint32_t at = link->udp_peer.sin_addr.s_addr;
    if (at == address) from_there++;
    if (!link->had_player) {
      pending[at].push_back(link.get());
      waiting++;
    }
  }
  auto drop_oldest = [&](uint32_t at) {
    std::vector<TDPLink*>& those = pending[at];
    those.front()->lost = true;
    those.front()->Close(0);  // its descriptor is free at once
    those.erase(those.begin());
    waiting--;
  };
  // An address at its budget makes room among its own strangers, or gets no more.
  if (from_there >= kDP_LinksPerAddress) {
    if (pending[address].empty()) return false;
    drop_oldest(address);
  }
  // Strangers are held only so many at once: the address with the most of them makes room.
  if (waiting >= kDP_PendingLinks) {
    auto most = std::max_element(pending.begin(), pending.end(), [](auto& a, auto& b) {
      return a.second.size() < b.second.size();
    });
    drop_oldest(most->first);
  }
  return true;
}

void TDPState::Host_Sweep() {
  int64_t now = DPSock_Milliseconds();
  size_t held = 0;
  for (auto& link : links) {
    if (link->lost) continue;
    // A stranger that made no player in time, a game that did not come back after a move, a
    // game that fell silent.
    if (!link->had_player && !link->serial && now - link->since > kDP_JoinTimeout)
      link->lost = true;
    if (link->awaiting && now - link->since > kDP_MoveTimeout) link->lost = true;
    if (link->joined && link->fd >= 0 && now - link->heard > kDP_SilenceTimeout) link->lost = true;
    if (!link->lost) held += link->Held();
  }
  // Past the total, the links holding the most go first.
  while (held > kDP_LinksHeldLimit) {
    auto most = std::max_element(links.begin(), links.end(), [](auto& a, auto& b) {
      return (a->lost ? 0 : a->Held()) < (b->lost ? 0 : b->Held());
    });
    held -= (*most)->Held();
    (*most)->lost = true;
  }
  for (;;) {
    auto it = std::find_if(links.begin(), links.end(), [](auto& l) { return l->lost; });
    if (it == links.end()) return;
    TDPLink* gone = it->get();
    if (gone == successor) {
      successor = nullptr;
      successor_port.reset();
    }
    std::vector<TDPId> ids;
    for (const auto& [id, player] : players)
      if (player.owner == gone) ids.push_back(id);
    for (TDPId id : ids) Host_RemovePlayer(id);
    bool serial = gone->serial, line = serial && !gone->hung_up;
    gone->Close(0);
    links.erase(
        std::find_if(links.begin(), links.end(), [gone](auto& l) { return l.get() == gone; }));
    if (!serial || role != kHost) continue;
    // The line waits for the other end to join again; a modem hangs up and takes the next call.
    if (modem) {
      modem->HangUp(false);
    } else if (line) {
      Host_NewLink(serial_fd, true);
    }
  }
}
