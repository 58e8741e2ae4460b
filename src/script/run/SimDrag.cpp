// Dragging in run mode: moving a part, pulling the handles of its frame to
// stretch or turn it, pulling its deforming connectors, and sliding or
// turning its parent's pages along the path the part takes across them.
// Every step works from the press snapshot and the pointer, never from the
// previous step (except the accumulated angle).

#include <algorithm>
#include <cmath>

#include "core/CursorIds.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/TypeData.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"
#include "script/run/ToolDrag.h"

namespace {

// Squared travel from the press point that makes a release no click.
constexpr double kClickTravelSquared = 1024;
// Squared travel before a handle of drag modes 4 and 5 chooses stretching or turning.
constexpr double kAxisChoiceSquared = 256;
// How much nearer or farther than the press the pointer goes before a turn
// snaps to whole steps.
constexpr double kSnapDistance = 24;
// Fifteen degrees in radians.
constexpr double kSnapStep = 15 * M_PI / 180;
// Changes and fractions below this are ignored or snapped.
constexpr double kTiny = 1e-10;
// Starting value that any real distance beats.
constexpr double kFar = 1000000;
// Cursor choices passed to ChooseSizeCursor.
constexpr int kResizeCursor = -1;
constexpr int kRotateCursor = -2;

// Applies the map's inverse coefficients, which callers use to take board points into a frame.
void ToLocal(const TPartTransform& t, double x, double y, double& lx, double& ly) {
  lx = t.ia * x + t.ib * y + t.ic;
  ly = t.id * x + t.ie * y + t.if_;
}

// The map is computed with Lock cleared, as for an unlocked part, and Lock is put back afterwards.
void MapsOf(TObj* part, TObj* frame, double sx, double sy, TPartTransform& map) {
  const std::uint8_t lock = part->Lock;
  part->Lock = 0;
  part->CalcBounds(frame, sx, sy, &map);
  part->Lock = lock;
}

// Into (-pi, pi].
double Normalised(double a) {
  // Non-finite angles become 0. For example 3π/2 becomes -π/2, and -π becomes π.
  if (!std::isfinite(a)) return 0;
  a = std::fmod(a, 2 * M_PI);
  if (a <= -M_PI) a += 2 * M_PI;
  if (a > M_PI) a -= 2 * M_PI;
  return a;
}

bool IsCorner(THitZone zone) {
  return zone == THitZone::TopLeft || zone == THitZone::BottomLeft || zone == THitZone::TopRight ||
         zone == THitZone::BottomRight;
}
bool IsSide(THitZone zone) { return zone == THitZone::Left || zone == THitZone::Right; }
bool IsTopBottom(THitZone zone) { return zone == THitZone::Top || zone == THitZone::Bottom; }

// The handle's side in the part's frame (y down): -1, 0 or 1 on each axis.
void HandleSides(THitZone zone, int& sx, int& sy) {
  sx = sy = 0;
  switch (zone) {
    case THitZone::TopLeft: sx = -1; sy = -1; break;
    case THitZone::Left: sx = -1; break;
    case THitZone::BottomLeft: sx = -1; sy = 1; break;
    case THitZone::TopRight: sx = 1; sy = -1; break;
    case THitZone::Right: sx = 1; break;
    case THitZone::BottomRight: sx = 1; sy = 1; break;
    case THitZone::Top: sy = -1; break;
    case THitZone::Bottom: sy = 1; break;
    default: break;
  }
}

// Stores a position and reports it against the old one.
void MovePart(TObj* part, double x, double y) {
  const double oldX = part->X, oldY = part->Y;
  // An unchanged position sends no notices. Y is reported only if the X notice left the part in
  // place.
  if (x == oldX && y == oldY) return;
  TObjRef self = part;
  part->SetX(x);
  part->SetY(y);
  part->NotifyXChange(nullptr, oldX);
  if (self) part->NotifyYChange(nullptr, oldY);
}

// Never narrower or lower than one pixel.
double AtLeastOnePixel(double scale, double size) {
  // e.g. size 40 at scale 0.01 spans 0.4 pixels, so the scale becomes 1/40 with its sign kept. A
  // non-positive size or a non-finite scale is left as it is.
  if (size <= 0 || !std::isfinite(scale)) return scale;
  if (std::fabs(size * scale) < 1) return scale < 0 ? -1 / size : 1 / size;
  return scale;
}

// A tool part's drag as its kind takes it: the zone its hit map gave the
// press names the mode; the parent's map takes board positions with y
// turned upward into the parent's frame with y upward.
TToolDrag ToolDragOf(const TPointerState& s) {
  TToolDrag drag;
  drag.Mode = static_cast<std::int32_t>(s.PressHitCode);
  drag.PressX = s.PressX;
  drag.PressY = s.PressY;
  drag.PointerX = s.PointerX;
  drag.PointerY = s.PointerY;
  const TPartTransform& m = s.ParentMap;
  // The parent map's y terms are negated to turn y upward; StartY is un-negated, and the scales
  // and angle come from the undo snapshot.
  drag.Map = {m.ia, -m.ib, m.ic, -m.id, m.ie, -m.if_};
  drag.StartX = s.StartX;
  drag.StartY = -s.StartNegY;
  drag.StartScaleX = s.UndoScaleX;
  drag.StartScaleY = s.UndoScaleY;
  drag.StartAngle = s.UndoAngle;
  return drag;
}

}  // namespace

