// Baking a part's scale or rotation into its content: the content is rebuilt
// at the drawn size or orientation, the attribute is reset, and the part's
// page states, its children's states and its connectors are converted so
// that nothing moves on the screen.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "model/Obj.h"
#include "model/ObjChildRefs.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr double kNearZero = 1e-10;
constexpr double kPi = 3.14159265358979323846;
constexpr int kLargestSide = 10000;

// A new side: rounded, kept within 1 .. 10000 (at least 8 for holders).
std::int32_t NewSide(double v, int kind) {
  const double low = kind == kKindControl ? 8 : 1;
  if (std::isnan(v)) return static_cast<std::int32_t>(low);
  return static_cast<std::int32_t>(std::clamp(std::trunc(v + 0.5), low, double{kLargestSide}));
}

// The linear map from a part's old local frame to its new one:
// x' = a x + b y, y' = c x + d y (the centre stays).
struct TLinearMap {
  double a = 1, b = 0, c = 0, d = 1;
};

TLinearMap Apply(const TLinearMap& m, double x, double y) { return {m.a * x + m.b * y, m.c * x + m.d * y, 0, 0}; }

// The state of a part on a page of its parent, none when it is not there.
TObjPageState* StateOn(TObj* parent, int page, const TObj* part) {
  TStateList* list = parent->StatesOf(page);
  if (!list) return nullptr;
  for (auto& state : *list)
    if (state->Child == part) return state.get();
  return nullptr;
}

// Converts a child's state on a page of the baked part: its centre and axes
// are carried through m, which maps the part's old local frame to the new.
void ConvertChildState(TObjPageState& s, const TLinearMap& m) {
  const TLinearMap p = Apply(m, s.X, -s.Y);
  s.X = p.a, s.Y = -p.b;

  // The child's axes in the part's frame, as its placement step makes them.
  const double cs = s.Angle != 0 ? std::cos(s.Angle) : 1, sn = s.Angle != 0 ? std::sin(s.Angle) : 0;
  const TLinearMap u = Apply(m, s.ScaleX * cs, -s.ScaleX * sn);
  const TLinearMap v = Apply(m, s.ScaleY * sn, s.ScaleY * cs);
  const double theta = u.a == 0 && u.b == 0 ? 0 : std::atan2(u.b, u.a);
  const double newX = std::cos(theta) * u.a + std::sin(theta) * u.b;
  const double newY = -std::sin(theta) * v.a + std::cos(theta) * v.b;

  const int kind = s.Child->Kind;
  if (kind == kKindSound || kind == kKindMidi || kind == kKindRecord) {
    // Symbols keep their orientation and their mirroring.
    s.ScaleX = s.ScaleX < 0 ? -std::fabs(newX) : std::fabs(newX);
    s.ScaleY = s.ScaleY < 0 ? -std::fabs(newY) : std::fabs(newY);
  } else if (kind == kKindControl) {
    s.ScaleX = newX, s.ScaleY = newY, s.Angle = 0;
  } else {
    s.ScaleX = newX, s.ScaleY = newY;
    // The new angle is -theta, taken nearest to the old one.
    double turn = theta + s.Angle;
    turn -= 2 * kPi * std::floor((turn + kPi) / (2 * kPi));
    if (std::fabs(turn) > kNearZero) s.Angle -= turn;
  }
}

}  // namespace

void TObj::SuspendAbsoluteScale(std::vector<TObjRef>& list) {
  for (std::size_t i = 0; i < Children.size(); ++i) {
    TObj* child = Children[i];
    if (child->Lock) {
      list.push_back(child);
      child->SetAbsoluteScale(false);
    }
    if (i < Children.size() && Children[i] == child) child->SuspendAbsoluteScale(list);
  }
}

