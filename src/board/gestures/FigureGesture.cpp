// The figure pen's gesture: the figure part a press starts, the shaping
// while the pointer moves (a line, a rectangle, an ellipse, or a polygon
// placed point by point), and its ending at the release.
#include "board/gestures/FigureGesture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "board/EngineHost.h"
#include "board/gestures/PressRecord.h"
#include "core/Clock.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/DrawObjData.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "script/CommandPosters.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"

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

void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

constexpr int kLongPress = 750;

// The pointer (window pixels) in board units, y upwards.
TPointD BoardUnits(double x, double y) {
  const TViewPoint p = BoardWindowMapping().Viewport().ClientToBoard(x, y);
  return {p.x, p.y};
}

}  // namespace


// ---- Press ----

void TFigureGesture::Press(const TPenSample& sample, const TPenSettings& settings, TObj* board,
                           TPressRecord& press) {
  Pen = settings;
  Pressed = &press;
  if (!board) return;
  const bool bucket = settings.Kind == TPenKind::Bucket;
  const int size = settings.SizeIndex();
  const TPointD b = BoardUnits(sample.X, sample.Y);
  double bx = b.x, by = b.y;
  if (const int g = settings.GridSpacing; g > 0) {
    bx = std::floor(bx / g + 0.5) * g;
    by = std::floor(by / g + 0.5) * g;
  } else {
    bx = std::floor(bx + 0.5);
    by = std::floor(by + 0.5);
  }
  FigureOrigin = {bx, by};
  if (FigureInProgress) return;

  PartAnimation().StopPartAnimation(board, nullptr);
  // Every part the engine makes is shown and movable.
  TObj* figure = new TObj(board, "Draw", kKindFigure, board->CurPage);
  figure->RunFlags |= kRunShown;
  figure->MouseFlags = static_cast<std::uint8_t>(figure->MouseFlags | 4);
  const std::uint32_t colour = (static_cast<std::uint32_t>(settings.Color) & 0xFFFFFF) | 0xFF000000u;
  // A figure drawn inside a figure of the same colour takes its pen and
  // paint: its own are kept but not shown.
  TDrawObjData* parentFigure = board->Kind == kKindFigure ? board->GetTypeData<TDrawObjData>() : nullptr;
  auto sameColour = [colour](TObj* tool) {
    if (!tool) return false;
    if (const auto* pen = tool->GetTypeData<TPenObjData>()) return pen->Color == colour;
    if (const auto* paint = tool->GetTypeData<TPaintObjData>()) return paint->Color == colour;
    return false;
  };
  TObj* pen = new TObj(figure, "Pen", kKindPen, 0);
  pen->ScaleX = pen->ScaleY = bucket || (size & 1) ? 0.21875 : 0.09375;
  if (auto* data = pen->GetTypeData<TPenObjData>()) {
    data->Color = colour;
    data->Save();
  }
  if (!parentFigure || !sameColour(parentFigure->FindPen())) pen->RunFlags |= kRunShown;
  if (bucket) {
    TObj* paint = new TObj(figure, "Paint", kKindPaint, 0);
    if (auto* data = paint->GetTypeData<TPaintObjData>()) {
      data->Color = colour;
      data->Save();
    }
    if (!parentFigure || !sameColour(parentFigure->FindPaint())) paint->RunFlags |= kRunShown;
    // An odd bucket size is translucent.
    if (size & 1) paint->Alpha = pen->Alpha = 170;
    TakePlacement(*paint->GetPageState(0), paint);
  }
  // The tools' states on the figure's page hold their width and opacity:
  // a turn of the figure away and back takes them from there.
  TakePlacement(*pen->GetPageState(0), pen);
  figure->X = bx;
  figure->Y = by;
  // Its state on the page holds where it stands (no events yet).
  figure->ApplyX(false, nullptr);
  figure->ApplyY(false, nullptr);
  if (auto* data = figure->GetTypeData<TDrawObjData>()) {
    data->RefreshTools();
    data->SetPoint(0, TPointFlag::Line, 0, 0);
  }
  figure->SetChangeFlags(figure->ChangeFlags | kChangedAll);
  FigureInProgress = figure;
  FigurePointIndex = 0;
}

