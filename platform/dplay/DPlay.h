#pragma once
// The session service: connections through a service provider, sessions that one game hosts and
// others find and join, the players of a session, and messages between players.
//
// TCP/IP, serial lines and modems work; IPX is known and answers kDP_Unavailable. Over TCP/IP
// the host answers discovery and carries unguaranteed messages on UDP and holds one TCP
// connection per joined game for the guaranteed ones; every message goes through the host,
// which stamps the sender from the connection it came on. Links say every kDP_KeepAliveInterval
// that they are there, and a peer silent for kDP_SilenceTimeout is lost. A session made with
// kDPSession_MigrateHost goes on when its host leaves or is lost: the remote player with the
// lowest id, named in advance, hosts it from then on, and guaranteed messages still arrive once
// and in order. Over a serial line (or a modem's call) two games meet, every frame on the line.
// Sockets never block: the work is done by DP_Service (which the message pump calls) and at the
// start of every call. Only EnumSessions (until its time-out, and a modem's dialling), joining,
// creating a player on a joined session and closing (a bounded flush; a host waits for its games
// to take what it sent; a modem hangs up) wait.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// ---- results ----
using TDPResult = int32_t;  // negative means failure
constexpr TDPResult kDP_Ok = 0;
constexpr TDPResult kDP_BufferTooSmall = -1;  // *size now holds the size needed
constexpr TDPResult kDP_NoMessages = -2;
constexpr TDPResult kDP_InvalidParams = -3;
constexpr TDPResult kDP_Unavailable = -4;  // the service provider does not work here
constexpr TDPResult kDP_AlreadyInitialized = -5;
constexpr TDPResult kDP_Uninitialized = -6;  // no connection yet
constexpr TDPResult kDP_InvalidPlayer = -7;
constexpr TDPResult kDP_NoSessions = -8;  // the session to join was not found
constexpr TDPResult kDP_AlreadyOpen = -9;
constexpr TDPResult kDP_NotInSession = -10;
constexpr TDPResult kDP_CantCreateSession = -11;
constexpr TDPResult kDP_CantCreatePlayer = -12;
constexpr TDPResult kDP_ConnectionLost = -13;  // the host has gone
constexpr TDPResult kDP_Timeout = -14;
constexpr TDPResult kDP_AccessDenied = -15;  // the host refused the join (full or closed)
constexpr TDPResult kDP_Busy = -16;          // too much unsent data towards the host
constexpr TDPResult kDP_NoConnection = -17;  // the host could not be reached
constexpr TDPResult kDP_OtherVersion = -18;  // the host speaks another version of the wire
inline bool DP_Failed(TDPResult r) { return r < 0; }

// ---- ids and flags ----
using TDPId = uint32_t;                // player ids stay in 1 .. 2^31 - 1
constexpr TDPId kDPId_SysMsg = 0;      // sender of system messages
constexpr TDPId kDPId_AllPlayers = 0;  // addressee: every player but the sender

enum : uint32_t { kDPOpen_Join = 1, kDPOpen_Create = 2 };
enum : uint32_t { kDPSend_Guaranteed = 1 };
enum : uint32_t { kDPReceive_All = 1, kDPReceive_ToPlayer = 2, kDPReceive_FromPlayer = 4 };
enum : uint32_t { kDPEnumSessions_Available = 1, kDPEnumSessions_All = 2 };
enum : uint32_t { kDPEnumPlayers_Local = 8, kDPEnumPlayers_Remote = 16 };
enum : uint32_t { kDPPlayerType_Player = 1 };    // there are no groups
enum : uint32_t { kDPSession_MigrateHost = 4 };  // the host role moves when the host leaves

constexpr uint32_t kDP_MaxMessage = 60000;         // bytes of one message's data
constexpr uint32_t kDP_MaxName = 4096;             // bytes of a session or player name
constexpr uint16_t kDP_DefaultPort = 24100;        // discovery (UDP) and joining (TCP)
constexpr uint32_t kDP_DefaultEnumTimeout = 1000;  // milliseconds
constexpr int kDP_KeepAliveInterval = 250;  // ms a link may be quiet before it says it is there
constexpr int kDP_SilenceTimeout = 5000;    // ms after which a silent peer is lost
constexpr int kDP_MoveTimeout = 10000;      // ms a game moving to the successor waits for it,
                                            // and a new host holds the players of one not back

