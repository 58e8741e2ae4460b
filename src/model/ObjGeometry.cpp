// Geometry of parts: mapping to ancestors, bounds, transforms, hit testing.
//
// A local frame has its origin at the box centre, x right and y down; the
// placement in the parent has X right and Y up, so one step to the parent is
// scale, rotate (counterclockwise on the screen), then x + X and y - Y.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

// Serves three roles below: the smallest determinant that InvertForward will invert, the smallest
// scale that MapCorners lets a step use, and the smallest page fraction that TransformAtPage
// blends.
constexpr double kNearZero = 1e-10;
// A union wider or taller than this is refused, and any edge beyond ±10000 keeps a first child out
// of an empty union.
constexpr int kUnionLimit = 10000;
// With margin 0, HitTest lets the box reach at least this many pixels from the centre on every
// side.
constexpr double kMinReach = 24.0;

// trunc into an int32; NaN gives 0 and out-of-range values the nearest end.
std::int32_t TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  v = std::trunc(v);
  if (v <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Rejects NaN, infinities and any magnitude from 2147483647 up, so the casts in Extent stay in
// int32 range.
bool FitsInt(double v) { return std::isfinite(v) && std::fabs(v) < 2147483647.0; }

// One step to the parent of a frame placed at x, y with the scales and angle.
void StepPoints(double sx, double sy, double angle, double x, double y, double* xs, double* ys, int count) {
  // Unturned frames skip sin and cos, so their points move by exact scale and offset only.
  const double s = angle != 0 ? std::sin(angle) : 0;
  const double c = angle != 0 ? std::cos(angle) : 1;
  for (int i = 0; i < count; ++i) {
    double px = xs[i] * sx;
    double py = ys[i] * sy;
    if (angle != 0) {
      // With y down, this turns counterclockwise on the screen: at angle π/2 the point (1, 0)
      // becomes (0, -1), which is upward.
      const double rx = px * c + py * s;
      py = -px * s + py * c;
      px = rx;
    }
    // Subtracting Y is needed because the placement's Y points up while the local y points down.
    xs[i] = px + x;
    ys[i] = py - y;
  }
}

// The scales come from the caller and not from the node, so MapCorners can pass clamped ones.
void StepToParent(const TObj* node, double sx, double sy, double* xs, double* ys, int count) {
  StepPoints(sx, sy, node->Angle, node->X, node->Y, xs, ys, count);
}

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// The rectangle around the points: floor of the minima, ceil of the maxima;
// (-1, -1, 1, 1) when they do not fit in integers.
TRect Extent(const double xs[4], const double ys[4]) {
  // For example, xs {0.5, 3.2, 3.2, 0.5} gives left floor(0.5) = 0 and right ceil(3.2) = 4.
  const auto [minX, maxX] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
  const auto [minY, maxY] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
  const double l = std::floor(minX), t = std::floor(minY), r = std::ceil(maxX), b = std::ceil(maxY);
  if (!FitsInt(l) || !FitsInt(t) || !FitsInt(r) || !FitsInt(b)) return {-1, -1, 1, 1};
  return {static_cast<std::int32_t>(l), static_cast<std::int32_t>(t), static_cast<std::int32_t>(r),
          static_cast<std::int32_t>(b)};
}

// Corners go top-left, top-right, bottom-right, bottom-left, the same order GetCornerPoints uses.
void CornersOf(const TRect& r, double xs[4], double ys[4]) {
  xs[0] = r.left, ys[0] = r.top;
  xs[1] = r.right, ys[1] = r.top;
  xs[2] = r.right, ys[2] = r.bottom;
  xs[3] = r.left, ys[3] = r.bottom;
}

// A figure's bounds grow by its pen's stroke on every side.
void InflateByPen(const TObj& part, double sx, double sy, TRect& rect) {
  TObj* pen = part.TypeData ? part.TypeData->FindPen() : nullptr;
  if (!pen) return;
  // The stroke is |trunc(pen's local y scale × pen Height)|, doubled for double-width pens. With
  // Height 3, scale 1 and sx 2, dx is 6, so (-10, -5, 10, 5) becomes (-16, -11, 16, 11) when sy is
  // also 2.
  std::int64_t pw = std::llabs(static_cast<std::int64_t>(TruncToInt(pen->GetLocalScaleY() * pen->Height)));
  if (pen->TypeData && pen->TypeData->DrawsDoubleWidth()) pw *= 2;
  const std::int32_t dx = TruncToInt(static_cast<double>(pw) * sx);
  const std::int32_t dy = TruncToInt(static_cast<double>(pw) * sy);
  rect = {TruncToInt(static_cast<double>(rect.left) - dx), TruncToInt(static_cast<double>(rect.top) - dy),
          TruncToInt(static_cast<double>(rect.right) + dx), TruncToInt(static_cast<double>(rect.bottom) + dy)};
}

}  // namespace

