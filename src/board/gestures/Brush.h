#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/gestures/DrawingLayer.h"

struct TPenSettings;
class TStrokeTrace;

// The round brush a stroke dabs along its segments, and the straight bar
// the straight and hiding pens stamp. Coordinates of segments and dabs are
// half pixels of the plane: (x, y) lies on plane pixel (x / 2, y / 2),
// truncated toward 0.
class TBrush {
 public:
  // The pen whose way of laying ink the dabs follow: the eraser's and the
  // thin bucket's dabs are solid, the straight and hiding pens stamp a bar.
  void SetPen(const TPenSettings& pen);
  // The byte a dab writes (0 erases) and the byte whose colour levels
  // translucent dabs blend in.
  void SetInk(std::uint8_t ink, std::uint8_t colour);
  std::uint8_t Ink() const { return InkByte; }
  std::uint8_t Colour() const { return ColourByte; }

  // Brush radius r in plane pixels: the box and the squared radii. r <= 0
  // draws nothing; 0 < r < 1 is a thin dab. An erasing brush (ink 0) has no
  // soft edge.
  void SetWidth(double r);
  // The box half size a dab scans (0 draws nothing) and the squares of the
  // rim's, the solid inside's and the soft edge's inner half's radii, as
  // given.
  void SetShape(std::int32_t box, double r2, double inner2, double half2);
  std::int32_t Box() const { return BoxHalf; }
  double R2() const { return RimR2; }
  double InnerR2() const { return SolidR2; }
  double HalfR2() const { return SoftR2; }
  // Radius at the start and the end of the next segment: different ones
  // widen or narrow the brush along it; equal ones keep the brush's own.
  void SetSegmentWidths(double from, double to) {
    WidthFrom = from;
    WidthTo = to;
  }
  // The next segment starts at the width the last one ended with.
  void ContinueWidth(double to) { SetSegmentWidths(WidthTo, to); }
  // The bar lies horizontally (else vertically).
  void SetChisel(bool horizontal) { Horizontal = horizontal; }
  bool ChiselHorizontal() const { return Horizontal; }

  // The pixels a stroke has blended already, a byte each: a translucent pen
  // darkens nothing twice. Bytes 0 (none) lets every dab blend.
  void StartBlendMask(std::size_t bytes) { BlendMask.assign(bytes, 0); }
  void ZeroBlendMask() { std::fill(BlendMask.begin(), BlendMask.end(), std::uint8_t{0}); }
  void ClearBlendMask() { BlendMask.clear(); }
  // The mask passes to the caller; the brush has none afterwards.
  std::vector<std::uint8_t> TakeBlendMask() { return std::exchange(BlendMask, {}); }
  bool HasBlendMask() const { return !BlendMask.empty(); }

  // Traces the centre line into trace (when given) and dabs the brush along
  // the segment into target; only the first dab is a full one.
  void DrawLine(const TLayerPlane& target, TStrokeTrace* trace, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1);
  // One dab. A continuation dab (first clear) leaves the inside painted by
  // the dabs before it alone.
  void Dab(const TLayerPlane& target, std::int32_t x, std::int32_t y, bool first);

 private:
  std::int32_t BoxHalf = 0;
  double RimR2 = 0;
  double SolidR2 = 0;
  double SoftR2 = 0;
  std::uint8_t InkByte = 0;
  std::uint8_t ColourByte = 0;
  double WidthFrom = 0;
  double WidthTo = 0;
  bool Horizontal = false;
  std::vector<std::uint8_t> BlendMask;
  // The pen's way of laying ink.
  bool Erasing = false;
  bool Bucket = false;
  bool StraightLine = false;
  bool AreaStamp = false;
};