// ---- GUIDs: service providers and address element types ----
using TDPGuid = std::array<uint8_t, 16>;
// Our own identifiers: the name's bytes, zero-padded to 16.
constexpr TDPGuid DP_NamedGuid(const char* name) {
  TDPGuid g{};
  for (size_t i = 0; i < g.size() && name[i]; i++) g[i] = static_cast<uint8_t>(name[i]);
  return g;
}
constexpr TDPGuid kDPSP_IPX = DP_NamedGuid("sp:ipx");
constexpr TDPGuid kDPSP_TCPIP = DP_NamedGuid("sp:tcpip");
constexpr TDPGuid kDPSP_Modem = DP_NamedGuid("sp:modem");
constexpr TDPGuid kDPSP_Serial = DP_NamedGuid("sp:serial");
constexpr TDPGuid kDPAID_ServiceProvider = DP_NamedGuid("aid:provider");  // 16 bytes: a provider
constexpr TDPGuid kDPAID_INet = DP_NamedGuid("aid:inet");                 // host text with its NUL
constexpr TDPGuid kDPAID_INetPort = DP_NamedGuid("aid:inetport");         // 2 bytes, little-endian
constexpr TDPGuid kDPAID_Modem = DP_NamedGuid("aid:modem");               // text with its NUL
constexpr TDPGuid kDPAID_Phone = DP_NamedGuid("aid:phone");               // text with its NUL
constexpr TDPGuid kDPAID_ComPort = DP_NamedGuid("aid:comport");           // 5 little-endian 32-bit
constexpr TDPGuid kDPAID_ComDevice = DP_NamedGuid("aid:comdevice");  // device path with its NUL

// ---- compound addresses ----
struct TDPAddressElement {
  TDPGuid type{};
  uint32_t size = 0;
  const void* data = nullptr;
};
// Writes the elements as one address. With no buffer, or one smaller than *size, answers
// kDP_BufferTooSmall and sets *size to the size needed.
TDPResult DPLobby_CreateCompoundAddress(const TDPAddressElement* elements, size_t count,
                                        void* buffer, uint32_t* size);

// ---- sessions and players ----
struct TDPSessionDesc {
  uint32_t flags = 0;
  TDPGuid instance{};        // the session's own id, made by its host
  TDPGuid application{};     // the game's id: only sessions of the same game are found
  uint32_t max_players = 0;  // 0: no limit
  uint32_t current_players = 0;
  std::string name;  // UTF-8
};

// One call per session found, then one with session null and timed_out true; returning false
// stops the enumeration.
using TDPEnumSessionsCallback = std::function<bool(const TDPSessionDesc* session, bool timed_out)>;
// One call per player; returning false stops.
using TDPEnumPlayersCallback =
    std::function<bool(TDPId id, uint32_t type, const std::string& name, uint32_t flags)>;

struct TDPState;

class TDirectPlay {
 public:
  TDirectPlay();
  ~TDirectPlay();  // closes the session
  TDirectPlay(const TDirectPlay&) = delete;
  TDirectPlay& operator=(const TDirectPlay&) = delete;

  // Chooses the service provider and its settings from a compound address (flags 0). For TCP/IP
  // the host element names where sessions are looked for (empty: this machine and the broadcast
  // address of every interface) and where a host listens (empty: every interface); the port
  // element the port (0: the default). For a serial line the COM-port element gives port n
  // (the device /dev/ttyS<n-1>) and the line settings, and a device element names another
  // device; the device is opened here.
  TDPResult InitializeConnection(const void* address, uint32_t size, uint32_t flags);
  // Reports sessions of desc.application (all zero: any game) found within timeout_ms
  // (0: kDP_DefaultEnumTimeout). kDPEnumSessions_Available leaves out full sessions.
  TDPResult EnumSessions(const TDPSessionDesc& desc, uint32_t timeout_ms,
                         const TDPEnumSessionsCallback& callback, uint32_t flags);
  // kDPOpen_Create hosts a new session described by desc (its instance is made here);
  // kDPOpen_Join joins the session desc.instance found by the last EnumSessions.
  TDPResult Open(const TDPSessionDesc& desc, uint32_t flags);
  // Leaves the session (a host ends it for everyone); its local players are gone.
  TDPResult Close();

  TDPResult CreatePlayer(TDPId* id, const std::string& name, uint32_t flags);
  TDPResult DestroyPlayer(TDPId id);  // local players only
  TDPResult EnumPlayers(const TDPEnumPlayersCallback& callback, uint32_t flags);
  TDPResult GetPlayerName(TDPId id, std::string& name);

  // From a local player to a player (kDPId_AllPlayers: all but the sender).
  TDPResult Send(TDPId from, TDPId to, uint32_t flags, const void* data, uint32_t size);
  // Takes the oldest message for a local player: with kDPReceive_All any, else only those to
  // *to (kDPReceive_ToPlayer) and/or from *from (kDPReceive_FromPlayer). Fills *from and *to.
  // A buffer smaller than the message answers kDP_BufferTooSmall with *size set, keeping it.
  TDPResult Receive(TDPId* from, TDPId* to, uint32_t flags, void* data, uint32_t* size);

  // Does the pending network work of this object without waiting.
  void Service();

 private:
  std::unique_ptr<TDPState> dp;
};

// Services every object (the message pump calls this).
void DP_Service();

// ---- this machine ----
// The host name of this machine; false when it has none.
bool DP_LocalHostName(std::string& name);
// The first IPv4 address of a host name, in network byte order; false when it cannot be
// looked up.
bool DP_LookupHost(const std::string& name, std::vector<uint8_t>& address);
