/*
 * Sets a serial line's input and output speed to any baud value through the kernel's termios2
 * ioctls.
 */
#include "platform/SerialRate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetArbitrarySerialRate(int handle, long baud) {
  if (baud <= 0 || baud > 0x7FFFFFFFL) return false;
  struct termios2 line {};
  if (::ioctl(handle, TCGETS2, &line) != 0) return false;
  // BOTHER makes the kernel take the rate from c_ispeed and c_ospeed.
  line.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  line.c_ispeed = static_cast<speed_t>(baud);
  line.c_ospeed = static_cast<speed_t>(baud);
  return ::ioctl(handle, TCSETS2, &line) == 0;
}
