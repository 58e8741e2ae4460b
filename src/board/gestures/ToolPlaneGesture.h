#pragma once

#include <optional>

#include "board/PenSample.h"
#include "board/PointD.h"
#include "board/gestures/PenSettings.h"
#include "core/Rect.h"

class TDirtySink;
class TDrawingLayer;
class TPressRecord;
class TStrokeGesture;

// What a tool-plane stroke's release found: the geometry its ending (a
// zoom, a cut, a fill) decides by.
struct TToolPlaneStroke {
  // The release came back near the press: a loop.
  bool Closed = false;
  // Not a loop, and no pixel of the stroke lies far from the line from the
  // press to the release.
  bool Straight = false;
};

// The strokes into the tool plane: the magnifier (a box to zoom into, or a
// pan of the zoomed view), the scissors (a cut along or around the stroke,
// or a click that selects) and the bucket of the small sizes (a click fill,
// a loop filled, a line). The press starts a clear tool plane and hands the
// stroke's brush to it; the release reads the stroke's geometry.
class TToolPlaneGesture {
 public:
  // pen: the magnifier, the scissors or the bucket's pen slot; brush: the
  // stroke that draws into the tool plane.
  void Press(const TPenSample& sample, const TPenSettings& pen, bool highResolution, TDrawingLayer& layer,
             TDirtySink& sink, const TPressRecord& press, TStrokeGesture& brush);
  // The brush along the plane, or the pan of a zoomed view: the view the
  // pan asks for when it differs from the one shown.
  std::optional<TRect> Move(const TPenSample& sample);
  TToolPlaneStroke Release(const TPenSample& sample) const;

 private:
  std::optional<TRect> PanView(double x, double y) const;
  // The stroke's press and release points lie together (a loop).
  bool StrokeIsClosed(const TPointD& release) const;
  // No pixel of the stroke in the tool plane lies far from the line from
  // the press to the release (farther while zoomed when scaled).
  bool StrokeIsStraight(const TPointD& release, bool scaled) const;

  TPenSettings Pen;
  TDrawingLayer* Layer = nullptr;
  const TPressRecord* Pressed = nullptr;
  TStrokeGesture* Brush = nullptr;
  TPointD PressPoint;
  // The view shown at the press, which a pan moves.
  TRect ViewAtPress;
};
