// Moving the host role. A host that leaves a session made with kDPSession_MigrateHost frees its
// port and hands the session to the remaining player with the lowest id, with the players that
// stay (and the token of each one's link) and its own, which leave. Once that game hosts, the
// other games are told where; they reconnect there and prove who they are with the token their
// join gave them, and only then hear of the old host's players leaving. Until a game is back the
// new host holds what is sent to its players (a game not back within kDP_JoinTimeout leaves as a
// disconnected one does), and what still reaches the old host is handed on to the new one.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"

namespace {

void PutInt(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t GetInt(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; i++) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

constexpr size_t kPlayerEntry = 4 + 8;  // id, then its link's token

}  // namespace

bool TDPState::Host_Migrate() {
  // Players are ordered by id: the first remote one whose game is connected takes over.
  TDPLink* next = nullptr;
  TDPId next_player = 0;
  for (const auto& [id, player] : players) {
    TDPLink* owner = player.owner;
    if (owner && owner->joined && !owner->lost && !owner->awaiting && owner->fd >= 0) {
      next = owner;
      next_player = id;
      break;
    }
  }
  if (!next) return false;
  // The port is free for a successor on this machine.
  DPSock_Close(udp);
  DPSock_Close(listener);
  TDPFrame hand;
  hand.kind = kFrame_HostMigrate;
  hand.flags = session.flags;
  hand.max_players = session.max_players;
  hand.id = next_id;
  hand.name = session.name;
  for (const auto& [id, player] : players) {
    if (player.owner == next) continue;
    PutInt(hand.data, id, 4);
    PutInt(hand.data, player.owner ? player.owner->token : 0, 8);  // 0: leaves with us
  }
  const uint32_t address = next->udp_peer.sin_addr.s_addr;
  successor = next;
  successor_port.reset();
  if (hand.data.size() > kDP_MaxMessage || !next->Queue(hand)) return false;
  // Messages still flow through here meanwhile (a successor in this process is serviced too).
  int64_t deadline = DPSock_Milliseconds() + kDP_ReplyTimeout;
  while (successor && !successor_port && DPSock_Milliseconds() < deadline) {
    DP_Service();
    if (successor && !successor_port) DPSock_Wait(successor->fd, false, 1);
  }
  if (!successor || !successor_port) return false;
  TDPFrame moved;
  moved.kind = kFrame_HostMoved;
  moved.id = next_player;
  moved.address = address;
  moved.port = *successor_port;
  Host_Broadcast(moved, next);
  // Until the others have gone over, what they send is handed on.
  relay = successor;
  deadline = DPSock_Milliseconds() + kDP_CloseTimeout;
  auto others_left = [&] {
    return std::all_of(links.begin(), links.end(), [&](auto& l) {
      return l.get() == relay || l->lost || l->fd < 0 || !l->joined;
    });
  };
  while (relay && !others_left() && DPSock_Milliseconds() < deadline) {
    DP_Service();
    if (relay) DPSock_Wait(relay->fd, false, 1);
  }
  return true;
}

void TDPState::Client_TakeOver(const TDPFrame& frame) {
  int client_udp = udp;
  udp = -1;
  bool hosting = Host_Bind(port) || Host_Bind(0);
  TDPFrame ready;
  ready.kind = kFrame_HostReady;
  ready.result = hosting ? kDP_Ok : kDP_CantCreateSession;
  ready.port = hosting ? DPSock_LocalPort(listener) : 0;
  server.Queue(ready);
  if (!hosting) {
    udp = client_udp;  // still a joined game: the old host ends the session
    after_move.clear();
    return;
  }
  DPSock_Close(client_udp);
  // The link to the old host stays until it closes it, for what it hands on.
  TDPLink* old = Host_NewLink(-1, false);
  *old = std::move(server);
  old->old_host = old->had_player = true;
  server = TDPLink{};
  role = kHost;
  session.flags = frame.flags;
  session.max_players = frame.max_players;
  session.name = frame.name;
  next_id = frame.id;
  // Every other game's players wait on a link of their own until that game is back.
  std::map<uint64_t, TDPLink*> waiting;
  std::map<TDPId, TDPPlayer> staying;
  std::vector<TDPId> leaving;
  for (size_t at = 0; at + kPlayerEntry <= frame.data.size(); at += kPlayerEntry) {
    TDPId id = TDPId(GetInt(&frame.data[at], 4));
    uint64_t link_token = GetInt(&frame.data[at + 4], 8);
    auto it = players.find(id);
    if (it == players.end() || it->second.local) continue;
    if (link_token == 0) {
      leaving.push_back(id);
      continue;
    }
    TDPLink*& link = waiting[link_token];
    if (!link) {
      link = Host_NewLink(-1, false);
      link->joined = link->had_player = link->awaiting = true;
      link->token = link_token;
    }
    staying[id] = TDPPlayer{it->second.name, false, link};
  }
  for (TDPId id : leaving) staying[id] = players[id];
  for (const auto& [id, player] : players)
    if (player.local) staying[id] = player;
  players = std::move(staying);
  // The old host's players leave now, for everyone.
  for (TDPId id : leaving) Host_RemovePlayer(id);
  // What came from the old host behind the hand-over.
  std::vector<std::vector<uint8_t>> late = std::move(after_move);
  after_move.clear();
  for (const std::vector<uint8_t>& body : late) {
    TDPFrame f;
    if (DPWire_Decode(body.data(), body.size(), f)) Host_Frame(*old, f);
  }
}

void TDPState::Client_Follow(const TDPFrame& frame) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = frame.address;
  to.sin_port = htons(frame.port);
  after_move.clear();
  server.Close(kDP_CloseTimeout);  // what is still unsent goes to the old host, which hands it on
  server = TDPLink{};
  server.fd = DPSock_Connect(to, kDP_ReplyTimeout);
  if (server.fd < 0 || !DPSock_ConnectUdp(udp, to)) {
    server.lost = true;
    return;
  }
  TDPFrame rejoin;
  rejoin.kind = kFrame_Rejoin;
  rejoin.instance = session.instance;
  rejoin.port = DPSock_LocalPort(udp);
  rejoin.token = token;
  server.Queue(rejoin);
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
