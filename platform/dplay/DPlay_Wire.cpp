#include "platform/dplay/DPlay_Wire.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

struct TWriter {
  std::vector<uint8_t>& out;
  bool ok = true;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  template <typename T>
  void Int(T& v) {
    for (size_t i = 0; i < sizeof(T); i++) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
  }
  void Guid(TDPGuid& g) { Bytes(g.data(), g.size()); }
  void Text(std::string& s) {
    uint16_t n = uint16_t(s.size() < kDP_MaxName ? s.size() : kDP_MaxName);
    Int(n);
    Bytes(s.data(), n);
  }
  void Rest(std::vector<uint8_t>& data) {
    Bytes(data.data(), data.size() < kDP_MaxMessage ? data.size() : kDP_MaxMessage);
  }
};

struct TReader {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  bool Take(void* to, size_t n) {
    if (!ok || n > left) return ok = false;
    if (n) std::memcpy(to, p, n);
    p += n;
    left -= n;
    return true;
  }
  template <typename T>
  void Int(T& v) {
    uint8_t b[sizeof(T)];
    if (!Take(b, sizeof(T))) return;
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); i++) x |= uint64_t(b[i]) << (8 * i);
    v = T(x);
  }
  void Guid(TDPGuid& g) { Take(g.data(), g.size()); }
  void Text(std::string& s) {
    uint16_t n = 0;
    Int(n);
    if (!ok || n > kDP_MaxName || n > left) {
      ok = false;
      return;
    }
    s.assign(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
  }
  void Rest(std::vector<uint8_t>& data) {
    if (!ok || left > kDP_MaxMessage) {
      ok = false;
      return;
    }
    data.assign(p, p + left);
    p += left;
    left = 0;
  }
};

// The fields of each kind, in their order on the wire: one list for both directions.
template <typename IO>
bool Walk(IO& io, TDPFrame& f) {
  switch (f.kind) {
    case kFrame_EnumRequest:
      io.Guid(f.application);
      io.Int(f.nonce);
      io.Rest(f.data);
      break;
    case kFrame_EnumReply:
      io.Int(f.nonce);
      io.Guid(f.instance);
      io.Guid(f.application);
      io.Int(f.flags);
      io.Int(f.max_players);
      io.Int(f.current_players);
      io.Int(f.port);
      io.Text(f.name);
      break;
    case kFrame_Join:
      io.Guid(f.application);
      io.Guid(f.instance);
      io.Int(f.port);
      break;
    case kFrame_JoinReply:
      io.Int(f.result);
      io.Int(f.token);
      break;
    case kFrame_CreatePlayer:
      io.Int(f.nonce);
      io.Text(f.name);
      break;
    case kFrame_PlayerCreated:
      io.Int(f.nonce);
      io.Int(f.result);
      io.Int(f.id);
      break;
    case kFrame_PlayerAdded:
      io.Int(f.id);
      io.Text(f.name);
      break;
    case kFrame_DestroyPlayer:
    case kFrame_PlayerRemoved: io.Int(f.id); break;
    case kFrame_Message:
      io.Int(f.id);
      io.Int(f.to);
      io.Rest(f.data);
      break;
    case kFrame_HostMigrate:
      io.Int(f.flags);
      io.Int(f.max_players);
      io.Int(f.id);
      io.Text(f.name);
      io.Rest(f.data);
      break;
    case kFrame_HostReady:
      io.Int(f.result);
      io.Int(f.port);
      break;
    case kFrame_HostMoved:
      io.Int(f.id);
      io.Int(f.address);
      io.Int(f.port);
      break;
    case kFrame_Rejoin:
      io.Guid(f.instance);
      io.Int(f.port);
      io.Int(f.token);
      break;
    case kFrame_RejoinReply: io.Int(f.result); break;
    case kFrame_Leave: break;
    default: return false;
  }
  return io.ok;
}

}  // namespace

void DPWire_Encode(const TDPFrame& frame, std::vector<uint8_t>& body) {
  body.push_back(frame.kind);
  TWriter w{body};
  Walk(w, const_cast<TDPFrame&>(frame));  // the writer only reads
}

