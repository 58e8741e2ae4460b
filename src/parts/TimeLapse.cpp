/*
 * Parses a camera part's time-lapse text into settings, steps a recording that saves compressed
 * frames into numbered streams, and builds and hit-tests the button strip drawn over the part's
 * bottom-left corner. TTimeLapse keeps the start clock and the next tick. Each Step at or past the
 * tick saves a frame while fewer than kMaxRecordedFrames are stored, then moves the tick to the
 * next whole interval counted from Start. The host given to SetTimeLapseHost is held in a single
 * file-wide pointer that PostFinishRecording, RenderingOffScreen and RecordingClock forward to.
 * TStripOverlay pastes a strip onto a picture and restores the covered pixels when it is
 * destroyed.
 */
#include "parts/TimeLapse.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/Glyph.h"
#include "core/Img.h"
#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

constexpr double kMinInterval = 0.01;
constexpr std::int32_t kMinFrameWidth = 160;
constexpr std::int32_t kMinFrameHeight = 120;
constexpr int kFrameQuality = 100;
constexpr int kStripScreenHeight = 64;
constexpr std::uint32_t kStripGrey = 0xE0E0E0E0;
constexpr std::uint32_t kStripRed = 0xE0FF0000;
constexpr std::uint32_t kStripGreen = 0xE0008000;
constexpr std::uint32_t kLabelRed = 0x00FF0000;
constexpr std::uint32_t kLabelBlack = 0;

// The leading decimal number of text (sign, digits, point, fraction,
// exponent); 0 when there is none.
double LeadingNumber(const std::string& text) {
  // Finds the extent of the number first and then converts exactly that text with strtod. For
  // example, " 0.5,320x240" converts "0.5", and "3e" converts only "3" because the exponent has no
  // digits. Text with no digits before or after the point gives 0.
  std::size_t i = 0;
  const auto digit = [&](std::size_t at) { return at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); };
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  if (!any) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (digit(e)) {
      while (digit(e)) ++e;
      i = e;
    }
  }
  const double value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
  // An overflowing exponent such as "1e999" gives infinity from strtod and is returned as 0.
  return std::isfinite(value) ? value : 0;
}

// A side read from the text: raised to least, then lowered to most.
std::int32_t FrameSide(double value, std::int32_t least, std::int32_t most) {
  // The value is truncated and raised to least, then capped at most, with most taken as at least
  // 1. So a part smaller than least still wins: a value of 100 with least 160 and most 120 gives
  // 120.
  const double raised = std::max(std::trunc(value), static_cast<double>(least));
  return static_cast<std::int32_t>(std::min(raised, static_cast<double>(std::max(most, 1))));
}

void FillInset(TImg& image, int left, int top, int right, int bottom, std::uint32_t colour) {
  FillImageRect(image, TRect{left, top, right, bottom}, colour);
}

TTimeLapseHost* Host = nullptr;

}  // namespace

// Example: "0.5,320x240" on a 640x480 part gives interval 0.5 and a 320x240 frame. With no comma,
// the whole text is also read for the sizes, so "320x240" gives an interval of 320 and a width of
// 320. A text with no "x" gives height 0, which is raised to 120.
TTimeLapseSettings ReadTimeLapseText(const std::string& text, std::int32_t partWidth, std::int32_t partHeight) {
  TTimeLapseSettings settings;
  settings.Interval = std::max(LeadingNumber(text), kMinInterval);
  const std::size_t comma = text.find(',');
  const std::string sizes = comma == std::string::npos ? text : text.substr(comma + 1);
  settings.Width = FrameSide(LeadingNumber(sizes), kMinFrameWidth, partWidth);
  const std::size_t x = sizes.find('x');
  settings.Height = FrameSide(x == std::string::npos ? 0 : LeadingNumber(sizes.substr(x + 1)), kMinFrameHeight,
                              partHeight);
  return settings;
}

std::string RecordingLabel(double elapsedIntervals, double interval, int frames) {
  if (frames >= kMaxRecordedFrames) return "録画終了 " + std::to_string(kMaxRecordedFrames);
  // Interval up to 10 gives one decimal, up to 100 two, up to 1000 three, up to 10000 four, and
  // anything longer five.
  int decimals = 5;
  for (const auto& [longest, places] : {std::pair{10.0, 1}, {100.0, 2}, {1000.0, 3}, {10000.0, 4}}) {
    if (interval <= longest) {
      decimals = places;
      break;
    }
  }
  char number[64];
  std::snprintf(number, sizeof number, "%.*f", decimals, elapsedIntervals);
  return std::string("録画") + number;
}