void TPartTransform::InvertForward() {
  // The forward map sends (x, y) to (fa·x + fb·y + fc, fd·x + fe·y + ff), and the inverse comes
  // from the adjugate over det. A nearly singular map gets all-zero inverse terms, so every pixel
  // maps to the local origin.
  const double det = fa * fe - fb * fd;
  if (std::fabs(det) > kNearZero) {
    ia = fe / det, ib = -fb / det, ic = (fb * ff - fc * fe) / det;
    id = -fd / det, ie = fa / det, if_ = (fc * fd - fa * ff) / det;
  } else {
    ia = ib = ic = id = ie = if_ = 0;
  }
}

void TObj::TransformToAncestor(const TObj* ancestor, double* xs, double* ys, int count) const {
  // Climbs until it reaches the ancestor, or past the root when the ancestor is null or not above
  // this part. It uses the real scales, with no clamping.
  for (const TObj* node = this; node && node != ancestor; node = node->Parent)
    StepToParent(node, node->GetLocalScaleX(), node->GetLocalScaleY(), xs, ys, count);
}

namespace {

// Maps the corners up to the ancestor; a vanishing scale is replaced so that
// the corners never collapse. True when some step scales or turns.
bool MapCorners(const TObj* part, const TObj* ancestor, double xs[4], double ys[4]) {
  // A step that only moves the frame does not count as a change.
  bool changed = false;
  for (const TObj* node = part; node && node != ancestor; node = node->Parent) {
    double sx = node->GetLocalScaleX();
    double sy = node->GetLocalScaleY();
    if (sx != 1 || sy != 1 || node->Angle != 0) changed = true;
    // The negated test also catches NaN. A scale tinier than kNearZero, even a negative one,
    // becomes +kNearZero.
    if (!(std::fabs(sx) >= kNearZero)) sx = kNearZero;
    if (!(std::fabs(sy) >= kNearZero)) sy = kNearZero;
    StepToParent(node, sx, sy, xs, ys, 4);
  }
  return changed;
}

}  // namespace

bool TObj::GetCornerPoints(const TObj* ancestor, double xs[4], double ys[4]) const {
  // Corners are given about the box centre: Width 5 gives -2.5 and 2.5.
  const double l = -Width / 2.0, r = Width - Width / 2.0;
  const double t = -Height / 2.0, b = Height - Height / 2.0;
  xs[0] = l, ys[0] = t;
  xs[1] = r, ys[1] = t;
  xs[2] = r, ys[2] = b;
  xs[3] = l, ys[3] = b;
  return MapCorners(this, ancestor, xs, ys);
}

bool TObj::GetDecoratedCornerPoints(const TObj* ancestor, double xs[4], double ys[4]) const {
  // The decorated rectangle, in local units, replaces the box when type data supplies one.
  const std::optional<TRect> decorated = TypeData ? TypeData->GetDecoratedRect() : std::nullopt;
  if (!decorated) return GetCornerPoints(ancestor, xs, ys);
  CornersOf(*decorated, xs, ys);
  return MapCorners(this, ancestor, xs, ys);
}

