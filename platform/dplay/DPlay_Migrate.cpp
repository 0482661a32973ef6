// Moving the host role. In a session made with kDPSession_MigrateHost the host names a successor
// in advance, the remote player with the lowest id: that game gets the session and every other
// link's token whenever they change, opens the sockets it will host on and says where; the others
// are told its address and port. When the host leaves (it says so last on every link, then waits
// for its games to close), or falls silent for kDP_SilenceTimeout, or its link breaks, the
// successor hosts and the others rejoin it, proving who they are with their tokens. Until a game
// is back the new host holds what is sent to its players (a game not back within kDP_MoveTimeout
// leaves as a disconnected one does); what a game sent and not everyone had is sent again.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kPlayerEntry = 4 + 8;  // id, then its link's token

uint64_t GetU64(const uint8_t* p) { return DP_GetU32(p) | uint64_t(DP_GetU32(p + 4)) << 32; }

bool Eligible(const TDPLink* link) {
  return link && link->joined && !link->lost && !link->awaiting && link->fd >= 0 && !link->serial;
}

}  // namespace

// ---- the host ----

void TDPState::Host_PickSuccessor() {
  if (!(session.flags & kDPSession_MigrateHost) || serial_fd >= 0) return;
  // Players are ordered by id: the first remote one whose game is connected.
  TDPLink* next = nullptr;
  for (const auto& [id, player] : players)
    if (Eligible(player.owner)) {
      next = player.owner;
      break;
    }
  if (next != successor) {
    successor = next;
    successor_port.reset();
    successor_told = false;
  }
  if (!successor || successor_told) return;
  TDPFrame table;
  table.kind = kFrame_Successor;
  table.flags = session.flags;
  table.max_players = session.max_players;
  table.id = next_id;
  table.name = session.name;
  for (const auto& [id, player] : players) {
    if (player.owner == successor) continue;
    DP_PutU32(table.data, id);
    DP_PutU32(table.data, player.owner ? player.owner->token : 0, 8);  // 0: leaves with the host
  }
  successor_told = table.data.size() <= kDP_MaxMessage && successor->Queue(table);
}

void TDPState::Host_Announce() {
  TDPFrame now;
  now.kind = kFrame_SuccessorIs;
  if (successor && successor_port) {
    for (const auto& [id, player] : players)
      if (player.owner == successor) {
        now.id = id;
        break;
      }
    uint32_t address = successor->udp_peer.sin_addr.s_addr;
    now.address = Host_IsOwnAddress(address) ? 0 : address;  // 0: where the host is
    now.port = *successor_port;
  }
  if (now.id != announcement.id || now.address != announcement.address ||
      now.port != announcement.port) {
    announcement = now;
    announcement_no++;
  }
  for (auto& link : links)
    if (Eligible(link.get()) && link.get() != successor && link->told != announcement_no &&
        link->Queue(announcement))
      link->told = announcement_no;
}

void TDPState::Host_Leave() {
  DPSock_Close(listener);
  DPSock_Close(udp);
  DPSock_Close(discovery);
  TDPFrame bye;
  bye.kind = kFrame_HostLeaving;
  for (auto& link : links) {
    link->limited = false;
    if (link->joined && !link->lost && link->fd >= 0) link->Queue(bye);
  }
  // Each game closes its link once it has taken everything before the farewell.
  leaving = true;
  auto open = [&] {
    return std::any_of(links.begin(), links.end(),
                       [](auto& l) { return l->joined && !l->lost && l->fd >= 0; });
  };
  for (int64_t deadline = DPSock_Milliseconds() + kDP_SilenceTimeout;
       open() && DPSock_Milliseconds() < deadline;) {
    DP_Service();  // games in this process
    std::vector<pollfd> ready;
    for (auto& link : links) ready.push_back(link->Poll());
    DPSock_Ready(ready, 1);
    for (size_t i = 0; i < ready.size() && i < links.size(); i++) {
      TDPLink& link = *links[i];
      if (ready[i].revents & POLLOUT) link.Flush();
      if (DPSock_Readable(ready[i])) link.Read([](const uint8_t*, size_t) {});
    }
  }
  leaving = false;
}