void TObj::BakeTransform(bool bakeScale, TObj* source) {
  if (bakeScale ? GetLocalScaleX() == 1 && GetLocalScaleY() == 1 : Angle == 0) return;
  TMessagePumpBlock block;
  TObjRef self = this;
  const double savedPosition = PagePos;
  SetPagePosition(CurPage);
  if (!self) return;

  std::vector<TObjRef> suspended;
  SuspendAbsoluteScale(suspended);
  const bool locked = Lock != 0;
  SetAbsoluteScale(false);
  if (!self) return;
  if (!(std::fabs(ScaleX) >= kNearZero)) SetScaleX(kNearZero);
  if (self && !(std::fabs(ScaleY) >= kNearZero)) SetScaleY(kNearZero);
  if (!self) return;
  const double sx0 = ScaleX, sy0 = ScaleY, a0 = Angle;

  // The content is baked at the largest scale the part has on any page, so
  // that it keeps a scale of at most 1 everywhere.
  double tx = 1, ty = 1;
  if (Kind != kKindFigure) {
    double mx = sx0, my = sy0;
    if (bakeScale && Parent) {
      for (int page = 0; page < Parent->PageCount(); ++page) {
        if (page == Parent->CurPage) continue;
        const TObjPageState* s = StateOn(Parent, page, this);
        if (!s) continue;
        if (std::fabs(s->ScaleX) > std::fabs(mx)) mx = s->ScaleX;
        if (std::fabs(s->ScaleY) > std::fabs(my)) my = s->ScaleY;
      }
    }
    tx = std::fabs(sx0) / std::fabs(mx);
    ty = std::fabs(sy0) / std::fabs(my);
  }

  TPartTransform t1, t2;
  GetBounds(Parent, 1, &t1);
  // The turned box's extent in the parent, unrounded: rounded to whole
  // pixels it would grow by one wherever a corner is off the pixel grid.
  double xs[4], ys[4];
  GetCornerPoints(Parent, xs, ys);
  const double extentX = *std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4);
  const double extentY = *std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4);
  if (bakeScale) {
    ScaleX = tx, ScaleY = ty;
  } else {
    Angle = 0;
  }
  GetBounds(Parent, 1, &t2);
  ScaleX = sx0, ScaleY = sy0, Angle = a0;

  const TLinearMap m{t2.ia * t1.fa + t2.ib * t1.fd, t2.ia * t1.fb + t2.ib * t1.fe, t2.id * t1.fa + t2.ie * t1.fd,
                     t2.id * t1.fb + t2.ie * t1.fe};
  TPartTransform k;
  k.fa = k.fe = 0;
  if (bakeScale) {
    k.ia = tx / sx0, k.ib = 0, k.id = 0, k.ie = ty / sy0;
  } else {
    k.ia = t1.ia * sx0, k.ib = t1.ib * sy0, k.id = t1.id * sx0, k.ie = t1.ie * sy0;
  }
  const std::int32_t newWidth = bakeScale ? NewSide(std::fabs(sx0) * Width / std::fabs(tx), Kind)
                                          : NewSide(extentX / std::fabs(sx0), Kind);
  const std::int32_t newHeight = bakeScale ? NewSide(std::fabs(sy0) * Height / std::fabs(ty), Kind)
                                           : NewSide(extentY / std::fabs(sy0), Kind);

  if (TypeData) TypeData->BakeContent(k, newWidth, newHeight, source);

  // The states on the parent's other pages show the part as before.
  if (Parent && Parent->PageCount() >= 2) {
    for (int page = 0; page < Parent->PageCount(); ++page) {
      if (page == Parent->CurPage) continue;
      TObjPageState* s = StateOn(Parent, page, this);
      if (!s) continue;
      if (bakeScale) {
        s->ScaleX *= tx / sx0;
        s->ScaleY *= ty / sy0;
      } else {
        s->Angle -= a0;
      }
    }
  }
  for (auto& connector : Connectors) {
    const TLinearMap p = Apply(m, connector->X, connector->Y);
    connector->X = p.a, connector->Y = p.b;
  }

  if (newWidth != Width || newHeight != Height) ApplyBoxSize(newWidth, newHeight, source);
  if (!self) return;
  if (bakeScale) {
    SetScaleX(tx);
    if (self) SetScaleY(ty);
    if (self) SetAngle(a0);
  } else {
    SetAngle(0);
    if (self) SetScaleX(sx0);
    if (self) SetScaleY(sy0);
  }
  if (!self) return;
  SetAbsoluteScale(locked);
  if (!self) return;

  for (int page = 0; page < PageCount(); ++page) {
    TStateList* list = StatesOf(page);
    if (!list) continue;
    const int count = static_cast<int>(list->size());
    for (int i = 0; i < count && i < static_cast<int>(list->size()); ++i) {
      if (i % 10 != 9) UpdateProgress(Name + " 変換中", i * 100 / count);
      TObjPageState& s = *(*list)[i];
      if (s.Child->Kind == kKindPen || s.Child->Kind == kKindPaint) continue;
      ConvertChildState(s, m);
    }
  }

  ApplyPagePosition(1, source);
  for (const TObjRef& part : suspended)
    if (part) part->SetAbsoluteScale(true);
  if (!self) return;
  if (TypeData) TypeData->FinishBake(newWidth, newHeight, source);
  if (!self) return;
  UpdateConnectors(source);
  if (self) SetPagePosition(savedPosition);
}

void TObj::BakeScaleTree(TObj* source) {
  if (Kind != kKindText && Kind != kKindTable && Kind != kKindIllustration && Kind != kKindControl) return;
  TObjRef self = this;
  const double sx = GetLocalScaleX(), sy = GetLocalScaleY();
  const double ax = std::fabs(sx), ay = std::fabs(sy);
  const auto bakeKeepingSigns = [&] {
    SetScaleX(ax);
    if (self) SetScaleY(ay);
    if (self) BakeTransform(true, source);
    if (self && sx < 0) SetScaleX(-ScaleX);
    if (self && sy < 0) SetScaleY(-ScaleY);
  };

  if (Kind == kKindText) {
    const double g = std::max(ax, ay);
    if (g != 1) {
      // The other axis keeps its drawn size; the baked one its mirroring.
      const bool alongX = ax >= ay;
      const double drawn = alongX ? sy * Height : sx * Width;
      SetScaleX(g);
      if (self) SetScaleY(g);
      if (self) BakeTransform(true, source);
      if (!self) return;
      if (alongX) {
        if (Height != 0) SetScaleY(drawn / Height);
        if (self && sx < 0) SetScaleX(-ScaleX);
      } else {
        if (Width != 0) SetScaleX(drawn / Width);
        if (self && sy < 0) SetScaleY(-ScaleY);
      }
    }
  } else if (ax != 1 || ay != 1) {
    if (Kind == kKindTable)
      PartChangeReports().NotifyTextChange(this, TChangeCode::SendApplyMag, "2", source, -1, std::string());
    if (self) bakeKeepingSigns();
  }
  if (!self) return;
  if (Kind == kKindControl && Angle != 0) BakeTransform(false, source);
  if (!self) return;

  const TStateList* states = StatesOf(CurPage);
  if (!states) return;
  for (const TObjRef& child : ChildRefs(*states))
    if (child) child->BakeScaleTree(source);
}
