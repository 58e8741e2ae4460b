/*
 * Turns a serial part's device text into a port, a speed and a key, resolves the port to a device
 * path (COM names through the settings), and drives the opened descriptor with plain termios and
 * ioctl calls. SplitDeviceText and SerialDevicePath come before OpenSerialDevice; its descriptor
 * is then polled with SerialQueues and moved with the non-blocking ReadSerial and WriteSerial
 * until CloseSerialDevice.
 */
#include "platform/SerialPort.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/Settings.h"
#include "platform/SerialRate.h"

namespace {

// The C string holds the four characters backslash, backslash, dot, backslash; sizeof also counts
// its terminator, hence the - 1 where it is stripped.
constexpr char kDevicePrefix[] = "\\\\.\\";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "COM" and a number, the Windows name of a serial port.
bool IsComName(const std::string& name) {
  // At least one digit must follow, so "COM" alone is refused while "com12" passes.
  if (name.size() < 4 || Upper(name.substr(0, 3)) != "COM") return false;
  for (std::size_t i = 3; i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// The leading integer as the C library reads it (blanks, a sign, digits);
// 0 when the text does not begin with one.
long LeadingSpeed(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

}  // namespace

TDeviceText SplitDeviceText(const std::string& text) {
  TDeviceText split;
  std::string rest = text;
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    split.Port = text.substr(0, colon);
    rest = text.substr(colon + 1);
  } else {
    split.Port = text;
  }
  std::string speed = rest;
  // Without a ',' the key is the whole rest: "COM3:9600,a" gives port COM3, speed 9600 and key a,
  // but "COM3:9600" gives key "9600". With no ':' at all the whole text is the rest too.
  split.Key = rest;
  if (const std::size_t comma = rest.find(','); comma != std::string::npos) {
    speed = rest.substr(0, comma);
    split.Key = rest.substr(comma + 1);
  }
  // A negative or unreadable speed becomes 0, which leaves the device's own rate.
  split.Speed = std::max(0L, LeadingSpeed(speed));
  return split;
}

std::string SerialDevicePath(const std::string& port) {
  if (!port.empty() && port[0] == '/') return port;
  std::string name = port;
  // Example: "\\.\com7" becomes "com7" and is looked up as the setting "serial.COM7"; an absolute
  // path has already been returned as it is.
  if (name.rfind(kDevicePrefix, 0) == 0) name.erase(0, sizeof(kDevicePrefix) - 1);
  if (!IsComName(name)) return {};
  return ReadSetting("serial." + Upper(name));
}

int OpenSerialDevice(const std::string& path, long baud) {
  if (path.empty()) return -1;
  // O_NONBLOCK keeps open from waiting on the modem lines and makes later reads and writes return
  // at once.
  const int handle = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) return -1;
  termios line{};
  if (::ioctl(handle, TIOCEXCL) != 0 || ::tcgetattr(handle, &line) != 0) {
    ::close(handle);
    return -1;
  }
  ::cfmakeraw(&line);
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  // A rate cfsetspeed refuses leaves standardRate false; tcsetattr still runs first, so it cannot
  // overwrite the rate set after it.
  const bool standardRate = baud <= 0 || ::cfsetspeed(&line, static_cast<speed_t>(baud)) == 0;
  if (::tcsetattr(handle, TCSANOW, &line) != 0) {
    ::close(handle);
    return -1;
  }
  // A rate termios has no constant for goes through the kernel's own.
  if (!standardRate && !SetArbitrarySerialRate(handle, baud)) {
    ::close(handle);
    return -1;
  }
  // Devices without modem lines (a pty) refuse this; the line stays usable.
  int rts = TIOCM_RTS;
  ::ioctl(handle, TIOCMBIS, &rts);
  return handle;
}

void CloseSerialDevice(int handle) {
  if (handle >= 0) ::close(handle);
}

bool SerialQueues(int handle, int& input, int& output) {
  input = output = 0;
  return ::ioctl(handle, FIONREAD, &input) == 0 && ::ioctl(handle, TIOCOUTQ, &output) == 0;
}

long WriteSerial(int handle, const std::uint8_t* bytes, std::size_t count) {
  const ssize_t n = ::write(handle, bytes, count);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

long ReadSerial(int handle, std::uint8_t* bytes, std::size_t count) {
  const ssize_t n = ::read(handle, bytes, count);
  if (n >= 0) return n;
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}
