// A TCP connection carrying length-prefixed frames, without ever blocking (except Close).
#include <sys/socket.h>
#include <cerrno>

#include "platform/dplay/DPlay_Internal.h"

bool TDPLink::Queue(const TDPFrame& frame) {
  if (lost || fd < 0) return false;
  std::vector<uint8_t> bytes = DPWire_Stream(frame);
  if (out.size() - out_done + bytes.size() > kDP_LinkOutLimit) return false;
  out.insert(out.end(), bytes.begin(), bytes.end());
  Flush();
  return true;
}

void TDPLink::Flush() {
  while (!lost && fd >= 0 && Pending()) {
    ssize_t n = send(fd, out.data() + out_done, out.size() - out_done, MSG_NOSIGNAL);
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
  } else if (out_done > (1u << 20)) {
    out.erase(out.begin(), out.begin() + std::ptrdiff_t(out_done));
    out_done = 0;
  }
}

void TDPLink::Read(const std::function<void(const uint8_t*, size_t)>& on_body, size_t budget) {
  uint8_t chunk[65536];
  size_t taken = 0;
  while (!lost && fd >= 0 && taken < budget) {
    ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      lost = true;
    } else if (n < 0) {
      if (errno == EINTR) continue;
      break;
    } else {
      in.insert(in.end(), chunk, chunk + n);
      taken += size_t(n);
      if (size_t(n) < sizeof chunk) break;  // all there was, most likely: spare a call
    }
  }
  size_t at = DPWire_Split(in.data(), in.size(), skip, on_body);
  in.erase(in.begin(), in.begin() + std::ptrdiff_t(at));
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
  // Unread bytes would turn the close into a reset that can cost the peer what we sent.
  shutdown(fd, SHUT_WR);
  uint8_t chunk[4096];
  while (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
  }
  DPSock_Close(fd);
  in.clear();
  out.clear();
  out_done = 0;
  skip = 0;
}