TRect TObj::CalcBounds(const TObj* ancestor, double sx, double sy, TPartTransform* transform) const {
  // An sy of zero means the same scale as sx on both axes.
  if (sy == 0) sy = sx;
  // Only text parts have their bounds and hit area taken from the decorated rectangle.
  const std::optional<TRect> decorated =
      Kind == kKindText && TypeData ? TypeData->GetDecoratedRect() : std::nullopt;

  // No parent steps apply here. Integer halving puts the extra unit of an odd size on the right or
  // bottom: Width 7 at sx 1 gives left -3 and right 4.
  if (ancestor == this) {
    if (transform) {
      *transform = TPartTransform{};
      transform->fa = sx, transform->fb = 0, transform->fc = 0;
      transform->fd = 0, transform->fe = sy, transform->ff = 0;
      transform->InvertForward();
    }
    const std::int64_t w = std::llabs(static_cast<std::int64_t>(TruncToInt(Width * sx)));
    const std::int64_t h = std::llabs(static_cast<std::int64_t>(TruncToInt(Height * sy)));
    const auto left = static_cast<std::int32_t>(-(w / 2));
    const auto top = static_cast<std::int32_t>(-(h / 2));
    TRect rect{left, top, static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(top + h)};
    if (Kind == kKindFigure) InflateByPen(*this, sx, sy, rect);
    // A decorated rectangle replaces the rectangle wholesale, so it also drops any pen inflation.
    if (decorated) {
      const TRect& d = *decorated;
      rect = {TruncToInt(d.left * sx), TruncToInt(d.top * sy), TruncToInt(d.right * sx), TruncToInt(d.bottom * sy)};
    }
    return rect;
  }

  double xs[4], ys[4];
  bool changed = GetCornerPoints(ancestor, xs, ys);
  // Applies the output scale on top of the tree's map. Any scale other than 1 marks the result as
  // changed.
  const auto scaleCorners = [&](double* px, double* py) {
    if (sx != 1) {
      for (int i = 0; i < 4; ++i) px[i] *= sx;
      changed = true;
    }
    if (sy != 1) {
      for (int i = 0; i < 4; ++i) py[i] *= sy;
      changed = true;
    }
  };
  scaleCorners(xs, ys);
  // The mapped top-left corner of the plain box, kept before any decoration, anchors the two
  // translation-only transforms.
  const double cx0 = xs[0], cy0 = ys[0];
  TRect rect = Extent(xs, ys);
  if (Kind == kKindFigure) InflateByPen(*this, sx, sy, rect);
  // True when all x or all y coincide, as for Width 0 with no turn. The inverse terms then stay
  // zero, with no division by a zero determinant.
  bool degenerate = std::min({xs[0], xs[1], xs[2], xs[3]}) == std::max({xs[0], xs[1], xs[2], xs[3]}) ||
                    std::min({ys[0], ys[1], ys[2], ys[3]}) == std::max({ys[0], ys[1], ys[2], ys[3]});
  if (decorated) {
    double dx[4], dy[4];
    if (GetDecoratedCornerPoints(ancestor, dx, dy)) changed = true;
    scaleCorners(dx, dy);
    rect = Extent(dx, dy);
    degenerate = std::min({dx[0], dx[1], dx[2], dx[3]}) == std::max({dx[0], dx[1], dx[2], dx[3]}) ||
                 std::min({dy[0], dy[1], dy[2], dy[3]}) == std::max({dy[0], dy[1], dy[2], dy[3]});
  }

  if (transform) {
    const double L = -Width * 0.5, T = -Height * 0.5;
    TPartTransform& m = *transform;
    if (degenerate) {
      m = TPartTransform{};
      m.ia = m.ib = m.id = m.ie = 0;
      m.fa = m.fb = m.fd = m.fe = 0;
      // The forward offset pairs the local top-left (L, T) with (cx0, cy0), and the inverse offset
      // is its negative. The linear terms are all zeroed.
      m.fc = cx0 - L, m.ff = cy0 - T;
      m.ic = L - cx0, m.if_ = T - cy0;
    } else if (!changed) {
      m = TPartTransform{};
      // No step scales or turns, so cx0 - L and cy0 - T are the total shift up the chain.
      m.fc = cx0 - L, m.ff = cy0 - T;
      m.ic = L - cx0, m.if_ = T - cy0;
    } else {
      // Maps the origin and the two unit points with the unclamped scales. For a part turned π/2
      // at X 10, Y 0 in an unscaled parent, they land near (10, 0), (10, -1) and (11, 0), giving
      // fa 0, fb 1, fd -1 and fe 0.
      double px[3] = {0, 1, 0}, py[3] = {0, 0, 1};
      TransformToAncestor(ancestor, px, py, 3);
      m.fa = (px[1] - px[0]) * sx, m.fb = (px[2] - px[0]) * sx, m.fc = px[0] * sx;
      m.fd = (py[1] - py[0]) * sy, m.fe = (py[2] - py[0]) * sy, m.ff = py[0] * sy;
      m.InvertForward();
    }
  }
  return rect;
}

