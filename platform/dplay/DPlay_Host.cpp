// The host's side of a session: it answers discovery, accepts joins, hands out player ids and
// carries every message to its addressees, stamping the sender from the link it came on.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr TDPId kDP_IdLimit = 0x80000000u;
// Bounds the work for one socket in one pass, so that a flood of datagrams cannot keep the links
// from being served.
constexpr int kDatagramsPerService = 1024;
constexpr size_t kAckEntry = 12;  // receiver, sender, seq

TDPFrame PlayerFrame(uint8_t kind, TDPId id, const std::string& name = {}) {
  TDPFrame f;
  f.kind = kind;
  f.id = id;
  f.name = name;
  return f;
}

uint64_t NewToken() { return uint64_t(DPSock_Random()) << 32 | DPSock_Random(); }

}  // namespace

// Opens the pair into the caller's descriptors rather than the members, so it can bind sockets
// other than the session's own. listener_fd must come in negative: the loop binds nothing
// otherwise. On failure the UDP socket is closed again.
bool TDPState::BindPair(uint16_t at_port, int& udp_fd, int& listener_fd) const {
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  sockaddr_in named{};
  // A named local address is hosted on alone; a name that is no address here hosts everywhere.
  if (!host_text.empty() && DPSock_Resolve(host_text, at_port, named)) {
    // Binding a throwaway socket is the test of whether the resolved address belongs to this
    // machine.
    int probe = DPSock_Udp();
    if (DPSock_Bind(probe, named)) at = named;
    DPSock_Close(probe);
  }
  // Both take one port: the asked one, or one the UDP socket was given that TCP has free too.
  for (int attempt = 0; attempt < (at_port ? 1 : 8) && listener_fd < 0; attempt++) {
    udp_fd = DPSock_Udp();
    at.sin_port = htons(at_port);
    // A failed UDP bind ends the search at once; only a port that TCP refuses is worth another
    // attempt.
    if (udp_fd < 0 || !DPSock_Bind(udp_fd, at)) {
      DPSock_Close(udp_fd);
      return false;
    }
    // With at_port 0 the system picks the UDP port, say 50000, and TCP must then get 50000 as
    // well. If it is taken, the next attempt starts from a fresh UDP port, up to eight times; an
    // asked port gets one attempt.
    at.sin_port = htons(DPSock_LocalPort(udp_fd));
    if ((listener_fd = DPSock_Listen(at)) < 0) DPSock_Close(udp_fd);
  }
  return listener_fd >= 0;
}

bool TDPState::Host_Bind(uint16_t at_port) {
  if (serial_fd < 0) return BindPair(at_port, udp, listener);
  if (modem) {
    modem->Answer();  // the link comes with the first call
  } else {
    // Without a modem there is no call to wait for, so the line has its link from the start.
    Host_NewLink(serial_fd, true);
  }
  return true;
}

// Needs the sockets from Host_Bind: it reads back the address and port they really got. Over a
// serial line only the descriptor limit is set.
void TDPState::Host_Started() {
  descriptor_limit = DPSock_DescriptorLimit() - kDP_DescriptorReserve;
  if (serial_fd >= 0) return;
  own_addresses = DPSock_LocalAddresses();
  sockaddr_in at{};
  socklen_t size = sizeof at;
  if (getsockname(udp, reinterpret_cast<sockaddr*>(&at), &size) == 0 &&
      at.sin_addr.s_addr != htonl(INADDR_ANY))
    own_addresses.push_back(at.sin_addr.s_addr);
  // A session hosted at another port (after a move) is still found at the connection's.
  if (DPSock_LocalPort(udp) != port) {
    // Reuses the address read back above with the connection's port. If that port is taken, the
    // session goes on without this extra socket.
    discovery = DPSock_Udp();
    at.sin_port = htons(port);
    if (!DPSock_Bind(discovery, at)) DPSock_Close(discovery);
  }
}

