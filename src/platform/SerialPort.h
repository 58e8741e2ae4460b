#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Serial devices over termios. A port is a device path ("/dev/ttyUSB0") or
// a Windows port name "COMn" (any case, with or without "\\.\" in front),
// which the setting "serial.COMn" maps to a device path.

// A serial part's device text split: the port before the first ":", the speed before the
// first "," of the rest (its leading integer; 0 keeps the device's rate)
// and the sharing key after that ",".
struct TDeviceText {
  std::string Port;
  long Speed = 0;
  std::string Key;
};
TDeviceText SplitDeviceText(const std::string& text);

// The device path of a port; empty when a COM port has no mapping.
std::string SerialDevicePath(const std::string& port);

// Opens the device for this program alone, raw, 8 data bits, no parity, one
// stop bit, no hardware flow control, RTS raised; baud above 0 sets the
// rate, else the device keeps its own. The descriptor, or -1.
int OpenSerialDevice(const std::string& path, long baud);
void CloseSerialDevice(int handle);

// Bytes waiting to be read and bytes not yet sent; false on an error.
bool SerialQueues(int handle, int& input, int& output);
// The bytes written or read now (0 when the device would block), -1 on an error.
long WriteSerial(int handle, const std::uint8_t* bytes, std::size_t count);
long ReadSerial(int handle, std::uint8_t* bytes, std::size_t count);