// Stores the pointer, then hands the drag on in order: tool parts, table cells, page-linking
// parent modes, plain moves and deforming handles. Pointer-move events fire only when the pointer
// changed while the run is in progress.
void TSimMainF::PointerDrag(std::int32_t x, std::int32_t y, TPointerState* state) {
  TPointerState& s = state ? *state : *ActivePointer();
  if (!RunStarted) return;
  const bool changed = x != s.PointerX || y != s.PointerY;
  s.PointerX = x;
  s.PointerY = y;
  if (changed && RunInProgress) FirePointerMoveEvents();
  // In doubles: two far positions would overflow a squared integer distance.
  const double tx = static_cast<double>(x) - s.PressX;
  const double ty = static_cast<double>(y) - s.PressY;
  // Once the travel reaches 32 pixels (squared 1024) the release is no click, and this stays set.
  if (tx * tx + ty * ty >= kClickTravelSquared) s.Moved = true;
  TObj* target = s.DragTarget.Get();
  if (!target) return;
  if (target->Kind == kKindTool && target != SelectedPart) {
    // Tools follow the pointer in their own way, through their kind.
    DragToolPart(target, ToolDragOf(s));
    return;
  }
  if (target->Kind == kKindTable && s.PressHitCode == THitZone::TableCell && target->TypeData) {
    double lx = 0, ly = 0;
    ToLocal(s.ParentMap, x, y, lx, ly);
    if (target->TypeData->PointerDrag(lx, ly, x, y)) return;
  }
  // Parent modes 5 and 9 slide the parent's pages along the part's path, and modes 6 and 10 turn
  // them by the part's angle.
  switch (s.ActiveModeByte >> 4) {
    case 5: case 9: DragFollowPath(s, target); return;
    case 6: case 10: DragTurnPages(s, target); return;
    default: break;
  }
  if (s.ActiveDragMode == 1) {
    // The press travel goes through the linear part of the parent map only and is added to the
    // start position; y is kept negated until stored.
    const double nx = s.StartX + s.ParentMap.ia * tx + s.ParentMap.ib * ty;
    const double ny = s.StartNegY + s.ParentMap.id * tx + s.ParentMap.ie * ty;
    if (std::isfinite(nx) && std::isfinite(ny)) MovePart(target, nx, -ny);
    return;
  }
  if (s.ActiveDragMode < 2 || s.ActiveDragMode > 5) return;
  DragDeform(s, target, tx, ty);
}

// A body press moves the part, and the other handles deform it: codes 12 and up pull connectors,
// while lower codes stretch or turn the frame.
void TSimMainF::DragDeform(TPointerState& s, TObj* target, double travelX, double travelY) {
  if (s.PressHitCode == THitZone::Body) {
    double nx = s.StartX + s.ParentMap.ia * travelX + s.ParentMap.ib * travelY;
    double ny = -(s.StartNegY + s.ParentMap.id * travelX + s.ParentMap.ie * travelY);
    if (!std::isfinite(nx) || !std::isfinite(ny)) return;
    const int grid = RunPointerSource().GridSize();
    // Only parts directly under the run root snap to the grid, e.g. grid 10 takes 23.4 to 20 and
    // 27 to 30.
    if (grid > 0 && target->Parent == RunRoot) {
      nx = std::floor(nx / grid + 0.5) * grid;
      ny = std::floor(ny / grid + 0.5) * grid;
    }
    // PointerMovedPart and MovingSelected are set only around this move and are cleared right
    // after it.
    if (target == SelectedPart) PointerMovedPart = target;
    // The selected part's deforming connectors stay where the drag puts them.
    MovingSelected = target == SelectedPart;
    MovePart(target, nx, ny);
    MovingSelected = false;
    PointerMovedPart = nullptr;
    return;
  }
  if (static_cast<int>(s.PressHitCode) >= 12) {
    DragConnector(s, target);
    return;
  }
  DragFrameHandle(s, target);
}

