/*
 * Holds the camera size tables and the part statement, and turns the board's four default camera
 * words into choices and then into a camera part. Fields that are out of range fall back to each
 * item's default. The camera-word flag bits that ApplyCameraChoices writes are the ones
 * CaptureImageF.cpp tests. The text it writes is what RequestedSizeFromText and
 * TransparentColourOfText read back.
 */
#include "media/camera/CameraSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/Obj.h"

const char kCameraPartStatement[] = "_CommandLine$ = \"*CaptureImage.sys\";\r\n_CommandArg$ = \"\";\r\n\r\n";
const char kCameraPartHint[] = "下側のボタンで録画と一時停止が出来ます。";

// Items 0 to 6 are 4:3; items 7 to 13 are the 16:9 sizes of the same widths.
const std::array<TCameraSize, 14> kCaptureSizes = {{{160, 120},
                                                    {320, 240},
                                                    {640, 480},
                                                    {800, 600},
                                                    {1024, 768},
                                                    {1280, 960},
                                                    {1600, 1200},
                                                    {160, 90},
                                                    {320, 180},
                                                    {640, 360},
                                                    {800, 450},
                                                    {1024, 576},
                                                    {1280, 720},
                                                    {1600, 900}}};
// Item 3 holds 0 x 0 only as a place: ApplyCameraChoices reads the parent's size for it instead.
const std::array<TCameraSize, 7> kDisplaySizes = {
    {{160, 120}, {320, 240}, {640, 480}, {0, 0}, {160, 90}, {320, 180}, {640, 360}}};
const std::array<const char*, 7> kRecordingSizes = {"160x120", "320x240",  "640x480",  "800x600",
                                                   "1024x768", "1280x960", "1600x1200"};

namespace {

constexpr int kParentDisplayItem = 3;

// The shortest decimal form of hundredths.
std::string Hundredths(std::int32_t value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value * 0.01);
  return text;
}

}  // namespace

TCameraChoices ChoicesFromDefaults(const std::array<std::int32_t, 4>& words) {
  TCameraChoices c;
  // A zero flags word reads as kDefaultCameraFlags, 1282 = 0x502: capture item 5 from bits 8-15
  // and display item 2 from bits 0-4.
  const std::uint32_t flags = static_cast<std::uint32_t>(words[0] == 0 ? kDefaultCameraFlags : words[0]);
  c.CaptureItem = static_cast<int>(flags >> 8 & 0xFF);
  if (c.CaptureItem >= static_cast<int>(kCaptureSizes.size())) c.CaptureItem = 5;
  c.DisplayItem = static_cast<int>(flags & 0x1F);
  if (c.DisplayItem >= static_cast<int>(kDisplaySizes.size())) c.DisplayItem = 2;
  c.Transparent = flags & 0x100000;
  c.MirrorLeftRight = flags & 0x400000;
  c.MirrorTopBottom = flags & 0x800000;
  c.MatchScreen = !(flags & 0x1000000);
  // The interval is hundredths in the low 31 bits: 0 means the 0.2 default, and 50 gives "0.5".
  const std::int32_t interval = words[1] & 0x7FFFFFFF;
  c.Interval = interval == 0 ? "0.2" : Hundredths(interval);
  c.Camera = words[2] & 0xFF;
  // The camera is the low byte and the recording item is the high 16 bits less one. A 0 there, or
  // a value past item 6, falls back to item 1. For example, 0x00030001 is camera 1 with recording
  // item 2.
  c.RecordingItem = (static_cast<std::uint32_t>(words[2]) >> 16) - 1;
  if (c.RecordingItem < 0 || c.RecordingItem >= static_cast<int>(kRecordingSizes.size())) c.RecordingItem = 1;
  c.Colour = words[3] == 0 ? 0xFFFFFF : static_cast<std::uint32_t>(words[3]) & 0xFFFFFF;
  return c;
}

