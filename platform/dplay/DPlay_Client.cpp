// A joined game's side of a session: one link and (over TCP/IP) one UDP socket towards the host,
// which tells it who the players are and brings it their messages. The host is lost when it says
// that it leaves, when its link breaks and when it falls silent for kDP_SilenceTimeout.
#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr TDPId kDP_IdLimit = 0x80000000u;

// Services every object (a host in this process keeps answering) until done() or the time-out.
template <typename Done>
void WaitFor(TDPState& dp, Done done) {
  int64_t deadline = DPSock_Milliseconds() + kDP_ReplyTimeout;
  for (;;) {
    DP_Service();
    if (done() || dp.server.lost || dp.role != TDPState::kClient ||
        DPSock_Milliseconds() >= deadline)
      return;
    DPSock_Wait(dp.server.fd, false, 1);
  }
}

}  // namespace

TDPResult TDPState::Client_Join(const TDPFound& chosen) {
  if (serial_fd >= 0) {
    if (!LineOnline()) return kDP_NoConnection;
    server.fd = serial_fd;
    server.serial = true;
    server.dtr_flow = serial_dtr_flow;
  } else {
    udp = DPSock_Udp();
    server.fd = DPSock_Connect(chosen.host, kDP_ReplyTimeout);
    if (udp < 0 || server.fd < 0 || !DPSock_ConnectUdp(udp, chosen.host)) {
      Reset();
      return kDP_NoConnection;
    }
    server.QueueBytes(DPWire_PrefaceBytes());
  }
  host_at = chosen.host;
  server.heard = server.said = DPSock_Milliseconds();
  role = kClient;
  session = chosen.desc;
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = chosen.desc.application;
  join.instance = chosen.desc.instance;
  join.port = udp >= 0 ? DPSock_LocalPort(udp) : 0;
  server.Queue(join);
  WaitFor(*this, [&] { return join_reply.has_value() || server.other; });
  TDPResult result = join_reply.value_or(server.lost ? kDP_NoConnection : kDP_Timeout);
  if (server.other) {
    DP_SayOtherVersion("The session host at " + DPSock_Text(chosen.host), server.other_version);
    result = kDP_OtherVersion;
  }
  if (result != kDP_Ok) Reset();
  return result;
}

void TDPState::Client_Service() {
  if (lost || leaving) return;
  int64_t now = DPSock_Milliseconds();
  std::vector<pollfd> ready = {server.Poll(), {udp, POLLIN, 0}};
  DPSock_Ready(ready);
  if (ready[0].revents & POLLOUT) server.Flush();
  bool readable = DPSock_Readable(ready[0]);
  if (readable) server.heard = now;
  server.SetReceiving(!InboxFull());
  if (readable && !InboxFull()) {
    server.Read([&](const uint8_t* body, size_t size) {
      TDPFrame f;
      if (DPWire_Decode(body, size, f)) Client_Frame(f);
    });
  }
  static uint8_t datagram[65536];
  ssize_t n = udp >= 0 && DPSock_Readable(ready[1]) ? 0 : -1;
  for (; n >= 0 && (n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, nullptr)) >= 0;) {
    TDPFrame f;
    // The socket is connected to the host: nothing else arrives on it.
    if (size_t(n) <= sizeof datagram && DPWire_DecodeDatagram(datagram, size_t(n), f) &&
        f.kind == kFrame_Message && IsLocal(f.to))
      Deliver(f.id, f.to, f.data, false, 0);
  }
  if (!moving && now - server.heard > kDP_SilenceTimeout) server.lost = true;
  if (moving && now - moving_since > kDP_MoveTimeout) server.lost = true;
  if (server.lost || host_leaving) {
    Client_HostLost();
    return;
  }
  server.KeepAlive(now);
  if (!moving && !unacked.empty()) {
    TDPFrame ack;
    ack.kind = kFrame_Ack;
    ack.data = Guarantee_TakeAcks();
    server.Queue(ack);
  }
}

void TDPState::Client_Leave() {
  // Closing with data still in flight, or with data coming after the close, would reset the
  // link and could cost the host what we sent last.
  leaving = true;
  bool ended = false;
  for (int64_t deadline = DPSock_Milliseconds() + kDP_LeaveTimeout;
       !server.lost && server.fd >= 0 && DPSock_Milliseconds() < deadline;) {
    DP_Service();  // games in this process
    server.Flush();
    if (!server.Pending() && !ended) {
      shutdown(server.fd, SHUT_WR);
      ended = true;
    }
    std::vector<pollfd> ready = {server.Poll()};
    DPSock_Ready(ready, 1);
    if (DPSock_Readable(ready[0])) server.Read([](const uint8_t*, size_t) {});
    server.in.clear();  // nothing more is taken
  }
  leaving = false;
}

