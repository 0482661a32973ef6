#pragma once
// Inside the session service: the state of one object, its links and its sockets.
#include <netinet/in.h>
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dplay/DPlay.h"
#include "platform/dplay/DPlay_Modem.h"
#include "platform/dplay/DPlay_Wire.h"

// What a host holds for its peers.
constexpr size_t kDP_LinkOutLimit = 1u << 20;     // unsent bytes one link may hold
constexpr size_t kDP_LinkInLimit = 256u << 10;    // bytes read from one link and not yet taken
constexpr size_t kDP_LinksHeldLimit = 32u << 20;  // unsent and untaken bytes of all links
constexpr size_t kDP_InboxLimit = 16u << 20;      // bytes of received, untaken messages
constexpr size_t kDP_InboxEntryCost = 64;         // what one untaken message costs besides data
constexpr size_t kDP_PendingLinks = 32;           // links without a player at once
constexpr size_t kDP_LinksPerAddress = 16;        // links from one IPv4 address at once
constexpr size_t kDP_PlayersPerLink = 16;         // players one joined game may have
constexpr int kDP_DescriptorReserve = 128;        // descriptors a host leaves to its game
// Frames taken from one peer: so many a second, and at most so many at once.
constexpr double kDP_TakeFrames = 10000, kDP_TakeFrameBurst = 1000;
constexpr double kDP_TakeBytes = 16u << 20, kDP_TakeByteBurst = 2u << 20;
constexpr double kDP_QueryBurst = 16;            // session queries answered at once to one address
constexpr double kDP_QueryRate = 8;              // and then per second
constexpr size_t kDP_QueryAddresses = 1024;      // addresses whose queries are counted
constexpr size_t kDP_FindAnswers = 64;           // sessions one find keeps
constexpr size_t kDP_FindAnswersPerAddress = 4;  // of them from one answering address
// How long the service waits (milliseconds).
constexpr int kDP_JoinTimeout = 5000;   // a link may stay without a player
constexpr int kDP_ReplyTimeout = 5000;  // a join or a new player waits for the host
constexpr int kDP_CloseTimeout = 1000;  // a leaving game's unsent data may take
constexpr int kDP_LeaveTimeout = 5000;  // a leaving player waits for the host to take it all
// Guaranteed messages a joined game keeps until every addressee has them (the oldest are
// forgotten past it).
constexpr size_t kDP_KeptLimit = 1u << 20;

// A bucket of tokens that refills over time up to its burst.
struct TDPBucket {
  double tokens = 0;
  int64_t last = 0;
  void Refill(int64_t now, double per_second, double burst);
};

// One byte stream carrying frames: a TCP connection, or a serial line (which the connection
// owns: a link on it never closes it).
struct TDPLink {
  int fd = -1;
  bool serial = false;
  bool dtr_flow = false;       // serial: writes wait for DSR, DTR says whether we take more
  bool receiving = true;       // serial with dtr_flow: DTR raised
  bool preface = false;        // TCP: the peer's preface has come, in this version
  bool other = false;          // the peer speaks another version of the wire, or none
  uint16_t other_version = 0;  // which (kDPWire_NoVersion: none)
  int64_t noticed = 0;         // serial: when a version notice last went out
  std::vector<uint8_t> in;     // received bytes not yet taken as frames
  uint64_t skip = 0;           // bytes of an oversized frame still to drop
  std::vector<uint8_t> out;    // bytes not yet taken by the socket, from out_done on
  size_t out_done = 0;
  bool lost = false;
  bool hung_up = false;  // the other end is gone (the stream ended, the line hung up)
  int64_t heard = 0;     // when the peer was last heard (bytes came, or wait to be read)
  int64_t said = 0;      // when a frame was last queued
  // Host side: frames are taken at a bounded rate.
  bool limited = false;
  TDPBucket take_frames, take_bytes;
  // Host side: accepted Join, and where the joiner's datagrams come from.
  bool joined = false;
  sockaddr_in udp_peer{};
  int64_t since = 0;        // when it was accepted (or made, waiting for its game)
  bool had_player = false;  // it made a player once: no longer a stranger
  uint64_t token = 0;       // proves the link to a new host after the host role moved
  bool awaiting = false;    // after a host move: holds frames until its game rejoins
  uint32_t told = 0;        // the successor announcement it last got

