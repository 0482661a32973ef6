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

// What a host holds for its peers, and how long it waits for them.
constexpr size_t kDP_LinkOutLimit = 1u << 20;    // unsent bytes one link may hold
constexpr size_t kDP_LinksOutLimit = 32u << 20;  // unsent bytes of all links together
constexpr size_t kDP_InboxLimit = 16u << 20;     // bytes of received, untaken messages
constexpr size_t kDP_InboxEntryCost = 64;        // what one untaken message costs besides data
constexpr int kDP_JoinTimeout = 5000;            // milliseconds a link may stay without a player
constexpr size_t kDP_PendingLinks = 32;          // links without a player at once (the oldest goes)
constexpr double kDP_QueryBurst = 16;            // session queries answered at once to one address
constexpr double kDP_QueryRate = 8;              // and then per second
constexpr size_t kDP_QueryAddresses = 1024;      // addresses whose queries are counted
constexpr int kDP_ReplyTimeout = 5000;           // milliseconds a join or a new player waits
constexpr int kDP_CloseTimeout = 1000;           // milliseconds closing waits for unsent data

// One byte stream carrying frames: a TCP connection, or a serial line (which the connection
// owns: a link on it never closes it).
struct TDPLink {
  int fd = -1;
  bool serial = false;
  std::vector<uint8_t> in;   // received bytes not yet a whole frame
  uint64_t skip = 0;         // bytes of an oversized frame still to drop
  std::vector<uint8_t> out;  // bytes not yet taken by the socket, from out_done on
  size_t out_done = 0;
  bool lost = false;
  bool hung_up = false;  // the other end is gone (the stream ended, the line hung up)
  // Host side: accepted Join, and where the joiner's datagrams come from.
  bool joined = false;
  sockaddr_in udp_peer{};
  int64_t since = 0;        // when it was accepted
  bool had_player = false;  // it made a player once: no longer a stranger
  uint64_t token = 0;       // proves the link to a new host after the host role moved
  bool awaiting = false;    // after a host move: holds frames until its game rejoins
  bool old_host = false;    // after a host move: the link to the host that left, which hands
                            // on what reached it late

  // False, queueing nothing, when the link is lost or its unsent bytes would pass the limit.
  bool Queue(const TDPFrame& frame);
  size_t Unsent() const { return out.size() - out_done; }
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

// Session queries answered to one address: a bucket that refills over time.
struct TDPQueryBucket {
  double tokens = kDP_QueryBurst;
  int64_t last = 0;
};

struct TDPAddressPart;

struct TDPState {
  enum TRole { kNone, kHost, kClient };

  bool initialized = false;
  std::string host_text;  // TCP/IP: where sessions are looked for and hosted
  uint16_t port = kDP_DefaultPort;
  int serial_fd = -1;  // serial: the line, open for the connection's life

  TRole role = kNone;
  TDPSessionDesc session;
  int udp = -1;       // host: discovery and unguaranteed messages; client: towards the host
  int listener = -1;  // host: joins
  std::vector<std::unique_ptr<TDPLink>> links;  // host: one per joiner
  TDPLink server;                               // client: the host
  bool lost = false;                            // client: the host has gone
  std::optional<int32_t> join_reply;
  std::map<uint32_t, std::string> creating;  // client: names of players asked for, by nonce
  std::map<uint32_t, TDPFrame> created;      // client: answers to CreatePlayer by nonce
  uint32_t nonce = 0;
  uint64_t token = 0;            // client: this link's, from the join
  std::optional<TDPFrame> move;  // client: a host move to carry out
  // Host side: where its own datagrams come from, and the queries answered per address.
  std::vector<uint32_t> own_addresses;
  std::map<uint32_t, TDPQueryBucket> queries;
  TDPLink* successor = nullptr;                  // host leaving: the link taking over
  std::optional<uint16_t> successor_port;        // where it hosts, once it said so
  TDPLink* relay = nullptr;                      // host that left: every message goes there
  std::vector<std::vector<uint8_t>> after_move;  // client: frames that came after a hand-over