void TSimMainF::DragConnector(TPointerState& s, TObj* target) {
  // Handle n (code 12 + n) is the part's n-th deforming connector.
  int index = static_cast<int>(s.PressHitCode) - 12;
  TConnector* handle = nullptr;
  for (const auto& c : target->Connectors) {
    if (!c->IsDeforming()) continue;
    if (index-- == 0) {
      handle = c.get();
      break;
    }
  }
  if (!handle) return;
  double px = 0, py = 0;
  // The pointer in the parent's frame, snapped to the grid for any part, is where the joint goes.
  ToLocal(s.ParentMap, s.PointerX, s.PointerY, px, py);
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  const int grid = RunPointerSource().GridSize();
  if (grid > 0) {
    px = std::floor(px / grid + 0.5) * grid;
    py = std::floor(py / grid + 0.5) * grid;
  }
  // The selected part's handle moves its joint directly.
  if (target == SelectedPart) {
    PointerMovedPart = target;
    MovingSelected = true;
    handle->MoveToJoint(px, py, nullptr);
    MovingSelected = false;
    PointerMovedPart = nullptr;
    return;
  }
  // The lowest of the turning connectors is the pivot; the others follow it.
  TConnector* pivot = handle->Kind == kConnectorDeformRotate ? handle : nullptr;
  for (TConnector* link : handle->Links) {
    if (link->Kind != kConnectorDeformRotate || !link->Owner || !link->Owner->Parent) continue;
    const int page = link->Owner->Parent->CurPage;
    if (!pivot || link->Owner->GetZOrder(page) < pivot->Owner->GetZOrder(page)) pivot = link;
  }
  TObjRef self = target;
  // The links are copied, so the loop walks them as they were before any move. Each link is
  // checked to be still linked before it moves.
  const std::vector<TConnector*> links = handle->Links;
  if (pivot) pivot->RotateAroundJoint(px, py, nullptr);
  for (TConnector* link : links)
    if (self && link != pivot && handle->IsLinkedTo(link)) link->MoveToJoint(px, py, nullptr);
  if (self && handle != pivot) handle->MoveToJoint(px, py, nullptr);
}