  // False, queueing nothing, when the link is lost or its unsent bytes would pass the limit.
  bool Queue(const TDPFrame& frame);
  void QueueBytes(const std::vector<uint8_t>& bytes);
  size_t Unsent() const { return out.size() - out_done; }
  size_t Held() const { return Unsent() + in.size(); }
  void Flush();
  bool Pending() const { return out_done < out.size(); }
  pollfd Poll() const { return {fd, short(POLLIN | (Pending() ? POLLOUT : 0)), 0}; }
  // Reads what has arrived (while fewer than kDP_LinkInLimit bytes wait) and hands the body of
  // every whole frame to on_body, as far as a limited link's buckets let it.
  void Read(const std::function<void(const uint8_t*, size_t)>& on_body);
  void Refill(int64_t now);
  // Charges one frame of that size to a limited link's buckets; false when they lack it.
  bool Take(size_t size);
  // Queues a keep-alive when nothing was queued for kDP_KeepAliveInterval.
  void KeepAlive(int64_t now);
  // Serial with dtr_flow: raises or drops DTR.
  void SetReceiving(bool on);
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

// A guaranteed message that a joined game keeps until every addressee has it.
struct TDPKept {
  TDPId from = 0, to = 0;
  uint32_t seq = 0;
  std::vector<uint8_t> data;
  std::vector<TDPId> waiting;  // addressees that have not acknowledged it
};

struct TDPAddressPart;

struct TDPState {
  enum TRole { kNone, kHost, kClient };

  bool initialized = false;
  std::string host_text;  // TCP/IP: where sessions are looked for and hosted
  uint16_t port = kDP_DefaultPort;
  int serial_fd = -1;  // serial or modem: the line, open for the connection's life
  bool serial_dtr_flow = false;
  std::unique_ptr<TDPModem> modem;  // modem: the modem on the line
  std::string phone;                // modem: the number a find dials

  TRole role = kNone;
  TDPSessionDesc session;
  int udp = -1;        // host: discovery and unguaranteed messages; client: towards the host
  int listener = -1;   // host: joins
  int discovery = -1;  // host at a port other than the connection's: queries at that one
  std::vector<std::unique_ptr<TDPLink>> links;  // host: one per joiner
  TDPLink server;                               // client: the host
  sockaddr_in host_at{};                        // client: where the host is
  bool lost = false;                            // client: the host has gone
  std::optional<int32_t> join_reply;
  std::map<uint32_t, std::string> creating;  // client: names of players asked for, by nonce
  std::map<uint32_t, TDPFrame> created;      // client: answers to CreatePlayer by nonce
  uint32_t nonce = 0;
  uint64_t token = 0;  // client: this link's, from the join
  // Host side: where its own datagrams come from, the queries answered per address, and the
  // descriptors its links may take.
  std::vector<uint32_t> own_addresses;
  std::map<uint32_t, TDPBucket> queries;
  int descriptor_limit = 0;
  bool leaving = false;  // gone, waiting for the host (or the host's games) to take what it sent

  // Moving the host role. Host side: the successor and what the others were told of it.
  TDPLink* successor = nullptr;
  bool successor_told = false;             // the successor has the players as they are now
  std::optional<uint16_t> successor_port;  // where it will host, once it said so
  TDPFrame announcement;                   // kFrame_SuccessorIs as the others last got it
  uint32_t announcement_no = 0;
  // Client side: the successor's sockets and the session as the host gave it (in this game
  // only), and where the others go.
  int standby_udp = -1, standby_listener = -1;
  std::optional<TDPFrame> standby;
  std::optional<TDPFrame> next_host;
  bool host_leaving = false;  // the host said that it leaves
  bool moving = false;        // rejoining at the new host, not yet taken back
  int64_t moving_since = 0;

