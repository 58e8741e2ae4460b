// Joints: parts linked through their connectors follow each other. A joined
// part is carried along; a part with two deforming connectors is stretched
// and turned about the one that stays (its anchor).

#include <cmath>

#include "model/Connector.h"
#include "model/Obj.h"

namespace {

// Below these a move or a stretch is no move: the part stays as it is.
constexpr double kLeastMoveSquared = 0.01;
constexpr double kLeastReachSquared = 1.0;

bool AnyMoving(const TObj* part) {
  for (const auto& c : part->Connectors)
    if (c->Moving) return true;
  return false;
}

// The owner's other deforming connectors: how many, and the last of them.
TConnector* Anchor(const TConnector* c, int& count) {
  count = 0;
  TConnector* anchor = nullptr;
  for (const auto& other : c->Owner->Connectors) {
    if (other.get() == c || !other->IsDeforming()) continue;
    ++count;
    anchor = other.get();
  }
  return anchor;
}

// Where the connector lies in the parent's frame (y down) with the scales
// and angle given, for the part at its own position.
void PlaceOf(const TConnector* c, double sx, double sy, double a, double& x, double& y) {
  const TObj* p = c->Owner;
  const double lx = c->X * sx, ly = c->Y * sy;
  if (a == 0) {
    x = p->X + lx;
    y = ly - p->Y;
    return;
  }
  const double s = -std::sin(a), co = std::cos(a);
  x = lx * co - ly * s + p->X;
  y = lx * s + ly * co - p->Y;
}

// The direction of (x, y) with the axis cases settled as the stored angles have them.
double DirectionOf(double x, double y) {
  if (y == 0) return x > 0 ? 0 : M_PI;
  return std::atan2(y, x);
}

// -delta taken within half a turn of the old angle.
double TurnedAngle(double a, double delta) {
  double w = 0;
  if (-a <= delta)
    w = std::fmod(delta + a + M_PI, 2 * M_PI) - M_PI;
  else
    w = -(std::fmod(-a - delta + M_PI, 2 * M_PI) - M_PI);
  return a - w;
}

struct TOldPlacement {
  double X, Y, ScaleX, ScaleY, Angle;
};

TOldPlacement PlacementOf(const TObj* p) { return {p->X, p->Y, p->ScaleX, p->ScaleY, p->Angle}; }

void Report(TObj* p, const TOldPlacement& old, TObj* source) {
  TObjRef self = p;
  p->NotifyXChange(source, old.X);
  if (self) p->NotifyYChange(source, old.Y);
  if (self) p->NotifyScaleXChange(source, old.ScaleX);
  if (self) p->NotifyScaleYChange(source, old.ScaleY);
  if (self) p->NotifyAngleChange(source, old.Angle);
}

void Translate(TObj* p, double dx, double dy, TObj* source) {
  const TOldPlacement old = PlacementOf(p);
  p->SetX(p->X + dx);
  p->SetY(p->Y - dy);
  Report(p, old, source);
}

// Stretches and turns the owner so that c lands on (tx, ty); rotateOnly
// keeps the scales (the pointer turning a part by its connector). Answers
// whether it turned the part (not a plain translation or nothing).
bool Deform(TConnector* c, TConnector* a, double& tx, double& ty, bool rotateOnly, TObj* source) {
  TObj* p = c->Owner;
  const double ex = tx - a->WorldX, ey = ty - a->WorldY;
  if (ex * ex + ey * ey <= kLeastReachSquared) return false;
  const double g = a->X == c->X && a->Y == c->Y ? 0 : std::atan2(a->Y - c->Y, a->X - c->X);
  const double degrees = std::trunc(g * 180 / M_PI + 360);
  int d = static_cast<int>(std::fmod(degrees, 180));
  const bool turnOnly = rotateOnly || c->Kind == kConnectorDeformRotate;
  if (!rotateOnly && c->Kind == kConnectorDeformRotate) d = d >= 45 && d <= 135 ? 90 : 0;
  bool horizontal = false, vertical = false;
  if (rotateOnly) {
    horizontal = d < 45 || d > 135;
    vertical = !horizontal;
  } else {
    horizontal = d < 15 || d > 165;
    vertical = d >= 76 && d <= 104;
  }
  const TOldPlacement old = PlacementOf(p);
  double sx = p->ScaleX, sy = p->ScaleY, angle = p->Angle;
  if (horizontal || vertical) {
    // The scale along the joint's axis stretches; the other one stays.
    double& scale = horizontal ? sx : sy;
    const double along = horizontal ? c->X - a->X : c->Y - a->Y;
    const double across = horizontal ? (c->Y - a->Y) * sy : (c->X - a->X) * sx;
    if (along * along < 1.0) {
      if (!rotateOnly) Translate(p, ex, ey, source);
      return false;
    }
    const double j = ex * ex + ey * ey - across * across;
    double k = turnOnly ? scale : std::sqrt(std::fabs(j) / (along * along));
    if (!turnOnly && scale < 0) k = -k;
    const double reached = horizontal ? DirectionOf(along * k, across) : DirectionOf(across, along * k);
    angle = TurnedAngle(old.Angle, DirectionOf(ex, ey) - reached);
    scale = k;
  } else {
    // Diagonal: both scales, no turn. Both differences are non-zero here.
    const double s = std::sin(old.Angle), co = std::cos(old.Angle);
    const double pp = ex * co - ey * s, q = ex * s + ey * co;
    sx = pp / (c->X - a->X);
    sy = q / (c->Y - a->Y);
  }
  if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(angle)) return false;
  p->SetScaleX(sx);
  p->SetScaleY(sy);
  p->SetAngle(angle);
  if (rotateOnly) {
    // The anchor keeps its place.
    double nx = 0, ny = 0;
    PlaceOf(a, sx, sy, angle, nx, ny);
    p->SetX(p->X - (nx - a->WorldX));
    p->SetY(p->Y + (ny - a->WorldY));
    PlaceOf(c, sx, sy, angle, tx, ty);
  } else {
    double lx = 0, ly = 0;
    PlaceOf(c, sx, sy, angle, lx, ly);
    p->SetX(p->X + (tx - lx));
    p->SetY(p->Y - (ty - ly));
  }
  Report(p, old, source);
  return true;
}

}  // namespace

