// The serial link of executable parts over pseudo-terminals.

#include "parts/USBCommF.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "platform/Settings.h"
#include "storage/FileM.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

namespace {

// A pseudo-terminal: the test plays the device at the master end.
struct TPty {
  // Opens a master and slave pair; if openpty fails, Path stays empty and SetUp stops the test on
  // it. The master is made non-blocking so ReadAll can drain it without waiting. The slave is set
  // raw so bytes such as 0x00 or 0x2C pass without translation or echo.
  TPty() {
    char name[256] = {};
    if (openpty(&Master, &Slave, name, nullptr, nullptr) != 0) return;
    Path = name;
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    termios raw{};
    tcgetattr(Slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(Slave, TCSANOW, &raw);
    // The link opens the device itself, for itself alone.
    close(Slave);
  }
  // Only the master is left to close, because the constructor already closed the slave.
  ~TPty() {
    if (Master >= 0) close(Master);
  }
  // Drains whatever the device end holds now. A non-blocking read of an empty master returns -1,
  // and that ends the loop just as 0 does, so the result is empty when nothing has arrived.
  std::vector<std::uint8_t> ReadAll() const {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    for (;;) {
      const ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }
  // What the device end has received once count bytes came (the line
  // discipline carries them over on its own time), or when the wait ended.
  std::vector<std::uint8_t> Read(std::size_t count) const {
    std::vector<std::uint8_t> bytes;
    // Each ReadAll empties the master, so the bytes are gathered across the polls. The result can
    // hold more than count, or fewer if the wait gave up.
    WaitUntil([&] {
      const std::vector<std::uint8_t> more = ReadAll();
      bytes.insert(bytes.end(), more.begin(), more.end());
      return bytes.size() >= count;
    });
    return bytes;
  }
  // As an ASSERT in a void helper, a short write fails the test and returns from this helper only.
  void Send(const std::vector<std::uint8_t>& bytes) const {
    ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int Master = -1;
  int Slave = -1;
  std::string Path;
};

// F_GETFD fails on a descriptor that is not open, so this tells whether the link has closed its
// handle.
bool IsOpenDescriptor(int handle) { return handle >= 0 && fcntl(handle, F_GETFD) != -1; }

class SerialLink : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME is pointed at the temporary directory before any setting is written, and the
  // old value is kept for TearDown. The settings serial.COM3 and serial.COM4 then name the two
  // pseudo-terminals, so parts can open them by those port names.
  void SetUp() override {
    if (const char* old = getenv("XDG_CONFIG_HOME")) OldHome = old;
    setenv("XDG_CONFIG_HOME", dir.Path.c_str(), 1);
    ASSERT_FALSE(pty.Path.empty());
    ASSERT_TRUE(WriteSetting("serial.COM3", pty.Path));
    ASSERT_TRUE(WriteSetting("serial.COM4", second.Path));
    root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  }
  // The parts go first, while the link still exists. The old XDG_CONFIG_HOME is then put back, or
  // the variable is removed if there was none before.
  void TearDown() override {
    root.reset();
    if (OldHome) setenv("XDG_CONFIG_HOME", OldHome->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }

  // Each part is a child of root with the executable kind; Data reaches its TExeObjData.
  TObj* NewPart(const std::string& name) { return new TObj(root.get(), name, kKindExe, 0); }
  static TExeObjData& Data(TObj* part) { return *part->GetTypeData<TExeObjData>(); }
  // As TextsBecomeBytes shows, SendByte only queues the byte in the part's SendBuffer; the byte is
  // written when the link is next polled.
  void Send(TObj* part, const std::string& text) {
    part->Text = text;
    link.SendByte(part);
  }
  // Polls the link until the part's data list is as expected: what the
  // device sent reaches the link when the line discipline passes it on.
  void PollUntil(TObj* part, const std::vector<std::string>& lines) {
    WaitUntil([&] {
      link.Poll();
      return part->DataLines == lines;
    });
    // WaitUntil's outcome is not checked, so this line is what reports the list if the wait ended
    // first.
    EXPECT_EQ(part->DataLines, lines);
  }

  TTempDir dir;
  std::optional<std::string> OldHome;
  TPty pty;
  TPty second;
  TFileM fileM{64};
  TUSBCommF link;
  std::unique_ptr<TObj> root;
};

// The text after the colon is split at its first comma. The speed is the number before it, with
// spaces trimmed, and the key is what follows the comma. Without a comma the key is the whole text
// after the colon, or the port itself when there is no colon. A negative or non-numeric speed
// gives 0, and a trailing comma gives an empty key.
TEST(DeviceText, PortSpeedAndKey) {
  struct TCase {
    const char* text;
    const char* port;
    long speed;
    const char* key;
  };
  const TCase cases[] = {
      {"COM3:9600", "COM3", 9600, "9600"},
      {"COM3", "COM3", 0, "COM3"},
      {"\\\\.\\COM12:19200,a", "\\\\.\\COM12", 19200, "a"},
      {"/dev/ttyUSB0: 115200 ,k", "/dev/ttyUSB0", 115200, "k"},
      {"COM1:-5", "COM1", 0, "-5"},
      {"COM1:fast,", "COM1", 0, ""},
      {"", "", 0, ""},
  };
  for (const TCase& c : cases) {
    const TDeviceText split = SplitDeviceText(c.text);
    EXPECT_EQ(split.Port, c.port) << c.text;
    EXPECT_EQ(split.Speed, c.speed) << c.text;
    EXPECT_EQ(split.Key, c.key) << c.text;
  }
}

// Lower-case com3 still finds the COM3 mapping. The line is set to 8 data bits, with no parity,
// one stop bit and no hardware flow. The registered key uses the mapped path, not the name: path +
// ",9600".
TEST_F(SerialLink, MappedPortOpensAtItsSpeed) {
  TObj* part = NewPart("a");
  link.Open(part, "com3:9600");
  const int handle = Data(part).SerialHandle;
  ASSERT_TRUE(IsOpenDescriptor(handle));
  termios line{};
  ASSERT_EQ(tcgetattr(handle, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B9600));
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(part->Text, "-1");
  EXPECT_EQ(part->DataLines, std::vector<std::string>{""});
  ASSERT_EQ(link.Devices.size(), 1u);
  EXPECT_EQ(link.Devices[0].Key, pty.Path + ",9600");
}

TEST_F(SerialLink, BarePortKeepsItsRate) {
  TObj* part = NewPart("a");
  {
    const int fd = open(pty.Path.c_str(), O_RDWR | O_NOCTTY);
    termios line{};
    tcgetattr(fd, &line);
    cfsetspeed(&line, B2400);
    tcsetattr(fd, TCSANOW, &line);
    close(fd);
  }
  link.Open(part, "\\\\.\\COM3");
  termios line{};
  ASSERT_EQ(tcgetattr(Data(part).SerialHandle, &line), 0);
  EXPECT_EQ(cfgetospeed(&line), static_cast<speed_t>(B2400));
}

// A name with no mapping opens nothing, giving handle -1, but the part is still registered. A byte
// sent to it stays queued after Poll.
TEST_F(SerialLink, UnmappedPortStaysRegisteredAndSilent) {
  TObj* part = NewPart("a");
  link.Open(part, "COM9:9600");
  EXPECT_EQ(Data(part).SerialHandle, -1);
  EXPECT_EQ(link.Devices.size(), 1u);
  Send(part, "1");
  link.Poll();
  EXPECT_EQ(Data(part).SendBuffer.size(), 1u);
}

// Each text becomes one byte, taken modulo 256, so 65 gives 0x41 and 300 gives 0x2C. "x" and "0"
// both give 0x00, and " 7abc" gives 7. "-1" sends nothing, so six texts yield five bytes.
TEST_F(SerialLink, TextsBecomeBytes) {
  TObj* part = NewPart("a");
  link.Open(part, pty.Path + ":9600");
  for (const char* text : {"65", "300", "x", "0", "-1", " 7abc"}) Send(part, text);
  link.Poll();
  EXPECT_EQ(pty.Read(5), (std::vector<std::uint8_t>{0x41, 0x2C, 0x00, 0x00, 0x07}));
  EXPECT_TRUE(Data(part).SendBuffer.empty());
}

TEST_F(SerialLink, ReceivedBytesWaitInTheDataList) {
  TObj* part = NewPart("a");
  link.Open(part, "COM3");
  pty.Send({1, 2, 3});
  PollUntil(part, {"3", "1", "2", "3"});
  pty.Send({200});
  PollUntil(part, {"4", "1", "2", "3", "200"});
}

// Receive is called directly, without any device, so the data list rules are tried on their own.
TEST_F(SerialLink, LineZeroCountsTheValuesKept) {
  TObj* part = NewPart("a");
  // One value waits; the lines after it are left over from before and go.
  part->DataLines = {"1", "5", "6", "7"};
  const std::uint8_t bytes[] = {9, 10, 11};
  link.Receive(part, bytes, 3);
  EXPECT_EQ(part->DataLines, (std::vector<std::string>{"4", "5", "6", "7", "9"}));
  // A count beyond the list counts as none waiting.
  part->DataLines = {"17", "5"};
  link.Receive(part, bytes, 2);
  EXPECT_EQ(part->DataLines, (std::vector<std::string>{"2", "5", "9"}));
  part->DataLines = {"x"};
  link.Receive(part, bytes, 1);
  EXPECT_EQ(part->DataLines, (std::vector<std::string>{"1", "9"}));
  // Without line 0 nothing is taken.
  part->DataLines.clear();
  link.Receive(part, bytes, 1);
  EXPECT_TRUE(part->DataLines.empty());
}

// 65537 queued bytes are more than the link takes. The whole buffer is dropped, Text becomes -2,
// and nothing reaches the device. Exactly 65536 bytes are taken; they may need several polls, so
// the loop polls and reads until all of them have arrived.
TEST_F(SerialLink, OverfullSendBufferIsDiscarded) {
  TObj* part = NewPart("a");
  link.Open(part, "COM3");
  Data(part).SendBuffer.assign(65537, 0x55);
  link.Poll();
  EXPECT_EQ(part->Text, "-2");
  EXPECT_TRUE(Data(part).SendBuffer.empty());
  EXPECT_TRUE(pty.ReadAll().empty());

  Data(part).SendBuffer.assign(65536, 0x55);
  std::size_t received = 0;
  WaitUntil([&] {
    link.Poll();
    received += pty.ReadAll().size();
    return received >= 65536;
  });
  EXPECT_EQ(received, 65536u);
  EXPECT_TRUE(Data(part).SendBuffer.empty());
}

TEST_F(SerialLink, WaitingValuesAreLimited) {
  TObj* part = NewPart("a");
  part->DataLines.assign(63001, "0");
  part->DataLines[0] = "63000";
  const std::vector<std::uint8_t> many(4096, 1);
  link.Receive(part, many.data(), many.size());
  EXPECT_EQ(part->Text, "-3");
  EXPECT_EQ(part->DataLines.size(), 63001u);
  part->Text.clear();
  link.Receive(part, many.data(), 2536);
  EXPECT_EQ(part->Text, "");
  EXPECT_EQ(part->DataLines.size(), 65537u);
  EXPECT_EQ(part->DataLines[0], "65536");
}

// The two mapped paths differ, so the same speed still gives two devices, and b's byte reaches
// only the second terminal.
TEST_F(SerialLink, TwoPortsWithOneSpeedOpenTwoDevices) {
  TObj* a = NewPart("a");
  TObj* b = NewPart("b");
  link.Open(a, "COM3:9600");
  link.Open(b, "COM4:9600");
  ASSERT_TRUE(IsOpenDescriptor(Data(a).SerialHandle));
  ASSERT_TRUE(IsOpenDescriptor(Data(b).SerialHandle));
  EXPECT_NE(Data(a).SerialHandle, Data(b).SerialHandle);
  Send(b, "66");
  link.Poll();
  EXPECT_EQ(second.Read(1), std::vector<std::uint8_t>{0x42});
  EXPECT_TRUE(pty.ReadAll().empty());
}

// Both texts name COM3. Although the speeds and keys differ, the second part gets the handle the
// first opened, while each part keeps its own entry in Devices.
TEST_F(SerialLink, SharedDeviceStaysOpenUntilTheLastPartLeaves) {
  TObj* a = NewPart("a");
  TObj* b = NewPart("b");
  link.Open(a, "COM3:9600,k");
  link.Open(b, "com3:4800,K");
  const int handle = Data(a).SerialHandle;
  ASSERT_TRUE(IsOpenDescriptor(handle));
  EXPECT_EQ(Data(b).SerialHandle, handle);
  EXPECT_EQ(link.Devices.size(), 2u);
  // Each sends its own bytes; the part that opened the device receives.
  Send(a, "1");
  Send(b, "2");
  link.Poll();
  link.Poll();
  EXPECT_EQ(pty.Read(2), (std::vector<std::uint8_t>{1, 2}));
  pty.Send({9});
  PollUntil(a, {"1", "9"});
  EXPECT_EQ(b->DataLines, std::vector<std::string>{""});

  // Closing one sharer keeps the descriptor open for the other. Closing the last one closes it and
  // leaves no entry behind.
  link.Close(a);
  EXPECT_TRUE(IsOpenDescriptor(handle));
  // The part left receives now.
  pty.Send({8});
  PollUntil(b, {"1", "8"});
  link.Close(b);
  EXPECT_FALSE(IsOpenDescriptor(handle));
  EXPECT_TRUE(link.Devices.empty());
}

// Deleting the part from its page closes the device and drops its registration with no explicit
// Close.
TEST_F(SerialLink, DeletedPartClosesItsDevice) {
  TObj* part = NewPart("a");
  link.Open(part, "COM3");
  const int handle = Data(part).SerialHandle;
  ASSERT_TRUE(IsOpenDescriptor(handle));
  part->DeleteFromPage(-1, nullptr);
  EXPECT_TRUE(link.Devices.empty());
  EXPECT_FALSE(IsOpenDescriptor(handle));
}

}  // namespace