TDPResult TDPState::Host_Open(const TDPSessionDesc& desc) {
  // Binding comes first, so that a failure leaves session and role as they were.
  if (!Host_Bind(port)) return kDP_CantCreateSession;
  session = desc;
  for (size_t i = 0; i < session.instance.size(); i += 4) {
    uint32_t r = DPSock_Random();
    for (size_t j = 0; j < 4; j++) session.instance[i + j] = uint8_t(r >> (8 * j));
  }
  session.current_players = 0;
  // Gives a first id from 1 to 0x40000000, so never 0, which a joined game refuses as a player id.
  next_id = 1 + DPSock_Random() % (kDP_IdLimit / 2);
  role = kHost;
  Host_Started();
  return kDP_Ok;
}

// The link belongs to links; the returned pointer is good only while it stays there. Both buckets
// start full, so a new game can send a burst at once.
TDPLink* TDPState::Host_NewLink(int fd, bool serial) {
  auto link = std::make_unique<TDPLink>();
  link->fd = fd;
  link->serial = serial;
  link->dtr_flow = serial && serial_dtr_flow;
  link->limited = true;
  link->since = link->heard = link->said = DPSock_Milliseconds();
  link->take_frames = {kDP_TakeFrameBurst, link->since};
  link->take_bytes = {kDP_TakeByteBurst, link->since};
  links.push_back(std::move(link));
  return links.back().get();
}

// Keeps a modem line to one caller at a time: while a link that is not lost exists, no new one is
// made and the modem is not told to answer.
void TDPState::Host_Line() {
  if (!modem) return;
  modem->Step();
  bool linked = std::any_of(links.begin(), links.end(), [](auto& l) { return !l->lost; });
  if (linked) return;
  if (modem->Online()) {
    // What the modem has already read goes in as the link's first input; without it the start of
    // the caller's first frame would be missing.
    Host_NewLink(serial_fd, true)->in = modem->TakeData();
  } else if (modem->Idle()) {
    modem->Answer();
  }
}

// One pass: accept links, take datagrams, serve the links, then send acknowledgements and do the
// upkeep. Trouble on a link mostly just sets its lost flag during the pass, and the sweep comes
// last. refill says whether the links' buckets gain tokens this time.
void TDPState::Host_Service(bool refill) {
  if (leaving) return;
  int64_t now = DPSock_Milliseconds();
  Host_Line();
  // The first three places are fixed, even for a socket that is not open (poll skips negative
  // descriptors), so link i is always at ready[i + 3].
  std::vector<pollfd> ready = {{listener, POLLIN, 0}, {udp, POLLIN, 0}, {discovery, POLLIN, 0}};
  // Plain pointers stay good when accepting grows links, since the vector holds unique_ptrs and
  // only those move.
  std::vector<TDPLink*> polled;
  for (auto& link : links) {
    ready.push_back(link->Poll());
    polled.push_back(link.get());
  }
  DPSock_Ready(ready);
  sockaddr_in peer{};
  for (int fd;
       listener >= 0 && DPSock_Readable(ready[0]) && (fd = DPSock_Accept(listener, peer)) >= 0;) {
    if (!Host_Admit(fd, peer)) {
      DPSock_Close(fd);
      continue;
    }
    TDPLink* link = Host_NewLink(fd, false);
    link->udp_peer = peer;
    link->udp_peer.sin_port = 0;  // told by its Join
    link->QueueBytes(DPWire_PrefaceBytes());
  }
  static uint8_t datagram[65536];
  for (size_t s : {size_t(1), size_t(2)}) {
    int via = ready[s].fd;
    for (int i = 0; via >= 0 && DPSock_Readable(ready[s]) && i < kDatagramsPerService; i++) {
      ssize_t n = DPSock_ReceiveFrom(via, datagram, sizeof datagram, &peer);
      if (n < 0) break;
      TDPFrame f;
      // Drops datagrams too long for the buffer, which arrived cut short, and those this host sent
      // itself. They still count towards the limit of the pass.
      if (size_t(n) > sizeof datagram || Host_OwnAddress(peer)) continue;
      if (!DPWire_DecodeDatagram(datagram, size_t(n), f)) {
        Host_OtherDatagram(datagram, size_t(n), peer, via);
      } else if (via == udp || f.kind == kFrame_EnumRequest) {
        Host_Datagram(f, peer, size_t(n), via);
      }
    }
  }
  // Links accepted just now have no entry: they are read next time.
  for (size_t i = 0; i < polled.size(); i++) {
    TDPLink& link = *polled[i];
    if (refill) link.Refill(now);
    if (ready[i + 3].revents & POLLOUT) link.Flush();
    bool readable = DPSock_Readable(ready[i + 3]);
    if (readable) link.heard = now;
    // Pauses a link while the inbox is full or too much of its input lies unread, so the sender is
    // held back instead of memory growing here.
    link.SetReceiving(!InboxFull() && link.in.size() < kDP_LinkInLimit);
    // Input left from an earlier pass is read even when nothing new came; otherwise a complete
    // frame could wait there until the game next sent something.
    if ((readable || !link.in.empty()) && !InboxFull()) Host_Read(link);
    if (link.other)
      DP_SayOtherVersion(link.serial ? "The other end of the serial line"
                                     : "A game at " + DPSock_Text(link.udp_peer, false),
                         link.other_version);
  }
  // Acknowledgements of the host's own players take the same way as those from links, with null
  // for the link.
  Host_Acks(nullptr, Guarantee_TakeAcks());
  for (auto& link : links)
    if (link->joined && link->fd >= 0) link->KeepAlive(now);
  Host_PickSuccessor();
  Host_Announce();
  Host_Sweep();
}