void TConnector::MoveToJoint(double tx, double ty, TObj* source) {
  if (!Owner || IsJoining() || !std::isfinite(tx) || !std::isfinite(ty)) return;
  UpdateWorldPosition();
  const double dx = tx - WorldX, dy = ty - WorldY;
  if (dx * dx + dy * dy < kLeastMoveSquared) return;
  if (AnyMoving(Owner)) return;
  Moving = true;
  TObjRef owner = Owner;
  int count = 0;
  TConnector* anchor = Anchor(this, count);
  if (count != 1) {
    Translate(Owner, dx, dy, source);
  } else {
    anchor->UpdateWorldPosition();
    Deform(this, anchor, tx, ty, false, source);
  }
  // The report may have freed the part and this connector with it.
  if (owner) Moving = false;
}

void TConnector::RotateAroundJoint(double& tx, double& ty, TObj* source) {
  if (!Owner || !std::isfinite(tx) || !std::isfinite(ty)) return;
  UpdateWorldPosition();
  int count = 0;
  TConnector* anchor = Anchor(this, count);
  if (count != 1) {
    Translate(Owner, tx - WorldX, ty - WorldY, source);
    return;
  }
  anchor->UpdateWorldPosition();
  Deform(this, anchor, tx, ty, true, source);
}

bool TConnector::IsHeldBy(const TObj* a, const TObj* b) {
  for (const auto& c : a->Connectors) {
    if (c->IsJoining()) continue;
    bool held = false;
    for (const TConnector* link : c->Links)
      if (link->Owner == b && !link->IsJoining()) held = true;
    if (!held) return false;
  }
  return true;
}

void TConnector::MoveLinkedParts(TObj* source) {
  if (Moving || !Owner) return;
  Moving = true;
  TObjRef owner = Owner;
  // A copy: a move may relink or free connectors of the parts it moves.
  const std::vector<TConnector*> links = Links;
  for (TConnector* o : links) {
    if (!owner) return;
    if (!IsLinkedTo(o) || o->IsJoining() || !o->Owner) continue;
    // A third part holding o's part through both ends moves it itself.
    bool triangle = false;
    for (const TConnector* mine : Links)
      for (const TConnector* theirs : o->Links)
        if (mine != o && theirs != this && mine->Owner && mine->Owner == theirs->Owner) triangle = true;
    if (triangle) continue;
    int deforming = 0;
    for (const auto& c : o->Owner->Connectors) deforming += c->IsDeforming();
    if (IsJoining()) {
      if (!source || deforming < 2) o->MoveToJoint(WorldX, WorldY, source);
    } else if (IsDeforming()) {
      if (deforming == 2 && (!source || !IsHeldBy(o->Owner, Owner))) o->MoveToJoint(WorldX, WorldY, source);
    }
  }
  if (owner) Moving = false;
}
