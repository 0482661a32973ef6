// Serial rates that termios has no speed for, set through termios2 with BOTHER. Kept apart:
// the kernel's termios2 header cannot stand beside the C library's termios.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include "platform/dplay/DPlay_Internal.h"

bool DPSerial_SetRate(int fd, uint32_t baud) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = t.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &t) == 0 && ioctl(fd, TCGETS2, &t) == 0 && t.c_ospeed == baud;
}

uint32_t DPSerial_Rate(int fd) {
  termios2 t{};
  return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}
