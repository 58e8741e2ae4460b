#pragma once

#include <cstdint>
#include <vector>

// A 1-bit-per-pixel monochrome bitmap: rows of bits, most significant bit
// first, each row padded to 32 bits. Text masks are drawn into it.
class TMonoBitmap {
 public:
  static constexpr int kMaxSide = 32767;

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Stride() const { return stride_; }
  // Sides are kept within 0..kMaxSide; a change of size clears the bits.
  void SetWidth(int width);
  void SetHeight(int height);
  bool Pixel(int x, int y) const;
  void SetPixel(int x, int y, bool on);
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;

 private:
  void Resize(int width, int height);

  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<uint8_t> bits_;
};

// One shared bitmap for the process, made at start-up by the main form.
void CreateSharedMonoBitmap();
// Sizes the shared bitmap (creating it when needed) and answers it.
TMonoBitmap& GetSharedMonoBitmap(int width, int height);
void FreeSharedMonoBitmap();