TTimeLapse::TTimeLapse(const TTimeLapseSettings& settings, std::int64_t clock)
    : Settings(settings), Start(clock), NextTick(clock) {}

// Divides the clock steps since Start by the steps in one interval. For example, an interval of
// 0.5 is 50 steps, so 125 steps elapsed is 2.5 intervals.
double TTimeLapse::Elapsed(std::int64_t clock) const {
  return static_cast<double>(clock - Start) / (Settings.Interval * kClockStepsPerSecond);
}

std::string TTimeLapse::Label(std::int64_t clock) const {
  return RecordingLabel(Elapsed(clock), Settings.Interval, FrameCount());
}

bool TTimeLapse::Step(std::int64_t clock, TImg& picture, TPFile& file, const std::string& partPath) {
  // Before the tick nothing is stored and the tick stays where it is.
  if (clock < NextTick) return false;
  bool taken = false;
  // Once Full, no frame is stored, but the tick below still advances.
  if (!Full()) {
    // The stream is named after the frame's index, so frames go to P!rec0, P!rec1 and so on in the
    // order they are taken.
    TVFile stream(&file, partPath + "!rec" + std::to_string(FrameCount()));
    if (picture.Width == Settings.Width && picture.Height == Settings.Height) {
      SaveCompressed(picture, &stream, kFrameQuality);
    } else {
      TImg frame(Settings.Width, Settings.Height, picture);
      SaveCompressed(frame, &stream, kFrameQuality);
    }
    // The size is packed as height times 65536 plus width. For example, 320x240 gives 15728960.
    Sizes.push_back(Settings.Height * 65536 + Settings.Width);
    Times.push_back(static_cast<std::int32_t>(clock));
    taken = true;
  }
  const double intervalSteps = kClockStepsPerSecond * Settings.Interval;
  // The next tick is the first whole interval after the current one, measured from Start, so ticks
  // that were missed are skipped and not made up. For example, with Start 0, 50 steps an interval
  // and a clock of 130, elapsed is 2.6 and the next tick is 150; only one frame is stored, even
  // though ticks 50 and 100 passed.
  NextTick = static_cast<std::int64_t>(std::trunc((std::floor(Elapsed(clock)) + 1) * intervalSteps + Start));
  return taken;
}

TStripKind StripKindOf(bool recording, int pageCount, int page) {
  if (recording) return TStripKind::Label;
  if (pageCount <= 1) return TStripKind::None;
  return page == 0 ? TStripKind::Still : TStripKind::Live;
}

std::unique_ptr<TImg> MakeButtonStrip(TStripKind kind, double scaleX, double scaleY, std::int32_t partWidth,
                                      const std::string& label) {
  // The negated comparison also turns away NaN scales. s and t are the strip's sides in part
  // pixels that come out at 64 screen pixels. For example, a scale of 0.5 gives 128.
  if (kind == TStripKind::None || !(scaleX > 0) || !(scaleY > 0)) return nullptr;
  const int s = static_cast<int>(std::min(kStripScreenHeight / scaleX, 32767.0));
  const int t = static_cast<int>(std::min(kStripScreenHeight / scaleY, 32767.0));
  if (s <= 0 || t <= 0) return nullptr;
  if (kind == TStripKind::Label) {
    // The label is drawn at twice the size into a bitmap of 2 x partWidth by 2t, then halved. The
    // width w halves the text width plus 32/scaleY back to part pixels.
    if (partWidth <= 0 || partWidth > TMonoBitmap::kMaxSide / 2 || 2 * t > TMonoBitmap::kMaxSide) return nullptr;
    TMonoBitmap bitmap;
    bitmap.SetWidth(2 * partWidth);
    bitmap.SetHeight(2 * t);
    const TGlyphRenderer renderer("ＭＳゴシック", 2 * t);
    renderer.DrawText(bitmap, t / 8, 0, label);
    const int w = static_cast<int>(std::trunc(renderer.TextWidth(label) + 32 / scaleY)) / 2;
    if (w <= 0) return nullptr;
    auto image = std::make_unique<TImg>(w, t);
    if (!image->HasPixels()) return nullptr;
    image->Fill(kStripGrey);
    const bool inverted = bitmap.Width() > 0 && bitmap.Height() > 0 && bitmap.Pixel(0, 0);
    // The black pass at offset 6 goes first, and the red pass at offset 4 is drawn over it.
    DrawGray2Glyph(*image, bitmap, kLabelBlack, 6, 6, w, t, inverted);
    DrawGray2Glyph(*image, bitmap, kLabelRed, 4, 4, w, t, inverted);
    return image;
  }
  // The image spans x from -s to s: the left half holds the still bars or the live ellipse, and
  // the right half holds the green square. Grey backs are inset s/10 and t/10, and the marks are
  // inset s/5 and t/5. For example, with s = 64 the two bars start at -48 and -29, each 12 wide.
  auto image = std::make_unique<TImg>(2 * s, t);
  if (!image->HasPixels()) return nullptr;
  const int top = image->Bounds.top;
  const int bottom = image->Bounds.bottom;
  // Left button, x from -s to 0; right button, x from 0 to s.
  FillInset(*image, -s + s / 10, top + t / 10, -s / 10, bottom - t / 10, kStripGrey);
  FillInset(*image, s / 10, top + t / 10, s - s / 10, bottom - t / 10, kStripGrey);
  FillInset(*image, s / 5, top + t / 5, s - s / 5, bottom - t / 5, kStripGreen);
  if (kind == TStripKind::Still) {
    const int barHeight = t - 2 * t / 5;
    for (const int left : {s * 5 / 20 - s, s * 11 / 20 - s})
      FillInset(*image, left, top + t / 5, left + s / 5, top + t / 5 + barHeight, kStripRed);
  } else {
    FillImageEllipse(*image, TRect{-s + s / 5, top + t / 5, -s / 5 - 1, bottom - t / 5 - 1}, kStripRed);
  }
  return image;
}

