// Finding sessions: one UDP request to the host named by the connection (this machine when it
// names none), sent again halfway, and every answer gathered until the time-out.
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

}  // namespace

void DP_Test_SetDefaultEnumTimeout(uint32_t milliseconds) { default_timeout = milliseconds; }

TDPResult TDirectPlay::EnumSessions(const TDPSessionDesc& desc, uint32_t timeout_ms,
                                    const TDPEnumSessionsCallback& callback, uint32_t flags) {
  if (!dp->initialized) return kDP_Uninitialized;
  sockaddr_in target{};
  if (!DPSock_Resolve(dp->host_text.empty() ? "127.0.0.1" : dp->host_text, dp->port, target))
    return kDP_NoConnection;
  int fd = DPSock_Udp();
  if (fd < 0 || !DPSock_ConnectUdp(fd, target)) {
    DPSock_Close(fd);
    return kDP_NoConnection;
  }
  if (timeout_ms == 0) timeout_ms = default_timeout ? default_timeout : kDP_DefaultEnumTimeout;
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.application = desc.application;
  ask.nonce = DPSock_Random();
  std::vector<uint8_t> request = DPWire_Datagram(ask);
  dp->found.clear();
  int64_t start = DPSock_Milliseconds(), deadline = start + timeout_ms;
  bool asked_again = false;
  DPSock_SendTo(fd, request, nullptr);
  static uint8_t datagram[65536];
  for (;;) {
    DP_Service();  // a host in this process answers
    for (ssize_t n; (n = DPSock_ReceiveFrom(fd, datagram, sizeof datagram, nullptr)) >= 0;) {
      TDPFrame reply;
      if (size_t(n) > sizeof datagram || !DPWire_DecodeDatagram(datagram, size_t(n), reply) ||
          reply.kind != kFrame_EnumReply || reply.nonce != ask.nonce ||
          Known(dp->found, reply.instance))
        continue;
      bool full = reply.max_players > 0 && reply.current_players >= reply.max_players;
      if ((flags & kDPEnumSessions_Available) && full) continue;
      TDPFound found;
      found.desc.flags = reply.flags;
      found.desc.instance = reply.instance;
      found.desc.application = reply.application;
      found.desc.max_players = reply.max_players;
      found.desc.current_players = reply.current_players;
      found.desc.name = reply.name;
      found.host = target;
      found.host.sin_port = htons(reply.port);
      dp->found.push_back(found);
      if (!callback(&found.desc, false)) {
        DPSock_Close(fd);
        return kDP_Ok;
      }
    }
    int64_t now = DPSock_Milliseconds();
    if (now >= deadline) break;
    if (!asked_again && now - start >= int64_t(timeout_ms) / 2) {
      DPSock_SendTo(fd, request, nullptr);
      asked_again = true;
    }
    DPSock_Wait(fd, false, int(std::min<int64_t>(deadline - now, 5)));
  }
  DPSock_Close(fd);
  callback(nullptr, true);
  return kDP_Ok;
}