void TDPState::Client_Lose() {
  lost = true;
  server.Close(0);
  DPSock_Close(standby_udp);
  DPSock_Close(standby_listener);
  standby.reset();
  std::vector<TDPId> remote;
  for (const auto& [id, player] : players)
    if (!player.local) remote.push_back(id);
  for (TDPId id : remote) {
    players.erase(id);
    Guarantee_Forget(id);
  }
}

void TDPState::Client_Frame(const TDPFrame& frame) {
  switch (frame.kind) {
    case kFrame_JoinReply:
      if (!join_reply) {
        join_reply = frame.result;
        token = frame.token;
      }
      break;
    case kFrame_PlayerCreated: {
      // The player is ours from here on: what follows in the same read may be for it already.
      auto asked = creating.find(frame.nonce);
      bool made = frame.result == kDP_Ok && frame.id != 0 && frame.id < kDP_IdLimit;
      if (asked == creating.end()) {
        if (made) {  // answered after its wait gave up: nobody will use it
          TDPFrame destroy;
          destroy.kind = kFrame_DestroyPlayer;
          destroy.id = frame.id;
          server.Queue(destroy);
        }
        break;
      }
      if (made) players[frame.id] = TDPPlayer{asked->second, true, nullptr};
      creating.erase(asked);
      created[frame.nonce] = frame;
      break;
    }
    case kFrame_PlayerAdded:
      if (frame.id != 0 && frame.id < kDP_IdLimit && !IsLocal(frame.id))
        players[frame.id] = TDPPlayer{frame.name, false, nullptr};
      break;
    case kFrame_PlayerRemoved:
      if (!IsLocal(frame.id)) {
        players.erase(frame.id);
        Guarantee_Forget(frame.id);
      }
      break;
    case kFrame_Message:
      if (IsLocal(frame.to)) Deliver(frame.id, frame.to, frame.data, true, frame.seq);
      break;
    case kFrame_Ack: Guarantee_Acked(frame.data); break;
    case kFrame_Successor:
      if (!server.serial) Client_Standby(frame);
      break;
    case kFrame_SuccessorIs:
      // Another game takes over, if any: this one no longer would.
      next_host = frame;
      DPSock_Close(standby_udp);
      DPSock_Close(standby_listener);
      standby.reset();
      break;
    case kFrame_HostLeaving: host_leaving = true; break;
    case kFrame_RejoinReply:
      if (frame.result != kDP_Ok) {
        server.lost = true;
      } else if (moving) {
        Client_Rejoined();
      }
      break;
    case kFrame_Leave:
      if (server.serial) server.lost = true;
      break;
    default: break;
  }
}

TDPResult TDPState::Client_CreatePlayer(TDPId* id, const std::string& name) {
  TDPFrame ask;
  ask.kind = kFrame_CreatePlayer;
  ask.nonce = ++nonce;
  ask.name = name;
  if (!server.Queue(ask)) return kDP_Busy;
  creating[ask.nonce] = name;
  WaitFor(*this, [&] { return created.count(ask.nonce) > 0; });
  creating.erase(ask.nonce);
  auto it = created.find(ask.nonce);
  if (it == created.end()) return server.lost ? kDP_ConnectionLost : kDP_Timeout;
  TDPFrame answer = it->second;
  created.erase(it);
  if (answer.result != kDP_Ok) return answer.result < 0 ? answer.result : kDP_CantCreatePlayer;
  if (!IsLocal(answer.id)) return kDP_CantCreatePlayer;
  *id = answer.id;
  return kDP_Ok;
}

TDPResult TDPState::Client_Send(TDPId from, TDPId to, bool guaranteed, std::vector<uint8_t> data) {
  TDPFrame f;
  f.kind = kFrame_Message;
  f.id = from;
  f.to = to;
  f.data = std::move(data);
  if (!guaranteed) {
    // Lost while the game moves to a new host, as unguaranteed messages may be.
    if (!moving && udp >= 0) DPSock_SendTo(udp, DPWire_Datagram(f), nullptr);
    if (!moving && udp < 0 && !server.Queue(f)) return kDP_Busy;
    return kDP_Ok;
  }
  f.seq = Guarantee_Number(from);
  // While the game moves, it goes with the others once the new host has taken it back.
  if (!moving && !server.Queue(f)) return kDP_Busy;
  if ((session.flags & kDPSession_MigrateHost) && !server.serial)
    Guarantee_Keep(from, to, f.seq, f.data);
  return kDP_Ok;
}
