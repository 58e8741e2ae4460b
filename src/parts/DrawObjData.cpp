/*
 * Keeps a figure part's outline as flagged points and stores it as the part's "!0" stream.
 * ParseFigureRecord and FigureRecordBytes convert between bytes and TFigureRecord, and Load and
 * Save move that record into and out of the fields. SetPoint, DragPoint and StraightenStroke edit
 * Points, and UpdateSize turns GetPointBounds into the part's width and height. Pen and paint
 * parts come from the current page or from an enclosing figure. Painting goes through a per-thread
 * scratch layer onto the target.
 */
#include "parts/DrawObjData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Geometry.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/PartRecordStream.h"
#include "parts/ScratchLayer.h"
#include "platform/LittleEndian.h"
#include "storage/PFile.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBoundsMargin = 12;
constexpr std::int32_t kSmallestSide = 16;
constexpr std::int32_t kLargestSide = 10000;
constexpr double kLeastPenSize = 0.001;
constexpr double kClosedGap = 0.001;
// An outline is straightened when it is at most this thin against its length.
constexpr double kThinShare = 0.2;

double GetDouble(const std::uint8_t* p) { return std::bit_cast<double>(GetLe64(p)); }
void PutDouble(std::uint8_t* p, double v) { PutLe64(p, std::bit_cast<std::uint64_t>(v)); }

// A coordinate as a bounds edge: truncated towards zero, kept inside int32.
std::int32_t EdgeOf(double v) {
  // NaN becomes 0, and the clamp keeps the cast defined: 3e9 gives 2147483647 and -5.7 gives -5.
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::trunc(std::clamp(v, -2147483647.0, 2147483647.0)));
}

// An angle moved into [0, 2 pi).
double Turn(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  // A tiny negative angle plus 2 pi can round to exactly 2 pi, so it is folded to 0.
  if (a >= 2 * kPi) a = 0;
  return a;
}

std::vector<TOutlinePoint> OutlineOf(const std::vector<TFigurePoint>& points) {
  std::vector<TOutlinePoint> outline(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) outline[i] = {points[i].X, points[i].Y};
  return outline;
}

}  // namespace

// ---- The record ----

bool ParseFigureRecord(const std::vector<std::uint8_t>& bytes, TFigureRecord& record) {
  record = TFigureRecord{};
  if (bytes.empty()) return true;
  // The count comes from up to four bytes, zero-padded, so even a shorter stream yields one and is
  // then judged by its length.
  std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(4, bytes.size())));
  head.resize(4, 0);
  const auto count = static_cast<std::int32_t>(GetLe32(head.data()));
  const auto size = static_cast<std::int64_t>(bytes.size());
  if (count != 0) {
    // The count must fit the stream exactly; a negative one never does.
    if (count < 0 || (size - 38) / 17 < count || std::int64_t{count} * 17 + 38 != size) return false;
    record.Points.resize(static_cast<std::size_t>(count));
    const std::uint8_t* p = bytes.data() + 4;
    for (TFigurePoint& point : record.Points) {
      point.Flag = static_cast<TPointFlag>(p[0]);
      point.X = GetDouble(p + 1);
      point.Y = GetDouble(p + 9);
      if (!std::isfinite(point.X) || !std::isfinite(point.Y)) {
        record = TFigureRecord{};
        return false;
      }
      p += 17;
    }
  }
  // What follows the points, zeros past the stream's end.
  std::vector<std::uint8_t> tail(34, 0);
  const std::int64_t from = 4 + std::int64_t{count} * 17 + 2;
  for (std::int64_t i = 0; i < 34 && from + i < size; ++i) tail[static_cast<std::size_t>(i)] = bytes[static_cast<std::size_t>(from + i)];
  TRect bounds{static_cast<std::int32_t>(GetLe32(&tail[0])), static_cast<std::int32_t>(GetLe32(&tail[4])),
               static_cast<std::int32_t>(GetLe32(&tail[8])), static_cast<std::int32_t>(GetLe32(&tail[12]))};
  record.Bounds = bounds.IsEmpty() ? TRect{-2, -2, 2, 2} : bounds;
  // A pen size below 0.001, NaN or infinite becomes 0.001.
  auto penSize = [](double v) { return std::isfinite(v) && v >= kLeastPenSize ? v : kLeastPenSize; };
  record.PenSizeX = penSize(GetDouble(&tail[16]));
  record.PenSizeY = penSize(GetDouble(&tail[24]));
  return true;
}