  // Guaranteed messages: numbered per sending player, kept by a joined game until every
  // addressee has acknowledged them (through the host), and taken once at each addressee.
  std::map<TDPId, uint32_t> sent_seq;
  std::deque<TDPKept> kept;
  size_t kept_bytes = 0;
  std::map<std::pair<TDPId, TDPId>, uint32_t> seen;  // (receiver, sender): the last seq taken
  std::set<std::pair<TDPId, TDPId>> unacked;         // entries of seen not yet acknowledged

  std::map<TDPId, TDPPlayer> players;
  TDPId next_id = 1;
  std::deque<TDPInboxEntry> inbox;
  size_t inbox_bytes = 0;
  std::vector<TDPFound> found;

  TDPState();
  ~TDPState();
  // refill: called by the message pump, when the frames a host may take from its peers grow.
  void Service(bool refill);
  // Unguaranteed messages are dropped while the inbox is full; guaranteed ones never are (the
  // reading of links stops while it is full). A guaranteed one (seq > 0) is taken once.
  void Deliver(TDPId from, TDPId to, std::vector<uint8_t> data, bool guaranteed, uint32_t seq);
  bool InboxFull() const { return inbox_bytes >= kDP_InboxLimit; }
  bool IsLocal(TDPId id) const;
  void Reset();  // closes every socket and forgets the session and its players
  // Opens the line of a serial provider's address, or of a modem's.
  TDPResult Serial_Initialize(const std::vector<TDPAddressPart>& parts);
  TDPResult Modem_Initialize(const std::vector<TDPAddressPart>& parts);
  bool LineOnline() const { return serial_fd >= 0 && (!modem || modem->Online()); }
  // Binds a UDP socket and a TCP listener on one port (0: any the two have free).
  bool BindPair(uint16_t at_port, int& udp_fd, int& listener_fd) const;

  // Guaranteed messages (DPlay_Guarantee.cpp).
  uint32_t Guarantee_Number(TDPId from);
  void Guarantee_Keep(TDPId from, TDPId to, uint32_t seq, const std::vector<uint8_t>& data);
  bool Guarantee_Fresh(TDPId to, TDPId from, uint32_t seq);
  void Guarantee_Acked(const std::vector<uint8_t>& entries);
  void Guarantee_Forget(TDPId player);
  std::vector<uint8_t> Guarantee_TakeAcks();  // entries of unacked: receiver, sender, seq
  void Guarantee_Clear();

  // Host role (DPlay_Host.cpp).
  TDPResult Host_Open(const TDPSessionDesc& desc);
  bool Host_Bind(uint16_t at_port);  // the session's sockets (or the serial line)
  void Host_Started();               // own addresses, descriptors, discovery at the port
  void Host_Service(bool refill);
  void Host_Line();  // the serial line or modem of a host: a link once the line is up
  void Host_Read(TDPLink& link);
  void Host_Frame(TDPLink& link, const TDPFrame& frame);
  // A datagram that came on the socket `via` (and is answered on it).
  void Host_Datagram(const TDPFrame& frame, const sockaddr_in& from, size_t size, int via);
  void Host_OtherDatagram(const uint8_t* data, size_t size, const sockaddr_in& from, int via);
  bool Host_QueryAllowed(uint32_t address);
  bool Host_OwnAddress(const sockaddr_in& from) const;
  bool Host_IsOwnAddress(uint32_t address) const;
  TDPFrame Host_EnumReply(uint32_t request_nonce) const;
  void Host_Route(TDPId from, TDPId to, const std::vector<uint8_t>& data, bool guaranteed,
                  uint32_t seq);
  void Host_Broadcast(const TDPFrame& frame, const TDPLink* except);
  void Host_Acks(const TDPLink* from, const std::vector<uint8_t>& entries);
  TDPResult Host_AddPlayer(TDPId* id, const std::string& name, TDPLink* owner);
  void Host_RemovePlayer(TDPId id);
  TDPLink* Host_NewLink(int fd, bool serial);