bool TFigureGesture::TakeBackPoint() {
  TObj* figure = FigureInProgress.Get();
  if (!figure) return false;
  auto* data = figure->GetTypeData<TDrawObjData>();
  if (data && data->Points.size() > 1) {
    data->SetPoint(-2, TPointFlag::Delete, 0, 0);
    if (FigurePointIndex > 0) --FigurePointIndex;
    return false;
  }
  Discard();
  return true;
}

void TFigureGesture::Discard() {
  static bool discarding = false;
  if (discarding) return;
  TObj* figure = FigureInProgress.Get();
  FigureInProgress = TObjRef();
  if (!figure) return;
  discarding = true;
  figure->DeleteFromPage(-1, nullptr);
  discarding = false;
}

// ---- Move ----

void TFigureGesture::Move(const TPenSample& sample) {
  TObj* figure = FigureInProgress.Get();
  auto* data = figure ? figure->GetTypeData<TDrawObjData>() : nullptr;
  if (!data || !Pressed) return;
  TPressRecord& press = *Pressed;
  const TPointD pressed = press.PressPoint();
  const double dx = sample.X - pressed.x, dy = sample.Y - pressed.y;
  const std::int64_t d2 = SquaredDistance(dx, dy);
  // A figure counts as shaped after a shorter way than a stroke.
  if (press.Buttons() == 1 && d2 >= 16) press.MarkMoved();
  const bool far = d2 >= 1024;

  if (!Pen.IsPen()) return;
  const auto shape = static_cast<TFigureShape>(Pen.SizeIndex() / 2);
  const bool straight = (Pen.Options & 2) != 0;

  // The pointer in board units (y upwards), unsnapped and snapped, and the
  // press, relative to the figure.
  const TPointD b = BoardUnits(sample.X, sample.Y);
  const double bx = b.x, by = b.y;
  if (!std::isfinite(bx) || !std::isfinite(by)) return;
  double gx = std::floor(bx + 0.5), gy = std::floor(by + 0.5);
  if (const int g = Pen.GridSpacing; g > 0) {
    gx = std::floor(bx / g + 0.5) * g;
    gy = std::floor(by / g + 0.5) * g;
  }
  TPointD f{bx - figure->X, by - figure->Y};
  TPointD g{gx - figure->X, gy - figure->Y};
  TPointD o{FigureOrigin.x - figure->X, FigureOrigin.y - figure->Y};

  const bool moved = press.Moved();
  const bool shaping = (moved && shape != TFigureShape::Polygon) || (press.Buttons() != 0 && d2 >= 256);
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
        if (moved && FigurePointIndex == 0) Put(*data, 1, TPointFlag::Line, g.x, g.y);
        break;
      case TFigureShape::Rectangle:
        if (moved && FigurePointIndex == 0) {
          if (straight)
            Put(*data, 1, TPointFlag::Line, g.x, g.y);
          else
            rectangle();
        }
        break;
      case TFigureShape::Ellipse:
        if (!moved || FigurePointIndex != 0) break;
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
  if (press.Buttons() != 0) {
    if (FigurePointIndex > 0)
      Put(*data, FigurePointIndex, TPointFlag::Line, g.x, g.y);
    else if (FigurePointIndex < 0)
      data->DragPoint(-FigurePointIndex, f.x, -f.y, far);
  }
  data->UpdateSize();
}

// ---- Release ----

