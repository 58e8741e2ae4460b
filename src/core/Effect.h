#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TImg;
class TVFile;

// The image effects of one part: frame, shadow, blur or sharpen, colour change
// and deformation, applied in that order to the part's rendered picture.
// Colours are 0x00RRGGBB. The record lives in the part's board stream.
class TEffect {
 public:
  static constexpr int32_t kTagSaved = 4244;
  static constexpr int32_t kTagIntParams = 458;  // parameters stored as whole numbers
  static constexpr int32_t kTagIntParamsNoList = 990621;  // as 458, without the flags and the list

  int32_t Tag = 0;
  // Factor at which the picture was rendered; distances and widths are
  // multiplied by it. Set by the caller before applying, never stored.
  int32_t Scale = 1;

  bool ShadowOn = false;
  int32_t ShadowAngle = 45;  // degrees, 0 to the right, 90 downward
  int32_t ShadowDistance = 4;
  std::array<int32_t, 2> ShadowReserved{};
  int32_t ShadowOpacity = 128;
  bool ShadowColorSet = false;  // otherwise the picture's own colours
  uint32_t ShadowColor = 0;

  bool FrameOn = false;
  int32_t FrameOuterWidth = 2;  // the effective width is one more
  int32_t FrameInnerWidth = 0;
  int32_t FrameLight = 0;  // -100 ... 100
  int32_t FrameBlur = 0;
  bool FrameColorSet = false;  // otherwise the colours of the edge pixels
  uint32_t FrameColor = 0;
  bool FrameHollow = false;

  bool BlurOn = false;
  int32_t BlurRadius = 1;
  int32_t BlurRate = 10;  // 10 plain blur, 1 ... 9 weaker, negative sharpen

  enum : int32_t { kColorAdd, kColorScale, kColorHue, kColorSaturation, kColorBrightness };
  bool ColorOn = false;
  int32_t ColorMode = kColorAdd;
  std::array<std::string, 4> ColorTexts;
  std::array<double, 4> ColorParams{};
  std::array<std::string, 4> ColorParamTexts;

  enum : int32_t { kDeformTrapezoid, kDeformSlant, kDeformWave };
  bool DeformOn = false;
  int32_t DeformMode = kDeformTrapezoid;
  std::array<std::string, 4> DeformTexts;
  std::array<double, 4> DeformParams{};
  std::array<std::string, 2> TailTexts;
  std::array<bool, 2> ReservedFlags{};
  // Kept only to be written back; empty when the record has none.
  std::vector<int32_t> ReservedList;

  TEffect() = default;
  // Reads the record at the stream's position; no stream or an unknown tag
  // gives the default settings. The record's reader and writer are defined
  // with the streams, in storage/EffectRecord.cpp.
  explicit TEffect(TVFile* stream);

  // Writes the record at the stream's position with tag 4244.
  void Save(TVFile& stream);

  // Every setting back to its default; Tag and Scale stay.
  void SetDefaults();
  // Copies every setting, text and the list; Tag and Scale stay.
  void Assign(const TEffect& other);

  bool operator==(const TEffect&) const = default;

  void Apply(TImg& image) const;
  void ApplyFrame(TImg& image) const;
  void ApplyShadow(TImg& image) const;
  void ApplyBlur(TImg& image) const;
  void ApplyColor(TImg& image) const;
  void ApplyDeformation(TImg& image) const;

  // Limits that keep damaged or extreme settings from running away: the
  // blur radius and the frame widths after scaling, and the list length.
  static constexpr int kMaxRadius = 160;
  static constexpr int kMaxListCount = 256;

 private:
  int EffectiveScale() const { return Scale < 1 ? 1 : Scale; }
};
