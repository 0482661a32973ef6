// A byte stream carrying frames, without ever blocking (except Close): a TCP connection with
// length-prefixed frames or a serial line with escaped, checked ones.
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dplay/DPlay_Internal.h"

namespace {

constexpr size_t kKeptCapacity = 256u << 10;  // buffers larger than this are given back when empty

void Trim(std::vector<uint8_t>& buffer) {
  if (buffer.capacity() > kKeptCapacity && buffer.size() < kKeptCapacity / 4)
    std::vector<uint8_t>(buffer.begin(), buffer.end()).swap(buffer);
}

}  // namespace

bool TDPLink::Queue(const TDPFrame& frame) {
  // A link waiting for its game to rejoin keeps what it is given until then.
  if (lost || (fd < 0 && !awaiting)) return false;
  std::vector<uint8_t> bytes = serial ? DPWire_Serial(frame) : DPWire_Stream(frame);
  if (Unsent() + bytes.size() > kDP_LinkOutLimit) return false;
  out.insert(out.end(), bytes.begin(), bytes.end());
  Flush();
  return true;
}

void TDPLink::Flush() {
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

void TDPLink::Read(const std::function<void(const uint8_t*, size_t)>& on_body, size_t budget) {
  uint8_t chunk[65536];
  size_t taken = 0;
  while (!lost && fd >= 0 && taken < budget) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    // The end of a TCP stream, or a serial line hung up (read with VMIN 1 gives 0 only then).
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      lost = hung_up = true;
    } else if (n < 0) {
      if (errno == EINTR) continue;
      break;
    } else {
      in.insert(in.end(), chunk, chunk + n);
      taken += size_t(n);
      if (size_t(n) < sizeof chunk) break;  // all there was, most likely: spare a call
    }
  }
  size_t at = serial ? DPWire_SerialSplit(in.data(), in.size(), on_body)
                     : DPWire_Split(in.data(), in.size(), skip, on_body);
  in.erase(in.begin(), in.begin() + std::ptrdiff_t(at));
  Trim(in);
}

void TDPLink::Close(int timeout_ms) {
  if (fd < 0) return;
  int64_t deadline = DPSock_Milliseconds() + timeout_ms;
  Flush();
  while (!lost && Pending()) {
    int64_t left = deadline - DPSock_Milliseconds();
    if (left <= 0) break;
    DPSock_Wait(fd, true, int(left));
    Flush();
  }
  if (serial) {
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
