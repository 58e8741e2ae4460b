#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TypeData.h"

class TImg;
class TMaskFill;
class TObj;

// What a paint fills with (TPaintObjData::FillType); 4 and above are patterns.
enum class TFillType : std::uint8_t {
  Solid = 0,
  LinearGradient = 1,
  BoxGradient = 2,
  RadialGradient = 3,
  Pattern = 4,
};

// Where a figure's fill lies, written by the figure's filler for its paint.
struct TFillArea {
  // The centre of the figure's box, from the image's left and top.
  std::int32_t CentreX = 0;
  std::int32_t CentreY = 0;
  std::int32_t FirstRow = 0;
  std::int32_t LastRow = 0;
  // The size of the figure's box in image pixels.
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  double MeanScale = 1;
};

// Type data of paint (bucket) parts (kind 3): how the figure it sits in (or
// whose inner figures have none of their own) fills its inside: one colour,
// a gradient of two colours turned with the paint part, or a pattern made of
// the paint part's children. The paint part's opacity scales every fill.
// The settings live in the stream P!0 (P the part's path).
class TPaintObjData : public TTypeData {
 public:
  // Blend mode of a paint that fills nothing; any mode picks the paint's
  // icon (share icon 13 + the mode).
  static constexpr std::uint8_t kTransparentMode = 3;
  static constexpr std::size_t kRecordSize = 14;

  explicit TPaintObjData(TObj* part);

  void Load();
  void Save();
  std::vector<std::uint8_t> Record() const;
  void SetRecord(const std::vector<std::uint8_t>& bytes);

  // The paint's icon, drawn only into the icon being rendered for its part.
  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // Lays the fill over the pixels of image whose mask byte (one a pixel,
  // image width x height) is not 0. Nothing in the transparent mode.
  void FillMask(TImg& image, const std::vector<std::uint8_t>& mask, const TFillArea& area);
  // The fill for the area made ready to lay (see TMaskFill); none in the
  // transparent mode or when it would lay nothing.
  std::unique_ptr<TMaskFill> PrepareFill(const TFillArea& area);
  // A tile of the pattern (tw x th) with the children drawn into it; none
  // when too large.
  std::unique_ptr<TImg> MakeTile(std::int64_t tw, std::int64_t th);
  // The sample the icon shows, at scale k (patterns); none when the
  // pattern's tile rounds to nothing or would be too large.
  std::unique_ptr<TImg> MakeSwatchImage(double k);

  TFillType Type() const { return FillType >= 4 ? TFillType::Pattern : static_cast<TFillType>(FillType); }

  void StoreContent(int, std::vector<std::string>&) override { Save(); }
  void BeforeStreamCopy() override { Save(); }
  void ReloadTypeData() override { Load(); }

  std::uint8_t PaintGuard = 0;
  TObj* Part;
  // TFillType, kept as the byte stored.
  std::uint8_t FillType = 0;
  std::uint8_t BlendMode = 0;
  // 0xAARRGGBB: the fill's colour, the first of a gradient.
  std::uint32_t Color = 0;
  // The other end of a gradient, the ground of a pattern.
  std::uint32_t SecondColor = 0;
  // Kept and stored; nothing here reads them.
  std::uint8_t KeptBytes[2] = {0, 0};
  std::uint8_t RecolourPattern = 0;
  std::uint8_t TwoColors = 0;

 private:
  void DrawChildren(TImg& image, double sx, double sy, double x, double y);
};

// Lays colour (0x00RRGGBB) over pixel with coverage k (0..255): the colour
// is mixed in by k against what the pixel shows, and the alpha becomes the
// larger of the pixel's and k.
void LayColour(std::uint32_t& pixel, std::uint32_t colour, int k);
