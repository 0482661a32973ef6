// Serial lines through termios: raw bytes, non-blocking, with the line settings a game names.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/dplay/DPlay_Internal.h"

namespace {

struct TBaud {
  uint32_t rate;
  speed_t speed;
};

// The rates a game can name that termios has a speed for.
constexpr TBaud kBauds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},    {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},  {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

bool Settings(termios& t, uint32_t baud, uint32_t stop_bits, uint32_t parity, uint32_t flow) {
  const TBaud* rate = nullptr;
  for (const TBaud& b : kBauds)
    if (b.rate == baud) rate = &b;
  if (!rate || stop_bits > 2 || parity > 4 || flow > 4) return false;
  cfmakeraw(&t);
  cfsetispeed(&t, rate->speed);
  cfsetospeed(&t, rate->speed);
  t.c_cflag |= CLOCAL | CREAD;
  // One and a half stop bits exist for 5-bit characters only: eight bits take two.
  if (stop_bits > 0) t.c_cflag |= CSTOPB;
  if (parity > 0) t.c_cflag |= PARENB;
  if (parity == 1 || parity == 3) t.c_cflag |= PARODD;
  if (parity >= 3) t.c_cflag |= CMSPAR;
  if (flow == 1) t.c_iflag |= IXON | IXOFF;
  // Linux has no DTR handshake: DTR stays raised while the line is open.
  if (flow == 2 || flow == 4) t.c_cflag |= CRTSCTS;
  t.c_cc[VMIN] = 1;  // a read of 0 bytes then means the line hung up
  t.c_cc[VTIME] = 0;
  return true;
}

}  // namespace

int DPSerial_Open(const std::string& device, uint32_t baud, uint32_t stop_bits, uint32_t parity,
                  uint32_t flow) {
  termios t{};
  if (device.empty() || !Settings(t, baud, stop_bits, parity, flow)) return -1;
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isatty(fd) || tcsetattr(fd, TCSANOW, &t) != 0) {
    close(fd);
    return -1;
  }
  tcflush(fd, TCIOFLUSH);
  return fd;
}

TDPResult TDPState::Serial_Initialize(const std::vector<TDPAddressPart>& parts) {
  const TDPAddressPart* com = DPAddress_Find(parts, kDPAID_ComPort);
  const TDPAddressPart* device = DPAddress_Find(parts, kDPAID_ComDevice);
  if (!com || com->data.size() != 20) return kDP_InvalidParams;
  uint32_t v[5];
  for (int i = 0; i < 5; i++) {
    const uint8_t* p = &com->data[size_t(i) * 4];
    v[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  std::string path;
  if (device) {
    path = DPAddress_Text(*device);
  } else if (v[0] >= 1 && v[0] <= 256) {
    path = "/dev/ttyS" + std::to_string(v[0] - 1);
  }
  serial_fd = DPSerial_Open(path, v[1], v[2], v[3], v[4]);
  if (serial_fd < 0) return kDP_NoConnection;
  initialized = true;
  return kDP_Ok;
}
