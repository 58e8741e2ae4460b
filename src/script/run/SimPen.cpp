// Pen and touch contacts in run mode: each contact is routed like the mouse
// with a pointer state of its own, and two contacts on one part (or on the
// board) become a gesture that moves, scales and turns it (or pans and
// zooms the view).

#include <algorithm>
#include <cmath>

#include "model/ChangeHub.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"

namespace {

// Spans, offsets and page fractions under this count as zero, so a gesture never divides by a
// vanishing finger distance and a position this close to a whole page counts as on that page.
constexpr double kTiny = 1e-10;
// Client points are clamped to plus or minus this before conversion and rounding, which keeps
// lround inside int32; it is also the starting best distance of the page path search.
constexpr double kFar = 1000000;
// Pinches closer to 1 than this leave the zoom; from zoom 1 the fingers
// spread farther before the view zooms.
constexpr double kPinchDeadLow = 0.95;
// A pinch ratio strictly between the two dead-band bounds becomes 1: fingers 100 apart that spread
// to 103 give 1.03, and the zoom stays as it was.
constexpr double kPinchDeadHigh = 1.05;
// At a snapshot zoom of exactly 1, any ratio under 1.2 is ignored, so a spread to 1.15 leaves the
// view unzoomed.
constexpr double kFirstZoomRatio = 1.2;
// The zoom the view gesture asks for is clamped to the range 1 to 25.
constexpr double kLeastZoom = 1;
constexpr double kMostZoom = 25;
// A page turn by swipe.
constexpr bool kForcedGesture = true;

// Runs the point through the transform's six coefficients as an affine map; with ParentMap it
// yields the coordinates that the target's X and Y are set in.
void ToLocal(const TPartTransform& t, double x, double y, double& lx, double& ly) {
  lx = t.ia * x + t.ib * y + t.ic;
  ly = t.id * x + t.ie * y + t.if_;
}

// A part the contact may act on: one that can be dragged (drag modes 1-5).
bool TakesContacts(const TObj* part) {
  // The low four bits of MouseFlags hold the drag mode; ApplyGesture also reads them: modes 1 and
  // 2 keep the scale, modes 1 and 3 keep the angle.
  const int mode = part->MouseFlags & 0x0F;
  return mode >= 1 && mode <= 5;
}

}  // namespace

// Returns the first pen state still in contact and outside a gesture, in the pen list's order,
// else the mouse pointer.
TPointerState* TSimMainF::ActivePointer() {
  if (auto* states = RunPointerSource().PenStates())
    for (auto& state : *states)
      if (state && !state->Gesture && !state->ContactEnded) return state.get();
  return &MousePointer;
}

const TPointerState* TSimMainF::ActivePointer() const { return const_cast<TSimMainF*>(this)->ActivePointer(); }

