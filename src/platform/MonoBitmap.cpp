/*
 * Stores a packed one-bit bitmap with rows padded to 4-byte multiples, plus one process-wide
 * instance made on demand and resized per request.
 */
#include "platform/MonoBitmap.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<TMonoBitmap> gShared;
}  // namespace

void TMonoBitmap::Resize(int width, int height) {
  width = std::clamp(width, 0, kMaxSide);
  height = std::clamp(height, 0, kMaxSide);
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Width is rounded up to whole 32-bit words: width 33 gives (33+31)/32*4 = 8 bytes a row.
  stride_ = (width_ + 31) / 32 * 4;
  bits_.assign(static_cast<size_t>(stride_) * height_, 0);
}

void TMonoBitmap::SetWidth(int width) { Resize(width, height_); }

void TMonoBitmap::SetHeight(int height) { Resize(width_, height); }

bool TMonoBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // Bit 7 of each byte is the leftmost pixel: x=10 reads byte 1 shifted right by 5.
  return (bits_[static_cast<size_t>(y) * stride_ + x / 8] >> (7 - x % 8)) & 1;
}

void TMonoBitmap::SetPixel(int x, int y, bool on) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t& byte = bits_[static_cast<size_t>(y) * stride_ + x / 8];
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
  byte = on ? (byte | mask) : (byte & ~mask);
}

// Unlike Pixel, there is no range check: y must lie in 0..Height()-1.
uint8_t* TMonoBitmap::ScanLine(int y) { return bits_.data() + static_cast<size_t>(y) * stride_; }

const uint8_t* TMonoBitmap::ScanLine(int y) const {
  return bits_.data() + static_cast<size_t>(y) * stride_;
}

void CreateSharedMonoBitmap() {
  if (!gShared) gShared = std::make_unique<TMonoBitmap>();
}

TMonoBitmap& GetSharedMonoBitmap(int width, int height) {
  CreateSharedMonoBitmap();
  // A request of the current size keeps the bits, since Resize returns early.
  gShared->SetWidth(width);
  gShared->SetHeight(height);
  return *gShared;
}

void FreeSharedMonoBitmap() { gShared.reset(); }