// Only ever shrinks one side of each size. Board 800 x 600 turns capture 1280 x 720 into 960 x 720
// and display 640 x 360 into 480 x 360. Board 1600 x 900 turns capture 640 x 480 into 640 x 360.
// Any size of 0 or less leaves all four values untouched.
void MatchScreen(int boardWidth, int boardHeight, int& captureWidth, int& captureHeight, double& displayWidth,
                 double& displayHeight) {
  if (boardWidth <= 0 || boardHeight <= 0 || captureWidth <= 0 || captureHeight <= 0 || displayWidth <= 0 ||
      displayHeight <= 0)
    return;
  const double b = static_cast<double>(boardWidth) / boardHeight;
  const double capture = static_cast<double>(captureWidth) / captureHeight;
  if (b > capture) captureHeight = static_cast<int>(std::trunc(captureWidth / b));
  else if (b < capture) captureWidth = static_cast<int>(std::trunc(captureHeight * b));
  const double display = displayWidth / displayHeight;
  if (b > display) displayHeight = displayWidth / b;
  else if (b < display) displayWidth = displayHeight * b;
}

void ApplyCameraChoices(TObj& part, const TCameraChoices& choices, int boardWidth, int boardHeight) {
  // Shifted into the high byte below, these become 0x0100 for transparent, 0x1000 and 0x2000 for
  // mirroring, and 0x4000 for not matching the screen.
  const std::uint16_t flags = static_cast<std::uint16_t>((choices.Transparent ? 0x01 : 0) |
                                                         (choices.MirrorLeftRight ? 0x10 : 0) |
                                                         (choices.MirrorTopBottom ? 0x20 : 0) |
                                                         (choices.MatchScreen ? 0 : 0x40));
  part.Tag16 = static_cast<std::uint16_t>((choices.Camera & 0xFF) | flags << 8);
  // Any other display item is the size the part is shown at now, any other
  // capture item its own size.
  double displayWidth = part.GetLocalScaleX() * part.Width, displayHeight = part.GetLocalScaleY() * part.Height;
  if (choices.DisplayItem == kParentDisplayItem) {
    const TObj* parent = part.Parent ? part.Parent : &part;
    displayWidth = parent->Width;
    displayHeight = parent->Height;
  } else if (choices.DisplayItem >= 0 && choices.DisplayItem < static_cast<int>(kDisplaySizes.size())) {
    displayWidth = kDisplaySizes[static_cast<std::size_t>(choices.DisplayItem)].Width;
    displayHeight = kDisplaySizes[static_cast<std::size_t>(choices.DisplayItem)].Height;
  }
  int captureWidth = part.Width, captureHeight = part.Height;
  if (choices.CaptureItem >= 0 && choices.CaptureItem < static_cast<int>(kCaptureSizes.size())) {
    captureWidth = kCaptureSizes[static_cast<std::size_t>(choices.CaptureItem)].Width;
    captureHeight = kCaptureSizes[static_cast<std::size_t>(choices.CaptureItem)].Height;
  }
  if (choices.MatchScreen) MatchScreen(boardWidth, boardHeight, captureWidth, captureHeight, displayWidth, displayHeight);
  part.SetSize(captureWidth, captureHeight, nullptr);
  const std::size_t recording =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(choices.RecordingItem, 0)), 0, kRecordingSizes.size() - 1);
  // Example: interval "0.2", recording item 1, capture 1280 x 960 and white give
  // "0.2,320x240,ReqSize=1280,960,TrColor=33554431". Bit 24 keeps black a nonzero number, since
  // TransparentColourOfText reads 0 as white.
  part.Text = choices.Interval + "," + kRecordingSizes[recording] +
              ",ReqSize=" + std::to_string(captureWidth) + "," + std::to_string(captureHeight) +
              ",TrColor=" + std::to_string((choices.Colour & 0xFFFFFF) | 0x1000000);
  part.SetScaleX(displayWidth / part.Width);
  part.SetScaleY(displayHeight / part.Height);
}
