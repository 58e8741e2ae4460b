#include "core/BackgroundRemoval.h"

#include <algorithm>
#include <cstdlib>

#include "core/Img.h"

namespace {

constexpr uint32_t kSolidAlpha = 64;
constexpr int kColourTolerance = 25;

// Fills from every open cell of the image's border.
void FillFromBorder(const TImg& image, std::vector<uint8_t>& cells) {
  const int w = image.Width;
  const int h = image.Height;
  const auto start = [&](int x, int y) {
    if (cells[static_cast<size_t>(y) * w + x] == kFillOpen) FloodMarkOutside(image, cells, x, y);
  };
  for (int x = 0; x < w; ++x) {
    start(x, 0);
    start(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    start(0, y);
    start(w - 1, y);
  }
}

int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }

}  // namespace

int64_t FloodMarkOutside(const TImg& image, std::vector<uint8_t>& cells, int x, int y) {
  const int w = image.Width;
  const int h = image.Height;
  if (w <= 0 || h <= 0 || cells.size() != static_cast<size_t>(w) * h) return 0;
  if (x < 0 || x >= w || y < 0 || y >= h) return 0;
  const auto open = [&](int cx, int cy) { return cells[static_cast<size_t>(cy) * w + cx] == kFillOpen; };
  int64_t marked = 0;
  // Seeds still to fill from; each run of open cells is marked whole and
  // seeds the open runs of the rows above and below it.
  std::vector<std::pair<int, int>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    if (!open(sx, sy)) continue;
    int left = sx, right = sx;
    while (left > 0 && open(left - 1, sy)) --left;
    while (right < w - 1 && open(right + 1, sy)) ++right;
    std::fill(cells.begin() + static_cast<ptrdiff_t>(sy) * w + left,
              cells.begin() + static_cast<ptrdiff_t>(sy) * w + right + 1, kFillReached);
    marked += right - left + 1;
    for (const int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) continue;
      for (int nx = left; nx <= right; ++nx)
        if (open(nx, ny) && (nx == left || !open(nx - 1, ny))) seeds.emplace_back(nx, ny);
    }
  }
  return marked;
}

