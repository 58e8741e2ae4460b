/*
 * Keeps a registry of executable parts bound to serial devices and moves bytes between those
 * devices and the parts' scripts. Open turns a part's device text into a device path and a sharing
 * key. It then reuses the handle of any registered part with an equal key (case ignored) and an
 * open handle, or opens the device itself. Close detaches a part and closes the handle once no
 * registered part holds it. Poll runs from the main loop as the device poller: it writes each
 * part's queued bytes while the device's output queue is empty, reads input only for the first
 * part holding the handle, and passes that input to Receive, which fills DataLines and fires data
 * events until the script settles.
 */
#include "parts/USBCommF.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "core/TextRules.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "platform/SerialPort.h"
#include "script/RunServices.h"

// The constructor sets this pointer; the destructor clears it only while it still points at that
// link.
TUSBCommF* USBCommF = nullptr;

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\";
// Caps the data events Receive fires for one batch, so a script that keeps changing the count
// cannot hold the poll forever.
constexpr int kMaxConsumeRounds = 100;

// The leading integer as the C library reads it (blanks, a sign, digits);
// 0 when the text does not begin with one.
long LeadingInteger(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A whole line holding a decimal number; 0 for anything else.
long LineNumber(const std::string& line) {
  if (line.empty()) return 0;
  char* end = nullptr;
  const long value = std::strtol(line.c_str(), &end, 10);
  // strtol skips leading blanks, so a line that starts with a blank is turned down here. The end
  // pointer must reach the terminator, so "12a" and "12 " give 0. For example, "-5" gives -5 and "
  // 5" gives 0.
  return end && *end == '\0' && !std::isspace(static_cast<unsigned char>(line[0])) ? value : 0;
}

TExeObjData* ExeData(TObj* part) { return part ? part->GetTypeData<TExeObjData>() : nullptr; }

// The port as the message names it: a Windows port name with its "\\.\".
std::string ShownPort(const std::string& port) {
  // A name that does not start with a slash and has no backslash, such as COM3, gets the prefix;
  // "/dev/ttyUSB0" or a name that already has the prefix is shown as given.
  if (!port.empty() && port[0] != '/' && port.find('\\') == std::string::npos) return kDevicePrefix + port;
  return port;
}

// Two parts share a descriptor only when both the device path and the explicit key match.
std::string SharingKey(const std::string& devicePath, const std::string& key) { return devicePath + "," + key; }

}  // namespace

// A function-local static, so it is made on the first call and destroyed at program exit; its
// destructor closes every registered part.
TUSBCommF& UseUSBCommF() {
  static std::unique_ptr<TUSBCommF> link;
  if (!link) link = std::make_unique<TUSBCommF>();
  return *link;
}

TUSBCommF::TUSBCommF() {
  USBCommF = this;
  SetDevicePoller(this);
}

// Each Close erases one entry, so the loop ends, and each device closes as its last holder leaves.
TUSBCommF::~TUSBCommF() {
  while (!Devices.empty()) Close(Devices.back().Part);
  // The link unregisters itself only if no other poller has taken its place.
  if (DevicePoller() == this) SetDevicePoller(nullptr);
  if (USBCommF == this) USBCommF = nullptr;
}

bool TUSBCommF::Registered(const TObj* part) const {
  return std::any_of(Devices.begin(), Devices.end(), [part](const TEntry& e) { return e.Part == part; });
}

// Only the first holder in registration order gets a result here, so later sharers of a handle
// never read, and each received byte reaches one part.
const TObj* TUSBCommF::Receiver(int handle) const {
  for (const TEntry& entry : Devices)
    if (TExeObjData* data = ExeData(entry.Part); data && data->SerialHandle == handle) return entry.Part;
  return nullptr;
}

void TUSBCommF::Open(TObj* part, const std::string& deviceText) {
  TExeObjData* data = ExeData(part);
  if (!data) return;
  // A part opened again first lets go of what it held.
  if (Registered(part)) Close(part, *data);
  // The part is reset before the data event, so its script sees it unconnected: text "-1" and a
  // data list holding only an empty count line.
  data->SerialHandle = -1;
  data->DeviceText = deviceText;
  data->SendBuffer.clear();
  part->SetText("-1");
  part->DataLines.assign(1, std::string());
  // FireEvent runs script that may delete the part; the TObjRef is null then, and Open stops
  // without registering it.
  const TObjRef self = part;
  part->FireEvent(TChangeCode::Data);
  if (!self) return;
  const TDeviceText split = SplitDeviceText(deviceText);
  const std::string path = SerialDevicePath(split.Port);
  const std::string key = SharingKey(path, split.Key);
  // Only a sharer with an open handle counts, so a registered part whose open failed is never
  // reused.
  const auto shared = std::find_if(Devices.begin(), Devices.end(), [&](const TEntry& e) {
    const TExeObjData* other = ExeData(e.Part);
    return other && other->SerialHandle >= 0 && SameTextIgnoringCase(e.Key, key);
  });
  if (shared != Devices.end()) {
    data->SerialHandle = ExeData(shared->Part)->SerialHandle;
  } else {
    data->SerialHandle = OpenSerialDevice(path, split.Speed);
    // On failure the handle stays -1 and the message names the port, with the device prefix added
    // for a bare Windows name.
    if (data->SerialHandle < 0) PrintPartMessage(part, "USB open error. " + ShownPort(split.Port));
  }
  // Registered also when the open failed: the poll passes it by.
  Devices.push_back({key, part});
}

