#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "parts/PaintObjData.h"

class TImg;

// A paint's fill made ready for one figure: the paint's settings, the
// colours of a gradient's places and a pattern's tile, worked out once.
// Laying it reads nothing but these and the mask and changes nothing but the
// image rows it is given, so bands of rows can be laid side by side.
class TMaskFill {
 public:
  // None when the paint lays nothing at all (a gradient without extent, a
  // pattern whose tile rounds to nothing or is too large).
  static std::unique_ptr<TMaskFill> Make(TPaintObjData& paint, const TFillArea& area);

  // Lays the fill over the rows [first, end) of image where the mask (one
  // byte a pixel, image width x height) is not 0, in bands side by side when
  // there is enough to lay.
  void Lay(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const;
  // The same on the calling thread alone.
  void Rows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const;

 private:
  void SolidRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const;
  void GradientRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const;
  void PatternRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const;

  TFillType Type = TFillType::Solid;
  TFillArea Area;
  int Opacity = 255;
  bool TwoColors = false;
  bool RecolourPattern = false;
  std::uint32_t Color = 0, SecondColor = 0;  // 0x00RRGGBB
  double Cos = 1, Sin = 0;
  // Gradients: the extent of the gradient, where a radial one's edge starts
  // to soften, and the colour and weight of each of its 256 places.
  double GradientWidth = 1, GradientHeight = 1, Soft = 0;
  std::array<std::uint32_t, 256> ColourAt{};
  std::array<int, 256> WeightAt{};
  // A radial gradient's pixel where the mask is whole, the pixel below
  // transparent and the place settled: what it becomes (0: unchanged).
  std::array<std::uint32_t, 256> SettledPixel{};
  // Patterns.
  std::unique_ptr<TImg> Tile;
  std::int64_t TileWidth = 0, TileHeight = 0;
};