// Non-finite coordinates drop the event. The board origin is stored with each event so that later
// gesture math can subtract the origin the point was taken under.
void TSimMainF::HandlePenContact(TPointerState* state, std::int32_t events, double x, double y) {
  if (!state || !std::isfinite(x) || !std::isfinite(y)) return;
  TPointerState& s = *state;
  s.PenEvents = events;
  const TBoardViewport& view = RunView().Viewport();
  s.OffsetX = view.BoardOriginX;
  s.OffsetY = view.BoardOriginY;
  const TViewPoint pen = view.ClientToImage(std::clamp(x, -kFar, kFar), std::clamp(y, -kFar, kFar));
  s.PenX = pen.x;
  s.PenY = pen.y;
  // The pointer routines work in whole image pixels, so the converted pen point is rounded.
  const auto px = static_cast<std::int32_t>(std::lround(s.PenX));
  const auto py = static_cast<std::int32_t>(std::lround(s.PenY));
  THitZone zone = THitZone::None;
  TObj* hit = nullptr;
  // Only a free contact hit-tests; a pressed or gesturing one keeps the part and zone it already
  // had, so a drag never switches parts midway. Parts that cannot be dragged, the selected part
  // and its direct children are not taken.
  if (!s.Pressed && !s.Gesture) {
    hit = RunPartFinder().HitTestParts(s.PenX, s.PenY, zone, nullptr);
    if (hit && !TakesContacts(hit)) hit = nullptr;
    if (hit && SelectedPart && (hit == SelectedPart || hit->Parent == SelectedPart)) hit = nullptr;
  } else {
    hit = s.HoveredPart.Get();
    zone = s.HitCode;
  }
  auto* states = RunPointerSource().PenStates();
  const bool down = (events & kPenEventDown) != 0;
  const bool up = (events & kPenEventUp) != 0;

  // On a new down, the first other pressed contact on the same part, or with both on the selected
  // part or its children, turns both contacts into one gesture on that part.
  if (down && !s.Gesture && RunPointerSource().TwoFingerGestures() && states) {
    for (auto& other : *states) {
      if (!other || other.get() == &s || !other->Pressed) continue;
      TObj* theirs = other->DragTarget ? other->DragTarget.Get() : other->HoveredPart.Get();
      const bool same = theirs && hit && (theirs == hit || (SelectedPart && (theirs == SelectedPart || theirs->Parent == SelectedPart)));
      if (!same || !TakesContacts(theirs)) continue;
      if (!other->Gesture) {
        // No drag stays half done under a gesture.
        PointerUp(other->PointerX, other->PointerY, theirs, other->FrameObject.Get(), true, 0, other.get());
        // The target is set again after the up so the gesture keeps the part the drag was on.
        other->DragTarget = theirs;
      }
      other->Gesture = true;
      other->Pressed = true;
      s.Gesture = true;
      s.DragTarget = theirs;
      break;
    }
    // A down on no part it may act on starts a gesture with no target; the snapshot then falls
    // back to FrameObject, and a frame without parent gives a pan and zoom of the view.
    if (!s.Gesture && !hit) {
      s.Gesture = true;
      s.DragTarget = TObjRef();
    }
  }

  // A gesture contact routes nothing to the pointer routines: a down takes the snapshot, an up
  // ends the gesture for both linked contacts and marks an undo step, a move applies the gesture.
  if (s.Gesture) {
    s.PointerX = px;
    s.PointerY = py;
    if (down) {
      s.Pressed = true;
      StartGestureSnapshot(&s);
    } else if (up) {
      // The partner's drag target decides whether the end calls BakeScaleTree on a part with a
      // parent or posts the pending view gesture.
      TPointerState* partner = s.Partner ? s.Partner : &s;
      TObj* target = partner->DragTarget.Get();
      if (target && target->Parent)
        target->BakeScaleTree(nullptr);
      else
        RunView().PostPendingGesture(false);
      TPointerState* other = s.Partner && s.Partner != &s ? s.Partner : nullptr;
      if (!other && s.Head && s.Head != &s) other = s.Head;
      s.Pressed = s.Gesture = false;
      s.Partner = s.Head = nullptr;
      s.DragTarget = TObjRef();
      if (other) {
        other->Pressed = other->Gesture = false;
        other->Partner = other->Head = nullptr;
        other->DragTarget = TObjRef();
      }
      RunStepReports().MarkUndoStep();
    } else if (s.Partner) {
      ApplyGesture(&s);
    } else if (s.Head && s.Head->Partner == &s) {
      ApplyGesture(s.Head);
    }
    return;
  }

  // Outside a gesture the contact acts like the mouse. The down first reports a move so the part
  // under the pen is hovered, then the press.
  const double sx = view.BoardScaleX, sy = view.BoardScaleY;
  TObj* frame = s.FrameObject.Get();
  if (down) {
    s.Pressed = true;
    PointerMoved(px, py, hit, frame, zone, sx, sy, &s);
    PointerDown(px, py, hit, frame, zone, 0, s.Shift, sx, sy, &s);
  } else if (up) {
    s.Pressed = false;
    // The up passes whether the pen travelled at least 32 pixels from its press: 20 and 25 give
    // 400 plus 625, which is 1025, and count as travelled.
    const double dx = static_cast<double>(px) - s.PressX, dy = static_cast<double>(py) - s.PressY;
    PointerUp(px, py, hit, frame, dx * dx + dy * dy >= 1024, 0, &s);
  } else if (s.Pressed) {
    PointerDrag(px, py, &s);
  } else {
    PointerMoved(px, py, hit, frame, zone, sx, sy, &s);
  }
}