void TUSBCommF::Close(TObj* part) {
  if (TExeObjData* data = ExeData(part)) Close(part, *data);
}

void TUSBCommF::Close(TObj* part, TExeObjData& data) {
  // The part's link state is cleared even when it is not registered; the device closes only if the
  // part was registered and no remaining entry holds the handle.
  const int handle = data.SerialHandle;
  data.SerialHandle = -1;
  data.DeviceText.clear();
  data.SendBuffer.clear();
  const auto entry = std::find_if(Devices.begin(), Devices.end(), [part](const TEntry& e) { return e.Part == part; });
  if (entry == Devices.end()) return;
  Devices.erase(entry);
  if (handle >= 0 && !Receiver(handle)) CloseSerialDevice(handle);
}

void TUSBCommF::SendByte(TObj* part) {
  TExeObjData* data = ExeData(part);
  if (!data) return;
  // For example, text "300" queues 300 & 0xFF = 44, "-1" queues nothing, and a text with no
  // leading number queues a zero byte.
  const long n = LeadingInteger(part->Text);
  if (n >= 0) data->SendBuffer.push_back(static_cast<std::uint8_t>(n & 0xFF));
}

void TUSBCommF::Poll() {
  // Scripts run by the data events may close or delete parts: each part is
  // taken up only while it is still registered.
  std::vector<TObj*> parts;
  // A snapshot of the parts is taken because Devices may change while their events run.
  parts.reserve(Devices.size());
  for (const TEntry& entry : Devices) parts.push_back(entry.Part);
  for (TObj* part : parts)
    if (Registered(part)) PollPart(part);
}

void TUSBCommF::PollPart(TObj* part) {
  TExeObjData* data = ExeData(part);
  if (!data || data->SerialHandle < 0) return;
  const int handle = data->SerialHandle;
  int input = 0;
  int output = 0;
  // Nothing is sent or read when the queue sizes cannot be read.
  if (!SerialQueues(handle, input, output)) return;
  std::vector<std::uint8_t>& buffer = data->SendBuffer;
  // A buffer larger than kMaxSendBuffer is dropped whole and the text set to "-2". A short write
  // keeps the unwritten rest for the next poll, and a failed write keeps everything.
  if (output == 0 && !buffer.empty()) {
    if (buffer.size() > kMaxSendBuffer) {
      buffer.clear();
      part->SetText("-2");
      return;
    }
    const long written = WriteSerial(handle, buffer.data(), buffer.size());
    if (written < 0) return;
    buffer.erase(buffer.begin(), buffer.begin() + written);
  }
  // Only the receiving part reads, and at most kMaxReadPerPoll bytes per poll.
  if (input <= 0 || Receiver(handle) != part) return;
  std::vector<std::uint8_t> bytes(std::min<std::size_t>(static_cast<std::size_t>(input), kMaxReadPerPoll));
  const long read = ReadSerial(handle, bytes.data(), bytes.size());
  if (read > 0) Receive(part, bytes.data(), static_cast<std::size_t>(read));
}

void TUSBCommF::Receive(TObj* part, const std::uint8_t* bytes, std::size_t count) {
  std::vector<std::string>& lines = part->DataLines;
  if (lines.empty()) return;
  // DataLines[0] holds the count of waiting values, and the values follow one decimal byte per
  // line. A count that is not a number, is negative or is not below the line count is taken as 0.
  long c = LineNumber(lines[0]);
  if (c < 0 || static_cast<std::size_t>(c) >= lines.size()) c = 0;
  // When the new values would go past kMaxWaitingValues, the whole batch is dropped and the text
  // set to "-3".
  if (static_cast<std::size_t>(c) + count > kMaxWaitingValues) {
    part->SetText("-3");
    return;
  }
  // For example, lines "2","7","9" receiving 4 and 5 become "4","7","9","4","5".
  for (std::size_t i = 0; i < count; ++i) lines.push_back(std::to_string(bytes[i]));
  c += static_cast<long>(count);
  lines[0] = std::to_string(c);
  const TObjRef self = part;
  // After each data event, the count the script left (d) says how many values remain. The c - d
  // oldest values after the count line are erased. The loop ends when the script leaves the count
  // unchanged, or after kMaxConsumeRounds events. For example, with c = 4 and the script setting
  // "1", three values go, c becomes 1 and the event fires again.
  for (int round = 0; round < kMaxConsumeRounds; ++round) {
    part->FireEvent(TChangeCode::Data);
    if (!self) return;
    std::vector<std::string>& now = part->DataLines;
    const long d = now.empty() ? 0 : std::max(0L, LineNumber(now[0]));
    if (d == c) break;
    // The oldest values go.
    const std::size_t drop = c > d ? static_cast<std::size_t>(c - d) : 0;
    // If the script raised the count, nothing is erased and the new count is simply taken.
    const std::size_t available = now.size() > 1 ? now.size() - 1 : 0;
    if (drop > 0 && available > 0)
      now.erase(now.begin() + 1, now.begin() + 1 + static_cast<std::ptrdiff_t>(std::min(drop, available)));
    c = d;
  }
  std::vector<std::string>& now = part->DataLines;
  if (now.empty()) return;
  // Lines beyond the final count are cut, so the list ends as the count line plus at most that
  // many values.
  const std::size_t keep = static_cast<std::size_t>(std::max(0L, LineNumber(now[0])));
  if (now.size() > keep + 1) now.resize(keep + 1);
}
