// The figure pen shapes the figure in progress while the pointer moves: a
// line, a rectangle, an ellipse, or a polygon placed point by point.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/DrawObjData.h"

namespace {

std::int64_t SquaredDistance(double dx, double dy) { return static_cast<std::int64_t>(dx * dx + dy * dy); }

// What the figure pen draws, from its size index.
enum class TFigureShape { Line = 0, Rectangle = 1, Ellipse = 2, Polygon = 3 };

// A point in the figure's frame is stored with y downwards.
void Put(TDrawObjData& data, int index, TPointFlag flag, double x, double y) { data.SetPoint(index, flag, x, -y); }

void KeepAtMost(TDrawObjData& data, std::size_t count) {
  while (data.Points.size() > count) data.SetPoint(-2, TPointFlag::Delete, 0, 0);
}

// The placement set on the figure goes into its state on the shown page,
// without events (the figure is still being drawn). False: the figure is
// gone.
bool KeepPlacementOnPage(TObj& figure) {
  const TObjRef self = &figure;
  for (void (TObj::*apply)(bool, TObj*) : {&TObj::ApplyX, &TObj::ApplyY, &TObj::ApplyScaleX, &TObj::ApplyScaleY}) {
    (figure.*apply)(false, nullptr);
    if (!self) return false;
  }
  return true;
}

}  // namespace

void TTmExeDM::ShapeFigure(double x, double y, double dx, double dy) {
  TObj* figure = FigureInProgress.Get();
  auto* data = figure ? figure->GetTypeData<TDrawObjData>() : nullptr;
  if (!data) return;
  const std::int64_t d2 = SquaredDistance(dx, dy);
  if (PressState == 1 && d2 >= 16) Moved = true;
  const bool far = d2 >= 1024;

  const ToolButtonCode tool = CurrentTool;
  if (!IsPenSlot(tool)) return;
  const std::size_t slot = PenSlotIndex(tool);
  const auto shape = static_cast<TFigureShape>(std::clamp(PenSize[slot], 0, 7) / 2);
  const bool straight = (PenOptions[slot] & 2) != 0;

  // The pointer in board units (y upwards), unsnapped and snapped, and the
  // press, relative to the figure.
  const auto [bx, by] = BoardWindowMapping().Viewport().ClientToBoard(x, y);
  if (!std::isfinite(bx) || !std::isfinite(by)) return;
  double gx = std::floor(bx + 0.5), gy = std::floor(by + 0.5);
  if (const int g = GetPenGridSpacing(); g > 0) {
    gx = std::floor(bx / g + 0.5) * g;
    gy = std::floor(by / g + 0.5) * g;
  }
  TPointD f{bx - figure->X, by - figure->Y};
  TPointD g{gx - figure->X, gy - figure->Y};
  TPointD o{FigureOrigin.x - figure->X, FigureOrigin.y - figure->Y};

  const bool shaping = (Moved && shape != TFigureShape::Polygon) || (PressState != 0 && d2 >= 256);
  auto rectangle = [&] {
    while (data->Points.size() < 5) Put(*data, static_cast<int>(data->Points.size()), TPointFlag::Line, o.x, o.y);
    Put(*data, 1, TPointFlag::Line, g.x, o.y);
    Put(*data, 2, TPointFlag::Line, g.x, g.y);
    Put(*data, 3, TPointFlag::Line, o.x, g.y);
    Put(*data, 4, TPointFlag::Line, o.x, o.y);
  };
  if (shaping) {
    switch (shape) {
      case TFigureShape::Polygon:
        if (FigurePointIndex == 0) {
          if (std::abs(dx) > 32 && std::abs(dy) > 32) {
            rectangle();
          } else {
            KeepAtMost(*data, 3);
            Put(*data, 2, TPointFlag::Line, o.x, o.y);
            data->DragPoint(1, f.x, -f.y, false);
          }
        } else if (FigurePointIndex > 0) {
          const int n = FigurePointIndex;
          Put(*data, n + 1, TPointFlag::Line, o.x, o.y);
          data->DragPoint(n, f.x, -f.y, far);
          FigurePointIndex = -n;
        }
        break;
      case TFigureShape::Line:
        if (Moved && FigurePointIndex == 0) Put(*data, 1, TPointFlag::Line, g.x, g.y);
        break;
      case TFigureShape::Rectangle:
        if (Moved && FigurePointIndex == 0) {
          if (straight)
            Put(*data, 1, TPointFlag::Line, g.x, g.y);
          else
            rectangle();
        }
        break;
      case TFigureShape::Ellipse:
        if (!Moved || FigurePointIndex != 0) break;
        if (straight) {
          Put(*data, 1, TPointFlag::Line, g.x, g.y);
          break;
        }
        KeepAtMost(*data, 3);
        // The ellipse is a circle on the press-to-pointer diameter squeezed
        // by the part's scale, centred between the two.
        figure->X = (FigureOrigin.x + gx) / 2;
        figure->Y = (FigureOrigin.y + gy) / 2;
        o = {FigureOrigin.x - figure->X, FigureOrigin.y - figure->Y};
        g = {gx - figure->X, gy - figure->Y};
        if (std::abs(o.x - g.x) > std::abs(o.y - g.y)) {
          figure->ScaleX = 1;
          figure->ScaleY = std::abs(g.y - o.y) / std::abs(g.x - o.x);
          Put(*data, 0, TPointFlag::Line, o.x, 0);
          Put(*data, 1, TPointFlag::Arc, g.x, 0);
          Put(*data, 2, TPointFlag::Line, o.x, 0);
        } else if (o.y != g.y) {
          figure->ScaleY = 1;
          figure->ScaleX = std::abs(g.x - o.x) / std::abs(g.y - o.y);
          Put(*data, 0, TPointFlag::Line, 0, o.y);
          Put(*data, 1, TPointFlag::Arc, 0, g.y);
          Put(*data, 2, TPointFlag::Line, 0, o.y);
        }
        // The page keeps the figure's placement: turning away and back, a
        // save and an undo all restore the part from its page state.
        if (!KeepPlacementOnPage(*figure)) return;
        break;
    }
  }
  // A click places the next point of a polygon where it lands.
  if (PressState != 0) {
    if (FigurePointIndex > 0)
      Put(*data, FigurePointIndex, TPointFlag::Line, g.x, g.y);
    else if (FigurePointIndex < 0)
      data->DragPoint(-FigurePointIndex, f.x, -f.y, far);
  }
  data->UpdateSize();
}