// The contact becomes its own head and partner, then takes as partner the pressed contact with the
// same drag target that lies farthest from it. Every other contact with that target loses its
// links. With none found the partner stays itself, and the gesture is a one-finger drag. The
// target's start position, scales and angle are stored.
void TSimMainF::StartGestureSnapshot(TPointerState* state) {
  if (!state) return;
  TPointerState& s = *state;
  s.Partner = s.Head = &s;
  auto* states = RunPointerSource().PenStates();
  double best = 0;
  if (states) {
    for (auto& other : *states) {
      if (!other || other.get() == &s || other->DragTarget != s.DragTarget) continue;
      other->Partner = other->Head = nullptr;
      if (!other->Pressed) continue;
      const double d = (other->PenX - s.PenX) * (other->PenX - s.PenX) + (other->PenY - s.PenY) * (other->PenY - s.PenY);
      if (d > best) {
        best = d;
        s.Partner = other.get();
      }
    }
  }
  // The partner's Head points back here, so its moves reach ApplyGesture through this state.
  if (s.Partner != &s) s.Partner->Head = &s;
  TObj* target = s.DragTarget ? s.DragTarget.Get() : s.FrameObject.Get();
  if (!target) return;
  s.StartX = target->X;
  s.StartNegY = target->Y;
  s.StartScaleX = target->ScaleX;
  s.StartScaleY = target->ScaleY;
  s.StartNegAngle = target->Angle;
  TPointerState& p = *s.Partner;
  // For a top-level target, snapshot points are client points (pen minus board origin); the start
  // point is their midpoint over the board scale. Snaps at 100 and 300 with scale 2 give 100.
  if (!target->Parent) {
    target->CalcBounds(s.FrameObject.Get(), s.ScaleX, s.ScaleY, &s.ParentMap);
    s.TargetMap = s.TargetInParentMap = s.ParentMap;
    s.SnapZoom = RunView().ZoomToFactor(-1, 0, 0, 0, 0);
    s.SnapView = RunView().ViewRect();
    s.SnapX = s.PenX - s.OffsetX;
    s.SnapY = s.PenY - s.OffsetY;
    p.SnapX = p.PenX - p.OffsetX;
    p.SnapY = p.PenY - p.OffsetY;
    const TBoardViewport& view = RunView().Viewport();
    s.StartX = (s.SnapX + p.SnapX) / 2 / view.BoardScaleX;
    s.StartNegY = (s.SnapY + p.SnapY) / 2 / view.BoardScaleY;
    return;
  }
  // The frame itself stores nothing more; ApplyGesture treats it as a view gesture.
  if (target == s.FrameObject.Get()) return;
  TObj* frame = s.FrameObject.Get();
  target->Parent->CalcBounds(frame, s.ScaleX, s.ScaleY, &s.ParentMap);
  target->CalcBounds(frame, s.ScaleX, s.ScaleY, &s.TargetMap);
  target->CalcBounds(target->Parent, 1, 1, &s.TargetInParentMap);
  ToLocal(s.ParentMap, s.PenX, s.PenY, s.SnapX, s.SnapY);
  ToLocal(s.ParentMap, p.PenX, p.PenY, p.SnapX, p.SnapY);
  const double cx = (s.SnapX + p.SnapX) / 2, cy = (s.SnapY + p.SnapY) / 2;
  // The target's origin is kept relative to the finger midpoint as a radius and angle, so scaling
  // and turning later swing it around the fingers. X 10, Y -5 and midpoint (4, 9) give offsets 6
  // and 4, radius about 7.21 and angle about 0.588.
  const double dx = target->X - cx, dy = target->Y + cy;
  if (std::fabs(dx) >= kTiny && std::fabs(dy) >= kTiny) {
    s.Radius = std::hypot(dx, dy);
    s.AngleOffset = std::atan2(dy, dx);
  } else {
    s.Radius = s.AngleOffset = 0;
  }
}