std::vector<std::uint8_t> FigureRecordBytes(const TFigureRecord& record) {
  std::vector<std::uint8_t> b(4 + record.Points.size() * 17 + 34, 0);
  PutLe32(b.data(), static_cast<std::uint32_t>(record.Points.size()));
  std::uint8_t* p = b.data() + 4;
  for (const TFigurePoint& point : record.Points) {
    p[0] = static_cast<std::uint8_t>(point.Flag);
    PutDouble(p + 1, point.X);
    PutDouble(p + 9, point.Y);
    p += 17;
  }
  p += 2;
  PutLe32(p, static_cast<std::uint32_t>(record.Bounds.left));
  PutLe32(p + 4, static_cast<std::uint32_t>(record.Bounds.top));
  PutLe32(p + 8, static_cast<std::uint32_t>(record.Bounds.right));
  PutLe32(p + 12, static_cast<std::uint32_t>(record.Bounds.bottom));
  PutDouble(p + 16, record.PenSizeX);
  PutDouble(p + 24, record.PenSizeY);
  return b;
}

// ---- The stream ----

TDrawObjData::TDrawObjData(TObj* part) : Part(part) {
  Load();
  InitFastSqrtTable();
}

void TDrawObjData::MarkChanged() { Part->SetChangeFlags(Part->ChangeFlags | kChangedAll); }

void TDrawObjData::Load() {
  const std::vector<std::uint8_t> bytes = ReadWholePartStream(*Part, "!0", std::numeric_limits<std::int32_t>::max(), nullptr);
  TFigureRecord record;
  if (!ParseFigureRecord(bytes, record)) {
    const std::string text = std::string(kLoadError) + "\r\"" + Part->GetPath() + "\"\r";
    // The board's file is then kept from being saved over, unless that was
    // said already for another part.
    TPFile* file = Part->GetPFile();
    if (file && !file->ReadFailed)
      file->NoteReadError(text);
    else
      ShowErrorMessage(text);
  }
  // Even on failure the fields take the record, which ParseFigureRecord has reset to its defaults.
  Points = std::move(record.Points);
  Bounds = record.Bounds;
  PenSizeX = record.PenSizeX;
  PenSizeY = record.PenSizeY;
}

void TDrawObjData::Save() {
  TFigureRecord record;
  record.Points = Points;
  record.Bounds = Bounds;
  record.PenSizeX = PenSizeX;
  record.PenSizeY = PenSizeY;
  WritePartRecord(*Part, "!0", FigureRecordBytes(record));
}

// ---- The outline ----

void TDrawObjData::SetPoint(int index, TPointFlag flag, double x, double y) {
  // Delete takes -1 for all points, -2 for the last, or else an index, and deletes nothing when
  // the index is out of range. Other flags overwrite a point in range and otherwise append. The
  // part is flagged changed either way.
  if (flag == TPointFlag::Delete) {
    if (index == -1) {
      Points.clear();
    } else if (index == -2) {
      if (!Points.empty()) Points.pop_back();
    } else if (index >= 0 && static_cast<std::size_t>(index) < Points.size()) {
      Points.erase(Points.begin() + index);
    }
  } else if (index >= 0 && static_cast<std::size_t>(index) < Points.size()) {
    Points[static_cast<std::size_t>(index)] = {flag, x, y};
  } else {
    Points.push_back({flag, x, y});
  }
  MarkChanged();
}

