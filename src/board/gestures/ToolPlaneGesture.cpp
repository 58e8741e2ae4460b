// The strokes into the tool plane: the magnifier, the scissors and the
// bucket. Their releases tell from the stroke's geometry whether the user
// clicked, closed a loop or drew a line.
#include "board/gestures/ToolPlaneGesture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/gestures/DrawingLayer.h"
#include "board/gestures/PressRecord.h"
#include "board/gestures/StrokeGesture.h"

void TToolPlaneGesture::Press(const TPenSample& sample, const TPenSettings& pen, bool highResolution,
                              TDrawingLayer& layer, TDirtySink& sink, const TPressRecord& press,
                              TStrokeGesture& brush) {
  Pen = pen;
  Layer = &layer;
  Pressed = &press;
  Brush = &brush;
  PressPoint = {sample.X, sample.Y};
  const TLayerMapping map = layer.Mapping();
  ViewAtPress = map.View;
  // A zoomed magnifier pans instead of drawing a box.
  if (pen.Tool != ToolButtonCode::Magnifier || !map.IsZoomed()) layer.StartToolPlane();
  brush.PressToolPlane(sample, pen, highResolution, layer, sink);
}

std::optional<TRect> TToolPlaneGesture::Move(const TPenSample& sample) {
  if (!Layer) return std::nullopt;
  if (Layer->BrushPlane().ToolPlane) {
    Brush->Move(sample);
    return std::nullopt;
  }
  if (Pen.Tool == ToolButtonCode::Magnifier) return PanView(sample.X, sample.Y);
  return std::nullopt;
}

TToolPlaneStroke TToolPlaneGesture::Release(const TPenSample& sample) const {
  TToolPlaneStroke stroke;
  if (!Layer) return stroke;
  const TPointD release{sample.X, sample.Y};
  stroke.Closed = StrokeIsClosed(release);
  // The scissors judge the line on the view; the bucket on the plane.
  stroke.Straight = !stroke.Closed && StrokeIsStraight(release, Pen.Tool == ToolButtonCode::Scissors);
  return stroke;
}

bool TToolPlaneGesture::StrokeIsClosed(const TPointD& release) const {
  const double dx = release.x - PressPoint.x, dy = release.y - PressPoint.y;
  const auto d2 = static_cast<std::int64_t>(dx * dx + dy * dy);
  const TRect bounds = Pressed->Bounds();
  const std::int64_t w = bounds.Width(), h = bounds.Height();
  return d2 < 2304 && 4 * d2 < w * w + h * h;
}

bool TToolPlaneGesture::StrokeIsStraight(const TPointD& release, bool scaled) const {
  const TLayerPlane plane = Layer->BrushPlane();
  const TLayerMapping map = Layer->Mapping();
  if (!plane.ToolPlane || !plane.Pixels || map.PlaneWidth <= 0 || map.PlaneHeight <= 0 || !map.HasImage ||
      map.ImageWidth <= 0)
    return false;
  const TPointD p = map.BoardToPlane(map.WindowToBoard(PressPoint.x, PressPoint.y));
  const TPointD r = map.BoardToPlane(map.WindowToBoard(release.x, release.y));
  const double ex = p.x - r.x, ey = p.y - r.y;
  const double a = std::abs(ex) <= 1e-10 && std::abs(ey) <= 1e-10 ? 0 : std::atan2(ey, ex);
  const double wx = release.x - PressPoint.x, wy = release.y - PressPoint.y;
  double t = std::trunc(std::sqrt(std::trunc(wx * wx + wy * wy)) * 0.2 + 8);
  if (scaled) t *= static_cast<double>(map.View.Width()) / map.ImageWidth;
  const double s = std::sin(a), c = std::cos(a);
  const TRect area = map.WindowRectToPlane(Pressed->Bounds());
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::uint8_t* row = plane.Pixels + static_cast<std::int64_t>(y) * map.PlaneWidth;
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (row[x] >= 192 && std::abs(std::trunc(-s * (x - p.x) + c * (y - p.y))) > t) return false;
  }
  return true;
}

std::optional<TRect> TToolPlaneGesture::PanView(double x, double y) const {
  const TLayerMapping map = Layer->Mapping();
  if (!map.IsZoomed() || map.BoardWidth <= 0 || map.BoardHeight <= 0) return std::nullopt;
  const double rx = static_cast<double>(map.View.Width()) / map.BoardWidth;
  const double ry = static_cast<double>(map.View.Height()) / map.BoardHeight;
  std::int64_t dx = static_cast<std::int64_t>(std::trunc(std::trunc(PressPoint.x - x) * rx));
  std::int64_t dy = static_cast<std::int64_t>(std::trunc(std::trunc(PressPoint.y - y) * ry));
  const TRect& v = ViewAtPress;
  dx = std::clamp<std::int64_t>(dx, -v.left, map.BoardWidth - std::int64_t{v.right});
  dy = std::clamp<std::int64_t>(dy, -v.top, map.BoardHeight - std::int64_t{v.bottom});
  const TRect moved{static_cast<std::int32_t>(v.left + dx), static_cast<std::int32_t>(v.top + dy),
                    static_cast<std::int32_t>(v.right + dx), static_cast<std::int32_t>(v.bottom + dy)};
  if (moved == map.View) return std::nullopt;
  return moved;
}
