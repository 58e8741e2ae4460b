#pragma once

#include <cstdint>
#include <memory>

#include "board/gestures/Gesture.h"
#include "core/Rect.h"

class TImg;
class TTmExeDM;

// The strokes into the tool plane: the magnifier (a box to zoom into, or a
// pan of the zoomed view), the scissors (a cut along or around the stroke,
// or a click that selects) and the bucket of the small sizes (a click fill,
// a loop filled, a line). The press sets up the plane and the brush the
// stroke gesture dabs with; the release reads the stroke's geometry.
class TToolPlaneGesture : public TGesture {
 public:
  explicit TToolPlaneGesture(TTmExeDM& engine) : Engine(engine) {}

  void Press(const TPenSample& sample) override;
  // The brush along the plane, or the pan of a zoomed view.
  void Move(const TPenSample& sample) override;
  void Release(const TPenSample& sample) override;
  // Fills a rectangle (window pixels) with the current pen's colour: the
  // straight pens' ending.
  void FillRectWithPen(const TRect& rect);

 private:
  // Makes the engine's BrushTarget (when missing) and clears it.
  void ClearBrushTarget();
  void PanView(double x, double y);
  void FinishMagnifier(double x, double y);
  void FinishScissors(double x, double y);
  void FinishBucket(double x, double y, int now);
  // The bucket's click fill of the drawing at a window point.
  void FillDrawingAt(double x, double y, std::uint32_t penColour, bool translucent);
  // The whole board drawn apart at the front image's size.
  std::unique_ptr<TImg> RenderWholeBoard() const;
  // The stroke's press and release points lie together (a loop).
  bool StrokeIsClosed() const;
  // No pixel of the stroke in BrushTarget lies far from the line from the
  // press to the release (farther while zoomed when scaled).
  bool StrokeIsStraight(bool scaled) const;
  TRect WindowRectToBoard(const TRect& rect) const;

  TTmExeDM& Engine;
};