TRect TDrawObjData::GetPointBounds() {
  FindPen();
  FindPaint();
  double minX = 1e100, minY = 1e100, maxX = -1e100, maxY = -1e100;
  auto add = [&](double x, double y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  const std::size_t n = Points.size();
  const std::vector<TOutlinePoint> outline = OutlineOf(Points);
  for (std::size_t i = 0; i < n; ++i) {
    TFigurePoint& p = Points[i];
    if (p.Flag != TPointFlag::Arc) {
      add(p.X, p.Y);
      continue;
    }
    // An arc needs a non-arc point before it and a point after it; otherwise it is stored back as
    // a Line, so this method also changes Points.
    if (i == 0 || i + 1 == n || Points[i - 1].Flag == TPointFlag::Arc) {
      p.Flag = TPointFlag::Line;
      add(p.X, p.Y);
      continue;
    }
    // The extremes of the circle the arc passes; its ends come with the
    // points beside it.
    double cx = 0, cy = 0;
    ArcCenterAtListPoint(outline, i, cx, cy);
    const double r = std::hypot(p.X - cx, p.Y - cy);
    auto angleOf = [&](const TFigurePoint& q) { return Turn(std::atan2(cy - q.Y, q.X - cx)); };
    double start = angleOf(Points[i - 1]), end = angleOf(Points[i + 1]);
    const double middle = angleOf(p);
    if (start > end) std::swap(start, end);
    // The ends are ordered. A bend at an end means the full circle, and a bend outside the
    // interval means the arc runs the other way, over [end, start + 2 pi]. For example, ends at
    // 0.25 pi and 1.75 pi with the bend at 0.1 pi give [1.75 pi, 2.25 pi].
    if (middle == start || middle == end) {
      start = 0, end = 2 * kPi;
    } else if (middle < start || middle > end) {
      std::swap(start, end);
      end += 2 * kPi;
    }
    // Each quarter turn strictly inside the interval adds the circle's extreme there: 0 is right,
    // pi/2 is smaller y (the angles use cy - q.Y), pi is left and 3 pi/2 is larger y. Eight turns
    // reach 3.5 pi. In the example only 2 pi lies inside, so only maxX grows, to cx + r.
    for (int k = 0; k < 8; ++k) {
      const double a = k * kPi / 2;
      if (!(a > start && a < end)) continue;
      switch (k % 4) {
        case 0: maxX = std::max(maxX, cx + r); break;
        case 1: minY = std::min(minY, cy - r); break;
        case 2: minX = std::min(minX, cx - r); break;
        default: maxY = std::max(maxY, cy + r); break;
      }
    }
  }
  // Without points the box stays inverted, and a 24-by-24 default is used; otherwise each edge
  // gets a 12-unit margin.
  if (minX > maxX || minY > maxY) {
    Bounds = {-12, -12, 12, 12};
  } else {
    Bounds = {EdgeOf(minX - kBoundsMargin), EdgeOf(minY - kBoundsMargin), EdgeOf(maxX + kBoundsMargin),
              EdgeOf(maxY + kBoundsMargin)};
  }
  return Bounds;
}

void TDrawObjData::UpdateSize() {
  const TRect b = GetPointBounds();
  auto side = [](std::int64_t low, std::int64_t high) {
    // The part is centred on the figure's origin, so a side is twice the farthest edge: bounds
    // {-30, -5, 20, 40} give 60 by 80. Sides are kept between 16 and 10000.
    const std::int64_t s = 2 * std::max(std::llabs(low), std::llabs(high));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, kSmallestSide, kLargestSide));
  };
  const std::int32_t w = side(b.left, b.right), h = side(b.top, b.bottom);
  if (w != Part->Width) {
    Part->Width = w;
    MarkChanged();
  }
  if (h != Part->Height) {
    Part->Height = h;
    MarkChanged();
  }
}

void TDrawObjData::DragPoint(int index, double x, double y, bool arrowHead) {
  if (index < 0) return;
  const auto i = static_cast<std::size_t>(index);
  // An arc may not follow an arc, so the point before loses its Arc flag.
  if (i > 0 && i - 1 < Points.size() && Points[i - 1].Flag == TPointFlag::Arc) Points[i - 1].Flag = TPointFlag::Line;
  // A point that has a successor becomes the dragged bend; otherwise the bend is inserted before
  // the last point.
  if (i + 1 < Points.size()) {
    Points[i] = {TPointFlag::Arc, x, y};
  } else {
    // A new bend before the last point.
    const std::size_t at = std::min(i, Points.empty() ? 0 : Points.size() - 1);
    Points.insert(Points.begin() + static_cast<std::ptrdiff_t>(at), {TPointFlag::Arc, x, y});
  }
  // With both neighbours present, the drag is projected onto the line from previous to next:
  // length is the line's length and t is the drag's distance along it, both 0 when the neighbours
  // coincide. For example, previous (0, 0), next (10, 0) and a drag to (12, 3) give a = 0, length
  // 10 and t 12.
  if (i > 0 && i + 1 < Points.size()) {
    const TFigurePoint previous = Points[i - 1];
    TFigurePoint& next = Points[i + 1];
    const double dx = next.X - previous.X, dy = next.Y - previous.Y;
    double a = 0, length = 0, t = 0;
    if (dx != 0 || dy != 0) {
      a = -std::atan2(dy, dx);
      length = std::cos(a) * dx - std::sin(a) * dy;
      t = (x - previous.X) * std::cos(a) - (y - previous.Y) * std::sin(a);
    }
    bool head = false;
    // Behind the start, the bend and next both become Move at next's place. Within the segment,
    // next continues with a Line. Beyond the end, as in the example, the bend becomes a Line to
    // next, next becomes a Move, and arrowHead asks for a head.
    if (t < 0) {
      Points[i] = {TPointFlag::Move, next.X, next.Y};
      next.Flag = TPointFlag::Move;
    } else if (t <= length) {
      next.Flag = TPointFlag::Line;
    } else {
      Points[i] = {TPointFlag::Line, next.X, next.Y};
      next.Flag = TPointFlag::Move;
      head = arrowHead;
    }
    // The first figure child serves as the arrow head: it is placed at next with angle a, made
    // when missing, or hidden with alpha 0 when no head is wanted.
    TObj* first = nullptr;
    for (TObj* child : Part->Children)
      if (child->Kind == kKindFigure) {
        first = child;
        break;
      }
    if (head) {
      if (first)
        PlaceArrowHead(first, next.X, next.Y, a);
      else
        MakeArrowHead(next.X, next.Y, a);
    } else if (first) {
      first->SetAlpha(0);
    }
  }
  MarkChanged();
}

