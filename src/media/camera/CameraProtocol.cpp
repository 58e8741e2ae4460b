/*
 * Turns camera messages into CaptureImage family requests and back, and builds and reads the
 * switch that starts a camera server. A client message puts its shown and size flags in WParam and
 * either a code or a packed size word in LParam. A server message puts the camera number in the
 * high 16 bits of WParam and the code in the low 16, with LParam 0. Because each decoder refuses
 * integers or text it does not expect, a message of one direction fails the other's decoder.
 */
#include "media/camera/CameraProtocol.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/FamilyLink.h"

namespace {

// Bits of a client message's first integer.
constexpr std::uint32_t kShownBit = 1;
constexpr std::uint32_t kSizeBit = 2;

// The code's 32-bit pattern as it travels: Register (-2) becomes 0xFFFFFFFE and Unregister (-1)
// becomes 0xFFFFFFFF.
std::uint32_t Word(TCameraCode code) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(code)); }

// Whole-string integer read: spaces are trimmed at both ends, then the rest must be one base-10
// number that fits in long long. "12" and " 12 " pass; "", "1x" and "+1" fail.
bool ParseInt(const std::string& text, long long& value) {
  std::size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  if (a == b) return false;
  const char* first = text.data() + a;
  const char* last = text.data() + b;
  const auto result = std::from_chars(first, last, value);
  return result.ec == std::errc() && result.ptr == last;
}

}  // namespace

TFamilyRequest EncodeClientMessage(const TCameraClientMessage& message) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::CaptureImage;
  request.WParam = message.Shown ? kShownBit : 0;
  switch (message.Kind) {
    case TCameraClientMessage::TKind::Register: request.LParam = Word(TCameraCode::Register); break;
    case TCameraClientMessage::TKind::Unregister: request.LParam = Word(TCameraCode::Unregister); break;
    // Size sets the second WParam bit and packs width and height into LParam, so 640 x 480 travels
    // as 0x028001E0.
    case TCameraClientMessage::TKind::Size:
      request.WParam |= kSizeBit;
      request.LParam = PackSizeWord(message.Width, message.Height);
      break;
  }
  return request;
}

bool DecodeClientMessage(const TFamilyRequest& request, TCameraClientMessage& message) {
  if (request.Kind != TFamilyMessage::CaptureImage || (request.WParam & ~(kShownBit | kSizeBit)) != 0 ||
      !request.Text.empty())
    return false;
  message = {};
  message.Shown = (request.WParam & kShownBit) != 0;
  // The size bit decides the kind before LParam is looked at. A size word with a 0 half comes from
  // no PackSizeWord and is refused.
  if (request.WParam & kSizeBit) {
    message.Kind = TCameraClientMessage::TKind::Size;
    UnpackSizeWord(request.LParam, message.Width, message.Height);
    return message.Width > 0 && message.Height > 0;
  }
  if (request.LParam == Word(TCameraCode::Register)) {
    message.Kind = TCameraClientMessage::TKind::Register;
    return true;
  }
  if (request.LParam == Word(TCameraCode::Unregister)) {
    message.Kind = TCameraClientMessage::TKind::Unregister;
    return true;
  }
  return false;
}

TFamilyRequest EncodeServerMessage(const TCameraServerMessage& message) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::CaptureImage;
  // Camera number in the high 16 bits, code in the low 16: camera 3 with FrameReady gives
  // 0x0003CA77.
  request.WParam = static_cast<std::uint32_t>(message.Camera) << 16 | (Word(message.Code) & 0xFFFF);
  return request;
}

bool DecodeServerMessage(const TFamilyRequest& request, TCameraServerMessage& message) {
  if (request.Kind != TFamilyMessage::CaptureImage || request.LParam != 0 || !request.Text.empty()) return false;
  const std::uint32_t code = request.WParam & 0xFFFF;
  if (code != Word(TCameraCode::FrameReady) && code != Word(TCameraCode::SetupFailed)) return false;
  message.Code = static_cast<TCameraCode>(code);
  message.Camera = static_cast<int>(request.WParam >> 16);
  return true;
}

std::uint32_t PackSizeWord(long long width, long long height) {
  // Each side is held to 1..65535 before shifting, so 0 or a negative becomes 1, 70000 becomes
  // 65535, and neither half can spill into the other.
  const auto clamp = [](long long v) { return static_cast<std::uint32_t>(std::clamp<long long>(v, 1, 65535)); };
  return clamp(width) << 16 | clamp(height);
}

void UnpackSizeWord(std::uint32_t word, int& width, int& height) {
  width = static_cast<int>(word >> 16);
  height = static_cast<int>(word & 0xFFFF);
}

std::string CameraStartSwitch(std::uint32_t client, int camera, int width, int height) {
  return "/*2" + std::to_string(client) + "," + std::to_string(camera) + "," + std::to_string(width) + "," +
         std::to_string(height) + ",10";
}

// At most six comma-separated fields are read; a sixth field, or any field that is not a whole
// integer, leaves the request invalid. Example: "1234,0,640,480,10" gives client 1234, camera 0,
// 640 x 480 and interval 10.
TCameraStartRequest ParseCameraStart(const std::string& fields) {
  std::vector<long long> values;
  std::size_t start = 0;
  while (values.size() <= 5) {
    const std::size_t comma = fields.find(',', start);
    long long value = 0;
    if (!ParseInt(fields.substr(start, comma == std::string::npos ? std::string::npos : comma - start), value))
      return {};
    values.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (values.size() != 5 || values[0] < 0 || values[0] > 0xFFFFFFFFLL || values[1] < 0 ||
      values[1] > kMaxCameraNumber || values[2] < 1 || values[2] > 65535 || values[3] < 1 || values[3] > 65535 ||
      values[4] < -0x80000000LL || values[4] > 0x7FFFFFFF)
    return {};
  TCameraStartRequest request;
  request.Valid = true;
  request.Client = static_cast<std::uint32_t>(values[0]);
  request.Camera = static_cast<int>(values[1]);
  request.Width = static_cast<int>(values[2]);
  request.Height = static_cast<int>(values[3]);
  request.Interval = static_cast<int>(values[4]);
  return request;
}

bool FindCameraStartSwitch(const std::string& commandLine, std::string& fields) {
  const std::size_t slash = commandLine.find('/');
  if (slash == std::string::npos || commandLine.compare(slash + 1, 2, "*2") != 0) return false;
  const std::size_t end = commandLine.find(' ', slash);
  fields = commandLine.substr(slash + 3, end == std::string::npos ? std::string::npos : end - slash - 3);
  return true;
}
