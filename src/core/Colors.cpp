#include "core/Colors.h"

#include <algorithm>
#include <array>

namespace {

struct THsvCache {
  uint32_t hsv = 0;
  uint32_t rgb = 0;  // black: what HsvToRgb(0) gives
};
// One per thread: pictures are recoloured in bands on the worker pool.
thread_local THsvCache hsvCache;

constexpr uint32_t ColourValue(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The system colours that stored colour values may name, by their number.
// This is our own light theme, not read from the desktop, so a board looks the
// same on every machine.
constexpr std::array<uint32_t, 31> kSystemColours = {
    ColourValue(0xD0, 0xD0, 0xD0),  // 0 scroll bar
    ColourValue(0x2E, 0x5A, 0x88),  // 1 desktop
    ColourValue(0x9C, 0xB8, 0xD8),  // 2 active caption
    ColourValue(0xC4, 0xCF, 0xDC),  // 3 inactive caption
    ColourValue(0xF2, 0xF2, 0xF2),  // 4 menu
    ColourValue(0xFF, 0xFF, 0xFF),  // 5 window
    ColourValue(0x5E, 0x5E, 0x5E),  // 6 window frame
    ColourValue(0x00, 0x00, 0x00),  // 7 menu text
    ColourValue(0x00, 0x00, 0x00),  // 8 window text
    ColourValue(0x00, 0x00, 0x00),  // 9 caption text
    ColourValue(0xB8, 0xB8, 0xB8),  // 10 active border
    ColourValue(0xF0, 0xF2, 0xF6),  // 11 inactive border
    ColourValue(0xA8, 0xA8, 0xA8),  // 12 application workspace
    ColourValue(0x35, 0x84, 0xE4),  // 13 selection
    ColourValue(0xFF, 0xFF, 0xFF),  // 14 selected text
    ColourValue(0xF0, 0xF0, 0xF0),  // 15 button face
    ColourValue(0xA2, 0xA2, 0xA2),  // 16 button shadow
    ColourValue(0x70, 0x70, 0x70),  // 17 disabled text
    ColourValue(0x00, 0x00, 0x00),  // 18 button text
    ColourValue(0x44, 0x4C, 0x55),  // 19 inactive caption text
    ColourValue(0xFF, 0xFF, 0xFF),  // 20 button highlight
    ColourValue(0x6A, 0x6A, 0x6A),  // 21 dark 3-D shadow
    ColourValue(0xE2, 0xE2, 0xE2),  // 22 light 3-D edge
    ColourValue(0x00, 0x00, 0x00),  // 23 tooltip text
    ColourValue(0xFF, 0xFF, 0xE0),  // 24 tooltip background
    ColourValue(0x00, 0x00, 0x00),  // 25 (no colour of its own)
    ColourValue(0x1A, 0x5F, 0xB4),  // 26 link
    ColourValue(0xBA, 0xD2, 0xEC),  // 27 active caption gradient
    ColourValue(0xD8, 0xE3, 0xF0),  // 28 inactive caption gradient
    ColourValue(0x35, 0x84, 0xE4),  // 29 menu selection
    ColourValue(0xF2, 0xF2, 0xF2),  // 30 menu bar
};

// The palette cubes: channel = level × step, the top level clipped to 255.
uint32_t CubeColour(int i, int levels, int step) {
  auto channel = [step](int level) { return static_cast<uint32_t>(std::min(level * step, 255)); };
  const int r = i / (levels * levels) % levels;
  const int g = i / levels % levels;
  const int b = i % levels;
  return ColourValue(channel(r), channel(g), channel(b));
}

}  // namespace

uint32_t RgbToHsv(uint32_t rgb, uint32_t previousHsv) {
  if (previousHsv != 0 && HsvToRgb(previousHsv) == rgb) return previousHsv;
  return RgbToHsvFilling(rgb, previousHsv);
}

uint32_t RgbToHsvFilling(uint32_t rgb, uint32_t previousHsv) {
  const int r = (rgb >> 16) & 0xFF;
  const int g = (rgb >> 8) & 0xFF;
  const int b = rgb & 0xFF;
  const int max = std::max({r, g, b});
  const int min = std::min({r, g, b});
  const int range = max - min;

  const uint32_t saturation = max == 0 ? (previousHsv >> 8) & 0xFF : static_cast<uint32_t>(range * 255 / max);
  uint32_t hue;
  if (range == 0) {
    hue = previousHsv >> 16;
  } else if (g == max) {
    hue = static_cast<uint32_t>((b - r) * 600 / range + 1200);
  } else if (b == max) {
    hue = static_cast<uint32_t>((r - g) * 600 / range + 2400);
  } else {
    hue = static_cast<uint32_t>((g - b) * 600 / range + (g < b ? 3600 : 0));
  }
  return (hue << 16) | (saturation << 8) | static_cast<uint32_t>(max);
}

uint32_t HsvToRgb(uint32_t hsv) {
  if (hsv == hsvCache.hsv) return hsvCache.rgb;
  const int v = hsv & 0xFF;
  const int s = (hsv >> 8) & 0xFF;
  const int h = static_cast<int>(hsv >> 16) % 3600;
  int r = v, g = v, b = v;
  if (s != 0) {
    const int c = v * s / 255;
    const int m = v - c;
    auto f = [c, m](int x) { return m + (c * x + 300) / 600; };
    if (h < 600) {
      g = f(h), b = m;
    } else if (h < 1200) {
      r = f(1200 - h), b = m;
    } else if (h < 1800) {
      r = m, b = f(h - 1200);
    } else if (h < 2400) {
      r = m, g = f(2400 - h);
    } else if (h < 3000) {
      r = f(h - 2400), g = m;
    } else {
      g = m, b = f(3600 - h);
    }
  }
  const uint32_t rgb = static_cast<uint32_t>((r << 16) | (g << 8) | b);
  hsvCache = {hsv, rgb};
  return rgb;
}

uint32_t SwapRedBlue(uint32_t value) {
  return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

uint32_t ColorToRgb(uint32_t colour) {
  if ((colour >> 24) == 0xFF) {
    const uint32_t index = colour & 0xFFFFFF;
    colour = index < kSystemColours.size() ? kSystemColours[index] : 0;
  }
  return SwapRedBlue(colour);
}

uint32_t PaletteIndexToRgb(int index) {
  if (index < 0 || index > 255) return 0;
  if (index < 8) {
    return ColourValue(index & 4 ? 255 : 0, index & 2 ? 255 : 0, index & 1 ? 255 : 0);
  }
  if (index < 35) return CubeColour(index - 8, 3, 128);
  if (index < 99) return CubeColour(index - 35, 4, 86);
  if (index < 224) return CubeColour(index - 99, 5, 64);
  const uint32_t grey = static_cast<uint32_t>(index - 224) * 8;
  return ColourValue(grey, grey, grey);
}

int BasicColorItemIndex(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF;
  const uint32_t g = (rgb >> 8) & 0xFF;
  const uint32_t b = rgb & 0xFF;
  auto pure = [](uint32_t channel) { return channel == 0 || channel == 255; };
  if (!pure(r) || !pure(g) || !pure(b)) return 8;
  return (r == 255 ? 1 : 0) + (g == 255 ? 2 : 0) + (b == 255 ? 4 : 0);
}
