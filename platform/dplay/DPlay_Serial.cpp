// Serial lines through termios: raw bytes, non-blocking, with the line settings a game names, and
// the modem-control lines; the line of a modem, which answers AT commands before it is opened.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/dplay/DPlay_Internal.h"
#include "platform/dplay/DPlay_Testing.h"

namespace {

struct TBaud {
  uint32_t rate;
  speed_t speed;  // B0: none in termios, set through termios2
};

// The rates a game can name.
constexpr TBaud kBauds[] = {{110, B110},       {300, B300},      {600, B600},       {1200, B1200},
                            {2400, B2400},     {4800, B4800},    {9600, B9600},     {14400, B0},
                            {19200, B19200},   {38400, B38400},  {56000, B0},       {57600, B57600},
                            {115200, B115200}, {128000, B0},     {230400, B230400}, {256000, B0},
                            {460800, B460800}, {921600, B921600}};

constexpr uint32_t kFlowDtr = 3, kFlowRtsDtr = 4;
constexpr uint32_t kModemBaud = 57600, kModemFlow = 2;  // RTS/CTS, as modems want

std::function<bool(int, unsigned long, int&)> test_lines;

void Settings(termios& t, const TBaud& rate, uint32_t stop_bits, uint32_t parity, uint32_t flow) {
  cfmakeraw(&t);
  speed_t speed = rate.speed != B0 ? rate.speed : B38400;  // replaced by the exact rate below
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cflag |= CLOCAL | CREAD;
  // One and a half stop bits exist for 5-bit characters only: eight bits take two.
  if (stop_bits > 0) t.c_cflag |= CSTOPB;
  if (parity > 0) t.c_cflag |= PARENB;
  if (parity == 1 || parity == 3) t.c_cflag |= PARODD;
  if (parity >= 3) t.c_cflag |= CMSPAR;
  if (flow == 1) t.c_iflag |= IXON | IXOFF;
  if (flow == 2 || flow == kFlowRtsDtr) t.c_cflag |= CRTSCTS;
  t.c_cc[VMIN] = 1;  // a read of 0 bytes then means the line hung up
  t.c_cc[VTIME] = 0;
}

bool Lines(int fd, unsigned long request, int& bits) {
  if (test_lines) return test_lines(fd, request, bits);
  return ioctl(fd, request, &bits) == 0;
}

}  // namespace

void DP_Test_SetModemLines(std::function<bool(int fd, unsigned long request, int& bits)> lines) {
  test_lines = std::move(lines);
}

bool DPSerial_GetLines(int fd, int& bits) { return fd >= 0 && Lines(fd, TIOCMGET, bits); }

bool DPSerial_SetLines(int fd, int bits, bool raise) {
  return fd >= 0 && Lines(fd, raise ? TIOCMBIS : TIOCMBIC, bits);
}

int DPSerial_Open(const std::string& device, uint32_t baud, uint32_t stop_bits, uint32_t parity,
                  uint32_t flow) {
  const TBaud* rate = nullptr;
  for (const TBaud& b : kBauds)
    if (b.rate == baud) rate = &b;
  termios t{};
  if (device.empty() || !rate || stop_bits > 2 || parity > 4 || flow > 4) return -1;
  Settings(t, *rate, stop_bits, parity, flow);
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (!isatty(fd) || tcsetattr(fd, TCSANOW, &t) != 0 ||
      (rate->speed == B0 && !DPSerial_SetRate(fd, baud))) {
    close(fd);
    return -1;
  }
  tcflush(fd, TCIOFLUSH);
  // DTR flow control: DTR raised says that we take bytes (writes wait for DSR, in the link).
  if (flow == kFlowDtr || flow == kFlowRtsDtr) DPSerial_SetLines(fd, TIOCM_DTR, true);
  return fd;
}

TDPResult TDPState::Serial_Initialize(const std::vector<TDPAddressPart>& parts) {
  const TDPAddressPart* com = DPAddress_Find(parts, kDPAID_ComPort);
  const TDPAddressPart* device = DPAddress_Find(parts, kDPAID_ComDevice);
  if (!com || com->data.size() != 20) return kDP_InvalidParams;
  uint32_t v[5];
  for (int i = 0; i < 5; i++) v[i] = DP_GetU32(&com->data[size_t(i) * 4]);
  std::string path;
  if (device) {
    path = DPAddress_Text(*device);
  } else if (v[0] >= 1 && v[0] <= 256) {
    path = "/dev/ttyS" + std::to_string(v[0] - 1);
  }
  serial_fd = DPSerial_Open(path, v[1], v[2], v[3], v[4]);
  if (serial_fd < 0) return kDP_NoConnection;
  serial_dtr_flow = v[4] == kFlowDtr || v[4] == kFlowRtsDtr;
  initialized = true;
  return kDP_Ok;
}

TDPResult TDPState::Modem_Initialize(const std::vector<TDPAddressPart>& parts) {
  const TDPAddressPart* name = DPAddress_Find(parts, kDPAID_Modem);
  const TDPAddressPart* number = DPAddress_Find(parts, kDPAID_Phone);
  if (!number) return kDP_InvalidParams;
  // A modem is named by its device: a path, a name under /dev, or none for /dev/modem.
  std::string device = name ? DPAddress_Text(*name) : std::string();
  if (device.empty()) device = "modem";
  if (device[0] != '/') device = "/dev/" + device;
  int fd = DPSerial_Open(device, kModemBaud, 0, 0, kModemFlow);
  if (fd < 0) return kDP_NoConnection;
  auto answering = std::make_unique<TDPModem>(fd);
  if (!answering->Start()) {
    close(fd);
    return kDP_NoConnection;
  }
  serial_fd = fd;
  modem = std::move(answering);
  phone = DPAddress_Text(*number);
  initialized = true;
  return kDP_Ok;
}
