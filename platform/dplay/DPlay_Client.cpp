// A joined game's side of a session: one link and (over TCP/IP) one UDP socket towards the host,
// which tells it who the players are and brings it their messages.
#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr TDPId kDP_IdLimit = 0x80000000u;
constexpr size_t kReadBudget = 1u << 20;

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
    server.fd = serial_fd;
    server.serial = true;
  } else {
    udp = DPSock_Udp();
    server.fd = DPSock_Connect(chosen.host, kDP_ReplyTimeout);
    if (udp < 0 || server.fd < 0 || !DPSock_ConnectUdp(udp, chosen.host)) {
      Reset();
      return kDP_NoConnection;
    }
  }
  role = kClient;
  session = chosen.desc;
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = chosen.desc.application;
  join.instance = chosen.desc.instance;
  join.port = udp >= 0 ? DPSock_LocalPort(udp) : 0;
  server.Queue(join);
  WaitFor(*this, [&] { return join_reply.has_value(); });
  TDPResult result = join_reply.value_or(server.lost ? kDP_NoConnection : kDP_Timeout);
  if (result != kDP_Ok) Reset();
  return result;
}

void TDPState::Client_Service() {
  if (lost) return;
  std::vector<pollfd> ready = {server.Poll(), {udp, POLLIN, 0}};
  DPSock_Ready(ready);
  if (ready[0].revents & POLLOUT) server.Flush();
  if (DPSock_Readable(ready[0]) && !InboxFull()) {
    server.Read(
        [&](const uint8_t* body, size_t size) {
          TDPFrame f;
          if (move) {
            after_move.emplace_back(body, body + size);
          } else if (DPWire_Decode(body, size, f)) {
            Client_Frame(f);
          }
        },
        kReadBudget);
  }
  static uint8_t datagram[65536];
  ssize_t n = udp >= 0 && DPSock_Readable(ready[1]) ? 0 : -1;
  for (; n >= 0 && (n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, nullptr)) >= 0;) {
    TDPFrame f;
    // The socket is connected to the host: nothing else arrives on it.
    if (size_t(n) <= sizeof datagram && DPWire_DecodeDatagram(datagram, size_t(n), f) &&
        f.kind == kFrame_Message && IsLocal(f.to))
      Deliver(f.id, f.to, f.data, false);
  }
  // A move of the host is carried out once the frames before it are handled.
  if (move) {
    TDPFrame f = std::move(*move);
    move.reset();
    if (f.kind == kFrame_HostMigrate) {
      Client_TakeOver(f);
    } else {
      Client_Follow(f);
    }
    if (role != kClient) return;
  }
  if (server.lost) {
    lost = true;
    std::erase_if(players, [](const auto& p) { return !p.second.local; });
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
      if (!IsLocal(frame.id)) players.erase(frame.id);
      break;
    case kFrame_Message:
      if (IsLocal(frame.to)) Deliver(frame.id, frame.to, frame.data, true);
      break;
    case kFrame_HostMigrate:
    case kFrame_HostMoved:
      if (!server.serial) move = frame;
      break;
    case kFrame_RejoinReply:
      if (frame.result != kDP_Ok) server.lost = true;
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
  if (!guaranteed && udp >= 0) {
    DPSock_SendTo(udp, DPWire_Datagram(f), nullptr);
    return kDP_Ok;
  }
  return server.Queue(f) ? kDP_Ok : kDP_Busy;
}