void TDrawObjData::StraightenStroke() {
  if (Points.size() < 2) return;
  const TFigurePoint first = Points.front(), last = Points.back();
  // Ends that meet within 0.001, summed over both axes, mark a closed outline, which is left
  // alone.
  if (std::fabs(first.X - last.X) + std::fabs(first.Y - last.Y) < kClosedGap) return;
  const double a = std::atan2(last.Y - first.Y, last.X - first.X);
  const double c = std::cos(a), s = std::sin(a);
  double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
  for (const TFigurePoint& p : Points) {
    const double u = c * p.X + s * p.Y, v = -s * p.X + c * p.Y;
    minU = std::min(minU, u), maxU = std::max(maxU, u);
    minV = std::min(minV, v), maxV = std::max(maxV, v);
  }
  const double extentU = maxU - minU, extentV = maxV - minV;
  // u runs along the chord from the first point to the last, and v runs across it. Only an outline
  // at most a fifth as wide one way as the other is straightened; for example, (0, 0), (50, 1),
  // (100, 0) give extents 100 and 1 and pass.
  if (!(extentU <= kThinShare * extentV || extentV <= kThinShare * extentU)) return;
  // The part and each child are held by TObjRef and tested after each setter, and the children are
  // copied first, so the walk stops or skips once a call has removed one.
  const TObjRef self = Part;
  Part->SetAngle(-a);
  if (!self) return;
  for (TFigurePoint& p : Points) {
    const double u = c * p.X + s * p.Y, v = -s * p.X + c * p.Y;
    p.X = u, p.Y = v;
  }
  const std::vector<TObjRef> children(Part->Children.begin(), Part->Children.end());
  for (const TObjRef& ref : children) {
    TObj* child = ref.Get();
    if (!child) continue;
    const double x = child->X, y = child->Y;
    // Children turn the opposite way, by a, and gain a in angle.
    child->SetX(c * x - s * y);
    if (ref) child->SetY(s * x + c * y);
    if (ref) child->SetAngle(child->Angle + a);
  }
  if (self) MarkChanged();
}

void TDrawObjData::SetFillColor(std::uint32_t colour) {
  const std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, Part, false, -1));
  const TObjRef self = Part;
  bool same = false;
  TObj* paint = nullptr;
  if (const TStateList* states = Part->StatesOf(Part->CurPage))
    for (const auto& state : *states)
      if (state->Child && state->Child->Kind == kKindPaint) {
        paint = state->Child;
        break;
      }
  // The paint found is removed. If it already had this colour, none is added, so choosing the
  // current fill colour again clears the fill.
  if (paint) {
    if (const TPaintObjData* data = paint->GetTypeData<TPaintObjData>()) same = data->Color == colour;
    paint->DeleteFromPage(Part->CurPage, nullptr);
  }
  if (!self) return;
  if (!same) {
    // Local is cleared, so an enclosing figure's paint takes precedence over this one (see
    // OwnOrInherited). Alpha is the colour's top byte; for example, 0x80FF0000 gives 128.
    TObj* added = new TObj(Part, "Paint", kKindPaint, Part->CurPage);
    added->Local = 0;
    if (TPaintObjData* data = added->GetTypeData<TPaintObjData>()) {
      data->BlendMode = 0;
      data->Color = colour;
      data->Save();
    }
    added->SetAlpha(static_cast<int>(colour >> 24));
  }
  if (!self) return;
  RefreshTools();
  PartChangeReports().NotifyPartReplace(before.get(), Part, -1, nullptr);
}

// ---- Pen and paint ----