void TDPState::Host_Read(TDPLink& link) {
  link.Read([&](const uint8_t* body, size_t size) {
    TDPFrame f;
    if (DPWire_Decode(body, size, f)) Host_Frame(link, f);
  });
}

bool TDPState::Host_IsOwnAddress(uint32_t address) const {
  // Addresses are kept in network order, so the first byte is tested after ntohl: all of 127.x.x.x
  // counts as this machine.
  return (ntohl(address) >> 24) == 127 ||
         std::find(own_addresses.begin(), own_addresses.end(), address) != own_addresses.end();
}

// Port and address must both match: another game on this machine sends from a different port and
// is still heard.
bool TDPState::Host_OwnAddress(const sockaddr_in& from) const {
  for (int fd : {udp, discovery})
    if (fd >= 0 && from.sin_port == htons(DPSock_LocalPort(fd)))
      return Host_IsOwnAddress(from.sin_addr.s_addr);
  return false;
}

// One token bucket for each address, shared by query replies and version notices. A call that
// returns true has spent a token, so ask only when about to send.
bool TDPState::Host_QueryAllowed(uint32_t address) {
  int64_t now = DPSock_Milliseconds();
  auto it = queries.find(address);
  if (it == queries.end()) {
    // Keeps the table bounded under many addresses: the entry with the oldest time makes room. An
    // address that was dropped starts again with a full burst.
    if (queries.size() >= kDP_QueryAddresses) {
      auto oldest = std::min_element(queries.begin(), queries.end(), [](auto& a, auto& b) {
        return a.second.last < b.second.last;
      });
      queries.erase(oldest);
    }
    it = queries.emplace(address, TDPBucket{kDP_QueryBurst, now}).first;
  }
  TDPBucket& bucket = it->second;
  bucket.Refill(now, kDP_QueryRate, kDP_QueryBurst);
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
  // Counted from the player table, since session.current_players is set to 0 at opening and not
  // updated as players come and go here.
  reply.current_players = uint32_t(players.size());
  reply.port = listener >= 0 ? DPSock_LocalPort(listener) : 0;
  reply.name = session.name;
  return reply;
}