TFigureRelease TFigureGesture::Release(const TPenSample& sample) {
  TFigureRelease result;
  TObj* figure = FigureInProgress.Get();
  auto* data = figure ? figure->GetTypeData<TDrawObjData>() : nullptr;
  if (!data || !Pressed || !Pen.IsPen()) return result;
  const TPressRecord& press = *Pressed;
  const int size = Pen.SizeIndex();
  const bool figurePen = Pen.Kind == TPenKind::FigurePen;
  const bool arrowOption = figurePen && (Pen.Options & 2) != 0;
  const int lasted = MillisecondsBetween(static_cast<int>(sample.Time), press.PressTime());

  if (size / 2 != 3) {
    if (!press.Moved() && lasted <= kLongPress) {
      Discard();
      SelectPart(nullptr);
      return result;
    }
    data->StraightenStroke();
    data->UpdateSize();
    if (arrowOption && data->Points.size() == 2) {
      if (size / 2 == 1)
        data->AddArrowHead(1);
      else if (size / 2 == 2)
        data->AddArrowHead(2);
      else
        data->LinkArrowEnds();
    }
    Complete(*figure, *data);
    result.EndsRelease = true;
    return result;
  }

  if (press.Buttons() == 2) {
    result.EndsRelease = true;
    return result;
  }
  if (!FinishPolygon(*data, lasted)) return result;

  std::vector<TFigurePoint>& points = data->Points;
  data->StraightenStroke();
  data->UpdateSize();
  if (arrowOption) data->LinkArrowEnds();
  // Arrow heads hidden while shaping are not kept.
  for (TObj* child : std::vector<TObj*>(figure->Children))
    if (child->Kind == kKindFigure && child->Alpha == 0) Post(PostedCode(TCommandPoster::FigureShapingDropsPart), child, -1);
  FigureInProgress = TObjRef();
  FigurePointIndex = 0;
  if (points.size() >= 2) {
    Complete(*figure, *data);
    SelectPart(figure);
    result.OffersPartButtons = true;
  } else {
    Post(PostedCode(TCommandPoster::FigureShapingDropsPart), figure, -1);
  }
  result.EndsRelease = true;
  return result;
}

bool TFigureGesture::FinishPolygon(TDrawObjData& data, int lasted) {
  bool closed = false;
  std::vector<TFigurePoint>& points = data.Points;
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  const double scale = (std::abs(view.BoardScaleX) + std::abs(view.BoardScaleY)) / 2;
  if (points.size() >= 3) {
    const TFigurePoint p = points.back(), q = points[points.size() - 2];
    const double sdx = (p.X - q.X) * scale, sdy = (p.Y - q.Y) * scale;
    const bool quickSecond = sdx * sdx + sdy * sdy < 256 && !Pressed->Moved() && lasted <= kLongPress;
    if (q.Flag == TPointFlag::Arc) {
      closed = false;
    } else if (p.Flag == TPointFlag::Move) {
      data.SetPoint(-2, TPointFlag::Delete, 0, 0);
      closed = true;
    } else if (quickSecond) {
      data.SetPoint(-2, TPointFlag::Delete, 0, 0);
      closed = true;
      if (!points.empty() && points.back().Flag == TPointFlag::Move) {
        for (int k = 0; k < 2 && !points.empty(); ++k) data.SetPoint(-2, TPointFlag::Delete, 0, 0);
        if (!points.empty() && points.back().Flag == TPointFlag::Arc) data.SetPoint(-2, TPointFlag::Delete, 0, 0);
        closed = points.empty();
      }
    }
    if (closed && points.size() >= 3) {
      const TFigurePoint first = points.front(), last = points.back();
      const double ux = last.X - first.X, uy = last.Y - first.Y;
      const double d2 = ux * ux + uy * uy;
      if (d2 <= 100 || d2 * scale * scale < 256) data.SetPoint(static_cast<int>(points.size()) - 1, last.Flag, first.X, first.Y);
    }
  }
  if (!closed) {
    const int count = static_cast<int>(points.size());
    FigurePointIndex = FigurePointIndex < 0 ? std::abs(FigurePointIndex) + 2 : count;
    FigurePointIndex = std::min(FigurePointIndex, count);
  }
  return closed;
}

void TFigureGesture::Complete(TObj& figure, TDrawObjData& data) {
  const std::optional<TRect> content = data.ContentRect();
  if (content && !content->IsEmpty()) figure.SetBoundsRect(*content, nullptr);
  figure.UpdateConnectors(nullptr);
  FigureInProgress = TObjRef();
  FigurePointIndex = 0;
  // The press is over with the figure.
  if (Pressed) Pressed->SetMode(TPointerMode::None);
  data.Save();
  if (CommToBLinkF) {
    CommToBLinkF->NotifyPartReplace(nullptr, &figure, -1, nullptr);
    const TOldValue old = static_cast<std::int32_t>(figure.Alpha);
    CommToBLinkF->NotifyChange(&figure, TChangeCode::Alpha, nullptr, old, -1);
  }
}