void TSimMainF::ApplyGesture(TPointerState* state) {
  if (!state || !state->Partner) return;
  TPointerState& s = *state;
  TPointerState& p = *s.Partner;
  TObj* target = s.DragTarget ? s.DragTarget.Get() : s.FrameObject.Get();
  if (!target) return;
  if (target == s.FrameObject.Get() || !target->Parent) {
    ApplyViewGesture(&s);
    return;
  }
  TObjRef self = target;
  target->Parent->CalcBounds(s.FrameObject.Get(), s.ScaleX, s.ScaleY, &s.ParentMap);
  // Each contact's client point where the board shows now.
  const TBoardViewport& view = RunView().Viewport();
  const TViewPoint a = view.ClientToImage(s.PenX - s.OffsetX, s.PenY - s.OffsetY);
  const TViewPoint b = view.ClientToImage(p.PenX - p.OffsetX, p.PenY - p.OffsetY);
  double ax = 0, ay = 0, bx = 0, by = 0;
  ToLocal(s.ParentMap, a.x, a.y, ax, ay);
  ToLocal(s.ParentMap, b.x, b.y, bx, by);
  double ratio = 1, scaleX = s.StartScaleX, scaleY = s.StartScaleY, angle = s.StartNegAngle;
  // With two contacts, the current distance over the snapshot distance scales both axes: 100 apart
  // growing to 150 gives 1.5, and start scale 2 becomes 3. The angle shifts by the snapshot
  // direction minus the current one.
  if (&p != &s) {
    const double d0 = std::hypot(p.SnapX - s.SnapX, p.SnapY - s.SnapY);
    const double d1 = std::hypot(bx - ax, by - ay);
    if (d0 > kTiny && d1 > kTiny) {
      ratio = d1 / d0;
      scaleX = s.StartScaleX * ratio;
      scaleY = s.StartScaleY * ratio;
      // The loops below bring the new angle within pi of the current one, so a wrap of atan2 at
      // plus or minus pi does not spin the part a full turn.
      angle = s.StartNegAngle + (std::atan2(p.SnapY - s.SnapY, p.SnapX - s.SnapX) - std::atan2(by - ay, bx - ax));
      while (angle - target->Angle > M_PI) angle -= 2 * M_PI;
      while (target->Angle - angle > M_PI) angle += 2 * M_PI;
    }
  }
  // The stored offset, turned by the angle change and scaled by the ratio, is added to the
  // midpoint, and the Y sign is flipped back. With one contact the ratio is 1 and the angle
  // unchanged, so the part keeps its offset from the pen.
  const double phi = angle - s.StartNegAngle + s.AngleOffset;
  const double offX = std::cos(phi) * ratio * s.Radius, offY = std::sin(phi) * ratio * s.Radius;
  const double cx = &p != &s ? (ax + bx) / 2 : ax, cy = &p != &s ? (ay + by) / 2 : ay;
  const double nx = cx + offX, ny = -(cy - offY);
  // Any non-finite result leaves the part as it was.
  if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(scaleX) || !std::isfinite(scaleY) ||
      !std::isfinite(angle))
    return;
  const int mode = target->MouseFlags & 0x0F;
  if (mode == 1 || mode == 2) scaleX = target->ScaleX, scaleY = target->ScaleY;
  if (mode == 1 || mode == 3) angle = target->Angle;
  // All five values are set before any change is reported, so listeners see the finished pose.
  // self is checked before each report, since a report may remove the part.
  const double oldA = target->Angle, oldSx = target->ScaleX, oldSy = target->ScaleY, oldX = target->X,
               oldY = target->Y;
  target->SetAngle(angle);
  target->SetScaleX(scaleX);
  target->SetScaleY(scaleY);
  target->SetX(nx);
  target->SetY(ny);
  if (self) target->NotifyAngleChange(nullptr, oldA);
  if (self) target->NotifyScaleXChange(nullptr, oldSx);
  if (self) target->NotifyScaleYChange(nullptr, oldSy);
  if (self) target->NotifyXChange(nullptr, oldX);
  if (self) target->NotifyYChange(nullptr, oldY);
}

// Works in client points: the ratio, after the dead band and the first-zoom rule, multiplies the
// snapshot zoom, which is then clamped. Snapshot zoom 2 and ratio 1.5 give 3; zoom 20 and ratio 2
// give 25. The zoom is centred on the fingers' midpoint, with the snapshot point as the image
// point.
void TSimMainF::ApplyViewGesture(TPointerState* state) {
  if (!state || !state->Partner) return;
  TPointerState& s = *state;
  TPointerState& p = *s.Partner;
  const double ax = s.PenX - s.OffsetX, ay = s.PenY - s.OffsetY;
  const double bx = p.PenX - p.OffsetX, by = p.PenY - p.OffsetY;
  double ratio = 1;
  if (&p != &s) {
    const double d0 = std::hypot(p.SnapX - s.SnapX, p.SnapY - s.SnapY);
    const double d1 = std::hypot(bx - ax, by - ay);
    if (d0 > kTiny && d1 > kTiny) ratio = d1 / d0;
  }
  if (ratio > kPinchDeadLow && ratio < kPinchDeadHigh) ratio = 1;
  if (s.SnapZoom == 1 && ratio < kFirstZoomRatio) ratio = 1;
  const double zoom = std::clamp(s.SnapZoom * ratio, kLeastZoom, kMostZoom);
  const auto cx = static_cast<std::int32_t>(std::lround(std::clamp((ax + bx) / 2, -kFar, kFar)));
  const auto cy = static_cast<std::int32_t>(std::lround(std::clamp((ay + by) / 2, -kFar, kFar)));
  RunView().ZoomToFactor(zoom, cx, cy, s.StartX, s.StartNegY);
}