void ClearOutsideBackground(TImg& image) {
  if (!image.HasPixels()) return;
  const int w = image.Width;
  const int h = image.Height;
  const size_t count = static_cast<size_t>(w) * h;
  uint32_t* pixels = image.Pixels;
  const auto index = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
  const auto solid = [&](size_t i) { return (pixels[i] >> 24) >= kSolidAlpha; };

  // The see-through pixels connected to the border are outside; near is the
  // outside grown by one pixel.
  std::vector<uint8_t> cells(count);
  for (size_t i = 0; i < count; ++i) cells[i] = solid(i) ? kFillBlocked : kFillOpen;
  FillFromBorder(image, cells);
  std::vector<uint8_t> near(count, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (cells[index(x, y)] != kFillReached) continue;
      for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx) near[index(nx, ny)] = 1;
    }
  const auto nearAt = [&](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h && near[index(x, y)]; };

  // The background colour is the commonest colour of the ring just inside
  // the outline, or of the border when there is no outline.
  std::vector<int32_t> histogram(262144, 0);
  const auto bin = [](uint32_t pixel) {
    return (Channel(pixel, 16) >> 2) * 4096 + (Channel(pixel, 8) >> 2) * 64 + (Channel(pixel, 0) >> 2);
  };
  bool ring = false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = index(x, y);
      if (!solid(i) || near[i]) continue;
      if (!nearAt(x - 2, y) && !nearAt(x + 2, y) && !nearAt(x, y - 2) && !nearAt(x, y + 2)) continue;
      histogram[bin(pixels[i])] += static_cast<int32_t>((pixels[i] >> 24) / 64);
      ring = true;
    }
  if (!ring) {
    for (int x = 0; x < w; ++x) {
      ++histogram[bin(pixels[index(x, 0)])];
      ++histogram[bin(pixels[index(x, h - 1)])];
    }
    for (int y = 0; y < h; ++y) {
      ++histogram[bin(pixels[index(0, y)])];
      ++histogram[bin(pixels[index(w - 1, y)])];
    }
  }
  const int background = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  const int backR = (background >> 12) * 4;
  const int backG = ((background >> 6) % 64) * 4;
  const int backB = (background % 64) * 4;

  // Marks: 1 see-through or near the outside, 2 background-coloured (and the
  // pixel between it and a 1 two steps away), 0 picture.
  std::vector<uint8_t>& marks = near;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = index(x, y);
      if (!solid(i)) {
        marks[i] = 1;
        continue;
      }
      const uint32_t p = pixels[i];
      if (std::abs(Channel(p, 16) - backR) > kColourTolerance || std::abs(Channel(p, 8) - backG) > kColourTolerance ||
          std::abs(Channel(p, 0) - backB) > kColourTolerance)
        continue;
      marks[i] = 2;
      static constexpr int kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      for (const auto& [dx, dy] : kSteps) {
        const int fx = x + 2 * dx, fy = y + 2 * dy;
        if (fx >= 0 && fx < w && fy >= 0 && fy < h && marks[index(fx, fy)] == 1) marks[index(x + dx, y + dy)] = 2;
      }
    }

  // Background: what the border reaches through marked pixels.
  for (size_t i = 0; i < count; ++i) cells[i] = marks[i] == 0 ? kFillBlocked : kFillOpen;
  FillFromBorder(image, cells);

  // Soft edge: a pixel fades with the background pixels among the nine
  // around it. Beyond the image's edge the nearest edge pixel counts again,
  // so that background in a corner or along the edge clears like any other
  // instead of keeping a faint remnant.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          n += cells[index(std::clamp(x + dx, 0, w - 1), std::clamp(y + dy, 0, h - 1))] == kFillReached;
      uint32_t& pixel = pixels[index(x, y)];
      if (n > 5)
        pixel = 0;
      else
        pixel = ((pixel >> 24) * (5 - n) / 5) << 24 | (pixel & 0xFFFFFF);
    }
}

void ColorToAlpha(TImg& image, uint32_t colour) {
  if (!image.HasPixels()) return;
  const int back[3] = {Channel(colour, 16), Channel(colour, 8), Channel(colour, 0)};
  const uint32_t backRgb = colour & 0xFFFFFF;
  const size_t count = static_cast<size_t>(image.Width) * image.Height;
  for (size_t i = 0; i < count; ++i) {
    uint32_t& pixel = image.Pixels[i];
    const int alpha = static_cast<int>(pixel >> 24);
    int own[3] = {Channel(pixel, 16), Channel(pixel, 8), Channel(pixel, 0)};
    // How far the pixel, seen over the background, stands out from it.
    int d = 0;
    for (int c = 0; c < 3; ++c) {
      const int over = alpha == 255 ? own[c] : (own[c] * alpha + back[c] * (255 - alpha)) / 255;
      d = std::max(d, std::abs(over - back[c]));
    }
    int a = alpha * d / 255;
    if (a < 4) a = 0;
    a = std::min(2 * a, 255);
    if (a == 0) {
      pixel = backRgb;
      continue;
    }
    uint32_t out = static_cast<uint32_t>(a) << 24;
    for (int c = 0; c < 3; ++c)
      out |= static_cast<uint32_t>(std::clamp(back[c] + (own[c] - back[c]) * 255 / a, 0, 255)) << (16 - 8 * c);
    pixel = out;
  }
}

void MakeBackgroundTransparent(TImg& image, int flags, uint32_t colour) {
  if (flags & kBackgroundClearOutside) ClearOutsideBackground(image);
  if (flags & kBackgroundColorToAlpha) ColorToAlpha(image, colour);
}
