#pragma once

#include <cstdint>

#include "board/gestures/LayerMapping.h"

class TStrokeTrace;

// A plane of layer bytes (board/LayerPixel.h) with a changed flag for each
// byte ChangedOffset bytes on. ToolPlane tells a tool's own plane from the
// page's drawing.
struct TLayerPlane {
  std::uint8_t* Pixels = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  std::int64_t ChangedOffset = 0;
  bool ToolPlane = false;

  bool IsEmpty() const { return !Pixels || Width <= 0 || Height <= 0; }
};

// What a stroke draws into: the page's drawing, or the tool plane that the
// magnifier, scissors and bucket strokes draw into instead; the snapshot
// the drawing can go back to; the trace of the stroke's centre line. Asked
// again at every step: the page, and with it the plane, may change while a
// stroke goes on.
class TDrawingLayer {
 public:
  virtual ~TDrawingLayer() = default;
  // How window pixels map to the board's and the plane's.
  virtual TLayerMapping Mapping() const = 0;
  // The page's drawing; no pixels when there is none.
  virtual TLayerPlane Drawing() = 0;
  // Where a brush writes: the tool plane while one is set (no pixels when it
  // is not the drawing's size), else the page's drawing.
  virtual TLayerPlane BrushPlane() = 0;
  // A clear tool plane of the drawing's size; none when the drawing has no
  // size.
  virtual void StartToolPlane() = 0;
  virtual TStrokeTrace& Trace() = 0;
  // The drawing takes back what it held at its last snapshot.
  virtual void RevertToSnapshot() = 0;
};
