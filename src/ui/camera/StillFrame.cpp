/*
 * Maps between a bottom-up BGR24 camera frame and what the still dialog shows: FitFrameInArea
 * gives the centred bounds, PreviewPixels scales the frame into them, SelectionToFrame turns a
 * selection drawn over those bounds back into frame pixels, and RegionPixels copies that region.
 * The preview and the region read the frame through the same mirror rules, so a region is taken as
 * it was seen.
 */
#include "ui/camera/StillFrame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// Rows are packed with no padding, width * 3 bytes each; the B, G, R bytes become 0xFFRRGGBB.
std::uint32_t FramePixel(const std::uint8_t* frame, int width, int col, int row) {
  const std::uint8_t* p = frame + (static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + col) * 3;
  return kOpaque | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// Rounds halves up for values of zero or more, so 2.5 gives 3.
int Round(double value) { return static_cast<int>(std::trunc(value + 0.5)); }

}  // namespace

TRect FitFrameInArea(int frameWidth, int frameHeight, int areaWidth, int areaHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return {};
  const double c = static_cast<double>(frameHeight) / areaHeight;
  const double d = static_cast<double>(frameWidth) / areaWidth;
  int width = areaWidth, height = areaHeight;
  // c < d means the width limits: a 640x480 frame in 800x800 gives c 0.6, d 0.8, height round(480
  // / 0.8) = 600 and bounds {0, 100, 800, 700}.
  if (c < d) height = Round(frameHeight / d);
  else width = Round(frameWidth / c);
  const int left = (areaWidth - width) / 2;
  const int top = (areaHeight - height) / 2;
  return {left, top, left + width, top + height};
}

std::vector<std::uint32_t> PreviewPixels(const std::uint8_t* frame, int frameWidth, int frameHeight, int width,
                                         int height, int mirror) {
  if (!frame || frameWidth <= 0 || frameHeight <= 0 || width <= 0 || height <= 0) return {};
  const bool leftRight = mirror & MirrorBit(TStillMirror::LeftRight);
  const bool topBottom = mirror & MirrorBit(TStillMirror::TopBottom);
  std::vector<int> cols(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) {
    // Nearest source column, worked out in 64 bits so x * frameWidth cannot overflow; 640 wide
    // into 320 maps x 1 to column 2, or 637 when mirrored.
    const int col = static_cast<int>(std::int64_t{x} * frameWidth / width);
    cols[static_cast<std::size_t>(x)] = leftRight ? frameWidth - 1 - col : col;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    const int down = static_cast<int>(std::int64_t{r} * frameHeight / height);
    // The frame is stored bottom-up, so the unmirrored picture reads rows from the end, and the
    // top-bottom mirror reads them in stored order.
    const int row = topBottom ? down : frameHeight - 1 - down;
    std::uint32_t* out = pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) out[x] = FramePixel(frame, frameWidth, cols[static_cast<std::size_t>(x)], row);
  }
  return pixels;
}

TRect SelectionToFrame(const TRect& selection, const TRect& image, int frameWidth, int frameHeight) {
  if (image.Width() <= 0 || image.Height() <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
  const auto across = [&](int x) { return Round(static_cast<double>(x - image.left) * frameWidth / image.Width()); };
  // With image {10, 20, 330, 260} shown for a 640-wide frame, a selection left of 90 maps to (90 -
  // 10) * 640 / 320 = 160.
  const auto down = [&](int y) { return Round(static_cast<double>(y - image.top) * frameHeight / image.Height()); };
  const TRect region{across(selection.left), down(selection.top), across(selection.right), down(selection.bottom)};
  const TRect cut = IntersectRects(region, {0, 0, frameWidth, frameHeight});
  return cut.IsEmpty() ? TRect{} : cut;
}

std::vector<std::uint32_t> RegionPixels(const std::uint8_t* frame, int frameWidth, int frameHeight,
                                        const TRect& region, int mirror) {
  // A region reaching outside the frame gives nothing rather than being cut; SelectionToFrame has
  // already cut it to the frame.
  if (!frame || region.IsEmpty() || region.left < 0 || region.top < 0 || region.right > frameWidth ||
      region.bottom > frameHeight)
    return {};
  const bool leftRight = mirror & MirrorBit(TStillMirror::LeftRight);
  const bool topBottom = mirror & MirrorBit(TStillMirror::TopBottom);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(region.Width()) *
                                    static_cast<std::size_t>(region.Height()));
  std::size_t i = 0;
  for (int y = region.top; y < region.bottom; ++y) {
    const int row = topBottom ? y : frameHeight - 1 - y;
    for (int x = region.left; x < region.right; ++x)
      pixels[i++] = FramePixel(frame, frameWidth, leftRight ? frameWidth - 1 - x : x, row);
  }
  return pixels;
}