void TDPState::Host_Datagram(const TDPFrame& frame, const sockaddr_in& from, size_t size, int via) {
  if (frame.kind == kFrame_EnumRequest) {
    TDPGuid none{};
    if (frame.application != none && frame.application != session.application) return;
    // Never more bytes back than came in, and only so many answers to one address.
    std::vector<uint8_t> reply = DPWire_Datagram(Host_EnumReply(frame.nonce));
    // The size is checked first, so a query too short for its answer costs the address no token.
    if (reply.size() <= size && Host_QueryAllowed(from.sin_addr.s_addr))
      DPSock_SendTo(via, reply, &from);
    return;
  }
  if (frame.kind != kFrame_Message) return;
  // The sender must be a player of a link whose datagrams come from this very endpoint.
  auto it = players.find(frame.id);
  // The host's own players have no owner, so no datagram can speak for them.
  if (it == players.end() || !it->second.owner) return;
  TDPLink& owner = *it->second.owner;
  // The bucket is charged last, so datagrams from elsewhere that merely name a player do not use
  // up the real game's allowance.
  if (owner.joined && DPSock_SameEndpoint(owner.udp_peer, from) && owner.Take(size))
    Host_Route(frame.id, frame.to, frame.data, false, 0);
}

void TDPState::Host_OtherDatagram(const uint8_t* data, size_t size, const sockaddr_in& from,
                                  int via) {
  // Another version is told which this is (a notice itself is never answered).
  if (DPWire_Version(data, size) == kDPWire_NoVersion || size <= kDPWire_Preface) return;
  if (Host_QueryAllowed(from.sin_addr.s_addr)) DPSock_SendTo(via, DPWire_DatagramNotice(), &from);
}

// A link goes through two stages. Until it has joined, only Join and Rejoin count, besides queries
// on a serial line; afterwards frames act for the link's own players only.
void TDPState::Host_Frame(TDPLink& link, const TDPFrame& frame) {
  if (link.serial && frame.kind == kFrame_EnumRequest) {
    link.Queue(Host_EnumReply(frame.nonce));
    return;
  }
  // A Join on a serial line starts the other end over: its old players are gone.
  if (link.serial && link.joined && frame.kind == kFrame_Join) {
    // The ids are gathered first because Host_RemovePlayer erases from the map this loop walks.
    std::vector<TDPId> ids;
    for (const auto& [id, player] : players)
      if (player.owner == &link) ids.push_back(id);
    for (TDPId id : ids) Host_RemovePlayer(id);
    // Falls through to the code below, which treats the same frame as a first Join.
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
      // A serial link stays, so the other end can send another Join on the same line.
      if (!link.serial) link.lost = true;  // closed by the sweep once the answer is out
      return;
    }
    // From here on Host_Broadcast includes this link. The reply is already queued, so the game
    // reads it before the list of players.
    link.joined = true;
    link.heard = DPSock_Milliseconds();
    // Completes the endpoint whose address came from accept; Host_Datagram compares senders with
    // it.
    link.udp_peer.sin_port = htons(frame.port);
    for (const auto& [id, player] : players)
      link.Queue(PlayerFrame(kFrame_PlayerAdded, id, player.name));
    return;
  }
  // Ids in frames are only claims: a link may remove or send as a player only if that player is
  // its own.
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
      // If the answer cannot be queued, the game would not learn of a player that already exists,
      // so the link is given up.
      if (!link.Queue(reply)) link.lost = true;
      break;
    }
    case kFrame_DestroyPlayer:
      if (owned(frame.id)) Host_RemovePlayer(frame.id);
      break;
    case kFrame_Message:
      if (owned(frame.id)) Host_Route(frame.id, frame.to, frame.data, true, frame.seq);
      break;
    case kFrame_Ack: Host_Acks(&link, frame.data); break;
    case kFrame_SuccessorReady:
      if (&link == successor) successor_port = frame.port;
      break;
    case kFrame_Leave:
      // A TCP link shows its end by closing; a serial line stays open, so there the frame has to
      // say it.
      if (link.serial) link.lost = true;
      break;
    default: break;  // not for the host (a keep-alive says only that the game is there)
  }
}

