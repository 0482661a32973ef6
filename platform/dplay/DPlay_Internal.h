#pragma once
// Inside the session service: the state of one object, its TCP links and its sockets.
#include <netinet/in.h>
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dplay/DPlay.h"
#include "platform/dplay/DPlay_Wire.h"

constexpr size_t kDP_LinkOutLimit = 8u << 20;  // unsent bytes a link may hold
constexpr size_t kDP_InboxLimit = 16u << 20;   // bytes of received, untaken messages
constexpr int kDP_ReplyTimeout = 5000;         // milliseconds a join or a new player waits
constexpr int kDP_CloseTimeout = 1000;         // milliseconds closing waits for unsent data

// One TCP connection carrying frames.
struct TDPLink {
  int fd = -1;
  std::vector<uint8_t> in;   // received bytes not yet a whole frame
  uint64_t skip = 0;         // bytes of an oversized frame still to drop
  std::vector<uint8_t> out;  // bytes not yet taken by the socket, from out_done on
  size_t out_done = 0;
  bool lost = false;
  // Host side: accepted Join, and where the joiner's datagrams come from.
  bool joined = false;
  sockaddr_in udp_peer{};

  // False, queueing nothing, when the link is lost or its unsent bytes would pass the limit.
  bool Queue(const TDPFrame& frame);
  void Flush();
  bool Pending() const { return out_done < out.size(); }
  pollfd Poll() const { return {fd, short(POLLIN | (Pending() ? POLLOUT : 0)), 0}; }
  // Hands the body of every whole frame that has arrived to on_body (about budget bytes read).
  void Read(const std::function<void(const uint8_t*, size_t)>& on_body, size_t budget);
  // Waits at most timeout_ms for unsent bytes to leave, then closes.
  void Close(int timeout_ms);
};

struct TDPPlayer {
  std::string name;
  bool local = false;
  TDPLink* owner = nullptr;  // host side: the link of a remote player
};

struct TDPInboxEntry {
  TDPId from = 0, to = 0;
  std::vector<uint8_t> data;
};

struct TDPFound {
  TDPSessionDesc desc;
  sockaddr_in host{};  // where to join
};

struct TDPState {
  enum TRole { kNone, kHost, kClient };

  bool initialized = false;
  std::string host_text;  // TCP/IP: where sessions are looked for and hosted
  uint16_t port = kDP_DefaultPort;

  TRole role = kNone;
  TDPSessionDesc session;
  int udp = -1;       // host: discovery and unguaranteed messages; client: towards the host
  int listener = -1;  // host: joins
  std::vector<std::unique_ptr<TDPLink>> links;  // host: one per joiner
  TDPLink server;                               // client: the host
  bool lost = false;                            // client: the host has gone
  std::optional<int32_t> join_reply;
  std::map<uint32_t, TDPFrame> created;         // client: answers to CreatePlayer by nonce
  uint32_t nonce = 0;

  std::map<TDPId, TDPPlayer> players;
  TDPId next_id = 1;
  std::deque<TDPInboxEntry> inbox;
  size_t inbox_bytes = 0;
  std::vector<TDPFound> found;

  TDPState();
  ~TDPState();
  void Service();
  void Deliver(TDPId from, TDPId to, std::vector<uint8_t> data);
  bool InboxFull() const { return inbox_bytes >= kDP_InboxLimit; }
  bool IsLocal(TDPId id) const;
  void Reset();  // closes every socket and forgets the session and its players

  // Host role (DPlay_Host.cpp).
  TDPResult Host_Open(const TDPSessionDesc& desc);
  void Host_Service();
  void Host_Frame(TDPLink& link, const TDPFrame& frame);
  void Host_Datagram(const TDPFrame& frame, const sockaddr_in& from);
  void Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data, bool guaranteed);
  void Host_Broadcast(const TDPFrame& frame, const TDPLink* except);
  TDPResult Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner);
  void Host_RemovePlayer(TDPId id);
  void Host_Sweep();

  // Client role (DPlay_Client.cpp).
  TDPResult Client_Join(const TDPFound& session);
  void Client_Service();
  void Client_Frame(const TDPFrame& frame);
  TDPResult Client_CreatePlayer(TDPId* id, const std::string& name);
  TDPResult Client_Send(TDPId from, TDPId to, bool guaranteed, std::vector<uint8_t> data);
};

// ---- compound addresses (DPlay_Address.cpp) ----
struct TDPAddressPart {
  TDPGuid type{};
  std::vector<uint8_t> data;
};
// False for an address that does not hold exactly its elements.
bool DPAddress_Parse(const void* address, uint32_t size, std::vector<TDPAddressPart>& parts);
const TDPAddressPart* DPAddress_Find(const std::vector<TDPAddressPart>& parts,
                                     const TDPGuid& type);
// An element's text, up to its first NUL.
std::string DPAddress_Text(const TDPAddressPart& part);

// ---- sockets (DPlay_Socket.cpp) ----
// IPv4 address of a host name or dotted text; false when it cannot be looked up.
bool DPSock_Resolve(const std::string& host, uint16_t port, sockaddr_in& out);
int DPSock_Udp();                                // non-blocking, unbound
bool DPSock_Bind(int fd, const sockaddr_in& at);
// Only datagrams from `to` arrive; sends without an address go there.
bool DPSock_ConnectUdp(int fd, const sockaddr_in& to);
int DPSock_Listen(const sockaddr_in& at);        // non-blocking TCP listener
int DPSock_Accept(int listener, sockaddr_in& peer);  // -1 when none waits
int DPSock_Connect(const sockaddr_in& to, int timeout_ms);  // non-blocking once connected
uint16_t DPSock_LocalPort(int fd);
void DPSock_SendTo(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in* to);
// One datagram into buffer; -1 when none waits.
ssize_t DPSock_ReceiveFrom(int fd, uint8_t* buffer, size_t size, sockaddr_in* from);
// Asks, without waiting, which of the sockets can be read (and written, when asked).
void DPSock_Ready(std::vector<pollfd>& fds);
inline bool DPSock_Readable(const pollfd& p) { return p.revents & (POLLIN | POLLHUP | POLLERR); }
// Waits at most timeout_ms for fd to become readable (or writable).
void DPSock_Wait(int fd, bool write, int timeout_ms);
void DPSock_Close(int& fd);
bool DPSock_SameEndpoint(const sockaddr_in& a, const sockaddr_in& b);
uint32_t DPSock_Random();
int64_t DPSock_Milliseconds();  // a monotonic clock
