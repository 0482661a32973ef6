// Small helpers over POSIX sockets: IPv4 only, every socket non-blocking and closed on exec.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/dplay/DPlay_Internal.h"

namespace {

// Passing both flags to socket itself leaves no gap in which another thread's fork and exec could
// inherit the descriptor.
int NewSocket(int type) { return socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Neither result is checked, so a refused option still leaves a usable link. TCP_NODELAY sends
// small writes at once instead of holding them until earlier data is acknowledged.
void TcpOptions(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

}  // namespace

// A dotted address is tried first and needs no lookup. Otherwise the first IPv4 result of
// getaddrinfo is taken, which may block while the name is resolved. out is overwritten even when
// the answer is false.
bool DPSock_Resolve(const std::string& host, uint16_t port, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &out.sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
    return false;
  out.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

int DPSock_Udp() { return NewSocket(SOCK_DGRAM); }

bool DPSock_Bind(int fd, const sockaddr_in& at) {
  return bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
}

// Sends nothing: it fixes the peer, so that DPSock_SendTo can be given a null address and the
// kernel delivers only that peer's datagrams.
bool DPSock_ConnectUdp(int fd, const sockaddr_in& to) {
  return connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

int DPSock_Listen(const sockaddr_in& at) {
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // hosting again at once
  // DPSock_Close sets fd to -1, so the return below reports the failure.
  if (!DPSock_Bind(fd, at) || listen(fd, 64) != 0) DPSock_Close(fd);
  return fd;
}

int DPSock_Accept(int listener, sockaddr_in& peer) {
  socklen_t size = sizeof peer;
  // On Linux an accepted socket does not inherit the listener's non-blocking flag, so both flags
  // are asked for again. With no connection pending the result is -1.
  int fd =
      accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) TcpOptions(fd);
  return fd;
}

// Returns without waiting, so the descriptor may still be connecting. The caller must wait until
// it is writable and then read SO_ERROR to learn the outcome; -1 means that the attempt failed at
// once.
int DPSock_ConnectStart(const sockaddr_in& to) {
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
    DPSock_Close(fd);
  if (fd >= 0) TcpOptions(fd);
  return fd;
}

// Waits for the outcome, up to timeout_ms, and returns either a connected socket, still
// non-blocking, or -1 with nothing left open.
int DPSock_Connect(const sockaddr_in& to, int timeout_ms) {
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    if (errno != EINPROGRESS) {
      DPSock_Close(fd);
      return -1;
    }
    DPSock_Wait(fd, true, timeout_ms);
    int error = -1;
    socklen_t size = sizeof error;
    pollfd p{fd, POLLOUT, 0};
    // SO_ERROR also reads 0 while a connection is still under way, so the poll must first show
    // that the attempt has ended; without it a time-out would pass for success.
    if (poll(&p, 1, 0) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 ||
        error != 0) {
      DPSock_Close(fd);
      return -1;
    }
  }
  TcpOptions(fd);
  return fd;
}

uint16_t DPSock_LocalPort(int fd) {
  sockaddr_in at{};
  socklen_t size = sizeof at;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) != 0) return 0;
  return ntohs(at.sin_port);
}

// A null to needs a socket connected by DPSock_ConnectUdp.
void DPSock_SendTo(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in* to) {
  // Unguaranteed: a datagram the socket cannot take now is dropped.
  sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to),
         to ? sizeof *to : 0);
}

// MSG_TRUNC makes the result the datagram's full length even when the buffer is shorter: 1500
// bytes arriving in a 1024-byte buffer give 1500. The caller must compare the result with size
// before using the bytes. 0 is an empty datagram; -1 also covers nothing waiting.
ssize_t DPSock_ReceiveFrom(int fd, uint8_t* buffer, size_t size, sockaddr_in* from) {
  socklen_t from_size = sizeof(sockaddr_in);
  for (;;) {
    ssize_t n = recvfrom(fd, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(from),
                         from ? &from_size : nullptr);
    if (n >= 0) return n;
    // An earlier datagram's "port unreachable" is no datagram: read on.
    if (errno != EINTR && errno != ECONNREFUSED) return -1;
  }
}

void DPSock_Ready(std::vector<pollfd>& fds, int timeout_ms) {
  // Cleared first because a failing poll may leave revents as they were, and old events would then
  // look new. After a signal the wait starts again with the whole time-out.
  for (pollfd& p : fds) p.revents = 0;
  while (poll(fds.data(), fds.size(), timeout_ms) < 0 && errno == EINTR) {
  }
}

void DPSock_Wait(int fd, bool write, int timeout_ms) {
  pollfd p{fd, short(write ? POLLOUT : POLLIN), 0};
  // A negative time-out would make poll wait for ever, so it becomes 0. The outcome is not
  // reported: callers must try their operation or poll again.
  poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
}

// Resetting fd makes a second call harmless; otherwise it could close an unrelated descriptor that
// had been given the same number.
void DPSock_Close(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool DPSock_SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

namespace {

// The IPv4 addresses of interfaces that are up, or their broadcast addresses.
std::vector<uint32_t> InterfaceAddresses(bool broadcast) {
  std::vector<uint32_t> found;
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return found;
  for (const ifaddrs* i = all; i; i = i->ifa_next) {
    if (!(i->ifa_flags & IFF_UP)) continue;
    const sockaddr* a = broadcast ? i->ifa_broadaddr : i->ifa_addr;
    // ifa_broadaddr shares its storage with the far address of a point-to-point link, so it counts
    // as a broadcast address only under IFF_BROADCAST.
    if (!a || a->sa_family != AF_INET || (broadcast && !(i->ifa_flags & IFF_BROADCAST))) continue;
    uint32_t address = reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr;
    if (std::find(found.begin(), found.end(), address) == found.end()) found.push_back(address);
  }
  freeifaddrs(all);
  return found;
}

}  // namespace

std::vector<uint32_t> DPSock_LocalAddresses() { return InterfaceAddresses(false); }

std::vector<uint32_t> DPSock_BroadcastAddresses() { return InterfaceAddresses(true); }

bool DPSock_AllowBroadcast(int fd) {
  int on = 1;
  return setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

// A failed query, no limit and limits above 2^30 all give 2^30, so the result fits an int.
int DPSock_DescriptorLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY ||
      files.rlim_cur > rlim_t(1) << 30)
    return 1 << 30;
  return int(files.rlim_cur);
}

std::string DPSock_Text(const sockaddr_in& at, bool port) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
  return port ? std::string(text) + ":" + std::to_string(ntohs(at.sin_port)) : std::string(text);
}

uint32_t DPSock_Random() {
  uint32_t v = 0;
  if (getrandom(&v, sizeof v, 0) != sizeof v) {
    // Used when the kernel gives no full value. Multiplying by an odd number keeps different
    // process ids different, so two processes reading the same clock tick still get different
    // values.
    v = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        uint32_t(getpid()) * 2654435761u;
  }
  return v;
}

// The steady clock has no calendar meaning, so only differences between two results are useful;
// changes to the system time do not disturb them.
int64_t DPSock_Milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
