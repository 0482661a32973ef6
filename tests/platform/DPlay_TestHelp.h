#pragma once
// Helpers of the session-service tests: a free port on 127.0.0.1, a connection to it, waiting
// while every object is serviced, and a hand-driven client that speaks the wire form itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dplay/DPlay.h"
#include "platform/dplay/DPlay_Wire.h"

// A port that is free on 127.0.0.1 for both UDP and TCP right now.
inline uint16_t DPTest_FreePort() {
  for (;;) {
    int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    bind(udp, reinterpret_cast<sockaddr*>(&at), sizeof at);
    getsockname(udp, reinterpret_cast<sockaddr*>(&at), &size);
    int tcp = socket(AF_INET, SOCK_STREAM, 0);
    bool free = bind(tcp, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    close(tcp);
    close(udp);
    if (free) return ntohs(at.sin_port);
  }
}

// The compound address of these elements.
inline std::vector<uint8_t> DPTest_Compound(const std::vector<TDPAddressElement>& e) {
  uint32_t size = 0;
  DPLobby_CreateCompoundAddress(e.data(), uint32_t(e.size()), nullptr, &size);
  std::vector<uint8_t> address(size);
  DPLobby_CreateCompoundAddress(e.data(), uint32_t(e.size()), address.data(), &size);
  return address;
}

// The compound address of TCP/IP at host:port.
inline std::vector<uint8_t> DPTest_Address(const std::string& host, uint16_t port) {
  uint8_t port_bytes[2] = {uint8_t(port), uint8_t(port >> 8)};
  return DPTest_Compound({{kDPAID_ServiceProvider, 16, kDPSP_TCPIP.data()},
                          {kDPAID_INet, uint32_t(host.size() + 1), host.c_str()},
                          {kDPAID_INetPort, 2, port_bytes}});
}

inline TDPResult DPTest_Connect(TDirectPlay& dp, uint16_t port) {
  std::vector<uint8_t> address = DPTest_Address("127.0.0.1", port);
  return dp.InitializeConnection(address.data(), uint32_t(address.size()), 0);
}

// Creates a session of that game and name and its host's player "Hôst": the player's id, or 0.
inline TDPId DPTest_Create(TDirectPlay& dp, const TDPGuid& application, const std::string& name) {
  TDPSessionDesc desc;
  desc.application = application;
  desc.name = name;
  TDPId id = 0;
  if (dp.Open(desc, kDPOpen_Create) != kDP_Ok || dp.CreatePlayer(&id, "Hôst", 0) != kDP_Ok)
    return 0;
  return id;
}

// The sessions of that game that dp finds within timeout_ms.
inline std::vector<TDPSessionDesc> DPTest_Find(TDirectPlay& dp, const TDPGuid& application,
                                               uint32_t timeout_ms) {
  std::vector<TDPSessionDesc> found;
  TDPSessionDesc filter;
  filter.application = application;
  dp.EnumSessions(
      filter, timeout_ms,
      [&](const TDPSessionDesc* s, bool) {
        if (s) found.push_back(*s);
        return true;
      },
      0);
  return found;
}

// What every hand-driven client does while the test waits (it says that it is there).
inline std::vector<std::function<void()>>& DPTest_Tickers() {
  static std::vector<std::function<void()>> tickers;
  return tickers;
}

// Services every object until done() (true) or 5 seconds have passed (false).
inline bool DPTest_Until(const std::function<bool()>& done, int timeout_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    DP_Service();
    for (auto& tick : DPTest_Tickers()) tick();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Services every object for a while, for checks that something does not happen.
inline void DPTest_Settle(int ms = 150) {
  DPTest_Until([] { return false; }, ms);
}

// One received message.
struct DPTestMessage {
  TDPResult result = kDP_NoMessages;
  TDPId from = 0, to = 0;
  std::string data;
};

inline DPTestMessage DPTest_Receive(TDirectPlay& dp, uint32_t flags = kDPReceive_All,
                                    TDPId from = 0, TDPId to = 0) {
  DPTestMessage m;
  m.from = from;
  m.to = to;
  char buffer[70000];
  uint32_t size = sizeof buffer;
  m.result = dp.Receive(&m.from, &m.to, flags, buffer, &size);
  if (m.result == kDP_Ok) m.data.assign(buffer, size);
  return m;
}

// Waits for the next message of dp.
inline DPTestMessage DPTest_Next(TDirectPlay& dp) {
  DPTestMessage m;
  DPTest_Until([&] {
    m = DPTest_Receive(dp);
    return m.result != kDP_NoMessages;
  });
  return m;
}

// Reads one datagram from fd: true when it is a session query (ask), with where it came from.
inline bool DPTest_TakeQuery(int fd, TDPFrame& ask, sockaddr_in& from) {
  static uint8_t buffer[70000];
  socklen_t size = sizeof from;
  ssize_t n = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
  return n > 0 && DPWire_DecodeDatagram(buffer, size_t(n), ask) && ask.kind == kFrame_EnumRequest;
}

// The port a session found at 127.0.0.1:port is joined at (0: none answers).
inline uint16_t DPTest_SessionPort(uint16_t port) {
  int udp = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  TDPFrame ask;
  ask.kind = kFrame_EnumRequest;
  ask.data.resize(kDPWire_MaxEnumReply - DPWire_Datagram(ask).size());
  std::vector<uint8_t> bytes = DPWire_Datagram(ask);
  sendto(udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
  TDPFrame reply;
  bool answered = DPTest_Until([&] {
    uint8_t buffer[70000];
    ssize_t n = recv(udp, buffer, sizeof buffer, 0);
    return n > 0 && DPWire_DecodeDatagram(buffer, size_t(n), reply) &&
           reply.kind == kFrame_EnumReply;
  });
  close(udp);
  return answered ? reply.port : 0;
}

// A client that writes frames itself, to send what our own code never would. It begins with
// the preface and, while the test waits, says every so often that it is there.
class DPTestRawClient {
 public:
  // receive_buffer: the TCP socket's receive buffer in bytes (0: the system's own); from: the
  // loopback address it connects from (empty: the system's choice).
  explicit DPTestRawClient(uint16_t port, int receive_buffer = 0, const char* from = "")
      : port_(port) {
    tcp_ = socket(AF_INET, SOCK_STREAM, 0);
    udp_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    if (receive_buffer)
      setsockopt(tcp_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (*from) {
      sockaddr_in at{};
      at.sin_family = AF_INET;
      inet_pton(AF_INET, from, &at.sin_addr);
      bind(tcp_, reinterpret_cast<sockaddr*>(&at), sizeof at);
      bind(udp_, reinterpret_cast<sockaddr*>(&at), sizeof at);
    }
    sockaddr_in host = Host();
    connect(tcp_, reinterpret_cast<sockaddr*>(&host), sizeof host);
    int on = 1;
    setsockopt(tcp_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connect(udp_, reinterpret_cast<sockaddr*>(&host), sizeof host);
    SendBytes(DPWire_PrefaceBytes());
    DPTest_Tickers().push_back([this] { Tick(); });
    ticker_ = DPTest_Tickers().size() - 1;
  }
  ~DPTestRawClient() {
    DPTest_Tickers()[ticker_] = [] {};
    close(tcp_);
    close(udp_);
  }
  DPTestRawClient(const DPTestRawClient&) = delete;
  DPTestRawClient& operator=(const DPTestRawClient&) = delete;
  // Stops saying that it is there, as a game that hangs would.
  void FallSilent() { silent_ = true; }
  // Still says that it is there, but reads nothing more unless asked (by Next).
  void StopReading() { reading_ = false; }
  void Tick() {
    if (silent_) return;
    if (reading_) Drain();
    auto now = std::chrono::steady_clock::now();
    if (now - said_ < std::chrono::milliseconds(kDP_KeepAliveInterval)) return;
    said_ = now;
    TDPFrame alive;
    alive.kind = kFrame_KeepAlive;
    std::vector<uint8_t> bytes = DPWire_Stream(alive);
    send(tcp_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  sockaddr_in Host() const {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port_);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return at;
  }
  uint16_t UdpPort() const {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    getsockname(udp_, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
  }
  void SendBytes(const std::vector<uint8_t>& bytes) {
    send(tcp_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
  void SendFrame(const TDPFrame& f) { SendBytes(DPWire_Stream(f)); }
  void SendDatagram(const TDPFrame& f) {
    std::vector<uint8_t> bytes = DPWire_Datagram(f);
    send(udp_, bytes.data(), bytes.size(), 0);
  }
  // The next frame from the host of that kind (others are passed over), servicing meanwhile.
  bool Next(uint8_t kind, TDPFrame& frame, int timeout_ms = 5000) {
    return DPTest_Until(
        [&] {
          Drain();
          if (!preface_) {
            if (in_.size() < kDPWire_Preface) return false;
            version = DPWire_Version(in_.data(), in_.size());
            in_.erase(in_.begin(), in_.begin() + kDPWire_Preface);
            preface_ = true;
          }
          for (;;) {
            // What has been read is taken from the front only now and then, not frame by frame.
            if (head_ > 65536) {
              in_.erase(in_.begin(), in_.begin() + std::ptrdiff_t(head_));
              head_ = 0;
            }
            const uint8_t* at = in_.data() + head_;
            if (in_.size() - head_ < 4) return false;
            uint32_t length = at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24;
            if (in_.size() - head_ < 4 + size_t(length)) return false;
            TDPFrame f;
            bool ok = DPWire_Decode(at + 4, length, f);
            head_ += 4 + size_t(length);
            if (ok && f.kind == kFrame_PlayerAdded) added.push_back(f.id);
            if (ok && f.kind == kFrame_PlayerRemoved) removed.push_back(f.id);
            if (ok && f.kind == kind) {
              frame = f;
              return true;
            }
          }
        },
        timeout_ms);
  }
  // Finds the session by hand: its answer, or false.
  bool Find(const TDPGuid& application, TDPFrame& reply) {
    TDPFrame ask;
    ask.kind = kFrame_EnumRequest;
    ask.application = application;
    ask.nonce = 77;
    ask.data.resize(kDPWire_MaxEnumReply - DPWire_Datagram(ask).size());  // room for the answer
    SendDatagram(ask);
    return DPTest_Until([&] {
      uint8_t buffer[70000];
      ssize_t n = recv(udp_, buffer, sizeof buffer, 0);
      return n > 0 && DPWire_DecodeDatagram(buffer, size_t(n), reply) &&
             reply.kind == kFrame_EnumReply;
    });
  }
  // Asks to join the session found, naming udp_port as where its datagrams come from (0: its
  // own).
  void SendJoin(const TDPFrame& session, uint16_t udp_port = 0) {
    TDPFrame join;
    join.kind = kFrame_Join;
    join.application = session.application;
    join.instance = session.instance;
    join.port = udp_port ? udp_port : UdpPort();
    SendFrame(join);
  }
  bool Joined() {
    TDPFrame answer;
    return Next(kFrame_JoinReply, answer) && answer.result == kDP_Ok;
  }
  // Makes a player: its id, or 0.
  TDPId CreatePlayer(const std::string& name) {
    TDPFrame create;
    create.kind = kFrame_CreatePlayer;
    create.nonce = 5;
    create.name = name;
    SendFrame(create);
    TDPFrame created;
    if (!Next(kFrame_PlayerCreated, created) || created.result != kDP_Ok) return 0;
    return created.id;
  }
  // Finds the session, joins it and makes a player; its id, or 0.
  TDPId JoinWithPlayer(const TDPGuid& application, const std::string& name, uint16_t udp_port = 0) {
    TDPFrame session;
    if (!Find(application, session)) return 0;
    SendJoin(session, udp_port);
    return Joined() ? CreatePlayer(name) : 0;
  }

 private:
  uint16_t port_;
  int tcp_ = -1, udp_ = -1;

 public:
  int Tcp() const { return tcp_; }
  int Udp() const { return udp_; }
  std::vector<TDPId> added, removed;  // players the host has told of so far
  uint16_t version = 0;               // what the host's preface said

 private:
  // Reads what has come (as a game does every step), to be looked at by Next.
  void Drain() {
    uint8_t chunk[4096];
    for (ssize_t n; (n = recv(tcp_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
      in_.insert(in_.end(), chunk, chunk + n);
  }

  std::vector<uint8_t> in_;
  size_t head_ = 0;  // in_ up to here is taken
  bool preface_ = false, silent_ = false, reading_ = true;
  std::chrono::steady_clock::time_point said_{};
  size_t ticker_ = 0;
};
