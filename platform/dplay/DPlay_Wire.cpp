/*
 * Turns a TDPFrame into bytes and back for three carriers: TCP streams, UDP datagrams and serial
 * lines. One template, Walk, lists the fields of each kind and runs with either TWriter or
 * TReader, so both directions share one layout. The carrier functions wrap the body that
 * DPWire_Encode appends, and hand received bodies to their callers or to DPWire_Decode. The two
 * split functions keep no buffer: the caller removes the bytes reported as used and passes the
 * rest again with more data behind it.
 */
#include "platform/dplay/DPlay_Wire.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

// Has the same method names as TReader so that Walk compiles with either. It takes references it
// does not change, and ok stays true because writing refuses nothing.
struct TWriter {
  std::vector<uint8_t>& out;
  bool ok = true;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  template <typename T>
  void Int(T& v) {
    // Shifting makes the order independent of the machine: a 16-bit 0x1234 is written as 34 12.
    for (size_t i = 0; i < sizeof(T); i++) out.push_back(uint8_t(uint64_t(v) >> (8 * i)));
  }
  void Guid(TDPGuid& g) { Bytes(g.data(), g.size()); }
  void Text(std::string& s) {
    // Cut to the limit that TReader::Text enforces, so an overlong name arrives shortened instead
    // of making the whole frame undecodable.
    uint16_t n = uint16_t(s.size() < kDP_MaxName ? s.size() : kDP_MaxName);
    Int(n);
    Bytes(s.data(), n);
  }
  void Rest(std::vector<uint8_t>& data) {
    Bytes(data.data(), data.size() < kDP_MaxMessage ? data.size() : kDP_MaxMessage);
  }
};

// Reads from borrowed bytes, which must outlive it. The first failure clears ok and later reads
// then do nothing, so Walk needs to test it only once, at the end.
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
  // Leaves v unchanged when too few bytes remain.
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
    // The announced length is checked against the bytes really left before anything is copied, so
    // a false count cannot read past the body.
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
  // Changing the order or width of a field changes the wire form. Rest has to come last in a kind,
  // since the reader gives it everything that remains.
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
      io.Int(f.seq);
      io.Rest(f.data);
      break;
    case kFrame_Ack: io.Rest(f.data); break;
    case kFrame_Successor:
      io.Int(f.flags);
      io.Int(f.max_players);
      io.Int(f.id);
      io.Text(f.name);
      io.Rest(f.data);
      break;
    case kFrame_SuccessorReady: io.Int(f.port); break;
    case kFrame_SuccessorIs:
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
    case kFrame_KeepAlive:
    case kFrame_HostLeaving:
    case kFrame_Leave: break;
    default: return false;
  }
  return io.ok;
}

}  // namespace

// Appends without clearing body; DPWire_Datagram and SerialFrame rely on this to keep the version
// bytes already in front.
void DPWire_Encode(const TDPFrame& frame, std::vector<uint8_t>& body) {
  body.push_back(frame.kind);
  TWriter w{body};
  Walk(w, const_cast<TDPFrame&>(frame));  // the writer only reads
}

bool DPWire_Decode(const uint8_t* body, size_t size, TDPFrame& frame) {
  if (size == 0 || size > kDPWire_MaxBody) return false;
  // Decoded into a local frame, so the caller's frame is untouched on failure and fields that the
  // kind does not carry have their defaults on success.
  TDPFrame f;
  f.kind = body[0];
  TReader r{body + 1, size - 1};
  if (!Walk(r, f) || r.left != 0) return false;
  frame = std::move(f);
  return true;
}

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint8_t kFirstMagic[4] = {'D', 'P', 'L', '1'};

}  // namespace

std::vector<uint8_t> DPWire_PrefaceBytes() {
  std::vector<uint8_t> out(std::begin(kDPWire_Magic), std::end(kDPWire_Magic));
  PutU16(out, kDPWire_Version);
  return out;
}

// The old magic is tested first because it has no version field and needs only its four bytes. For
// the current one, the bytes D P L W 02 00 give 2.
uint16_t DPWire_Version(const uint8_t* data, size_t size) {
  if (size >= sizeof kFirstMagic && std::memcmp(data, kFirstMagic, sizeof kFirstMagic) == 0)
    return 1;
  if (size < kDPWire_Preface || std::memcmp(data, kDPWire_Magic, sizeof kDPWire_Magic) != 0)
    return kDPWire_NoVersion;
  return uint16_t(data[4] | data[5] << 8);
}