TRect TObj::GetBounds(const TObj* ancestor, double s, TPartTransform* transform) const {
  return CalcBounds(ancestor, s, s, transform);
}

void TObj::TransformAtPage(const TObj* ancestor, int page, double* xs, double* ys, int count, double& scaleX,
                           double& scaleY, double& angle, int& alpha) {
  // If some level has no state for its page, the function returns with these defaults and the
  // points untouched.
  scaleX = 1, scaleY = 1, angle = 0, alpha = 255;
  struct TLevel {
    TObj* Part;
    TObjPageState* First;
    TObjPageState* Next;
    double F;
  };
  // The chain runs from this part up to the ancestor, leaving the ancestor out. The first loop
  // walks it from the top down.
  std::vector<TLevel> chain;
  for (TObj* node = this; node && node != ancestor; node = node->Parent) chain.push_back({node, nullptr, nullptr, 0});

  // Each level splits b into a whole page and a fraction, blends the two states' PagePos, and
  // clamps the result into the level's pages. That result becomes the next level's b. For example,
  // b 1.25 with PagePos 2 and 3 gives 2.25.
  double b = page;
  for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
    const double whole = std::trunc(b);
    const double f = b - whole;
    level->First = level->Part->GetPageState(static_cast<int>(whole));
    if (!level->First) return;
    if (f >= kNearZero) level->Next = level->Part->GetPageStateAt(b);
    level->F = level->Next ? f : 0;
    const double g = 1 - level->F;
    b = g * level->First->PagePos + (level->Next ? level->F * level->Next->PagePos : 0);
    b = std::clamp(b, 0.0, std::max(0.0, level->Part->PageCount() - 1.0));
  }

  double a = 255;
  // Points are stepped from the deepest level upward, each level using its blended placement.
  for (TLevel& level : chain) {
    const TObjPageState& s = *level.First;
    const TObjPageState& n = level.Next ? *level.Next : s;
    const double f = level.F, g = 1 - f;
    const double sx = g * s.ScaleX + f * n.ScaleX;
    const double sy = g * s.ScaleY + f * n.ScaleY;
    const double an = g * s.Angle + f * n.Angle;
    const double x = g * s.X + f * n.X;
    const double y = g * s.Y + f * n.Y;
    StepPoints(sx, sy, an, x, y, xs, ys, count);
    // Scale and angle are reported only from this part's own level. Alpha multiplies down the
    // whole chain.
    if (level.Part == this) scaleX = sx, scaleY = sy, angle = an;
    const double opacity = g * s.Alpha + f * n.Alpha;
    // The +127 rounds: 255 at opacity 128 gives 128, and a second 128 gives 64.
    a = std::trunc((a * opacity + 127) / 255);
  }
  alpha = static_cast<int>(a);
}

void TObj::GetPageTransform(const TObj* ancestor, int page, TPartTransform& transform, double& scaleX,
                            double& scaleY, double& angle, int& alpha) {
  // These are the same origin and unit-point columns as the general case of CalcBounds, but built
  // from page states.
  double xs[3] = {0, 1, 0}, ys[3] = {0, 0, 1};
  TransformAtPage(ancestor, page, xs, ys, 3, scaleX, scaleY, angle, alpha);
  transform = TPartTransform{};
  transform.fa = xs[1] - xs[0], transform.fb = xs[2] - xs[0], transform.fc = xs[0];
  transform.fd = ys[1] - ys[0], transform.fe = ys[2] - ys[0], transform.ff = ys[0];
  transform.InvertForward();
}

TRect TObj::GetBoxRect() const {
  // Integer halving gives Width 7 the edges -3 and 4. An inset from a shape's type data shrinks
  // every side.
  const std::int32_t left = -(Width / 2), top = -(Height / 2);
  TRect box{left, top, left + Width, top + Height};
  if (Kind == kKindShape) {
    if (TypeData) {
      const int inset = TypeData->GetInset();
      box.left += inset, box.top += inset;
      box.right -= inset, box.bottom -= inset;
    }
  }
  return box;
}

