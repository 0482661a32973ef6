// The host's side of a session: it answers discovery, accepts joins, hands out player ids and
// carries every message to its addressees, stamping the sender from the link it came on. What a
// peer can make it hold is bounded: links without a player, unsent data, queries answered.
#include <arpa/inet.h>

#include <algorithm>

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

uint64_t NewToken() { return uint64_t(DPSock_Random()) << 32 | DPSock_Random(); }

}  // namespace

bool TDPState::Host_Bind(uint16_t at_port) {
  if (serial_fd >= 0) {
    Host_NewLink(serial_fd, true);
    return true;
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(at_port);
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in named{};
  // A named local address is hosted on alone; a name that is no address here hosts everywhere.
  if (!host_text.empty() && DPSock_Resolve(host_text, at_port, named)) {
    int probe = DPSock_Udp();
    if (DPSock_Bind(probe, named)) at = named;
    DPSock_Close(probe);
  }
  // Both take one port: the asked one, or one the UDP socket was given that TCP has free too.
  for (int attempt = 0; attempt < (at_port ? 1 : 8) && listener < 0; attempt++) {
    udp = DPSock_Udp();
    at.sin_port = htons(at_port);
    if (udp < 0 || !DPSock_Bind(udp, at)) {
      DPSock_Close(udp);
      return false;
    }
    at.sin_port = htons(DPSock_LocalPort(udp));
    if ((listener = DPSock_Listen(at)) < 0) DPSock_Close(udp);
  }
  if (listener < 0) return false;
  own_addresses = DPSock_LocalAddresses();
  if (at.sin_addr.s_addr != htonl(INADDR_ANY)) own_addresses.push_back(at.sin_addr.s_addr);
  return true;
}

TDPResult TDPState::Host_Open(const TDPSessionDesc& desc) {
  if (!Host_Bind(port)) return kDP_CantCreateSession;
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

TDPLink* TDPState::Host_NewLink(int fd, bool serial) {
  auto link = std::make_unique<TDPLink>();
  link->fd = fd;
  link->serial = serial;
  link->since = DPSock_Milliseconds();
  links.push_back(std::move(link));
  return links.back().get();
}

void TDPState::Host_Service() {
  std::vector<pollfd> ready = {{listener, POLLIN, 0}, {udp, POLLIN, 0}};
  std::vector<TDPLink*> polled;
  for (auto& link : links) {
    ready.push_back(link->Poll());
    polled.push_back(link.get());
  }
  DPSock_Ready(ready);
  sockaddr_in peer{};
  for (int fd;
       listener >= 0 && DPSock_Readable(ready[0]) && (fd = DPSock_Accept(listener, peer)) >= 0;) {
    // Strangers are held only so many at once: the oldest makes room, one that has not even
    // asked to join before one that has.
    std::vector<TDPLink*> strangers;
    for (auto& link : links)
      if (!link->had_player && !link->serial && !link->lost) strangers.push_back(link.get());
    if (strangers.size() >= kDP_PendingLinks) {
      auto silent = std::find_if(strangers.begin(), strangers.end(),
                                 [](const TDPLink* l) { return !l->joined; });
      (silent != strangers.end() ? *silent : strangers.front())->lost = true;
    }
    TDPLink* link = Host_NewLink(fd, false);
    link->udp_peer = peer;
    link->udp_peer.sin_port = 0;  // told by its Join
  }
  static uint8_t datagram[65536];
  for (int i = 0; udp >= 0 && DPSock_Readable(ready[1]) && i < kDatagramsPerService; i++) {
    ssize_t n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, &peer);
    if (n < 0) break;
    TDPFrame f;
    if (size_t(n) <= sizeof datagram && !Host_OwnAddress(peer) &&
        DPWire_DecodeDatagram(datagram, size_t(n), f))
      Host_Datagram(f, peer, size_t(n));
  }
  // Links accepted just now have no entry: they are read next time.
  for (size_t i = 0; i < polled.size(); i++) {
    TDPLink& link = *polled[i];
    if (ready[i + 2].revents & POLLOUT) link.Flush();
    if (DPSock_Readable(ready[i + 2]) && !InboxFull()) Host_Read(link);
  }
  Host_Sweep();
}

void TDPState::Host_Read(TDPLink& link) {
  link.Read(
      [&](const uint8_t* body, size_t size) {
        TDPFrame f;
        if (DPWire_Decode(body, size, f)) Host_Frame(link, f);
      },
      kReadBudget);
}

bool TDPState::Host_OwnAddress(const sockaddr_in& from) const {
  if (udp < 0 || from.sin_port != htons(DPSock_LocalPort(udp))) return false;
  uint32_t a = from.sin_addr.s_addr;
  return (ntohl(a) >> 24) == 127 ||
         std::find(own_addresses.begin(), own_addresses.end(), a) != own_addresses.end();
}

bool TDPState::Host_QueryAllowed(uint32_t address) {
  int64_t now = DPSock_Milliseconds();
  auto it = queries.find(address);
  if (it == queries.end()) {
    if (queries.size() >= kDP_QueryAddresses) {
      auto oldest = std::min_element(queries.begin(), queries.end(), [](auto& a, auto& b) {
        return a.second.last < b.second.last;
      });
      queries.erase(oldest);
    }
    it = queries.emplace(address, TDPQueryBucket{kDP_QueryBurst, now}).first;
  }
  TDPQueryBucket& bucket = it->second;
  bucket.tokens =
      std::min(kDP_QueryBurst, bucket.tokens + double(now - bucket.last) * kDP_QueryRate / 1000.0);
  bucket.last = now;
  if (bucket.tokens < 1) return false;
  bucket.tokens -= 1;
  return true;
}

TDPFrame TDPState::Host_EnumReply(uint32_t request_nonce) const {
  TDPFrame reply;
  reply.kind = kFrame_EnumReply;
  reply.nonce = request_nonce;
  reply.instance = session.instance;
  reply.application = session.application;
  reply.flags = session.flags;
  reply.max_players = session.max_players;
  reply.current_players = uint32_t(players.size());
  reply.port = listener >= 0 ? DPSock_LocalPort(listener) : 0;
  reply.name = session.name;
  return reply;
}

void TDPState::Host_Datagram(const TDPFrame& frame, const sockaddr_in& from, size_t size) {
  if (frame.kind == kFrame_EnumRequest) {
    TDPGuid none{};
    if (frame.application != none && frame.application != session.application) return;
    // Never more bytes back than came in, and only so many answers to one address.
    std::vector<uint8_t> reply = DPWire_Datagram(Host_EnumReply(frame.nonce));
    if (reply.size() <= size && Host_QueryAllowed(from.sin_addr.s_addr))
      DPSock_SendTo(udp, reply, &from);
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
  // What reached the host that left after its players had moved here, stamped there.
  if (link.old_host) {
    auto it = players.find(frame.id);
    if (frame.kind == kFrame_Message && it != players.end() && !it->second.local)
      Host_Route(frame.id, frame.to, frame.data, true);
    return;
  }
  if (link.serial && frame.kind == kFrame_EnumRequest) {
    link.Queue(Host_EnumReply(frame.nonce));
    return;
  }
  // A Join on a serial line starts the other end over: its old players are gone.
  if (link.serial && link.joined && frame.kind == kFrame_Join) {
    std::vector<TDPId> ids;
    for (const auto& [id, player] : players)
      if (player.owner == &link) ids.push_back(id);
    for (TDPId id : ids) Host_RemovePlayer(id);
    link.joined = false;
  }
  if (!link.joined) {
    if (frame.kind == kFrame_Rejoin) {
      Host_Rejoin(link, frame);
      return;
    }
    if (frame.kind != kFrame_Join) return;
    TDPFrame reply;
    reply.kind = kFrame_JoinReply;
    if (frame.application != session.application || frame.instance != session.instance)
      reply.result = kDP_NoSessions;
    else if (session.max_players > 0 && players.size() >= session.max_players)
      reply.result = kDP_AccessDenied;
    reply.token = link.token = NewToken();
    link.Queue(reply);
    if (reply.result != kDP_Ok) {
      if (!link.serial) link.lost = true;  // closed by the sweep once the answer is out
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
    case kFrame_HostReady:
      if (&link == successor && frame.result == kDP_Ok) successor_port = frame.port;
      break;
    case kFrame_Leave:
      if (link.serial) link.lost = true;
      break;
    default: break;  // not for the host: dropped
  }
}

TDPResult TDPState::Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner) {
  if (session.max_players > 0 && players.size() >= session.max_players) return kDP_CantCreatePlayer;
  TDPId new_id;
  do {
    new_id = next_id;
    next_id = next_id + 1 >= kDP_IdLimit ? 1 : next_id + 1;
  } while (players.count(new_id));
  players[new_id] = TDPPlayer{name, owner == nullptr, owner};
  if (owner) owner->had_player = true;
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

void TDPState::Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data, bool guaranteed) {
  if (relay) {  // the new host routes it
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = from;
    f.to = to;
    f.data = data;
    if (!relay->Queue(f)) relay->lost = true;
    return;
  }
  auto deliver = [&](TDPId target, const TDPPlayer& player) {
    if (player.local) {
      Deliver(from, target, data, guaranteed);
      return;
    }
    TDPLink& link = *player.owner;
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = from;
    f.to = target;
    f.data = data;
    // A link waiting for its game to rejoin holds unguaranteed messages too.
    if (!guaranteed && !link.serial && link.fd >= 0) {
      DPSock_SendTo(udp, DPWire_Datagram(f), &link.udp_peer);
    } else if (!link.Queue(f)) {
      link.lost = true;  // a guaranteed message it cannot take: it has to go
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
  int64_t now = DPSock_Milliseconds();
  size_t unsent = 0;
  for (auto& link : links) {
    // A stranger that made no player in time, or a link whose game did not come back.
    if ((!link->had_player || link->awaiting) && !link->serial &&
        now - link->since > kDP_JoinTimeout)
      link->lost = true;
    if (!link->lost) unsent += link->Unsent();
  }
  // Past the total, the links holding the most go first.
  while (unsent > kDP_LinksOutLimit) {
    auto most = std::max_element(links.begin(), links.end(), [](auto& a, auto& b) {
      return (a->lost ? 0 : a->Unsent()) < (b->lost ? 0 : b->Unsent());
    });
    unsent -= (*most)->Unsent();
    (*most)->lost = true;
  }
  for (;;) {
    auto it = std::find_if(links.begin(), links.end(), [](auto& l) { return l->lost; });
    if (it == links.end()) return;
    TDPLink* gone = it->get();
    // A successor that has taken over keeps its players.
    bool took_over = gone == successor && successor_port;
    if (gone == successor) successor = nullptr;
    if (gone == relay) relay = nullptr;
    std::vector<TDPId> ids;
    for (const auto& [id, player] : players)
      if (player.owner == gone && !took_over) ids.push_back(id);
    for (TDPId id : ids) Host_RemovePlayer(id);
    bool line = gone->serial && !gone->hung_up;
    gone->Close(0);
    links.erase(
        std::find_if(links.begin(), links.end(), [gone](auto& l) { return l.get() == gone; }));
    // A serial line that is still there waits for the other end to join again.
    if (line && role == kHost) Host_NewLink(serial_fd, true);
  }
}
