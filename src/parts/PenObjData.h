#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TypeData.h"

class TImg;
class TObj;

// The shape of a pen's stroke (TPenObjData::Style, the first byte of its
// record). The brush shapes stroke with a brush made of the pen's children.
enum class TPenShape : std::uint8_t {
  Round = 0,
  Square = 1,
  RoundBrush = 2,
  SquareBrush = 3,
};

// Type data of pen parts (kind 2): how the figure it sits in (or whose
// inner figures have none of their own) strokes its outline. The stroke is
// the pen part's box times its scales: its width along the line and its
// height across it. The settings live in the stream P!0 (P the part's
// path).
class TPenObjData : public TTypeData {
 public:
  // Mode of a pen that draws no stroke; any mode is also the index of the
  // pen's icon among the share icons.
  static constexpr std::uint8_t kTransparentMode = 3;
  // Size of the stored record: every field below, the two kept ones last.
  static constexpr std::size_t kRecordSize = 17;

  explicit TPenObjData(TObj* part);

  // Reads the record; a short or missing stream reads as zeros.
  void Load();
  // Writes the record (the board's stream only when it differs).
  void Save();

  // The record as stored, and the settings taken from stored bytes (as
  // many as there are, the rest zero).
  std::vector<std::uint8_t> Record() const;
  void SetRecord(const std::vector<std::uint8_t>& bytes);

  // The pen's icon, drawn only into the icon being rendered for its part.
  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The brush of a brush pen at drawing scale s: a transparent 2 x 2 image
  // when the stroke rounds to nothing; none when it would be too large to
  // hold.
  std::unique_ptr<TImg> MakeBrushImage(double s);
  // The stamp the pen's icon shows, at scale k; none when too large.
  std::unique_ptr<TImg> MakeStampImage(double k);

  TPenShape Shape() const { return static_cast<TPenShape>(Style); }
  bool IsBrush() const { return Shape() == TPenShape::RoundBrush || Shape() == TPenShape::SquareBrush; }
  bool IsSquare() const { return Shape() == TPenShape::Square || Shape() == TPenShape::SquareBrush; }

  bool DrawsDoubleWidth() const override { return IsSquare(); }
  void StoreContent(int, std::vector<std::string>&) override { Save(); }
  void BeforeStreamCopy() override { Save(); }
  void ReloadTypeData() override { Load(); }

  // Set while the icon is painted: a paint that finds it set does nothing.
  std::uint8_t PaintGuard = 0;
  TObj* Part;
  // The stroke's shape (TPenShape), kept as the byte stored.
  std::uint8_t Style = 0;
  std::uint8_t Mode = 0;
  // 0xAARRGGBB; the stroke takes red, green and blue, its opacity is the
  // pen part's.
  std::uint32_t Color = 0;
  // Laid under the brush when BrushOnBackground is set.
  std::uint32_t BackColor = 0;
  // Percentage of the stroke's thickness over which each edge fades out.
  std::int16_t Softness = 0;
  // Kept and stored; nothing here reads them.
  std::int16_t KeptWord = 0;
  std::uint8_t KeptByte = 0;
  // The brush keeps its shapes and alpha but takes the pen's colour.
  std::uint8_t RecolourBrush = 0;
  // The brush lies on BackColor and is opaque.
  std::uint8_t BrushOnBackground = 0;

 private:
  // Draws the pen's children into image (centred) at (sx, sy).
  void DrawBrushChildren(TImg& image, double sx, double sy, double x, double y);
  void LayOnBackground(TImg& image) const;
};