// A contact lost without an up is marked ended, so ActivePointer and the step loop skip it. The
// other contact leaves the gesture and is unlinked but stays pressed.
void TSimMainF::EndPenContact(TPointerState* state) {
  if (!state) return;
  TPointerState& s = *state;
  s.ContactEnded = true;
  TObj* target = s.DragTarget ? s.DragTarget.Get() : s.HoveredPart.Get();
  // A gesture on a child part stops its page animation, and a plain pressed drag is cancelled; a
  // view gesture marks the view changed and posts the pending gesture.
  if (s.Gesture && target && target->Parent) {
    // The gesture ends where the fingers left it.
    if (target->AnimRunning) StopPartAnimation(target, nullptr);
  } else if (s.Pressed && target && target == s.DragTarget.Get()) {
    CancelDrag(&s);
  }
  if (s.Gesture && (!target || !target->Parent)) {
    RunView().ViewChanged();
    RunView().PostPendingGesture(kForcedGesture);
  }
  TPointerState* other = s.Partner && s.Partner != &s ? s.Partner : (s.Head && s.Head != &s ? s.Head : nullptr);
  if (other) {
    other->Gesture = false;
    other->Partner = other->Head = nullptr;
  }
  s.Pressed = s.Gesture = false;
  s.Partner = s.Head = nullptr;
  s.HeldButtons = 0;
  s.DragTarget = TObjRef();
}

// For a position between page o and targetPage whose angles differ, finds where along the curved
// page path the part's local point (gx0, gy0) comes nearest to (px, py). It returns the position
// unchanged on a whole page, on the target page, without both page states or with equal angles.
double TSimMainF::PagePathPosition(TObj* part, double position, int targetPage, double gx0, double gy0, double px,
                                   double py) const {
  if (!part || !std::isfinite(position)) return position;
  const int o = static_cast<int>(std::floor(position));
  const double frac = position - o;
  if (frac < kTiny || frac > 0.9999999999 || o == targetPage) return position;
  const TObjPageState* a = part->GetPageState(o);
  const TObjPageState* b = part->GetPageState(targetPage);
  if (!a || !b || a->Angle == b->Angle) return position;
  const auto at = [&](double w, double& x, double& y) {
    const double sx = (1 - w) * a->ScaleX + w * b->ScaleX, sy = (1 - w) * a->ScaleY + w * b->ScaleY;
    const double th = (1 - w) * a->Angle + w * b->Angle;
    const double cx = (1 - w) * a->X + w * b->X, cy = (1 - w) * a->Y + w * b->Y;
    const double gx = gx0 * sx, gy = gy0 * sy;
    // An angle of zero takes the same formula with cosine 1 and sine 0.
    if (th == 0) {
      x = cx + gx;
      y = cy - gy;
      return;
    }
    x = cx + gx * std::cos(th) + gy * std::sin(th);
    y = cy + gx * std::sin(th) - gy * std::cos(th);
  };
  // The path is cut into ten segments of w, each 0.1 wide; a pointer farther than kFar from all of
  // them keeps the position.
  double best = kFar, result = position;
  for (int k = 0; k < 10; ++k) {
    const double w = k / 10.0, w2 = k == 9 ? 1.0 : (k + 1) / 10.0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    at(w, x1, y1);
    at(w2, x2, y2);
    const double len = std::hypot(x2 - x1, y2 - y1);
    if (len == 0) continue;
    const double dir = std::atan2(y2 - y1, x2 - x1);
    const double rx = px - x1, ry = py - y1;
    // Turning the pointer offset by minus the segment direction gives its distance along the
    // segment and across its line; beyond either end, the distance to that end counts and along is
    // clamped.
    double along = rx * std::cos(-dir) - ry * std::sin(-dir);
    const double across = rx * std::sin(-dir) + ry * std::cos(-dir);
    double d = std::fabs(across);
    if (along < 0) {
      d = std::hypot(rx, ry);
      along = 0;
    } else if (along > len) {
      d = std::hypot(px - x2, py - y2);
      along = len;
    }
    // The nearest segment sets the result: segment 3 with the pointer halfway along gives o plus
    // 0.3 plus 0.05, which is o plus 0.35.
    if (d < best) {
      best = d;
      result = o + w + along * 0.1 / len;
    }
  }
  return result;
}
