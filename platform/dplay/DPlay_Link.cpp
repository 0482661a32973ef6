// A byte stream carrying frames, without ever blocking (except Close): a TCP connection with
// its preface and length-prefixed frames, or a serial line with escaped, checked ones.
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kKeptCapacity = 256u << 10;  // buffers larger than this are given back when empty
constexpr int kNoticeInterval = 1000;         // serial: version notices at most this often

void Trim(std::vector<uint8_t>& buffer) {
  if (buffer.capacity() > kKeptCapacity && buffer.size() < kKeptCapacity / 4)
    std::vector<uint8_t>(buffer.begin(), buffer.end()).swap(buffer);
}

}  // namespace

void TDPBucket::Refill(int64_t now, double per_second, double burst) {
  if (now > last) tokens = std::min(burst, tokens + double(now - last) * per_second / 1000.0);
  last = now;
}

bool TDPLink::Queue(const TDPFrame& frame) {
  // A link waiting for its game to rejoin keeps what it is given until then.
  if (lost || (fd < 0 && !awaiting)) return false;
  std::vector<uint8_t> bytes = serial ? DPWire_Serial(frame) : DPWire_Stream(frame);
  if (Unsent() + bytes.size() > kDP_LinkOutLimit) return false;
  said = DPSock_Milliseconds();
  QueueBytes(bytes);
  return true;
}

void TDPLink::QueueBytes(const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
  Flush();
}

void TDPLink::Flush() {
  // DTR flow control: the other end takes bytes while it raises our DSR.
  int lines = 0;
  if (dtr_flow && DPSerial_GetLines(fd, lines) && !(lines & TIOCM_DSR)) return;
  while (!lost && fd >= 0 && Pending()) {
    ssize_t n = serial ? write(fd, out.data() + out_done, out.size() - out_done)
                       : send(fd, out.data() + out_done, out.size() - out_done, MSG_NOSIGNAL);
    if (n > 0) {
      out_done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) lost = true;
      break;
    }
  }
  if (out_done == out.size()) {
    out.clear();
    out_done = 0;
    Trim(out);
  } else if (out_done > (1u << 20)) {
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(out_done));
    out_done = 0;
  }
}

void TDPLink::Read(const std::function<void(const uint8_t*, size_t)>& on_body) {
  uint8_t chunk[65536];
  while (!lost && fd >= 0 && in.size() < kDP_LinkInLimit) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // The end of a TCP stream, or a serial line hung up (read with VMIN 1 gives 0 only then).
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      lost = hung_up = true;
    } else if (n < 0) {
      if (errno == EINTR) continue;
      break;
    } else {
      in.insert(in.end(), chunk, chunk + n);
      heard = DPSock_Milliseconds();
      if (size_t(n) < sizeof chunk) break;  // all there was, most likely: spare a call
    }
  }
  size_t at = 0;
  if (!serial && !preface) {
    if (in.size() < kDPWire_Preface) return;
    uint16_t version = DPWire_Version(in.data(), in.size());
    if (version != kDPWire_Version) {
      other = true;
      other_version = version;
      lost = true;
      return;
    }
    preface = true;
    at = kDPWire_Preface;
  }
  auto take = [&](const uint8_t* body, size_t size) {
    if (!Take(size)) return false;
    on_body(body, size);
    return true;
  };
  if (serial) {
    TDPSerialReader reader{take, [&](uint16_t version, bool notice) {
                             other = true;
                             other_version = version;
                             int64_t now = DPSock_Milliseconds();
                             if (!notice && now - noticed >= kNoticeInterval) {
                               noticed = now;
                               QueueBytes(DPWire_SerialNotice());
                             }
                           }};
    at += DPWire_SerialSplit(in.data() + at, in.size() - at, reader);
  } else {
    at += DPWire_Split(in.data() + at, in.size() - at, skip, take);
  }
  in.erase(in.begin(), in.begin() + std::ptrdiff_t(at));
  Trim(in);
}

void TDPLink::Refill(int64_t now) {
  take_frames.Refill(now, kDP_TakeFrames, kDP_TakeFrameBurst);
  take_bytes.Refill(now, kDP_TakeBytes, kDP_TakeByteBurst);
}

bool TDPLink::Take(size_t size) {
  if (!limited) return true;
  if (take_frames.tokens < 1 || take_bytes.tokens < double(size)) return false;
  take_frames.tokens -= 1;
  take_bytes.tokens -= double(size);
  return true;
}

void TDPLink::KeepAlive(int64_t now) {
  if (now - said < kDP_KeepAliveInterval) return;
  TDPFrame alive;
  alive.kind = kFrame_KeepAlive;
  Queue(alive);
}

void TDPLink::SetReceiving(bool on) {
  if (!dtr_flow || on == receiving) return;
  if (DPSerial_SetLines(fd, TIOCM_DTR, on)) receiving = on;
}

void TDPLink::Close(int timeout_ms) {
  if (fd < 0) return;
  int64_t deadline = DPSock_Milliseconds() + timeout_ms;
  Flush();
  while (!lost && Pending()) {
    int64_t left = deadline - DPSock_Milliseconds();
    if (left <= 0) break;
    DPSock_Wait(fd, true, int(std::min<int64_t>(left, 10)));
    Flush();
  }
  if (serial) {
    SetReceiving(true);
    fd = -1;  // the line stays open for the connection
  } else {
    // Unread bytes would turn the close into a reset that can cost the peer what we sent.
    shutdown(fd, SHUT_WR);
    uint8_t chunk[4096];
    while (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
    DPSock_Close(fd);
  }
  in.clear();
  out.clear();
  out_done = 0;
  skip = 0;
}