  // What a host lets its peers take (DPlay_HostLimits.cpp).
  bool Host_Admit(int fd, const sockaddr_in& peer);
  void Host_Sweep();

  // Moving the host role (DPlay_Migrate.cpp).
  void Host_PickSuccessor();
  void Host_Announce();
  void Host_Leave();  // says so to every game and waits for them to take what it sent
  void Host_Rejoin(TDPLink& link, const TDPFrame& frame);
  void Client_Standby(const TDPFrame& frame);  // this game is the successor
  void Client_HostLost();
  void Client_TakeOver();  // this game becomes the host
  void Client_Follow();    // the host is now at the successor
  void Client_Rejoined();

  // Client role (DPlay_Client.cpp).
  TDPResult Client_Join(const TDPFound& chosen);
  void Client_Service();
  void Client_Frame(const TDPFrame& frame);
  void Client_Lose();  // the session is over for this game
  // Leaving: sends what is unsent, ends its side of the link and waits (kDP_LeaveTimeout at most)
  // for the host to end its side, having read everything.
  void Client_Leave();
  TDPResult Client_CreatePlayer(TDPId* id, const std::string& name);
  TDPResult Client_Send(TDPId from, TDPId to, bool guaranteed, std::vector<uint8_t> data);
};

inline void DP_PutU32(std::vector<uint8_t>& out, uint64_t v, int bytes = 4) {
  for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}
inline uint32_t DP_GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Says, once per place and version, that a peer speaks another version of the wire.
void DP_SayOtherVersion(const std::string& peer, uint16_t version);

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

// ---- serial lines (DPlay_Serial.cpp, DPlay_SerialRate.cpp) ----
// Opens and sets up a serial device for the line settings of a COM-port element (baud rate,
// stop bits 0 one / 1 one and a half / 2 two, parity 0 none / 1 odd / 2 even / 3 mark /
// 4 space, flow control 0 none / 1 XON-XOFF / 2 RTS / 3 DTR / 4 RTS and DTR); -1 when the
// device cannot be opened or does not take the settings.
int DPSerial_Open(const std::string& device, uint32_t baud, uint32_t stop_bits, uint32_t parity,
                  uint32_t flow);
// Sets a rate that termios has no speed for (termios2, BOTHER); false when the device refuses.
bool DPSerial_SetRate(int fd, uint32_t baud);
uint32_t DPSerial_Rate(int fd);  // the rate the line sends at; 0 when it cannot be read
// The modem-control lines (TIOCM_ bits): read them, raise some, drop some. False when the
// device has none.
bool DPSerial_GetLines(int fd, int& bits);
bool DPSerial_SetLines(int fd, int bits, bool raise);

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
int DPSock_ConnectStart(const sockaddr_in& to);             // connects on its own time
uint16_t DPSock_LocalPort(int fd);
void DPSock_SendTo(int fd, const std::vector<uint8_t>& bytes, const sockaddr_in* to);
// One datagram into buffer; -1 when none waits.
ssize_t DPSock_ReceiveFrom(int fd, uint8_t* buffer, size_t size, sockaddr_in* from);
// Asks which of the sockets can be read (and written, when asked), waiting at most timeout_ms.
void DPSock_Ready(std::vector<pollfd>& fds, int timeout_ms = 0);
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
// The descriptors this process may open (its soft limit).
int DPSock_DescriptorLimit();
std::string DPSock_Text(const sockaddr_in& at, bool port = true);  // "a.b.c.d:port"
uint32_t DPSock_Random();
int64_t DPSock_Milliseconds();  // a monotonic clock
