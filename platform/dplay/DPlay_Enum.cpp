// Finding sessions: a query to the host named by the connection, or, when it names none, to this
// machine and to the broadcast address of every interface; sent again halfway, and the answers
// gathered until the time-out (kDP_FindAnswers at most, kDP_FindAnswersPerAddress of them from
// one address). Over a serial line the query goes on the line, over a modem once it has dialled.
// Queries are padded to the longest answer, since a host answers no query with more bytes than it
// holds. A host of another version of the wire is named on standard error.
#include <arpa/inet.h>

#include <algorithm>

#include "platform/dplay/DPlay_Internal.h"
#include "platform/dplay/DPlay_Testing.h"

namespace {

uint32_t default_timeout = 0;

bool Known(const std::vector<TDPFound>& found, const TDPGuid& instance) {
  return std::any_of(found.begin(), found.end(),
                     [&](const TDPFound& f) { return f.desc.instance == instance; });
}

size_t FromThere(const std::vector<TDPFound>& found, const sockaddr_in& at) {
  return size_t(std::count_if(found.begin(), found.end(), [&](const TDPFound& f) {
    return f.host.sin_addr.s_addr == at.sin_addr.s_addr;
  }));
}

// Where the query goes; false when the named host cannot be looked up.
bool Targets(const TDPState& dp, std::vector<sockaddr_in>& targets) {
  sockaddr_in target{};
  if (!dp.host_text.empty()) {
    if (!DPSock_Resolve(dp.host_text, dp.port, target)) return false;
    targets.push_back(target);
    return true;
  }
  DPSock_Resolve("127.0.0.1", dp.port, target);
  targets.push_back(target);
  for (uint32_t address : DPSock_BroadcastAddresses()) {
    target.sin_addr.s_addr = address;
    targets.push_back(target);
  }
  return true;
}

// The query's sockets: one UDP socket, or the serial line.
struct TAsker {
  int udp = -1;
  std::vector<sockaddr_in> targets;
  TDPLink line;
  std::vector<uint8_t> request;

  void Ask() {
    if (line.fd >= 0) {
      line.QueueBytes(request);
      return;
    }
    for (const sockaddr_in& to : targets) DPSock_SendTo(udp, request, &to);
  }
  // Every frame that has come, with the address it came from.
  void Take(const std::function<void(const TDPFrame&, const sockaddr_in&)>& on_frame) {
    if (line.fd >= 0) {
      line.Read([&](const uint8_t* body, size_t size) {
        TDPFrame f;
        if (DPWire_Decode(body, size, f)) on_frame(f, sockaddr_in{});
      });
      if (line.other) DP_SayOtherVersion("The other end of the serial line", line.other_version);
      return;
    }
    static uint8_t datagram[65536];
    sockaddr_in from{};
    for (ssize_t n; (n = DPSock_ReceiveFrom(udp, datagram, sizeof datagram, &from)) >= 0;) {
      TDPFrame f;
      if (size_t(n) > sizeof datagram) continue;
      if (DPWire_DecodeDatagram(datagram, size_t(n), f)) {
        on_frame(f, from);
      } else if (uint16_t v = DPWire_Version(datagram, size_t(n)); v != kDPWire_NoVersion) {
        DP_SayOtherVersion("The session host at " + DPSock_Text(from), v);
      }
    }
  }
  int Fd() const { return line.fd >= 0 ? line.fd : udp; }
};

}  // namespace

void DP_Test_SetDefaultEnumTimeout(uint32_t milliseconds) { default_timeout = milliseconds; }

TDPResult TDirectPlay::EnumSessions(const TDPSessionDesc& desc, uint32_t timeout_ms,
                                    const TDPEnumSessionsCallback& callback, uint32_t flags) {
  if (!dp->initialized) return kDP_Uninitialized;
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.application = desc.application;
  ask.nonce = DPSock_Random();
  TAsker asker;
  if (dp->serial_fd >= 0) {
    // The line is the session's while one is open; a modem calls the number first.
    if (dp->role != TDPState::kNone) return kDP_AlreadyOpen;
    if (dp->modem && !dp->modem->Dial(dp->phone, DP_Service)) return kDP_NoConnection;
    if (dp->modem) asker.line.in = dp->modem->TakeData();
    asker.line.fd = dp->serial_fd;
    asker.line.serial = true;
    asker.line.dtr_flow = dp->serial_dtr_flow;
    asker.request = DPWire_Serial(ask);
  } else {
    if (!Targets(*dp, asker.targets)) return kDP_NoConnection;
    asker.udp = DPSock_Udp();
    if (asker.udp < 0 || !DPSock_AllowBroadcast(asker.udp)) {
      DPSock_Close(asker.udp);
      return kDP_NoConnection;
    }
    ask.data.resize(kDPWire_MaxEnumReply - DPWire_Datagram(ask).size());
    asker.request = DPWire_Datagram(ask);
  }
  if (timeout_ms == 0) timeout_ms = default_timeout ? default_timeout : kDP_DefaultEnumTimeout;
  dp->found.clear();
  int64_t start = DPSock_Milliseconds(), deadline = start + timeout_ms;
  bool asked_again = false, stopped = false;
  asker.Ask();
  while (!stopped) {
    DP_Service();  // a host in this process answers
    asker.Take([&](const TDPFrame& reply, const sockaddr_in& from) {
      if (stopped || reply.kind != kFrame_EnumReply || reply.nonce != ask.nonce ||
          Known(dp->found, reply.instance) || dp->found.size() >= kDP_FindAnswers ||
          FromThere(dp->found, from) >= kDP_FindAnswersPerAddress)
        return;
      // A named host answers from its own address.
      if (!dp->host_text.empty() && asker.udp >= 0 &&
          from.sin_addr.s_addr != asker.targets[0].sin_addr.s_addr)
        return;
      bool full = reply.max_players > 0 && reply.current_players >= reply.max_players;
      if ((flags & kDPEnumSessions_Available) && full) return;
      TDPFound found;
      found.desc.flags = reply.flags;
      found.desc.instance = reply.instance;
      found.desc.application = reply.application;
      found.desc.max_players = reply.max_players;
      found.desc.current_players = reply.current_players;
      found.desc.name = reply.name;
      found.host = from;
      found.host.sin_port = htons(reply.port);
      dp->found.push_back(found);
      if (!callback(&found.desc, false)) stopped = true;
    });
    if (stopped) break;
    int64_t now = DPSock_Milliseconds();
    if (now >= deadline) break;
    if (!asked_again && now - start >= int64_t(timeout_ms) / 2) {
      asker.Ask();
      asked_again = true;
    }
    DPSock_Wait(asker.Fd(), false, int(std::min<int64_t>(deadline - now, 5)));
  }
  DPSock_Close(asker.udp);
  asker.line.fd = -1;  // the line stays open
  if (!stopped) callback(nullptr, true);
  return kDP_Ok;
}