  std::map<TDPId, TDPPlayer> players;
  TDPId next_id = 1;
  std::deque<TDPInboxEntry> inbox;
  size_t inbox_bytes = 0;
  std::vector<TDPFound> found;

  TDPState();
  ~TDPState();
  void Service();
  // Unguaranteed messages are dropped while the inbox is full; guaranteed ones never are (the
  // reading of links stops while it is full).
  void Deliver(TDPId from, TDPId to, std::vector<uint8_t> data, bool guaranteed);
  bool InboxFull() const { return inbox_bytes >= kDP_InboxLimit; }
  bool IsLocal(TDPId id) const;
  void Reset();  // closes every socket and forgets the session and its players
  // Opens the serial line of a serial provider's address.
  TDPResult Serial_Initialize(const std::vector<TDPAddressPart>& parts);

  // Host role (DPlay_Host.cpp).
  TDPResult Host_Open(const TDPSessionDesc& desc);
  bool Host_Bind(uint16_t at_port);  // the UDP socket and the listener (or the serial line)
  void Host_Service();
  void Host_Read(TDPLink& link);
  void Host_Frame(TDPLink& link, const TDPFrame& frame);
  void Host_Datagram(const TDPFrame& frame, const sockaddr_in& from, size_t size);
  bool Host_QueryAllowed(uint32_t address);
  bool Host_OwnAddress(const sockaddr_in& from) const;
  TDPFrame Host_EnumReply(uint32_t request_nonce) const;
  void Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data, bool guaranteed);
  void Host_Broadcast(const TDPFrame& frame, const TDPLink* except);
  TDPResult Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner);
  void Host_RemovePlayer(TDPId id);
  void Host_Sweep();
  TDPLink* Host_NewLink(int fd, bool serial);

  // Moving the host role (DPlay_Migrate.cpp).
  bool Host_Migrate();  // the host leaves; true when it moved
  void Host_Rejoin(TDPLink& link, const TDPFrame& frame);
  void Client_TakeOver(const TDPFrame& frame);  // this game becomes the host
  void Client_Follow(const TDPFrame& frame);    // the host is now elsewhere

  // Client role (DPlay_Client.cpp).
  TDPResult Client_Join(const TDPFound& chosen);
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
const TDPAddressPart* DPAddress_Find(const std::vector<TDPAddressPart>& parts, const TDPGuid& type);
// An element's text, up to its first NUL.
std::string DPAddress_Text(const TDPAddressPart& part);

// ---- serial lines (DPlay_Serial.cpp) ----
// Opens and sets up a serial device for the line settings of a COM-port element (baud rate,
// stop bits 0 one / 1 one and a half / 2 two, parity 0 none / 1 odd / 2 even / 3 mark /
// 4 space, flow control 0 none / 1 XON-XOFF / 2 RTS / 3 DTR / 4 RTS and DTR); -1 when the
// device cannot be opened or does not take the settings.
int DPSerial_Open(const std::string& device, uint32_t baud, uint32_t stop_bits, uint32_t parity,
                  uint32_t flow);

// ---- sockets (DPlay_Socket.cpp) ----
// IPv4 address of a host name or dotted text; false when it cannot be looked up.
bool DPSock_Resolve(const std::string& host, uint16_t port, sockaddr_in& out);
int DPSock_Udp();  // non-blocking, unbound
bool DPSock_Bind(int fd, const sockaddr_in& at);
// Only datagrams from `to` arrive; sends without an address go there.
bool DPSock_ConnectUdp(int fd, const sockaddr_in& to);
int DPSock_Listen(const sockaddr_in& at);                   // non-blocking TCP listener
int DPSock_Accept(int listener, sockaddr_in& peer);         // -1 when none waits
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
// The IPv4 addresses of this machine's interfaces that are up (network byte order).
std::vector<uint32_t> DPSock_LocalAddresses();
// The broadcast addresses of this machine's interfaces that are up and can broadcast.
std::vector<uint32_t> DPSock_BroadcastAddresses();
bool DPSock_AllowBroadcast(int fd);
uint32_t DPSock_Random();
int64_t DPSock_Milliseconds();  // a monotonic clock
