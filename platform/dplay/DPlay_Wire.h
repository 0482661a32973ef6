#pragma once
// The session service's own wire form. A frame body is its kind byte and the kind's fields
// (little-endian; a text is a 16-bit byte count and the bytes; data is the rest of the body).
//
// What never changes, whatever the version: a TCP link begins, in both directions, with the
// preface "DPLW" and the 16-bit wire version, and then carries each body after its 32-bit byte
// count; a UDP datagram is "DPLW", the version and one body; on a serial line each frame is the
// version, the body and the CRC-32 of both, escaped between two end bytes. A datagram or serial
// frame with no body is a version notice: it answers what came in another version, so that the
// peer can say why they cannot play together. The first version sent "DPL1" datagrams and had no
// preface.
//
// Decoding is exact: a truncated body, trailing bytes, an unknown kind, a text over kDP_MaxName
// or data over kDP_MaxMessage are refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dplay/DPlay.h"

constexpr uint16_t kDPWire_Version = 2;
constexpr uint16_t kDPWire_NoVersion = 0;  // bytes that are no frame of any version

enum TDPFrameKind : uint8_t {
  kFrame_EnumRequest = 1,    // UDP, to a host: application, nonce, padding (data)
  kFrame_EnumReply = 2,      // UDP, from a host: nonce and the session (port: where to join)
  kFrame_Join = 3,           // TCP, to the host: application, instance, the joiner's UDP port
  kFrame_JoinReply = 4,      // TCP: result, the token that proves the link after a host move
  kFrame_CreatePlayer = 5,   // TCP, to the host: nonce, name
  kFrame_PlayerCreated = 6,  // TCP: nonce, result, id
  kFrame_PlayerAdded = 7,    // TCP, from the host: id, name
  kFrame_DestroyPlayer = 8,  // TCP, to the host: id
  kFrame_PlayerRemoved = 9,  // TCP, from the host: id
  kFrame_Message = 10,       // TCP or UDP: id (the sender), to, seq (0: unguaranteed), data
  kFrame_Ack = 11,           // TCP: data (receiver, sender and seq, 32-bit each, per entry)
  kFrame_KeepAlive = 12,     // TCP or serial: nothing; sent when a link has been quiet
  // Moving the host role (TCP):
  kFrame_Successor = 13,       // to the successor: the session, id (the next free id), data (the
                               // other players: 32-bit id and 64-bit token each)
  kFrame_SuccessorReady = 14,  // from the successor: port (where it will host)
  kFrame_SuccessorIs = 15,     // to the others: id (the successor's player, 0: none), address
                               // (0: the host's own), port
  kFrame_HostLeaving = 16,     // from the host: the last frame it sends
  kFrame_Rejoin = 17,          // to the new host: instance, the UDP port, token
  kFrame_RejoinReply = 18,     // result; then what the new host held for the link
  kFrame_Leave = 19,           // serial: the other end leaves the session
};

struct TDPFrame {
  uint8_t kind = 0;
  uint32_t nonce = 0;
  int32_t result = 0;
  TDPGuid application{}, instance{};
  uint32_t flags = 0, max_players = 0, current_players = 0;
  uint16_t port = 0;
  uint32_t address = 0;  // IPv4, network byte order
  uint64_t token = 0;
  TDPId id = 0;
  TDPId to = 0;
  uint32_t seq = 0;
  std::string name;
  std::vector<uint8_t> data;
};

constexpr uint32_t kDPWire_MaxBody = kDP_MaxMessage + 16;  // the longest body: a message
constexpr uint8_t kDPWire_Magic[4] = {'D', 'P', 'L', 'W'};
constexpr size_t kDPWire_Preface = sizeof kDPWire_Magic + 2;  // magic and version
// The longest answer to a session query (a name of kDP_MaxName bytes): queries are padded to it,
// since a host never answers with more bytes than it was asked with.
constexpr uint32_t kDPWire_MaxEnumReply =
    kDPWire_Preface + 1 + 4 + 16 + 16 + 4 + 4 + 4 + 2 + 2 + kDP_MaxName;

void DPWire_Encode(const TDPFrame& frame, std::vector<uint8_t>& body);
bool DPWire_Decode(const uint8_t* body, size_t size, TDPFrame& frame);

// The magic and this version, as a TCP link begins and a datagram does.
std::vector<uint8_t> DPWire_PrefaceBytes();
// The version that kDPWire_Preface bytes (a datagram's first ones) say: kDPWire_NoVersion when
// they are not the magic; 1 for the first version's datagrams.
uint16_t DPWire_Version(const uint8_t* data, size_t size);

// A TCP frame: the body's byte count, then the body.
std::vector<uint8_t> DPWire_Stream(const TDPFrame& frame);
// Splits whole frames off the front of a TCP byte stream, handing each body to on_body, which
// answers false to leave that frame (and the rest) for later; a frame whose count is 0 or over
// kDPWire_MaxBody is dropped unread (skip counts its bytes still to come, across calls). Returns
// how many bytes were used up.
size_t DPWire_Split(const uint8_t* data, size_t size, uint64_t& skip,
                    const std::function<bool(const uint8_t*, size_t)>& on_body);
// A UDP datagram: the preface, then the body (none: a version notice).
std::vector<uint8_t> DPWire_Datagram(const TDPFrame& frame);
std::vector<uint8_t> DPWire_DatagramNotice();
// False for a datagram of another version or none; see DPWire_Version for which.
bool DPWire_DecodeDatagram(const uint8_t* data, size_t size, TDPFrame& frame);

// A serial frame: end byte, the version, the body and their CRC-32 escaped (no end, escape, XON
// or XOFF byte remains), end byte.
std::vector<uint8_t> DPWire_Serial(const TDPFrame& frame);
std::vector<uint8_t> DPWire_SerialNotice();
// What a serial line brings: the body of every whole frame of this version whose CRC-32 holds
// (on_body answers false to leave it, and the rest, for later), and the version of every frame
// of another one (on_other, with whether it was a notice). Damaged frames and noise are dropped.
struct TDPSerialReader {
  std::function<bool(const uint8_t*, size_t)> on_body;
  std::function<void(uint16_t version, bool notice)> on_other;
};
// Returns how many bytes were used up (the rest begins an unfinished frame, or waits).
size_t DPWire_SerialSplit(const uint8_t* data, size_t size, const TDPSerialReader& reader);