// Coordinates are centred on the part. The band is stripHeight high above the part's bottom edge
// and spans the part's full width. For example, with a 200x100 part and a 60x20 strip, y must be
// from 30 to 49. Then x from -100 to -71 gives 0, x from -70 to -41 gives 1, and x from -40 to 99
// gives 2.
int StripButtonAt(int x, int y, std::int32_t width, std::int32_t height, std::int32_t stripWidth,
                  std::int32_t stripHeight) {
  const int left = -(width / 2);
  const int bottom = height + (-(height / 2));
  const int top = bottom - stripHeight;
  if (x < left || x >= left + width || y < top || y >= bottom) return -1;
  if (x < left + stripWidth / 2) return 0;
  if (x < left + stripWidth) return 1;
  return 2;
}

TTimeLapseHost* SetTimeLapseHost(TTimeLapseHost* host) {
  TTimeLapseHost* previous = Host;
  Host = host;
  return previous;
}

void PostFinishRecording(TObj* part) {
  if (Host) Host->PostFinishRecording(part);
}

bool RenderingOffScreen() { return Host && Host->RenderingOffScreen(); }

std::int64_t RecordingClock() { return Host ? Host->Clock() : 0; }

// The strip is pasted only when it is strictly smaller than the picture on both sides. Otherwise
// Width and Height stay 0 and the destructor restores nothing.
TStripOverlay::TStripOverlay(TImg& picture, const TImg* strip) : Picture(picture) {
  if (!strip || !strip->HasPixels() || !picture.HasPixels() || strip->Width >= picture.Width ||
      strip->Height >= picture.Height)
    return;
  Width = strip->Width;
  Height = strip->Height;
  // Saves the Width leftmost pixels of each of the bottom Height rows before drawing, since the
  // strip is blended in at opacity 128.
  const std::int32_t top = picture.Height - Height;
  Saved.resize(static_cast<std::size_t>(Width) * Height);
  for (std::int32_t y = 0; y < Height; ++y)
    std::copy_n(picture.Pixels + static_cast<std::size_t>(top + y) * picture.Width, Width,
                Saved.begin() + static_cast<std::ptrdiff_t>(y) * Width);
  const TRect corner{picture.Bounds.left, picture.Bounds.top + top, picture.Bounds.left + Width,
                     picture.Bounds.top + top + Height};
  strip->DrawTo(picture, corner, 128);
}

// Writes the saved rows back at the same place. This relies on the picture having kept its width
// and height while the overlay lived.
TStripOverlay::~TStripOverlay() {
  const std::int32_t top = Picture.Height - Height;
  for (std::int32_t y = 0; y < Height; ++y)
    std::copy_n(Saved.begin() + static_cast<std::ptrdiff_t>(y) * Width, Width,
                Picture.Pixels + static_cast<std::size_t>(top + y) * Picture.Width);
}
