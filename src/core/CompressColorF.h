#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Colour reduction for animated GIF export: one histogram over every frame,
// nearest colours merged until the palette fits, then each frame mapped to
// palette indexes with error diffusion. One instance serves one export.
// Pixels are TImg values (blue in bits 0-7, green 8-15, red 16-23, alpha 24-31).
class TCompressColorF {
 public:
  static constexpr std::size_t kMaxHistogram = 2048;
  static constexpr std::size_t kCacheCells = 64 * 64 * 64;

  // Histogram colours (red << 16 | green << 8 | blue, masked), ascending,
  // with their weights. Weights are 64-bit: a long recording of a mostly
  // uniform picture passes 2^32 pixels of one colour.
  std::vector<int32_t> Colors;
  std::vector<int64_t> Counts;
  int MaskedBits = 0;
  std::vector<uint8_t> IndexCache;
  std::vector<uint8_t> TagCache;

  void AddToHistogram(int32_t width, int32_t height, const uint32_t* pixels);
  // Fills 768 bytes (red, green, blue per entry); answers the entries used.
  int BuildPalette(uint8_t* palette, bool withTransparent);
  // One merge step: the colour whose weight (squared distance to its nearest
  // other colour times its count) is smallest goes into that nearest colour.
  void MergeNearestColors();
  void MapToPalette(int32_t width, int32_t height, const uint32_t* pixels, uint8_t* indices);

 private:
  uint32_t ChannelMask() const;
  void Rebuild();
  int NearestColorIndex(int r, int g, int b) const;

  // Per colour of the list: its nearest other colour, -1 when not known.
  std::vector<int32_t> Nearest;
  int PaletteCount = 0;
  friend int MapImageToIndices(TCompressColorF&, int32_t, int32_t, const uint32_t*, uint8_t*, bool);
  friend void EndColorQuantize(TCompressColorF&);
};

void BeginColorQuantize(TCompressColorF& state);
void AddImageColors(TCompressColorF& state, int32_t width, int32_t height, const uint32_t* pixels);
int BuildPalette(TCompressColorF& state, uint8_t* palette, bool withTransparent);
// One index byte a pixel, row-major. With withTransparent, visible pixels get
// their colour's entry (from 1) and pixels with alpha 0 the entry 0.
int MapImageToIndices(TCompressColorF& state, int32_t width, int32_t height,
                      const uint32_t* pixels, uint8_t* indices, bool withTransparent);
void EndColorQuantize(TCompressColorF& state);