void TDPState::Host_Rejoin(TDPLink& link, const TDPFrame& frame) {
  TDPLink* waiting = nullptr;
  for (auto& l : links)
    if (l->awaiting && !l->lost && l->token == frame.token && frame.token != 0) waiting = l.get();
  TDPFrame reply;
  reply.kind = kFrame_RejoinReply;
  if (!waiting || frame.instance != session.instance) {
    reply.result = kDP_AccessDenied;
    link.Queue(reply);
    link.lost = true;
    return;
  }
  link.joined = link.had_player = true;
  link.heard = DPSock_Milliseconds();
  link.token = waiting->token;
  link.udp_peer.sin_port = htons(frame.port);
  for (auto& [id, player] : players)
    if (player.owner == waiting) player.owner = &link;
  link.Queue(reply);
  // What was held for it follows, in the order it was sent.
  link.out.insert(link.out.end(), waiting->out.begin() + std::ptrdiff_t(waiting->out_done),
                  waiting->out.end());
  link.Flush();
  waiting->awaiting = false;
  waiting->lost = true;  // owns no player now: the sweep lets it go
}

// ---- the other games ----

void TDPState::Client_Standby(const TDPFrame& frame) {
  if (standby_udp < 0 && !BindPair(0, standby_udp, standby_listener)) return;  // cannot take over
  standby = frame;
  TDPFrame ready;
  ready.kind = kFrame_SuccessorReady;
  ready.port = DPSock_LocalPort(standby_listener);
  server.Queue(ready);
}

void TDPState::Client_HostLost() {
  bool migrate = (session.flags & kDPSession_MigrateHost) && !server.serial && !moving;
  if (migrate && standby) {
    Client_TakeOver();
  } else if (migrate && next_host && next_host->id != 0) {
    Client_Follow();
  } else {
    Client_Lose();
  }
}

void TDPState::Client_TakeOver() {
  TDPFrame table = std::move(*standby);
  standby.reset();
  next_host.reset();
  host_leaving = moving = false;
  server.Close(0);
  server = TDPLink{};
  DPSock_Close(udp);
  udp = standby_udp;
  listener = standby_listener;
  standby_udp = standby_listener = -1;
  role = kHost;
  session.flags = table.flags;
  session.max_players = table.max_players;
  session.name = table.name;
  next_id = table.id;
  Host_Started();
  // Every other game's players wait on a link of their own until that game is back; the old
  // host's players, and those it had not told of, leave.
  std::map<uint64_t, TDPLink*> waiting;
  std::map<TDPId, TDPPlayer> staying;
  std::vector<TDPId> leaving_ids;
  for (size_t at = 0; at + kPlayerEntry <= table.data.size(); at += kPlayerEntry) {
    TDPId id = DP_GetU32(&table.data[at]);
    uint64_t link_token = GetU64(&table.data[at + 4]);
    auto it = players.find(id);
    if (it == players.end() || it->second.local || link_token == 0) continue;
    TDPLink*& link = waiting[link_token];
    if (!link) {
      link = Host_NewLink(-1, false);
      link->joined = link->had_player = link->awaiting = true;
      link->token = link_token;
    }
    staying[id] = TDPPlayer{it->second.name, false, link};
  }
  for (const auto& [id, player] : players) {
    if (player.local) staying[id] = player;
    if (!staying.count(id)) {
      staying[id] = player;
      leaving_ids.push_back(id);
    }
  }
  players = std::move(staying);
  for (TDPId id : leaving_ids) Host_RemovePlayer(id);
  // What this game sent and not everyone had, the new host carries now.
  std::deque<TDPKept> again = std::move(kept);
  kept.clear();
  kept_bytes = 0;
  for (const TDPKept& k : again) Host_Route(k.from, k.to, k.data, true, k.seq);
}

void TDPState::Client_Follow() {
  sockaddr_in to = host_at;
  if (next_host->address) to.sin_addr.s_addr = next_host->address;
  to.sin_port = htons(next_host->port);
  next_host.reset();
  host_leaving = false;
  server.Close(0);
  server = TDPLink{};
  host_at = to;
  moving = true;
  moving_since = server.heard = server.said = DPSock_Milliseconds();
  server.fd = DPSock_ConnectStart(to);
  if (server.fd < 0 || !DPSock_ConnectUdp(udp, to)) {
    server.lost = true;
    return;
  }
  server.QueueBytes(DPWire_PrefaceBytes());
  TDPFrame rejoin;
  rejoin.kind = kFrame_Rejoin;
  rejoin.instance = session.instance;
  rejoin.port = DPSock_LocalPort(udp);
  rejoin.token = token;
  server.Queue(rejoin);
}

void TDPState::Client_Rejoined() {
  moving = false;
  server.heard = DPSock_Milliseconds();
  // The new host's games hear again what this one has taken, and get again what they may lack.
  for (const auto& [pair, seq] : seen) unacked.insert(pair);
  for (const TDPKept& k : kept) {
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = k.from;
    f.to = k.to;
    f.seq = k.seq;
    f.data = k.data;
    server.Queue(f);
  }
}
