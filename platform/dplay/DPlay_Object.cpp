// The session object: the connection, the calls shared by both roles, and the registry that
// DP_Service walks.
#include <algorithm>
#include <cstring>

#include "platform/dplay/DPlay_Internal.h"

namespace {

// Never destroyed: objects may be released from exit handlers.
std::vector<TDPState*>& Objects() {
  static auto* objects = new std::vector<TDPState*>;
  return *objects;
}

}  // namespace

TDPState::TDPState() { Objects().push_back(this); }

// Reset runs while the object is still registered, because a leaving host calls DP_Service. Reset
// hangs the modem up only when there is a role, so the call here also covers an object that never
// opened a session. The modem works through serial_fd, which must therefore be closed after it.
TDPState::~TDPState() {
  Reset();
  if (modem) modem->HangUp(true);
  DPSock_Close(serial_fd);
  auto& all = Objects();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TDPState::Service(bool refill) {
  if (role == kHost) Host_Service(refill);
  if (role == kClient) Client_Service();
}

// Unguaranteed messages are dropped when the inbox is full, while guaranteed ones are taken
// regardless. The fullness test comes first, so a dropped message never reaches Guarantee_Fresh.
// The size is added before data is moved from, and Receive subtracts the same sum.
void TDPState::Deliver(TDPId from, TDPId to, std::vector<uint8_t> data, bool guaranteed,
                       uint32_t seq) {
  if (!guaranteed && InboxFull()) return;
  if (!Guarantee_Fresh(to, from, seq)) return;  // it came before
  inbox_bytes += data.size() + kDP_InboxEntryCost;
  inbox.push_back({from, to, std::move(data)});
}

bool TDPState::IsLocal(TDPId id) const {
  auto it = players.find(id);
  return it != players.end() && it->second.local;
}

// Ends the session but leaves initialized, host_text, port and serial_fd as they are, so Open can
// be called again without another InitializeConnection. Farewells are queued before the links
// close, and role is cleared only after the steps that test it.
void TDPState::Reset() {
  Service(false);  // what has arrived is kept
  if (role == kHost && serial_fd < 0) Host_Leave();
  // A client takes leave only of a host that has accepted it, and not while it is still moving to
  // a new one.
  if (role == kClient && serial_fd < 0 && join_reply == kDP_Ok && !moving) Client_Leave();
  if (serial_fd >= 0 && role != kNone) {
    TDPFrame leave;
    leave.kind = kFrame_Leave;
    // One block serves both roles: a host's peers are in links, a client's host is server.
    for (auto& link : links) link->Queue(leave);
    server.Queue(leave);
  }
  int timeout = kDP_CloseTimeout;
  for (auto& link : links) {
    int64_t start = DPSock_Milliseconds();
    link->Close(timeout);
    // All links share one time budget: if it were 1000 ms and the first link took 300, the next
    // would get 700. It stops at 0, so many slow links can't multiply the wait.
    timeout = std::max<int>(0, timeout - int(DPSock_Milliseconds() - start));
  }
  links.clear();
  server.Close(kDP_CloseTimeout);
  server = TDPLink{};
  if (modem && role != kNone) modem->HangUp(true);
  for (int* fd : {&udp, &listener, &discovery, &standby_udp, &standby_listener}) DPSock_Close(*fd);
  role = kNone;
  lost = false;
  join_reply.reset();
  creating.clear();
  created.clear();
  queries.clear();
  // This pointed at one of the links freed above.
  successor = nullptr;
  successor_told = false;
  successor_port.reset();
  announcement = TDPFrame{};
  standby.reset();
  next_host.reset();
  host_leaving = moving = false;
  Guarantee_Clear();
  players.clear();
  session = TDPSessionDesc{};
}

// ---- the object ----

TDirectPlay::TDirectPlay() : dp(std::make_unique<TDPState>()) {}

TDirectPlay::~TDirectPlay() = default;

void TDirectPlay::Service() { dp->Service(false); }

// Works from a copy because servicing one object may create or destroy others, which would upset a
// walk over the registry itself. Each object is looked up again before use, so one destroyed
// earlier in the pass is skipped, and one created during it waits for the next call.
void DP_Service() {
  std::vector<TDPState*> all = Objects();
  for (TDPState* state : all)
    if (std::find(Objects().begin(), Objects().end(), state) != Objects().end())
      state->Service(true);
}

TDPResult TDirectPlay::InitializeConnection(const void* address, uint32_t size, uint32_t flags) {
  if (dp->initialized) return kDP_AlreadyInitialized;
  std::vector<TDPAddressPart> parts;
  // The provider must be the first part and hold a 16-byte GUID; the other parts are found by
  // type, in whatever order they come.
  if (flags != 0 || !DPAddress_Parse(address, size, parts) || parts.empty() ||
      parts[0].type != kDPAID_ServiceProvider || parts[0].data.size() != 16)
    return kDP_InvalidParams;
  TDPGuid provider;
  std::memcpy(provider.data(), parts[0].data.data(), 16);
  if (provider == kDPSP_IPX) return kDP_Unavailable;
  if (provider == kDPSP_Serial) return dp->Serial_Initialize(parts);
  if (provider == kDPSP_Modem) return dp->Modem_Initialize(parts);
  if (provider != kDPSP_TCPIP) return kDP_InvalidParams;
  const TDPAddressPart* host = DPAddress_Find(parts, kDPAID_INet);
  const TDPAddressPart* port = DPAddress_Find(parts, kDPAID_INetPort);
  if (port && port->data.size() != 2) return kDP_InvalidParams;
  dp->host_text = host ? DPAddress_Text(*host) : std::string();
  // The port is stored low byte first: 0x34, 0x12 gives 0x1234, or 4660. A missing or zero port
  // becomes the default.
  uint16_t number = port ? uint16_t(port->data[0] | port->data[1] << 8) : 0;
  dp->port = number ? number : kDP_DefaultPort;
  dp->initialized = true;
  return kDP_Ok;
}

TDPResult TDirectPlay::Open(const TDPSessionDesc& desc, uint32_t flags) {
  if (!dp->initialized) return kDP_Uninitialized;
  if (dp->role != TDPState::kNone) return kDP_AlreadyOpen;
  if (flags == kDPOpen_Create) {
    if (desc.name.size() > kDP_MaxName) return kDP_InvalidParams;
    return dp->Host_Open(desc);
  }
  if (flags != kDPOpen_Join) return kDP_InvalidParams;
  // Joining works only for a session already in found, matched by its instance; the other fields
  // of desc are not compared.
  for (const TDPFound& found : dp->found)
    if (found.desc.instance == desc.instance) return dp->Client_Join(found);
  return kDP_NoSessions;
}

TDPResult TDirectPlay::Close() {
  if (dp->role == TDPState::kNone) return kDP_NotInSession;
  dp->Reset();
  return kDP_Ok;
}

namespace {

TDPResult InSession(const TDPState& dp) {
  if (dp.role == TDPState::kNone) return kDP_NotInSession;
  if (dp.lost) return kDP_ConnectionLost;
  return kDP_Ok;
}

}  // namespace

// Servicing first lets a connection that has just broken show up in the InSession check. A host
// adds the player itself, with a null owner because no link stands behind it; a client goes
// through Client_CreatePlayer.
TDPResult TDirectPlay::CreatePlayer(TDPId* id, const std::string& name, uint32_t flags) {
  dp->Service(false);
  if (TDPResult r = InSession(*dp); DP_Failed(r)) return r;
  if (!id || flags != 0 || name.size() > kDP_MaxName) return kDP_InvalidParams;
  if (dp->role == TDPState::kHost) return dp->Host_AddPlayer(id, name, nullptr);
  return dp->Client_CreatePlayer(id, name);
}

TDPResult TDirectPlay::DestroyPlayer(TDPId id) {
  if (dp->role == TDPState::kNone) return kDP_NotInSession;
  if (!dp->IsLocal(id)) return kDP_InvalidPlayer;
  if (dp->role == TDPState::kHost) {
    dp->Host_RemovePlayer(id);
  } else {
    // The client drops the player at once and then tells the host, without waiting for an answer.
    dp->players.erase(id);
    dp->Guarantee_Forget(id);
    TDPFrame f;
    f.kind = kFrame_DestroyPlayer;
    f.id = id;
    dp->server.Queue(f);
  }
  return kDP_Ok;
}

TDPResult TDirectPlay::EnumPlayers(const TDPEnumPlayersCallback& callback, uint32_t flags) {
  dp->Service(false);
  if (dp->role == TDPState::kNone) return kDP_NotInSession;
  std::map<TDPId, TDPPlayer> players = dp->players;  // the callback may call us
  for (const auto& [id, player] : players) {
    // With neither flag everyone is listed; with both, each player fails one of the two tests and
    // nobody is.
    if ((flags & kDPEnumPlayers_Local) && !player.local) continue;
    if ((flags & kDPEnumPlayers_Remote) && player.local) continue;
    if (!callback(id, kDPPlayerType_Player, player.name,
                  player.local ? kDPEnumPlayers_Local : kDPEnumPlayers_Remote))
      break;
  }
  return kDP_Ok;
}

TDPResult TDirectPlay::GetPlayerName(TDPId id, std::string& name) {
  dp->Service(false);
  auto it = dp->players.find(id);
  if (it == dp->players.end()) return kDP_InvalidPlayer;
  name = it->second.name;
  return kDP_Ok;
}

TDPResult TDirectPlay::Send(TDPId from, TDPId to, uint32_t flags, const void* data, uint32_t size) {
  if (TDPResult r = InSession(*dp); DP_Failed(r)) return r;
  // Null data is accepted only with size 0, and any flag other than kDPSend_Guaranteed is refused.
  if (size > kDP_MaxMessage || (size && !data) || (flags & ~kDPSend_Guaranteed))
    return kDP_InvalidParams;
  if (!dp->IsLocal(from) || (to != kDPId_AllPlayers && !dp->players.count(to)))
    return kDP_InvalidPlayer;
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> copy(bytes, bytes + size);
  bool guaranteed = flags & kDPSend_Guaranteed;
  if (dp->role == TDPState::kClient) return dp->Client_Send(from, to, guaranteed, std::move(copy));
  // Only guaranteed messages take a number from the sender's sequence; the rest carry 0.
  dp->Host_Route(from, to, copy, guaranteed, guaranteed ? dp->Guarantee_Number(from) : 0);
  dp->Host_Sweep();
  return kDP_Ok;
}

// Takes the oldest matching message out of the inbox. There is no session check, so messages kept
// by Reset can still be read after Close.
TDPResult TDirectPlay::Receive(TDPId* from, TDPId* to, uint32_t flags, void* data, uint32_t* size) {
  if (!from || !to || !size) return kDP_InvalidParams;
  bool any = flags & kDPReceive_All;
  auto matching = [&] {
    return std::find_if(dp->inbox.begin(), dp->inbox.end(), [&](const TDPInboxEntry& e) {
      // kDPReceive_All overrides both filters. Otherwise *to and *from are read as the wanted ids,
      // but only where their flag is set.
      if (any) return true;
      if ((flags & kDPReceive_ToPlayer) && e.to != *to) return false;
      if ((flags & kDPReceive_FromPlayer) && e.from != *from) return false;
      return true;
    });
  };
  // What is already here is older than anything still in the sockets.
  auto it = matching();
  // Servicing may add to the inbox and invalidate the iterator, so the search is made again.
  if (it == dp->inbox.end()) {
    dp->Service(false);
    it = matching();
  }
  if (it == dp->inbox.end()) return kDP_NoMessages;
  // The message stays queued and *size tells what it needs: for 100 bytes and a 64-byte buffer,
  // *size becomes 100 and the caller can retry. Null data gets this answer even for an empty
  // message.
  if (!data || *size < it->data.size()) {
    *size = uint32_t(it->data.size());
    return kDP_BufferTooSmall;
  }
  if (!it->data.empty()) std::memcpy(data, it->data.data(), it->data.size());
  *size = uint32_t(it->data.size());
  *from = it->from;
  *to = it->to;
  // The count must be lowered before the erase, which ends the entry that it refers to.
  dp->inbox_bytes -= it->data.size() + kDP_InboxEntryCost;
  dp->inbox.erase(it);
  return kDP_Ok;
}