// Stretches or turns the part from a frame handle, working from the press snapshot and the
// pointer. Lock is cleared for these changes and put back before returning while the part still
// exists.
void TSimMainF::DragFrameHandle(TPointerState& s, TObj* target) {
  const THitZone zone = s.PressHitCode;
  int sideX = 0, sideY = 0;
  HandleSides(zone, sideX, sideY);
  if (sideX == 0 && sideY == 0) return;
  TObjRef self = target;
  const std::uint8_t lock = target->Lock;
  target->Lock = 0;

  // The press point and the pointer in the part's own frame: half their
  // difference is what the handle travelled.
  double ax = 0, ay = 0, bx = 0, by = 0;
  ToLocal(s.TargetMap, s.PressX, s.PressY, ax, ay);
  ToLocal(s.TargetMap, s.PointerX, s.PointerY, bx, by);
  // Half the travel over half the size gives the ratio. With w = 100 and a right handle pulled 20
  // right, hx = 10 and rx = (50 + 10) / 50 = 1.2, so the width becomes 120.
  const double hx = (bx - ax) / 2, hy = (by - ay) / 2;
  const double w = target->Width, h = target->Height;

  // AxisChoice 0 is undecided. Modes 2 and 3 decide at once to stretch, while modes 4 and 5 wait
  // for 16 pixels of travel (squared 256).
  if (s.AxisChoice == 0) {
    if (s.ActiveDragMode == 3 || s.ActiveDragMode == 2) {
      s.AxisChoice = -1;
      if (s.ActiveDragMode == 3) s.Rotating = false;
      RunPointerCursor().SetPointerCursor(
          RunPointerCursor().ChooseSizeCursor(target, s.FrameObject.Get(), zone, kResizeCursor));
    } else {
      const double tx = static_cast<double>(s.PointerX) - s.PressX;
      const double ty = static_cast<double>(s.PointerY) - s.PressY;
      if (tx * tx + ty * ty >= kAxisChoiceSquared) {
        // Pixel lengths of the part's units, to compare travel across and along.
        const double ux = std::hypot(s.TargetMap.fa, s.TargetMap.fd);
        const double uy = std::hypot(s.TargetMap.fb, s.TargetMap.fe);
        // Travel is compared in pixels, since the part's units may differ in length on the two
        // axes.
        const bool sideways = std::fabs(hx) * ux > std::fabs(hy) * uy;
        // Pulling a side handle along the side, or a top or bottom handle across, switches to
        // turning (mode 2). The scale of that axis goes back to its undo value.
        if ((IsTopBottom(zone) && sideways) || (IsSide(zone) && !sideways)) {
          s.AxisChoice = 1;
          s.ActiveDragMode = 2;
          RunPointerCursor().SetPointerCursor(
              RunPointerCursor().ChooseSizeCursor(target, s.FrameObject.Get(), zone, kRotateCursor));
          if (IsTopBottom(zone)) {
            const double old = target->ScaleY;
            target->SetScaleY(s.UndoScaleY);
            target->NotifyScaleYChange(nullptr, old);
          } else {
            const double old = target->ScaleX;
            target->SetScaleX(s.UndoScaleX);
            target->NotifyScaleXChange(nullptr, old);
          }
          if (!self) return;
        } else {
          s.AxisChoice = -1;
        }
      }
    }
  }
  // Mode 2 always turns.
  if (s.ActiveDragMode == 2) s.Rotating = true;

  double rx = 1, ry = 1;
  if (IsCorner(zone)) {
    if (w != 0) rx = (sideX * w / 2 + hx) / (sideX * w / 2);
    if (h != 0) ry = (sideY * h / 2 + hy) / (sideY * h / 2);
    // A corner pulled past the opposite side gives a negative ratio and stops keeping proportion.
    if (rx < 0 || ry < 0) {
      s.KeepProportion = false;
      RunPointerCursor().SetPointerCursor(CURSIZEC);
    }
  } else {
    s.KeepProportion = false;
    if (IsSide(zone)) {
      if (w != 0) rx = (sideX * w / 2 + hx) / (sideX * w / 2);
      // A side handle pulled beyond the part's top or bottom edge starts turning, except in mode
      // 3.
      if (std::fabs(by) > h / 2 && s.ActiveDragMode != 3) {
        s.Rotating = true;
        RunPointerCursor().SetPointerCursor(CURSIZEC);
      }
    } else {
      if (h != 0) ry = (sideY * h / 2 + hy) / (sideY * h / 2);
      if (std::fabs(bx) > w / 2 && s.ActiveDragMode != 3) {
        s.Rotating = true;
        RunPointerCursor().SetPointerCursor(CURSIZEC);
      }
    }
  }
  if (s.KeepProportion) {
    // The larger ratio wins with signs kept, e.g. rx 1.2 and ry 0.9 give ry 1.2.
    if (std::fabs(rx) >= std::fabs(ry))
      ry = std::copysign(std::fabs(rx), ry);
    else
      rx = std::copysign(std::fabs(ry), rx);
  }
  double scaleX = s.StartScaleX * rx, scaleY = s.StartScaleY * ry;
  double angle = target->Angle;
  double nx = target->X, ny = target->Y;

  double px = 0, py = 0;
  ToLocal(s.ParentMap, s.PointerX, s.PointerY, px, py);
  if (!std::isfinite(px) || !std::isfinite(py)) {
    target->Lock = lock;
    return;
  }
  // Mode 2 turns about the part's start position; the angle is summed from the pointer's angle
  // around it step by step.
  if (s.Rotating && s.ActiveDragMode == 2) {
    // Turning about the centre.
    const double dx = px - s.StartX, dy = py - s.StartNegY;
    if (dx != 0 || dy != 0) {
      const double a = std::atan2(dy, dx);
      // The first step takes the pointer's own angle as reference, so the part does not jump.
      if (s.StartPointerAngle == kNoPointerAngle) s.StartPointerAngle = a;
      // The difference is normalised, so crossing ±π adds a small turn instead of a full one.
      s.StartNegAngle += Normalised(a - s.StartPointerAngle);
      s.StartPointerAngle = a;
      // Free while the pointer keeps its distance from the centre, in whole
      // steps once it goes nearer or farther.
      const double cx = s.TargetMap.fc, cy = s.TargetMap.ff;
      const double pressDist = std::hypot(s.PressX - cx, s.PressY - cy);
      const double nowDist = std::hypot(s.PointerX - cx, s.PointerY - cy);
      double shown = s.StartNegAngle;
      if (std::fabs(nowDist - pressDist) > kSnapDistance) {
        // e.g. a summed 0.3 rad gives floor((0.3 + 0.1309) / 0.2618) = 1 step, i.e. 0.2618.
        shown = std::floor((shown + kSnapStep / 2) / kSnapStep) * kSnapStep;
      } else {
        s.AxisChoice = 1;
      }
      const double old = target->Angle;
      // Angle is stored as the negated sum.
      if (std::fabs(-shown - old) > kTiny) {
        target->SetAngle(-shown);
        target->NotifyAngleChange(nullptr, old);
      }
    }
    target->Lock = lock;
    return;
  }

  // The handle turns and stretches the part about the opposite handle. Both points go into the
  // parent frame, and the centre ends halfway between the anchor and the pointer.
  if (s.Rotating) {
    // Stretching and turning about the opposite handle.
    double anchor[2] = {-sideX * w / 2, -sideY * h / 2};
    double handle[2] = {sideX * w / 2, sideY * h / 2};
    const auto toParent = [&](double* p) {
      const double lx = p[0], ly = p[1];
      p[0] = s.TargetInParentMap.fa * lx + s.TargetInParentMap.fb * ly + s.TargetInParentMap.fc;
      p[1] = s.TargetInParentMap.fd * lx + s.TargetInParentMap.fe * ly + s.TargetInParentMap.ff;
    };
    toParent(anchor);
    toParent(handle);
    const double dx = px - anchor[0], dy = py - anchor[1];
    if (dx == 0 && dy == 0) {
      target->Lock = lock;
      return;
    }
    const double a = std::atan2(dy, dx);
    // The first step's reference is the handle's direction from the anchor at press time.
    if (s.StartPointerAngle == kNoPointerAngle) s.StartPointerAngle = std::atan2(handle[1] - anchor[1], handle[0] - anchor[0]);
    s.StartNegAngle += Normalised(a - s.StartPointerAngle);
    s.StartPointerAngle = a;
    angle = -s.StartNegAngle;
    const double reach = std::hypot(handle[0] - anchor[0], handle[1] - anchor[1]);
    // e.g. a reach of 100 with the pointer 150 from the anchor gives ratio 1.5; a side handle
    // scales its own axis by it.
    const double ratio = reach > 0 ? std::hypot(dx, dy) / reach : 1;
    if (sideX != 0 && sideY == 0)
      scaleX = s.StartScaleX * ratio;
    else if (sideY != 0 && sideX == 0)
      scaleY = s.StartScaleY * ratio;
    nx = (px + anchor[0]) / 2;
    ny = -(py + anchor[1]) / 2;
    scaleX = AtLeastOnePixel(scaleX, w);
    scaleY = AtLeastOnePixel(scaleY, h);
  } else {
    // Stretching with the opposite handle kept where it was.
    scaleX = AtLeastOnePixel(scaleX, w);
    scaleY = AtLeastOnePixel(scaleY, h);
    // The opposite handle is placed in the parent at the old and at the new scale, and the
    // position is shifted by the difference so that handle stays put. The scales are set only for
    // the sum and are not reported.
    double ax0 = -sideX * w / 2, ay0 = -sideY * h / 2;
    target->TransformToAncestor(target->Parent, &ax0, &ay0, 1);
    const double keepX = target->ScaleX, keepY = target->ScaleY;
    target->ScaleX = scaleX;
    target->ScaleY = scaleY;
    double ax1 = -sideX * w / 2, ay1 = -sideY * h / 2;
    target->TransformToAncestor(target->Parent, &ax1, &ay1, 1);
    target->ScaleX = keepX;
    target->ScaleY = keepY;
    nx = target->X + (ax0 - ax1);
    ny = target->Y - (ay0 - ay1);
  }
  // A step that gives any non-finite value is dropped.
  if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || !std::isfinite(nx) || !std::isfinite(ny) ||
      !std::isfinite(angle)) {
    target->Lock = lock;
    return;
  }
  // A step that changes nothing beyond kTiny sets and reports nothing.
  if (std::fabs(angle - target->Angle) <= kTiny && std::fabs(scaleX - target->ScaleX) <= kTiny &&
      std::fabs(scaleY - target->ScaleY) <= kTiny && std::fabs(nx - target->X) <= kTiny &&
      std::fabs(ny - target->Y) <= kTiny) {
    target->Lock = lock;
    return;
  }
  const double oldAngle = target->Angle, oldSx = target->ScaleX, oldSy = target->ScaleY;
  const double oldX = target->X, oldY = target->Y;
  // All values are set before any notice, so each notice sees the final state; each notice waits
  // on the part still existing.
  target->SetAngle(angle);
  target->SetScaleX(scaleX);
  target->SetScaleY(scaleY);
  target->SetX(nx);
  target->SetY(ny);
  // The angle is reported only while turning.
  if (s.Rotating && self) target->NotifyAngleChange(nullptr, oldAngle);
  if (self) target->NotifyScaleXChange(nullptr, oldSx);
  if (self) target->NotifyScaleYChange(nullptr, oldSy);
  if (self) target->NotifyXChange(nullptr, oldX);
  if (self) target->NotifyYChange(nullptr, oldY);
  if (self) target->Lock = lock;
}