std::vector<uint8_t> DPWire_Stream(const TDPFrame& frame) {
  std::vector<uint8_t> body;
  DPWire_Encode(frame, body);
  // One allocation of the whole frame, the count written in front.
  std::vector<uint8_t> out(4 + body.size());
  uint32_t n = uint32_t(body.size());
  // Low byte first, as GetU32 reads it: a body of 300 bytes starts with 2C 01 00 00.
  for (int i = 0; i < 4; i++) out[size_t(i)] = uint8_t(n >> (8 * i));
  std::copy(body.begin(), body.end(), out.begin() + 4);
  return out;
}

size_t DPWire_Split(const uint8_t* data, size_t size, uint64_t& skip,
                    const std::function<bool(const uint8_t*, size_t)>& on_body) {
  size_t at = 0;
  for (;;) {
    // Finishes dropping a refused frame begun earlier. With skip at 1000 and 600 bytes given, all
    // 600 are used and 400 remain for the next call, so skip must be kept for each stream.
    if (skip > 0) {
      size_t drop = size_t(std::min<uint64_t>(skip, size - at));
      at += drop;
      skip -= drop;
      if (skip > 0) return at;
    }
    if (size - at < 4) return at;
    const uint8_t* p = data + at;
    uint32_t length = GetU32(p);
    // Only the count is consumed here and the loop drops the body as it arrives, so an oversized
    // frame never has to be buffered. A count of 0 costs just its four bytes.
    if (length == 0 || length > kDPWire_MaxBody) {
      at += 4;
      skip = length;
      continue;
    }
    // at still points to the count, so an incomplete or declined frame is seen again from its
    // start on the next call.
    if (size - at - 4 < length || !on_body(p + 4, length)) return at;
    at += 4 + length;
  }
}

std::vector<uint8_t> DPWire_Datagram(const TDPFrame& frame) {
  std::vector<uint8_t> out = DPWire_PrefaceBytes();
  DPWire_Encode(frame, out);
  return out;
}

std::vector<uint8_t> DPWire_DatagramNotice() { return DPWire_PrefaceBytes(); }

bool DPWire_DecodeDatagram(const uint8_t* data, size_t size, TDPFrame& frame) {
  // A matching version also proves that the whole preface is there, so the subtraction below
  // cannot wrap.
  if (DPWire_Version(data, size) != kDPWire_Version) return false;
  return DPWire_Decode(data + kDPWire_Preface, size - kDPWire_Preface, frame);
}

// ---- serial lines ----

namespace {

constexpr uint8_t kSerialEnd = 0xC0, kSerialEscape = 0xDB;
constexpr size_t kSerialCheck = 2 + 4;  // the version before a body and the CRC-32 after it

// Flipping bit 0x20 turns these four into E0, FB, 31 and 33, none of which is special, so an end
// byte on the line can only be a frame boundary. A C0 in the body travels as DB E0.
bool SerialSpecial(uint8_t b) {
  return b == kSerialEnd || b == kSerialEscape || b == 0x11 || b == 0x13;
}

// Version, body (none for a notice) and CRC-32, escaped between end bytes.
std::vector<uint8_t> SerialFrame(const TDPFrame* frame) {
  std::vector<uint8_t> body;
  PutU16(body, kDPWire_Version);
  if (frame) DPWire_Encode(*frame, body);
  // Computed before escaping, over the version and body together, so the receiver must unescape
  // before it checks.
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

}  // namespace

std::vector<uint8_t> DPWire_Serial(const TDPFrame& frame) { return SerialFrame(&frame); }

std::vector<uint8_t> DPWire_SerialNotice() { return SerialFrame(nullptr); }

// used stays just behind the last end byte dealt with, and each new end byte closes the stretch
// from there. The opening end byte of a frame closes an empty stretch or line noise, which is
// dropped, so noise between frames does not spoil the next one.
size_t DPWire_SerialSplit(const uint8_t* data, size_t size, const TDPSerialReader& reader) {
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
    if (body.size() < kSerialCheck || body.size() > kDPWire_MaxBody + kSerialCheck) {
      used = at + 1;
      continue;
    }
    size_t n = body.size() - 4;
    // The CRC is checked before the version is read; otherwise a damaged frame could be reported
    // as coming from a peer of another version.
    if (uint32_t(crc32(0L, body.data(), uInt(n))) != GetU32(&body[n])) {
      used = at + 1;
      continue;
    }
    uint16_t version = uint16_t(body[0] | body[1] << 8);
    if (version != kDPWire_Version) {
      // n counts the version and body, so 2 means a notice without a body. A notice of this
      // version is consumed silently.
      if (reader.on_other) reader.on_other(version, n == 2);
    } else if (n > 2 && reader.on_body && !reader.on_body(body.data() + 2, n - 2)) {
      return used;  // the frame waits, from its end byte on
    }
    used = at + 1;
  }
  // Noise without an end byte cannot grow without bound.
  if (size - used > 2 * (kDPWire_MaxBody + kSerialCheck) + 2) used = size;
  return used;
}
