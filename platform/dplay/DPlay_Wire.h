#pragma once
// The session service's own wire form. A frame body is its kind byte and the kind's fields
// (little-endian; a text is a 16-bit byte count and the bytes; data is the rest of the body). On
// TCP each body follows its 32-bit byte count; on UDP a datagram is the magic "DPL1" and one
// body; on a serial line each body and its CRC-32 are escaped between two end bytes. Decoding is
// exact: a truncated body, trailing bytes, an unknown kind, a text over kDP_MaxName or data over
// kDP_MaxMessage are refused.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dplay/DPlay.h"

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
  kFrame_Message = 10,       // TCP or UDP: id (the sender), to, data
  // Moving the host role (TCP):
  kFrame_HostMigrate = 11,  // to the successor: the session, id (the next free id), data (the
                            // other players: 32-bit id and 64-bit token each)
  kFrame_HostReady = 12,    // from the successor: result, port (where it now hosts)
  kFrame_HostMoved = 13,    // to the others: id (the new host's player), address, port
  kFrame_Rejoin = 14,       // to the new host: instance, the UDP port, token
  kFrame_RejoinReply = 15,  // result; then what the new host held for the link
  kFrame_Leave = 16,        // serial: the other end leaves the session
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
  std::string name;
  std::vector<uint8_t> data;
};

constexpr uint32_t kDPWire_MaxBody = kDP_MaxMessage + 16;  // the longest body: a message
constexpr uint8_t kDPWire_Magic[4] = {'D', 'P', 'L', '1'};
// The longest answer to a session query (a name of kDP_MaxName bytes): queries are padded to it,
// since a host never answers with more bytes than it was asked with.
constexpr uint32_t kDPWire_MaxEnumReply = 4 + 1 + 4 + 16 + 16 + 4 + 4 + 4 + 2 + 2 + kDP_MaxName;

void DPWire_Encode(const TDPFrame& frame, std::vector<uint8_t>& body);
bool DPWire_Decode(const uint8_t* body, size_t size, TDPFrame& frame);

// A TCP frame: the body's byte count, then the body.
std::vector<uint8_t> DPWire_Stream(const TDPFrame& frame);
// Splits whole frames off the front of a TCP byte stream, handing each body to on_body; a frame
// whose count is 0 or over kDPWire_MaxBody is dropped unread (skip counts its bytes still to
// come, across calls). Returns how many bytes were used up.
size_t DPWire_Split(const uint8_t* data, size_t size, uint64_t& skip,
                    const std::function<void(const uint8_t*, size_t)>& on_body);
// A UDP datagram: the magic, then the body; decoding checks the magic.
std::vector<uint8_t> DPWire_Datagram(const TDPFrame& frame);
bool DPWire_DecodeDatagram(const uint8_t* data, size_t size, TDPFrame& frame);

// A serial frame: end byte, the body and its CRC-32 escaped (no end, escape, XON or XOFF byte
// remains), end byte.
std::vector<uint8_t> DPWire_Serial(const TDPFrame& frame);
// Hands the body of every whole serial frame whose CRC-32 holds to on_body; damaged frames and
// noise are dropped. Returns how many bytes were used up (the rest begins an unfinished frame).
size_t DPWire_SerialSplit(const uint8_t* data, size_t size,
                          const std::function<void(const uint8_t*, size_t)>& on_body);