// Sets the parent's page position from the segments joining the grabbed point's places on
// successive pages. The one nearest the pointer wins, and penalties favour segments at the current
// and target pages.
void TSimMainF::DragFollowPath(TPointerState& s, TObj* part) {
  TObj* parent = part->Parent;
  if (!parent || parent->PageCount() < 2) return;
  MapsOf(parent, s.DragFrame.Get(), s.ScaleX, s.ScaleY, s.ParentMap);
  double px = 0, py = 0;
  ToLocal(s.ParentMap, s.PointerX, s.PointerY, px, py);
  if (!std::isfinite(px) || !std::isfinite(py)) return;
  // y is turned upward to match the page states.
  py = -py;
  const int count = parent->PageCount();
  int cur = static_cast<int>(std::floor(parent->PagePos));
  int tgt = parent->TargetPage;
  // A target page without a state of the part is ignored, and the current and target pages are
  // ordered low to high.
  if (tgt >= 0 && !part->GetPageState(tgt)) tgt = -1;
  if (tgt >= 0 && tgt < cur) std::swap(cur, tgt);
  const double progress = parent->PagePos - std::floor(parent->PagePos);
  // Where the press point of the part sits in the parent on a page, after that page's scale and
  // angle.
  const auto grabbed = [&](const TObjPageState& st, double& gx, double& gy) {
    const double lx = s.PressLocalX * st.ScaleX, ly = s.PressLocalY * st.ScaleY;
    const double c = std::cos(st.Angle), sn = std::sin(st.Angle);
    gx = st.X + lx * c + ly * sn;
    gy = st.Y + lx * sn - ly * c;
  };
  double best = kFar, bestPos = -1;
  int bestPage = -1;
  for (int i = 0; i < count - 1; ++i) {
    const TObjPageState* si = part->GetPageState(i);
    if (!si) continue;
    // While a move to a target is halfway between pages (10% to 90%), only segments from the
    // current page count.
    if (tgt >= 0 && i != cur && progress > 0.1 && progress < 0.9) continue;
    int j = -1;
    for (int k = i + 1; k < count; ++k)
      if (part->GetPageState(k)) {
        j = k;
        break;
      }
    if (j < 0) continue;
    // From the current page, a target beyond the next state page is tried as a second segment end.
    const int pass = (i == cur && tgt > j) ? 2 : 1;
    for (int n = 0; n < pass; ++n) {
      const int jj = n == 0 ? j : tgt;
      const TObjPageState* sj = part->GetPageState(jj);
      if (!sj) continue;
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      grabbed(*si, x0, y0);
      grabbed(*sj, x1, y1);
      const double lx = x1 - x0, ly = y1 - y0;
      const double len = std::hypot(lx, ly);
      double dist = 0, along = 0;
      if (len == 0) {
        dist = std::hypot(px - x0, py - y0);
      } else {
        // The pointer is projected onto the segment. Beyond either end the end's distance counts,
        // and between them the perpendicular distance does.
        along = ((px - x0) * lx + (py - y0) * ly) / len;
        if (along < 0) {
          dist = std::hypot(px - x0, py - y0);
          along = 0;
        } else if (along > len) {
          dist = std::hypot(px - x1, py - y1);
          along = len;
        } else {
          dist = std::fabs((px - x0) * ly - (py - y0) * lx) / len;
        }
        if (along < kTiny) along = 0;
        if (len - along < kTiny) along = len;
      }
      // Skipping pages costs 2, while leaving the current page, ending off it, or missing a target
      // above it cost 1 each, e.g. a segment from cur to cur + 1 with no target costs 1.
      if (jj != i + 1) dist += 2;
      if (i != cur) dist += 1;
      if (jj != cur) dist += 1;
      if (cur < tgt && jj != tgt) dist += 1;
      // e.g. i = 2, along 30 of length 120 gives 2.25; near the end the position snaps to the end
      // page, and it stays below count.
      double pos = len == 0 ? (jj == cur ? jj : i) : i + along / len;
      if (pos > i + 1 - kTiny) pos = jj;
      if (pos >= count) pos = count - kTiny;
      if (dist < best) {
        best = dist;
        bestPos = pos;
        bestPage = jj;
      }
    }
  }
  // Nothing changes without a segment or while the parent's pages are moving.
  if (bestPage < 0 || parent->PageMoveRunning) return;
  // The estimate is refined with the press point and the pointer, and the parent moves only when
  // the result differs.
  const double refined = PagePathPosition(part, bestPos, bestPage, s.PressLocalX, s.PressLocalY, px, py);
  if (refined != parent->PagePos) parent->SetPagePositionFrom(nullptr, bestPage, refined);
}