namespace {

// The first part of the kind on the figure's current page.
TObj* FirstOnPage(const TObj& figure, int kind) {
  if (const TStateList* states = figure.StatesOf(figure.CurPage))
    for (const auto& state : *states)
      if (state->Child && state->Child->Kind == kind) return state->Child;
  return nullptr;
}

TDrawObjData* ParentFigure(const TObj& figure) {
  TObj* parent = figure.Parent;
  return parent && parent->Kind == kKindFigure ? parent->GetTypeData<TDrawObjData>() : nullptr;
}

// The figure's own part of the kind, or the one the outer figure finds: an
// own part wins over the outer figure's only when it is Local.
TObj* OwnOrInherited(const TObj& figure, int kind, TObj* (TDrawObjData::*find)()) {
  // Asking the outer figure runs its own lookup, which updates its cached tool and climbs further
  // out until a figure has a Local part or no figure encloses it.
  TObj* own = FirstOnPage(figure, kind);
  if (!own || !own->Local)
    if (TDrawObjData* outer = ParentFigure(figure))
      if (TObj* inherited = (outer->*find)()) return inherited;
  return own;
}

}  // namespace

TObj* TDrawObjData::FindPen() {
  Pen = TObjRef();
  TObj* pen = OwnOrInherited(*Part, kKindPen, &TDrawObjData::FindPen);
  Pen = pen;
  // Pen sizes are the pen part's size times its local scale, or 1 without a pen.
  if (pen) {
    PenSizeX = pen->Width * pen->GetLocalScaleX();
    PenSizeY = pen->Height * pen->GetLocalScaleY();
  } else {
    PenSizeX = PenSizeY = 1.0;
  }
  return pen;
}

TObj* TDrawObjData::FindPaint() {
  PaintPart = TObjRef();
  TObj* paint = OwnOrInherited(*Part, kKindPaint, &TDrawObjData::FindPaint);
  PaintPart = paint;
  return paint;
}

void TDrawObjData::RefreshTools() {
  MarkChanged();
  FindPen();
  FindPaint();
  // Nested figures not marked Local are refreshed too, so a change of tools reaches them.
  for (TObj* child : Part->Children)
    if (child->Kind == kKindFigure && !child->Local)
      if (TDrawObjData* inner = child->GetTypeData<TDrawObjData>()) inner->RefreshTools();
}

// ---- Requests of the part object ----

void TDrawObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  PaintScaled(target, clip, transform, opacity, 1, 1, nullptr);
}

void TDrawObjData::PaintScaled(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity,
                               double sx, double sy, TObj* ancestor) {
  if (opacity <= 0 || Points.empty()) return;
  // Only the clip within the target is drawn: first into the thread's scratch layer, then onto the
  // target at the given opacity. A loan without pixels draws nothing.
  const TRect r = IntersectRects(clip, target.Bounds);
  if (r.IsEmpty()) return;
  TScratchLayer::TLoan loan(TScratchLayer::ForThread(), r);
  TImg& image = loan.Image();
  if (!image.HasPixels()) return;
  DrawFigure(image, transform, sx, sy, ancestor);
  image.DrawTo(target, r, opacity);
}

void TDrawObjData::BakeTransform(double m11, double m12, double m21, double m22) {
  for (TFigurePoint& p : Points) {
    const double x = p.X, y = p.Y;
    p.X = m11 * x + m12 * y;
    p.Y = m21 * x + m22 * y;
  }
  UpdateSize();
}

void TDrawObjData::BakeContent(const TPartTransform& sample, int, int, TObj*) {
  // sample maps the new content to the old: the points go the other way.
  const double det = sample.ia * sample.ie - sample.ib * sample.id;
  // The inverse of [ia ib; id ie] is [ie -ib; -id ia] / det, and a singular or non-finite sample
  // is ignored. For example, ia = ie = 2 with ib = id = 0 gives det 4 and halves every point.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return;
  BakeTransform(sample.ie / det, -sample.ib / det, -sample.id / det, sample.ia / det);
}

void TDrawObjData::SetContentBounds(const TRect& box, TObj*) {
  // The box's truncated centre becomes the origin: box {10, 0, 30, 20} moves every point by (-20,
  // -10). A centre already at the origin changes nothing and flags nothing.
  const double mx = std::trunc((static_cast<double>(box.left) + box.right) * 0.5);
  const double my = std::trunc((static_cast<double>(box.top) + box.bottom) * 0.5);
  if (mx == 0 && my == 0) return;
  for (TFigurePoint& p : Points) p.X -= mx, p.Y -= my;
  MarkChanged();
}
