// A joined game's side of a session: one TCP link and one UDP socket towards the host, which
// tells it who the players are and brings it their messages.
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
    if (done() || dp.server.lost || DPSock_Milliseconds() >= deadline) return;
    DPSock_Wait(dp.server.fd, false, 1);
  }
}

}  // namespace

TDPResult TDPState::Client_Join(const TDPFound& found) {
  udp = DPSock_Udp();
  server.fd = DPSock_Connect(found.host, kDP_ReplyTimeout);
  if (udp < 0 || server.fd < 0 || !DPSock_ConnectUdp(udp, found.host)) {
    Reset();
    return kDP_NoConnection;
  }
  role = kClient;
  session = found.desc;
  TDPFrame join;
  join.kind = kFrame_Join;
  join.application = found.desc.application;
  join.instance = found.desc.instance;
  join.port = DPSock_LocalPort(udp);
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
          if (DPWire_Decode(body, size, f)) Client_Frame(f);
        },
        kReadBudget);
  }
  static uint8_t datagram[65536];
  ssize_t n = DPSock_Readable(ready[1]) ? 0 : -1;
  for (; n >= 0 && (n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, nullptr)) >= 0;) {
    TDPFrame f;
    // The socket is connected to the host: nothing else arrives on it.
    if (size_t(n) <= sizeof datagram && DPWire_DecodeDatagram(datagram, size_t(n), f) &&
        f.kind == kFrame_Message)
      Client_Frame(f);
  }
  if (server.lost) {
    lost = true;
    std::erase_if(players, [](const auto& p) { return !p.second.local; });
  }
}

void TDPState::Client_Frame(const TDPFrame& frame) {
  switch (frame.kind) {
    case kFrame_JoinReply:
      if (!join_reply) join_reply = frame.result;
      break;
    case kFrame_PlayerCreated:
      created[frame.nonce] = frame;
      break;
    case kFrame_PlayerAdded:
      if (frame.id != 0 && frame.id < kDP_IdLimit && !IsLocal(frame.id))
        players[frame.id] = TDPPlayer{frame.name, false, nullptr};
      break;
    case kFrame_PlayerRemoved:
      if (!IsLocal(frame.id)) players.erase(frame.id);
      break;
    case kFrame_Message:
      if (IsLocal(frame.to)) Deliver(frame.id, frame.to, frame.data);
      break;
    default:
      break;
  }
}

TDPResult TDPState::Client_CreatePlayer(TDPId* id, const std::string& name) {
  TDPFrame ask;
  ask.kind = kFrame_CreatePlayer;
  ask.nonce = ++nonce;
  ask.name = name;
  if (!server.Queue(ask)) return kDP_Busy;
  WaitFor(*this, [&] { return created.count(ask.nonce) > 0; });
  auto it = created.find(ask.nonce);
  if (it == created.end()) return server.lost ? kDP_ConnectionLost : kDP_Timeout;
  TDPFrame answer = it->second;
  created.erase(it);
  if (answer.result != kDP_Ok) return answer.result < 0 ? answer.result : kDP_CantCreatePlayer;
  if (answer.id == 0 || answer.id >= kDP_IdLimit) return kDP_CantCreatePlayer;
  players[answer.id] = TDPPlayer{name, true, nullptr};
  *id = answer.id;
  return kDP_Ok;
}

TDPResult TDPState::Client_Send(TDPId from, TDPId to, bool guaranteed,
                                std::vector<uint8_t> data) {
  TDPFrame f;
  f.kind = kFrame_Message;
  f.id = from;
  f.to = to;
  f.data = std::move(data);
  if (!guaranteed) {
    DPSock_SendTo(udp, DPWire_Datagram(f), nullptr);
    return kDP_Ok;
  }
  return server.Queue(f) ? kDP_Ok : kDP_Busy;
}