void TDPState::Host_Acks(const TDPLink* from, const std::vector<uint8_t>& entries) {
  // Each acknowledgement goes to the game of the message's sender; the receiver must be a
  // player of the link it came on (or of the host itself).
  std::map<TDPLink*, TDPFrame> to_owner;
  // An incomplete entry at the end is ignored: 30 bytes give two entries. Players gone meanwhile
  // are skipped, as are senders of the host itself, which have no link to send to.
  for (size_t at = 0; at + kAckEntry <= entries.size(); at += kAckEntry) {
    auto receiver = players.find(DP_GetU32(&entries[at]));
    auto sender = players.find(DP_GetU32(&entries[at + 4]));
    if (receiver == players.end() || sender == players.end() || !sender->second.owner) continue;
    if (from ? receiver->second.owner != from : !receiver->second.local) continue;
    // Grouped by game, so that each gets one frame however many entries concern it.
    TDPFrame& ack = to_owner[sender->second.owner];
    ack.kind = kFrame_Ack;
    ack.data.insert(ack.data.end(), entries.begin() + std::ptrdiff_t(at),
                    entries.begin() + std::ptrdiff_t(at + kAckEntry));
  }
  for (auto& [owner, ack] : to_owner) owner->Queue(ack);
}

// Serves joined games and, with a null owner, the host's own players. On refusal id is left
// untouched.
TDPResult TDPState::Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner) {
  if (session.max_players > 0 && players.size() >= session.max_players) return kDP_CantCreatePlayer;
  if (owner && size_t(std::count_if(players.begin(), players.end(), [&](const auto& p) {
                 return p.second.owner == owner;
               })) >= kDP_PlayersPerLink)
    return kDP_CantCreatePlayer;
  TDPId new_id;
  do {
    new_id = next_id;
    // Ids run up to 0x7FFFFFFF and then start again at 1, passing over those in use.
    next_id = next_id + 1 >= kDP_IdLimit ? 1 : next_id + 1;
  } while (players.count(new_id));
  players[new_id] = TDPPlayer{name, owner == nullptr, owner};
  if (owner) owner->had_player = true;
  successor_told = false;
  // The owner is left out because it learns the id from its PlayerCreated answer; with a null
  // owner every joined link is told.
  Host_Broadcast(PlayerFrame(kFrame_PlayerAdded, new_id, name), owner);
  *id = new_id;
  return kDP_Ok;
}

// Removing an id that is already gone does nothing. The owner is read before the erase ends the
// entry's life, and is not told, since the removal comes from its side.
void TDPState::Host_RemovePlayer(TDPId id) {
  auto it = players.find(id);
  if (it == players.end()) return;
  TDPLink* owner = it->second.owner;
  players.erase(it);
  Guarantee_Forget(id);
  successor_told = false;
  Host_Broadcast(PlayerFrame(kFrame_PlayerRemoved, id), owner);
}

// A link that cannot take the frame would have a wrong list of players from then on, so it is
// marked lost. It is not removed here, as callers may be walking links.
void TDPState::Host_Broadcast(const TDPFrame& frame, const TDPLink* except) {
  for (auto& link : links)
    if (link->joined && link.get() != except && !link->Queue(frame)) link->lost = true;
}

// Expects a sender the caller has already checked. A message to a player who has left is dropped
// without an answer.
void TDPState::Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data, bool guaranteed,
                          uint32_t seq) {
  auto deliver = [&](TDPId target, const TDPPlayer& player) {
    if (player.local) {
      Deliver(from, target, data, guaranteed, seq);
      return;
    }
    TDPLink& link = *player.owner;
    TDPFrame f;
    f.kind = kFrame_Message;
    f.id = from;
    f.to = target;
    // The sender's number goes on unchanged, since Guarantee_Fresh compares it at the addressee.
    // One player may see 1 and then 4 if 2 and 3 went to others.
    f.seq = guaranteed ? seq : 0;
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