bool DPWire_Decode(const uint8_t* body, size_t size, TDPFrame& frame) {
  if (size == 0 || size > kDPWire_MaxBody) return false;
  TDPFrame f;
  f.kind = body[0];
  TReader r{body + 1, size - 1};
  if (!Walk(r, f) || r.left != 0) return false;
  frame = std::move(f);
  return true;
}

std::vector<uint8_t> DPWire_Stream(const TDPFrame& frame) {
  std::vector<uint8_t> out(4);
  DPWire_Encode(frame, out);
  uint32_t n = uint32_t(out.size() - 4);
  for (int i = 0; i < 4; i++) out[size_t(i)] = uint8_t(n >> (8 * i));
  return out;
}

size_t DPWire_Split(const uint8_t* data, size_t size, uint64_t& skip,
                    const std::function<void(const uint8_t*, size_t)>& on_body) {
  size_t at = 0;
  for (;;) {
    if (skip > 0) {
      size_t drop = size_t(std::min<uint64_t>(skip, size - at));
      at += drop;
      skip -= drop;
      if (skip > 0) return at;
    }
    if (size - at < 4) return at;
    const uint8_t* p = data + at;
    uint32_t length =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    if (length == 0 || length > kDPWire_MaxBody) {
      at += 4;
      skip = length;
      continue;
    }
    if (size - at - 4 < length) return at;
    on_body(p + 4, length);
    at += 4 + length;
  }
}

std::vector<uint8_t> DPWire_Datagram(const TDPFrame& frame) {
  std::vector<uint8_t> out(std::begin(kDPWire_Magic), std::end(kDPWire_Magic));
  DPWire_Encode(frame, out);
  return out;
}

bool DPWire_DecodeDatagram(const uint8_t* data, size_t size, TDPFrame& frame) {
  if (size < sizeof kDPWire_Magic || std::memcmp(data, kDPWire_Magic, sizeof kDPWire_Magic) != 0)
    return false;
  return DPWire_Decode(data + sizeof kDPWire_Magic, size - sizeof kDPWire_Magic, frame);
}

// ---- serial lines ----

namespace {

constexpr uint8_t kSerialEnd = 0xC0, kSerialEscape = 0xDB;

bool SerialSpecial(uint8_t b) {
  return b == kSerialEnd || b == kSerialEscape || b == 0x11 || b == 0x13;
}

}  // namespace

std::vector<uint8_t> DPWire_Serial(const TDPFrame& frame) {
  std::vector<uint8_t> body;
  DPWire_Encode(frame, body);
  uLong crc = crc32(0L, body.data(), uInt(body.size()));
  for (int i = 0; i < 4; i++) body.push_back(uint8_t(crc >> (8 * i)));
  std::vector<uint8_t> out = {kSerialEnd};
  for (uint8_t b : body) {
    if (SerialSpecial(b)) {
      out.push_back(kSerialEscape);
      b ^= 0x20;
    }
    out.push_back(b);
  }
  out.push_back(kSerialEnd);
  return out;
}

size_t DPWire_SerialSplit(const uint8_t* data, size_t size,
                          const std::function<void(const uint8_t*, size_t)>& on_body) {
  size_t used = 0;
  std::vector<uint8_t> body;
  for (size_t at = 0; at < size; at++) {
    if (data[at] != kSerialEnd) continue;
    body.clear();
    bool escaped = false;
    for (size_t i = used; i < at; i++) {
      uint8_t b = data[i];
      if (b == kSerialEscape) {
        escaped = true;
        continue;
      }
      body.push_back(escaped ? uint8_t(b ^ 0x20) : b);
      escaped = false;
    }
    used = at + 1;
    if (body.size() < 5 || body.size() > kDPWire_MaxBody + 4) continue;
    size_t n = body.size() - 4;
    uLong crc = crc32(0L, body.data(), uInt(n));
    uint32_t sent = uint32_t(body[n]) | uint32_t(body[n + 1]) << 8 | uint32_t(body[n + 2]) << 16 |
                    uint32_t(body[n + 3]) << 24;
    if (uint32_t(crc) == sent) on_body(body.data(), n);
  }
  // Noise without an end byte cannot grow without bound.
  if (size - used > 2 * (kDPWire_MaxBody + 4) + 2) used = size;
  return used;
}