// What a kind really shows is measured by its type data; the others show
// their whole box.
TRect TObj::GetContentRect(bool withChildren) {
  const std::optional<TRect> content = TypeData ? TypeData->ContentRect() : std::nullopt;
  TRect rect = content ? *content : GetBoxRect();
  if (withChildren) {
    const TRect u = GetUnionBounds(this, 1, 1, true);
    // An empty content rectangle gives way to the children's union entirely.
    rect = rect.IsEmpty() ? u : Union(rect, u);
  }
  // Narrow rectangles grow to at least 16 units: width 10 gains 3 per side to reach 16, width 15
  // reaches 17, and width 0 reaches 16.
  if (rect.Width() < 16) {
    const std::int32_t d = (17 - rect.Width()) / 2;
    rect.left -= d, rect.right += d;
  }
  if (rect.Height() < 16) {
    const std::int32_t d = (17 - rect.Height()) / 2;
    rect.top -= d, rect.bottom += d;
  }
  return rect;
}

TRect TObj::GetUnionBounds(const TObj* ancestor, double sx, double sy, bool skipSelf) {
  TRect acc{};
  if (!skipSelf) {
    acc = CalcBounds(ancestor, sx, sy, nullptr);
    // Self bounds that are too big or inverted become a 16-unit square about the origin.
    if (acc.Width() > kUnionLimit || acc.Height() > kUnionLimit || acc.Width() < 0 || acc.Height() < 0)
      acc = {-8, -8, 8, 8};
  }
  const TStateList* states = StatesOf(CurPage);
  if (!states) return acc;
  for (const auto& state : *states) {
    TObj* child = state->Child;
    if (child->Kind == kKindPen || child->Kind == kKindPaint) continue;
    // A local child counts only when it clips and is a direct child of the ancestor.
    if (child->Local && (!child->Clip || child->Parent != ancestor)) continue;
    const TRect r = child->GetUnionBounds(ancestor, sx, sy, false);
    // A child that would make the union exceed the limit is skipped, and later children are still
    // tried.
    if (acc.IsEmpty()) {
      const auto within = [](std::int32_t v) { return v >= -kUnionLimit && v <= kUnionLimit; };
      if (within(r.left) && within(r.top) && within(r.right) && within(r.bottom)) acc = r;
    } else {
      const TRect u = Union(acc, r);
      if (static_cast<std::int64_t>(u.right) - u.left <= kUnionLimit &&
          static_cast<std::int64_t>(u.bottom) - u.top <= kUnionLimit)
        acc = u;
    }
  }
  return acc;
}

bool TObj::HitTest(const TObj*, double lx, double ly, int margin, const TPartTransform& t) const {
  const std::optional<TRect> decorated =
      Kind == kKindText && TypeData ? TypeData->GetDecoratedRect() : std::nullopt;
  const TRect rect = decorated ? *decorated : GetBoxRect();
  // kx and ky are the lengths of the inverse rows, the local units per pixel, so the margin and
  // the minimum reach are given in pixels.
  const double kx = std::sqrt(t.ia * t.ia + t.ib * t.ib);
  const double ky = std::sqrt(t.id * t.id + t.ie * t.ie);
  double left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
  // With kx 0.5, the minimum reach is 12 local units, so a box from -4 to 4 widens to -12 to 12.
  if (margin == 0) {
    left = std::min(left, static_cast<double>(TruncToInt(-kMinReach * kx)));
    right = std::max(right, static_cast<double>(TruncToInt(kMinReach * kx)));
    top = std::min(top, static_cast<double>(TruncToInt(-kMinReach * ky)));
    bottom = std::max(bottom, static_cast<double>(TruncToInt(kMinReach * ky)));
  } else {
    left -= margin * kx, right += margin * kx;
    top -= margin * ky, bottom += margin * ky;
  }
  if (!(lx >= left && lx <= right && ly >= top && ly <= bottom)) return false;

  // A clipping parent hides what lies outside its box, except while the run
  // engine has it or the part selected.
  const TObj* selected = RunEngineHost().SelectedPart();
  const bool exempt = selected && (selected == this || selected == Parent);
  if (exempt || !Clip || Local || !Parent) return true;
  double x = lx, y = ly;
  // Only the direct parent's box is checked, with the point carried into the parent's frame.
  StepToParent(this, GetLocalScaleX(), GetLocalScaleY(), &x, &y, 1);
  return std::fabs(x) <= Parent->Width / 2 && std::fabs(y) <= Parent->Height / 2;
}
