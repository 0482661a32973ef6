// The host's side of a session: it answers discovery, accepts joins, hands out player ids and
// carries every message to its addressees, stamping the sender from the link it came on.
#include <arpa/inet.h>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr TDPId kDP_IdLimit = 0x80000000u;
constexpr int kDatagramsPerService = 1024;
constexpr size_t kReadBudget = 1u << 20;

TDPFrame PlayerFrame(uint8_t kind, TDPId id, const std::string& name = {}) {
  TDPFrame f;
  f.kind = kind;
  f.id = id;
  f.name = name;
  return f;
}

}  // namespace

TDPResult TDPState::Host_Open(const TDPSessionDesc& desc) {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in named{};
  // A named local address is hosted on alone; a name that is no address here hosts everywhere.
  if (!host_text.empty() && DPSock_Resolve(host_text, port, named)) {
    int probe = DPSock_Udp();
    if (DPSock_Bind(probe, named)) at = named;
    DPSock_Close(probe);
  }
  udp = DPSock_Udp();
  if (udp < 0 || !DPSock_Bind(udp, at) || (listener = DPSock_Listen(at)) < 0) {
    DPSock_Close(udp);
    DPSock_Close(listener);
    return kDP_CantCreateSession;
  }
  session = desc;
  for (size_t i = 0; i < session.instance.size(); i += 4) {
    uint32_t r = DPSock_Random();
    for (size_t j = 0; j < 4; j++) session.instance[i + j] = uint8_t(r >> (8 * j));
  }
  session.current_players = 0;
  next_id = 1 + DPSock_Random() % (kDP_IdLimit / 2);
  role = kHost;
  return kDP_Ok;
}

void TDPState::Host_Service() {
  std::vector<pollfd> ready = {{listener, POLLIN, 0}, {udp, POLLIN, 0}};
  for (auto& link : links) ready.push_back(link->Poll());
  DPSock_Ready(ready);
  sockaddr_in peer{};
  for (int fd; DPSock_Readable(ready[0]) && (fd = DPSock_Accept(listener, peer)) >= 0;) {
    auto link = std::make_unique<TDPLink>();
    link->fd = fd;
    link->udp_peer = peer;
    link->udp_peer.sin_port = 0;  // told by its Join
    links.push_back(std::move(link));
  }
  static uint8_t datagram[65536];
  for (int i = 0; DPSock_Readable(ready[1]) && i < kDatagramsPerService; i++) {
    ssize_t n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, &peer);
    if (n < 0) break;
    TDPFrame f;
    if (size_t(n) <= sizeof datagram && DPWire_DecodeDatagram(datagram, size_t(n), f))
      Host_Datagram(f, peer);
  }
  // Links accepted just now have no entry: they are read next time.
  for (size_t i = 0; i + 2 < ready.size(); i++) {
    TDPLink& link = *links[i];
    if (ready[i + 2].revents & POLLOUT) link.Flush();
    if (!DPSock_Readable(ready[i + 2]) || InboxFull()) continue;
    link.Read(
        [&](const uint8_t* body, size_t size) {
          TDPFrame f;
          if (DPWire_Decode(body, size, f)) Host_Frame(link, f);
        },
        kReadBudget);
  }
  Host_Sweep();
}

void TDPState::Host_Datagram(const TDPFrame& frame, const sockaddr_in& from) {
  if (frame.kind == kFrame_EnumRequest) {
    TDPGuid none{};
    if (frame.application != none && frame.application != session.application) return;
    TDPFrame reply;
    reply.kind = kFrame_EnumReply;
    reply.nonce = frame.nonce;
    reply.instance = session.instance;
    reply.application = session.application;
    reply.flags = session.flags;
    reply.max_players = session.max_players;
    reply.current_players = uint32_t(players.size());
    reply.port = DPSock_LocalPort(listener);
    reply.name = session.name;
    DPSock_SendTo(udp, DPWire_Datagram(reply), &from);
    return;
  }
  if (frame.kind != kFrame_Message) return;
  // The sender must be a player of a link whose datagrams come from this very endpoint.
  auto it = players.find(frame.id);
  if (it == players.end() || !it->second.owner) return;
  const TDPLink& owner = *it->second.owner;
  if (owner.joined && DPSock_SameEndpoint(owner.udp_peer, from))
    Host_Route(frame.id, frame.to, frame.data, false);
}

