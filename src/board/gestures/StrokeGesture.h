#pragma once

#include <cstdint>
#include <vector>

#include "board/gestures/Gesture.h"
#include "core/Geometry.h"
#include "core/Rect.h"
#include "core/ZeroedBuffer.h"

class TTmExeDM;

// The pen and eraser stroke: the brush a press sets up, the segments every
// move dabs into the page drawing (or into the tool plane of the magnifier,
// scissors and bucket strokes, which share the brush), the drop pen's ink
// and the stroke's record of points and trace; the release ends the stroke
// (a pen's recognition, an eraser's click).
class TStrokeGesture : public TGesture {
 public:
  explicit TStrokeGesture(TTmExeDM& engine) : Engine(engine) {}

  // The brush of the engine's stroke mode (eraser or a pen slot).
  void Press(const TPenSample& sample) override;
  // The brush's width for the sample (pressure, the drop pen's speed), then
  // the segment from the last stroke point to the sample.
  void Move(const TPenSample& sample) override;
  void Release(const TPenSample& sample) override;
  // The brush of a stroke into the tool plane (magnifier, scissors, bucket).
  void PressToolPlane(bool highResolution);

  // ---- The brush (DrawPrimitives.cpp) ----

  // Coordinates of segments and dabs are half pixels of the plane: (x, y)
  // lies on plane pixel (x / 2, y / 2), truncated toward 0.

  // Brush radius r in plane pixels: BrushBox and the squared radii. r <= 0
  // draws nothing; 0 < r < 1 is a thin dab. With BrushInk 0 (erasing) the
  // brush has no soft edge.
  void SetBrushWidth(double r);
  // Traces the centre line into StrokeTrace and dabs the brush along the
  // segment; only the first dab is a full one. Different StrokeWidthFrom and
  // StrokeWidthTo widen or narrow the brush along the segment.
  void DrawPenLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // Marks the centre line (192) in StrokeTrace, in whole pixels.
  void TraceLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
  // Zeros the trace for a new stroke: only where it was written since it
  // was last zero, so that a press does not sweep the whole plane (and the
  // caches the stroke's first moves need).
  void ClearTrace();
  // The trace was written in area (plane pixels), or anywhere; or it is a
  // new, zeroed block.
  void NoteTraced(const TRect& area);
  void NoteTracedEverywhere() { TraceTouchedAll = true; }
  void ForgetTrace();
  // One dab of the brush into the tool plane, or the page drawing when
  // there is none. A continuation dab (first clear) leaves the inside
  // painted by the dabs before it alone.
  void PlotBrush(std::int32_t x, std::int32_t y, bool first);
  // The current pen stamps a straight bar instead of a round brush.
  bool UsesAreaStamp() const;

  // ---- The drop pen's ink ----

  void ResetInkDynamics(int x, int y, std::uint32_t time);
  void UpdateInkDynamics(int x, int y, std::uint32_t time, int width);
  int GetInkEnergy() const { return InkEnergy; }
  // The ink left after the release runs on in the last direction.
  void RunInkTail(double x, double y, std::uint32_t time);

  // Brush of the current stroke.
  double BrushWidth = 0;
  // Half size of the square one dab scans; 0 draws nothing.
  std::int32_t BrushBox = 0;
  // r², (r - 1)² and (r - 0.5)² of the brush radius r.
  double BrushR2 = 0;
  double BrushInnerR2 = 0;
  double BrushHalfR2 = 0;
  // The byte a dab writes (low byte; 0 erases) and the byte whose colour
  // levels translucent dabs blend in.
  std::int32_t BrushInk = 0;
  std::uint8_t BrushColor = 0;
  // Brush radius at the start and end of the current segment.
  double StrokeWidthFrom = 0;
  double StrokeWidthTo = 0;
  // The bar brush is horizontal (else vertical).
  std::uint8_t ChiselHorizontal = 0;
  // 1 when the pen takes its width from the tablet's pressure, else -1.
  int PressureSign = -1;
  // Pixels already blended by the current stroke; when set, replaced by a
  // clear plane of the new size at a page change.
  std::vector<std::uint8_t> StrokeMask;
  // Trace of the stroke's centre line, allocated with the snapshot; a
  // stroke's press clears it.
  TZeroedBuffer StrokeTrace;
  // Where the trace was written since it was last zero, in a plane
  // TraceWidth wide; everywhere when TraceTouchedAll is set.
  TRect TraceTouched;
  std::int32_t TraceWidth = -1;
  bool TraceTouchedAll = false;
  // The current and the previous stroke's points (x, y, ... in tenths of
  // plane pixels; a folded line as two points and a flag).
  std::vector<std::int32_t> StrokePoints;
  std::vector<std::int32_t> LinePoints;

  // Drop-pen ink: energy 0-4096, last accepted position, smoothed velocity
  // and speed (pixels per 250 ms), last accepted time.
  int InkEnergy = 0;
  TIntPoint InkLastPos;
  TIntPoint InkVelocity;
  int InkSpeed = 0;
  std::uint32_t InkLastTime = 0;

 private:
  void TakeWidth(const TPenSample& sample);
  // One segment from the last stroke point to the pointer (dx, dy: the
  // pointer's travel from the press).
  void DrawSegment(double x, double y, double dx, double dy);

  TTmExeDM& Engine;
};
