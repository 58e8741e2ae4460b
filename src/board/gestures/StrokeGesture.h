#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/PenSample.h"
#include "board/PointD.h"
#include "board/gestures/Brush.h"
#include "board/gestures/PenSettings.h"
#include "core/Geometry.h"

class TDirtySink;
class TDrawingLayer;

// What a finished stroke leaves for its ending to act on.
struct TStrokeResult {
  // A pen's points, x, y, ... in tenths of plane pixels (the eraser's and
  // the tool plane's strokes keep none).
  std::vector<std::int32_t> Points;
  // The pixels the stroke blended (the marker, straight and hiding pens), a
  // byte each over the plane; empty for the other pens.
  std::vector<std::uint8_t> Blended;
  // The byte whose colour levels the stroke blended in.
  std::uint8_t Colour = 0;
  // The bar the stroke stamped lay horizontally.
  bool ChiselHorizontal = false;
};

// The pen and eraser stroke: the brush a press sets up from the pen, the
// segments every move dabs into the layer (the page's drawing, or the tool
// plane of the magnifier, scissors and bucket strokes, which draw with the
// same brush), the drop pen's ink and the stroke's record of points.
class TStrokeGesture {
 public:
  // A stroke of the pen, or with erase of the eraser (a pen erases while a
  // part is selected, with the eraser's width).
  void Press(const TPenSample& sample, const TPenSettings& pen, bool erase, TDrawingLayer& layer, TDirtySink& sink);
  // The brush of a stroke into the tool plane (magnifier, scissors, bucket).
  void PressToolPlane(const TPenSample& sample, const TPenSettings& pen, bool highResolution, TDrawingLayer& layer,
                      TDirtySink& sink);
  // The brush's width for the sample (pressure, the drop pen's speed), then
  // the segment from the last point to the sample. True when the bar the
  // pen stamps turned: the stroke then began again from its press.
  bool Move(const TPenSample& sample);
  TStrokeResult Release();
  // The stroke goes on from a window point (a press came while it was
  // still held).
  void ContinueFrom(double x, double y);
  // How far the brush reaches beyond the centre line, in plane pixels.
  std::int32_t Reach() const { return Brush.Box(); }
  // The page under the stroke changed: a stroke that blends each pixel once
  // starts that count afresh over a plane of that many bytes (0: none).
  void PlaneChanged(std::size_t bytes);
  // The brush of a line a tool's ending draws: its ink, width pixels wide.
  void TakeLineBrush(std::uint8_t ink, double width);
  // That line from and to plane points, into where the brush writes.
  void StampLine(const TPointD& from, const TPointD& to);

  // The drop pen's ink starts again: at every press, a stroke's or not.
  void ResetInk(const TPenSample& sample);
  // The ink left at the release runs on in the last direction: the points
  // it passes, one at a time, as samples of a primary press; none once it
  // has run out. Each point returned is taken as a move before the next.
  void BeginInkTail(const TPenSample& release);
  std::optional<TPenSample> NextInkTailPoint();
  int InkEnergy() const { return Energy; }

 private:
  // What every press of the brush starts with.
  void Begin(const TPenSample& sample, const TPenSettings& pen, bool erase, bool keepsPoints, TDrawingLayer& layer,
             TDirtySink& sink);
  void TakeWidth(const TPenSample& sample);
  // One segment from the last point to the pointer (dx, dy: the pointer's
  // travel from the press).
  bool DrawSegment(double x, double y, double dx, double dy);
  void UpdateInk(int x, int y, std::uint32_t time, int width);

  TPenSettings Pen;
  bool Erase = false;
  // Pen strokes keep their points.
  bool KeepsPoints = false;
  TDrawingLayer* Layer = nullptr;
  TDirtySink* Sink = nullptr;
  TBrush Brush;
  // 1 when the pen takes its width from the tablet's pressure, else -1.
  int PressureSign = -1;
  // Window pixels of the press; board pixels of the last point.
  TPointD PressPoint;
  TPointD LastPoint;
  std::vector<std::int32_t> Points;

  // Drop-pen ink: energy 0-4096, last accepted position, smoothed velocity
  // and speed (pixels per 250 ms), last accepted time; the tail's position
  // and steps taken.
  int Energy = 0;
  TIntPoint InkLastPos;
  TIntPoint InkVelocity;
  int InkSpeed = 0;
  std::uint32_t InkLastTime = 0;
  double TailX = 0;
  double TailY = 0;
  int TailSteps = 0;
  bool TailRunning = false;
};