void TDPState::Host_Frame(TDPLink& link, const TDPFrame& frame) {
  if (!link.joined) {
    if (frame.kind != kFrame_Join) return;
    TDPFrame reply;
    reply.kind = kFrame_JoinReply;
    if (frame.application != session.application || frame.instance != session.instance)
      reply.result = kDP_NoSessions;
    else if (session.max_players > 0 && players.size() >= session.max_players)
      reply.result = kDP_AccessDenied;
    link.Queue(reply);
    if (reply.result != kDP_Ok) {
      link.lost = true;  // closed by the sweep once the answer is out
      return;
    }
    link.joined = true;
    link.udp_peer.sin_port = htons(frame.port);
    for (const auto& [id, player] : players)
      link.Queue(PlayerFrame(kFrame_PlayerAdded, id, player.name));
    return;
  }
  auto owned = [&](TDPId id) {
    auto it = players.find(id);
    return it != players.end() && it->second.owner == &link;
  };
  switch (frame.kind) {
    case kFrame_CreatePlayer: {
      TDPFrame reply;
      reply.kind = kFrame_PlayerCreated;
      reply.nonce = frame.nonce;
      reply.result = Host_AddPlayer(&reply.id, frame.name, &link);
      if (!link.Queue(reply)) link.lost = true;
      break;
    }
    case kFrame_DestroyPlayer:
      if (owned(frame.id)) Host_RemovePlayer(frame.id);
      break;
    case kFrame_Message:
      if (owned(frame.id)) Host_Route(frame.id, frame.to, frame.data, true);
      break;
    default:
      break;  // not for the host: dropped
  }
}

TDPResult TDPState::Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner) {
  if (session.max_players > 0 && players.size() >= session.max_players)
    return kDP_CantCreatePlayer;
  TDPId new_id;
  do {
    new_id = next_id;
    next_id = next_id + 1 >= kDP_IdLimit ? 1 : next_id + 1;
  } while (players.count(new_id));
  players[new_id] = TDPPlayer{name, owner == nullptr, owner};
  Host_Broadcast(PlayerFrame(kFrame_PlayerAdded, new_id, name), owner);
  *id = new_id;
  return kDP_Ok;
}

void TDPState::Host_RemovePlayer(TDPId id) {
  auto it = players.find(id);
  if (it == players.end()) return;
  TDPLink* owner = it->second.owner;
  players.erase(it);
  Host_Broadcast(PlayerFrame(kFrame_PlayerRemoved, id), owner);
}

void TDPState::Host_Broadcast(const TDPFrame& frame, const TDPLink* except) {
  for (auto& link : links)
    if (link->joined && link.get() != except && !link->Queue(frame)) link->lost = true;
}

void TDPState::Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data,
                          bool guaranteed) {
  auto deliver = [&](TDPId target, const TDPPlayer& player) {
    if (player.local) {
      Deliver(from, target, data);
      return;
    }
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = from;
    f.to = target;
    f.data = data;
    if (!guaranteed) {
      DPSock_SendTo(udp, DPWire_Datagram(f), &player.owner->udp_peer);
    } else if (!player.owner->Queue(f)) {
      player.owner->lost = true;  // a guaranteed message it cannot take: it has to go
    }
  };
  if (to != kDPId_AllPlayers) {
    auto it = players.find(to);
    if (it != players.end()) deliver(to, it->second);
    return;
  }
  for (const auto& [id, player] : players)
    if (id != from) deliver(id, player);
}

void TDPState::Host_Sweep() {
  for (;;) {
    auto it = std::find_if(links.begin(), links.end(), [](auto& l) { return l->lost; });
    if (it == links.end()) return;
    TDPLink* gone = it->get();
    std::vector<TDPId> ids;
    for (const auto& [id, player] : players)
      if (player.owner == gone) ids.push_back(id);
    for (TDPId id : ids) Host_RemovePlayer(id);
    gone->Close(0);
    links.erase(std::find_if(links.begin(), links.end(),
                             [gone](auto& l) { return l.get() == gone; }));
  }
}