// Sums the pointer's turn around the part's start position and sets the parent's position between
// the pages whose part angles lie either side of it.
void TSimMainF::DragTurnPages(TPointerState& s, TObj* part) {
  TObj* parent = part->Parent;
  if (!parent || parent->PageCount() < 2) return;
  MapsOf(parent, s.DragFrame.Get(), s.ScaleX, s.ScaleY, s.ParentMap);
  // A parent page moved since the last step resets the sum to the part's current angle.
  if (s.LinkParentPage != parent->PagePos) s.StartNegAngle = -part->Angle;
  double px = 0, py = 0;
  ToLocal(s.ParentMap, s.PointerX, s.PointerY, px, py);
  const double dx = px - s.StartX, dy = py - s.StartNegY;
  if ((dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return;
  const double a = std::atan2(dy, dx);
  s.StartNegAngle += Normalised(a - s.StartPointerAngle);
  s.StartPointerAngle = a;
  double turned = s.StartNegAngle;

  const int count = parent->PageCount();
  double lo = kFar, hi = -kFar;
  // The range covers the part's angles on pages from 0 up to the first page without a state.
  for (int i = 0; i < count; ++i) {
    const TObjPageState* st = part->GetPageState(i);
    if (!st) break;
    lo = std::min(lo, st->Angle);
    hi = std::max(hi, st->Angle);
  }
  const double span = hi - lo;
  if (span > 0) {
    const double rest = std::fmod(span, 2 * M_PI);
    // When the range is a whole number of turns, the sum is wrapped into it, e.g. lo 0, span 2π
    // and a sum of -7 become -7 + 2π.
    if (rest < 1e-8 || rest > 2 * M_PI - 1e-8) turned += std::floor((-turned - lo) / span) * span;
  }
  int bestPage = -1;
  double bestDiff = kFar;
  for (int i = 0; i < count; ++i)
    if (const TObjPageState* st = part->GetPageState(i)) {
      // Zero when the page's angle matches the negated sum.
      const double d = turned + st->Angle;
      if (std::fabs(d) < std::fabs(bestDiff)) {
        bestDiff = d;
        bestPage = i;
      }
    }
  if (bestPage < 0) return;
  int second = -1;
  double secondDiff = kFar;
  // The nearest lower page with a state is the second page only if its difference has the other
  // sign.
  for (int i = bestPage - 1; i >= 0; --i)
    if (const TObjPageState* st = part->GetPageState(i)) {
      const double d = turned + st->Angle;
      if ((d < 0) != (bestDiff < 0)) {
        second = i;
        secondDiff = d;
      }
      break;
    }
  for (int i = bestPage + 1; i < count; ++i)
    if (const TObjPageState* st = part->GetPageState(i)) {
      const double d = turned + st->Angle;
      // The nearest higher page replaces it when its difference has the other sign and is smaller.
      if ((d < 0) != (bestDiff < 0) && d < secondDiff) {
        second = i;
        secondDiff = d;
      }
      break;
    }
  if (second >= 0) {
    const double b = std::fabs(bestDiff), c = std::fabs(secondDiff);
    // e.g. page 2 off by 0.1 and page 3 off by -0.3 give share 0.25, so position 2.25.
    const double share = b + c > 0 ? b / (b + c) : 0;
    const double pos = bestPage + (second > bestPage ? share : -share);
    // The position is kept, so the next step can tell whether the parent moved by other means.
    s.LinkParentPage = pos;
    parent->SetPagePositionFrom(nullptr, std::max(bestPage, second), pos);
  } else {
    s.LinkParentPage = bestPage;
    parent->SetPagePositionFrom(nullptr, -1, bestPage);
  }
}

namespace {

bool StillOwns(const TObj* part, const TConnector* connector) {
  return std::any_of(part->Connectors.begin(), part->Connectors.end(),
                     [connector](const auto& c) { return c.get() == connector; });
}

bool IsFixedKind(const TConnector& c) { return c.Kind == kConnectorFixedInput || c.Kind == kConnectorFixedOutput; }

// The part itself or its ancestor that is a child of parent; none outside it.
TObj* AtLevelOf(TObj* part, const TObj* parent) {
  // e.g. a grandchild gives its ancestor directly under parent; the parent itself or a part
  // outside it gives none.
  for (TObj* p = part; p; p = p->Parent)
    if (p->Parent == parent) return p;
  return nullptr;
}

// Whether a point of the parent's frame (y down) lies on the part's box.
bool LiesOn(const TObj& part, double x, double y) {
  TPartTransform t;
  part.GetBounds(part.Parent, 1.0, &t);
  const double lx = t.ia * x + t.ib * y + t.ic, ly = t.id * x + t.ie * y + t.if_;
  // The point is taken into the part's frame and tested against its centred box.
  return std::abs(lx) <= part.Width / 2.0 && std::abs(ly) <= part.Height / 2.0;
}

}  // namespace

// Links the connector by its position to the part under it, or for fixed connectors to a part
// offering a joint there. JoiningConnector names it only during the call and gets its previous
// value back.
void TSimMainF::AutoJoinConnector(TConnector* connector) {
  if (!connector || !connector->Owner) return;
  TConnector* previous = JoiningConnector;
  JoiningConnector = connector;
  TObj* owner = connector->Owner;
  const TObjRef self = owner;
  // The part may go away or lose the connector during the calls below, so this is checked before
  // each one.
  const auto held = [&] { return self && StillOwns(owner, connector); };
  connector->UpdateWorldPosition();
  TObj* parent = owner->Parent;

  // The part under the connector, at the level of the connector's part.
  TObj* under = nullptr;
  if (TObj* root = owner->Root; root && parent) {
    const TBoardViewport& view = RunView().Viewport();
    TPartTransform map;
    owner->CalcBounds(root, view.BoardScaleX, view.BoardScaleY, &map);
    const double px = map.fa * connector->X + map.fb * connector->Y + map.fc;
    const double py = map.fd * connector->X + map.fe * connector->Y + map.ff;
    THitZone zone = THitZone::None;
    if (std::isfinite(px) && std::isfinite(py))
      under = AtLevelOf(RunPartFinder().HitTestParts(px, py, zone, owner), parent);
    // The hit is lifted to the level of the connector's part, and the part itself does not count.
    if (under == owner) under = nullptr;
  }
  TObjRef join = under;

  // A fixed connector goes to the part that offers a joint where it lies,
  // and the moved part is stacked right above that part.
  if (IsFixedKind(*connector) && parent) {
    const double x = connector->WorldX, y = connector->WorldY;
    TObj* offering = nullptr;
    if (const TStateList* states = parent->StatesOf(parent->CurPage)) {
      for (const auto& state : *states) {
        TObj* b = state->Child;
        if (!b || b == owner || !b->FindJoinConnectorAt(x, y, connector->Radius)) continue;
        // A candidate counts only if it has a fixed connector that does not lie on the moving
        // part's box.
        const bool freeFixed = std::any_of(b->Connectors.begin(), b->Connectors.end(), [&](const auto& c) {
          return IsFixedKind(*c) && !LiesOn(*owner, c->WorldX, c->WorldY);
        });
        if (freeFixed) {
          offering = AtLevelOf(b, parent);
          break;
        }
      }
    }
    if (offering && offering != owner) {
      join = offering;
      // The moving part is stacked one above the offering part's z order.
      owner->SetZOrder(-1, offering->GetZOrder(0x8000) + 1, nullptr);
      if (held()) owner->UpdateConnectors(nullptr);
    }
  }

  // The part joined gets a connector to link to where it has none.
  if (held() && join) {
    const double x = connector->WorldX, y = connector->WorldY;
    // A fixed connector needs a join connector at its place, and a deforming one needs a free
    // connector; one is added when none is found.
    if (IsFixedKind(*connector)) {
      if (!join->FindJoinConnectorAt(x, y, connector->Radius)) join->AddConnectorAt(x, y, nullptr);
    } else if (connector->IsDeforming()) {
      if (!join->FindFreeConnectorAt(x, y, connector->Radius)) join->AddConnectorAt(x, y, nullptr);
    }
  }
  if (held()) connector->RelinkByPosition(nullptr);
  JoiningConnector = previous;
}
