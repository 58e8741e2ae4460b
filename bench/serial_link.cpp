// The serial link's share of a main-loop tick: four serial parts on four
// pseudo-terminals at 115200 baud, each sending the bytes a 10 ms tick
// carries at that rate (115) and receiving as many back from its device,
// which echoes them. Peer: the same queue checks, writes and reads done
// straight on the four descriptors, with no parts, lists or scripts.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/PartKinds.h"
#include "parts/USBCommF.h"
#include "platform/SerialPort.h"
#include "storage/FileM.h"

namespace {

constexpr int kParts = 4;
// At 115200 baud and ten line bits to a byte, a 10 ms tick carries 11520 × 0.01 = 115.2 bytes,
// rounded down to 115.
constexpr std::size_t kBytesPerTick = 115;

// One pseudo-terminal pair. The master end plays the device and stays open here. The slave end is
// set raw so that bytes pass unchanged, then closed, and the code under test reopens it by Path.
// If openpty fails, Master stays -1 and Path stays empty.
struct TDevice {
  int Master = -1;
  std::string Path;
  TDevice() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&Master, &slave, name, nullptr, nullptr) != 0) return;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    close(slave);
    // Non-blocking, so that Echo returns at once when nothing has arrived instead of stalling the
    // pass.
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    Path = name;
  }
  ~TDevice() {
    if (Master >= 0) close(Master);
  }
  // The device answers what it got.
  void Echo() const {
    std::uint8_t buffer[4096];
    // A read that returns 0 or -1 (nothing waiting) writes nothing back. A tick's 115 bytes fit
    // well within the 4096-byte buffer.
    const ssize_t n = read(Master, buffer, sizeof buffer);
    if (n > 0) benchmark::DoNotOptimize(write(Master, buffer, static_cast<std::size_t>(n)));
  }
};

void BM_SerialPollFourParts(benchmark::State& state) {
  TFileM files{64};
  RegisterPartKinds();
  TUSBCommF link;
  std::array<TDevice, kParts> devices;
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  std::vector<TObj*> parts;
  for (int i = 0; i < kParts; ++i) {
    TObj* part = new TObj(root.get(), "s" + std::to_string(i), kKindExe, 0);
    // The device is named as the slave path followed by ":115200", which is the baud rate the part
    // opens it at.
    link.Open(part, devices[static_cast<std::size_t>(i)].Path + ":115200");
    auto* data = part->GetTypeData<TExeObjData>();
    // An early return leaves the parts already made to root, which frees them.
    if (!data || data->SerialHandle < 0) {
      state.SkipWithError("no pseudo-terminal");
      return;
    }
    parts.push_back(part);
  }
  for (auto _ : state) {
    for (TObj* part : parts) {
      // Refilled on every pass, so that each Poll has a full tick's bytes to write for every part.
      part->GetTypeData<TExeObjData>()->SendBuffer.assign(kBytesPerTick, 0x55);
      // The script takes what arrived.
      part->DataLines.assign(1, "0");
    }
    link.Poll();
    // The echoes come after the poll, so their bytes are read by the next pass's Poll.
    for (const TDevice& device : devices) device.Echo();
  }
  root.reset();
}

void BM_SerialRawFourDescriptors(benchmark::State& state) {
  std::array<TDevice, kParts> devices;
  std::array<int, kParts> handles{};
  for (int i = 0; i < kParts; ++i) {
    handles[static_cast<std::size_t>(i)] = OpenSerialDevice(devices[static_cast<std::size_t>(i)].Path, 115200);
    if (handles[static_cast<std::size_t>(i)] < 0) state.SkipWithError("no pseudo-terminal");
  }
  const std::vector<std::uint8_t> out(kBytesPerTick, 0x55);
  std::vector<std::uint8_t> in(4096);
  for (auto _ : state) {
    for (int handle : handles) {
      int input = 0, output = 0;
      SerialQueues(handle, input, output);
      // It writes only when the output queue is empty, so that unsent bytes never pile up from
      // pass to pass.
      if (output == 0) benchmark::DoNotOptimize(WriteSerial(handle, out.data(), out.size()));
      // It reads no more than the count waiting, capped at the buffer's 4096 bytes.
      if (input > 0) benchmark::DoNotOptimize(ReadSerial(handle, in.data(), std::min<std::size_t>(in.size(), static_cast<std::size_t>(input))));
    }
    for (const TDevice& device : devices) device.Echo();
  }
  for (int handle : handles) CloseSerialDevice(handle);
}

}  // namespace

BENCHMARK(BM_SerialPollFourParts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialRawFourDescriptors)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    // Both times are in microseconds, so 500 is the 0.5 ms goal, and dividing by 1000 prints them
    // in milliseconds.
    if (const auto poll = reporter.Against("BM_SerialPollFourParts", "BM_SerialRawFourDescriptors");
        poll && poll->Ours > 0)
      PrintGoal("25 serial: one tick's poll of 4 serial parts at 115200 baud under 0.5 ms",
                Figure(poll->Ours / 1000.0, 3, "ms"), "raw syscalls " + Figure(poll->Peer / 1000.0, 3, "ms"),
                poll->Ratio(), poll->Ours < 500.0);
  });
}
