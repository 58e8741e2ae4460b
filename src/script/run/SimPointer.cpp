// Run-mode pointer input: which part the pointer is on, presses and
// releases with their @mousedown events and mouse actions, and the cursor.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/CursorIds.h"
#include "model/Obj.h"
#include "model/TypeData.h"
#include "script/ExecDM.h"
#include "script/RunLoopHost.h"
#include "script/RunServices.h"
#include "script/run/SimMain.h"

namespace {

// Event cause codes that this file passes to FireEvent or matches against the Code of RunRoot's
// event table entries.
enum : std::int32_t {
  kCauseMouseDown = 16,
  kCauseMouseOver = 23,
  kCauseMouseX = 24,
  kCauseMouseY = 25,
};

// kDoubleClickBit is tested in the shift word of PointerDown. When it is set, the left press fires
// mousedown a second time with MouseDownValue 4.
constexpr std::uint16_t kDoubleClickBit = 0x40;
// These are bits of TObj::RunFlags. kPointerInside records that the pointer is over the part, so
// PointerHover acts only on a change. kHeldPageTurned records that holding turned the part a page
// forward, so the turn back happens once.
constexpr std::uint8_t kPointerInside = 0x40;
constexpr std::uint8_t kHeldPageTurned = 0x80;
// While RunCursor holds this value, ChooseRunCursor sends it in place of any cursor it chose.
constexpr int kBusyCursor = -11;

// This is true while the part still lists the connector. It is checked after calls that can run
// reports and free connectors, so a connector pointer is only followed while its owner still holds
// it.
bool OwnsConnector(const TObj* part, const TConnector* connector) {
  return std::any_of(part->Connectors.begin(), part->Connectors.end(),
                     [connector](const auto& c) { return c.get() == connector; });
}

// The low four bits of MouseFlags are the drag mode. IsDraggable accepts 1 through 5, so modes 0
// and 6 to 15 are never dragged.
int DragModeOf(const TObj* part) { return part->MouseFlags & 0x0F; }
bool IsDraggable(const TObj* part) { return DragModeOf(part) >= 1 && DragModeOf(part) <= 5; }
// These take the high nibble of ActiveModeByte, as PointerDown reads it. In PointerDown, values 6
// and 10 set rotating, and values 5 and 9 also measure the press point in the part's own
// coordinates.
bool IsLinkMove(int parentMode) { return parentMode == 5 || parentMode == 9; }
bool IsLinkTurn(int parentMode) { return parentMode == 6 || parentMode == 10; }

// The maps of the part against the frame at the scales, with the part's
// absolute-scale flag out of the way.
void MapsOf(TObj* part, TObj* frame, double sx, double sy, TPartTransform& map) {
  // Lock is cleared only for the CalcBounds call, so the map is computed as if the part had no
  // lock. The part's Lock value is the same when MapsOf returns.
  const std::uint8_t lock = part->Lock;
  part->Lock = 0;
  part->CalcBounds(frame, sx, sy, &map);
  part->Lock = lock;
}

// This maps a point with the i-prefixed coefficients of the transform. Every caller in this file
// uses it to turn frame or pointer coordinates into those of the mapped part.
void ToLocal(const TPartTransform& t, double x, double y, double& lx, double& ly) {
  lx = t.ia * x + t.ib * y + t.ic;
  ly = t.id * x + t.ie * y + t.if_;
}

// Buttons an executable part draws over its picture take the release before
// the part's click action.
bool ReleaseOverButtons(TObj* part, TObj* frame, std::int32_t x, std::int32_t y, const TPointerState& s) {
  // Only executable parts with type data are asked. For any other part the result is false, and
  // PointerUp goes on to ClickPart.
  if (part->Kind != kKindExe || !part->TypeData) return false;
  TPartTransform own;
  MapsOf(part, frame, s.ScaleX, s.ScaleY, own);
  double lx = 0, ly = 0;
  ToLocal(own, x, y, lx, ly);
  return part->TypeData->ReleaseOverButtons(lx, ly, true);
}

// The handle of the parent that a child pulls from its direction.
THitZone HandleFromDirection(double x, double y) {
  // A child at its parent's origin gives no direction, so it pulls the bottom-right handle.
  if (x == 0 && y == 0) return THitZone::BottomRight;
  // The circle is cut into eight 45-degree sectors centred on the axes. A child at (1, 1) lies at
  // 45 degrees, in [22.5, 67.5), and gives TopRight. A child at (0, -3) lies at 270 degrees and
  // gives Bottom.
  double degrees = std::atan2(y, x) * 180 / M_PI;
  // atan2 returns -180 to 180 degrees. Adding 360 brings every angle into 0 to 360, so the sector
  // tests only need to climb.
  if (degrees < 0) degrees += 360;
  if (degrees < 22.5 || degrees > 337.5) return THitZone::Right;
  if (degrees < 67.5) return THitZone::TopRight;
  if (degrees < 112.5) return THitZone::Top;
  if (degrees < 157.5) return THitZone::TopLeft;
  if (degrees < 202.5) return THitZone::Left;
  if (degrees < 247.5) return THitZone::BottomLeft;
  if (degrees < 292.5) return THitZone::Bottom;
  return THitZone::BottomRight;
}

}  // namespace

// A caller's state is returned untouched. Without one, the active pointer is used. When store is
// set, it takes the frame, the hit code and only finite nonzero scales, so a 0 or NaN scale keeps
// the previous one.
TPointerState* TSimMainF::ResolveState(TPointerState* state, TObj* frame, THitZone hitCode, double scaleX,
                                       double scaleY, bool store) {
  if (state) return state;
  state = ActivePointer();
  if (store) {
    state->FrameObject = frame;
    state->HitCode = hitCode;
    if (std::isfinite(scaleX) && scaleX != 0) state->ScaleX = scaleX;
    if (std::isfinite(scaleY) && scaleY != 0) state->ScaleY = scaleY;
  }
  return state;
}

// This climbs while the part has exactly one page and still has a grandparent. It stops at the
// first part with another page count, or at a child of the top part. A null part gives null.
TObj* TSimMainF::SinglePageHolder(TObj* part) {
  TObj* p = part;
  while (p && p->Parent && p->Parent->Parent && p->PageCount() == 1) p = p->Parent;
  return p;
}

// Every entry whose code is a mouse x or mouse y cause runs, in table order. RunRoot is checked on
// each step because a running entry may clear it.
void TSimMainF::FirePointerMoveEvents() {
  for (std::size_t i = 0; RunRoot && i < RunRoot->EventTable.size(); ++i) {
    const std::int32_t code = RunRoot->EventTable[i].Code;
    if (code == kCauseMouseX || code == kCauseMouseY) RunEventEntry(i, code);
  }
}

// This records position and hovered part without a RunStarted check, a cursor change or events.
// Without a given state, the active pointer gets the frame and valid scales, but its HitCode is
// left as it was.
void TSimMainF::TrackPointer(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, double scaleX, double scaleY,
                             TPointerState* state) {
  TPointerState* s = ResolveState(state, frame, THitZone::None, scaleX, scaleY, false);
  if (!state) {
    s->FrameObject = frame;
    if (std::isfinite(scaleX) && scaleX != 0) s->ScaleX = scaleX;
    if (std::isfinite(scaleY) && scaleY != 0) s->ScaleY = scaleY;
  }
  s->PointerX = x;
  s->PointerY = y;
  s->HoveredPart = hit;
}

void TSimMainF::PointerMoved(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, double scaleX,
                             double scaleY, TPointerState* state) {
  // The frame and scales are stored even before the run starts. Everything else waits for
  // RunStarted.
  TPointerState& s = *ResolveState(state, frame, hitCode, scaleX, scaleY, true);
  if (!RunStarted) return;
  s.HitCode = hitCode;
  // changed controls both the cursor update and the mouse x/y events. A move to the same point
  // fires no events, and changes the cursor only when a part is selected.
  const bool changed = x != s.PointerX || y != s.PointerY;
  s.PointerX = x;
  s.PointerY = y;
  // While any button is held, the hovered part and the modes stay those of the press. A drag
  // therefore keeps its part when the pointer leaves it.
  if (s.HeldButtons == 0) {
    s.HoveredPart = hit;
    if (!hit) {
      s.ActiveModeByte = s.ActiveDragMode = 0;
    } else if (SelectedPart && frame != SelectedPart) {
      s.ActiveModeByte = 0;
      int mode = hit == SelectedPart ? DragModeOf(hit) : 1;
      if (mode == 0 || mode >= 5) mode = 4;
      s.ActiveDragMode = static_cast<std::uint8_t>(mode);
    } else {
      s.ActiveModeByte = static_cast<std::uint8_t>(hit->GetActiveMouseMode());
      int mode = DragModeOf(hit);
      // A part with drag mode 0 takes the first nonzero drag mode found among its ancestors.
      for (const TObj* p = hit->Parent; mode == 0 && p; p = p->Parent) mode = DragModeOf(p);
      s.ActiveDragMode = static_cast<std::uint8_t>(mode);
      // The active mouse mode counts only in the body zone. In any other zone it is cleared, so
      // the cursor and the press follow the drag mode alone.
      if (hitCode != THitZone::Body) s.ActiveModeByte = 0;
    }
  }
  ChooseRunCursor(s, changed);
  TObj* hovered = s.HoveredPart.Get();
  // The info text is an empty string when nothing is hovered.
  HoverInfoText = hovered ? hovered->GetInfoText() : std::string();
  if (RunInProgress && changed) FirePointerMoveEvents();
}

void TSimMainF::ChooseRunCursor(TPointerState& s, bool positionChanged) {
  TObj* hovered = s.HoveredPart.Get();
  // The cursor starts from RunCursor, which is kept when nothing is hovered.
  int cursor = RunCursor;
  if (hovered) {
    if (s.ActiveModeByte != 0 && s.HitCode == THitZone::Body) {
      // The high nibble of the mode byte picks the cursor. Values 5, 6, 9 and 10 are the ones
      // PointerDown treats as link moves and turns.
      switch (s.ActiveModeByte >> 4) {
        case 5: case 6: case 9: case 10: cursor = CURLINKDRAG; break;
        case 7: case 14: case 15: cursor = CURLINKON; break;
        default:
          // Other values give CURPTOFF, except on tables. A table gives CURDROFF when it has a
          // drag mode and otherwise keeps RunCursor.
          if (hovered->Kind != kKindTable)
            cursor = CURPTOFF;
          else if (s.ActiveDragMode != 0)
            cursor = CURDROFF;
          break;
      }
    } else if (s.ActiveDragMode == 1) {
      cursor = CURDROFF;
    } else if (s.ActiveDragMode >= 2 && s.ActiveDragMode <= 5) {
      // Drag modes 2 to 5 ask the pointer cursor service for a sizing cursor. The last argument is
      // 2 for mode 2 and 0 for modes 3 to 5.
      cursor =
          RunPointerCursor().ChooseSizeCursor(hovered, s.FrameObject.Get(), s.HitCode, s.ActiveDragMode == 2 ? 2 : 0);
    } else {
      cursor = kCursorDefault;
    }
    // A table cell overrides every choice above.
    if (s.HitCode == THitZone::TableCell) cursor = CURPTOFF;
  }
  if (RunCursor == kBusyCursor) cursor = kBusyCursor;
  // When the cursor service switches cursors itself, a choice equal to RunCursor is sent as
  // CURDEFTM instead.
  if (RunPointerCursor().OwnCursorSwitch() && cursor == RunCursor) cursor = CURDEFTM;
  // Nothing is sent unless the pointer moved or a part is selected.
  if (!positionChanged && !SelectedPart) return;
  // A see-through part turned by holding keeps the pointer's own cursor.
  if (hovered && hovered->Local && hovered->GetMouseMode() == 2 && hovered != SelectedPart &&
      !(SelectedPart && hovered->Parent == SelectedPart))
    return;
  RunPointerCursor().SetPointerCursor(cursor);
}

void TSimMainF::PointerHover(TObj* part, bool inside) {
  // Hover is ignored while a part is selected, for the part being dragged, and when inside already
  // matches the kPointerInside bit, so a repeated enter or leave does nothing.
  if (!part || SelectedPart) return;
  TPointerState& active = *ActivePointer();
  if (active.DragTarget == part || inside == ((part->RunFlags & kPointerInside) != 0)) return;
  // self empties if the part is freed. After each call that can run scripts, it is checked before
  // the part is touched again.
  TObjRef self = part;
  // Bit 0x10 of MouseFlags steps one page forward on enter, and one back on leave only while
  // PagePos is above 0.
  const bool overAnim = (part->MouseFlags & 0x10) != 0;
  if (inside) {
    part->RunFlags |= kPointerInside;
    if (overAnim) StepPartPage(part, 1, nullptr);
    if (!self) return;
    // Entering with the left button held over a mouse mode 2 part acts like a held press, once.
    // The parent's current page id is kept in HeldPageId for the turn back.
    if (RunPointerSource().LeftButtonHeld() && part->GetMouseMode() == 2 && !(part->RunFlags & kHeldPageTurned)) {
      part->RunFlags |= kHeldPageTurned;
      if (part->Parent) active.HeldPageId = part->Parent->GetPageId(part->Parent->CurPage);
      if (part->Kind == kKindTable) {
        // A table is told a dragged part may drop on it, with true here and false on leave,
        // instead of turning a page.
        if (part->TypeData) part->TypeData->AcceptDroppedPart(true, active.DragTarget.Get());
      } else if (part->CurPage + 1 < part->PageCount()) {
        part->SetPagePositionFrom(nullptr, -1, part->CurPage + 1);
      }
    }
  } else {
    part->RunFlags &= static_cast<std::uint8_t>(~kPointerInside);
    if (overAnim && part->PagePos > 0) StepPartPage(part, -1, nullptr);
    if (!self) return;
    if (part->Kind == kKindTable && part->GetMouseMode() == 2 && part->TypeData)
      part->TypeData->AcceptDroppedPart(false, active.DragTarget.Get());
    if (!self) return;
    // The flag is cleared before the page is turned back, so the page is turned back once for each
    // turn forward.
    if (part->GetMouseMode() == 2 && (part->RunFlags & kHeldPageTurned)) {
      part->RunFlags &= static_cast<std::uint8_t>(~kHeldPageTurned);
      TurnHeldPageBack(part, active);
    }
  }
  // mouseover fires on both enter and leave, after the page and drop changes.
  if (self) part->FireEvent(kCauseMouseOver);
}

void TSimMainF::PointerDown(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, THitZone hitCode, int button,
                            std::uint16_t shift, double scaleX, double scaleY, TPointerState* state) {
  TPointerState& s = *ResolveState(state, frame, hitCode, scaleX, scaleY, true);
  // The frame and hovered part are recorded even before the run starts.
  s.FrameObject = frame;
  s.HoveredPart = hit;
  if (!RunStarted) return;
  // Moved resets only on the first button of a press, so adding a second button keeps the first
  // button's movement.
  if (s.HeldButtons == 0) s.Moved = false;
  // Hit zone 11 is treated as the body for the rest of the press.
  if (hitCode == static_cast<THitZone>(11)) hitCode = THitZone::Body;
  s.HitCode = hitCode;
  s.PressX = s.PointerX = x;
  s.PressY = s.PointerY = y;
  const bool left = button == 0;
  if (left) {
    s.LeftDown = true;
    s.HeldButtons |= kHeldLeft;
    // PressTime and KeySincePress are kept for the left button only. PointerUp measures the click
    // duration from PressTime.
    s.PressTime = MillisecondsOfDay();
    KeySincePress = false;
  } else {
    s.HeldButtons |= button == 1 ? kHeldRight : kHeldMiddle;
  }
  TObjRef hovered = hit;
  // mousedown fires only for a left press on a part with an active mouse mode, with MouseDownValue
  // 1, and again with 4 on a double click. PointerUp fires it once more with value 0.
  if (left && hovered && s.ActiveModeByte != 0) {
    s.MouseDownValue = 1;
    hovered->FireEvent(kCauseMouseDown);
    // hovered is checked again because the first event's scripts may have freed the part.
    if ((shift & kDoubleClickBit) && hovered) {
      s.MouseDownValue = 4;
      hovered->FireEvent(kCauseMouseDown);
    }
  }
  if (!hovered) return;
  TObj* part = hovered.Get();
  // These are the hovered part's press values. When another part is dragged, its values replace
  // them below.
  s.PressHitCode = hitCode;
  s.AxisChoice = 0;
  s.Rotating = false;
  s.KeepProportion = true;
  s.StartScaleX = part->ScaleX;
  s.StartScaleY = part->ScaleY;
  s.StartNegAngle = -part->Angle;
  s.StartPage = part->PagePos;
  s.StartParentPage = part->Parent ? part->Parent->PagePos : 0;

  // An input cell of a table takes the press itself.
  if (hitCode == THitZone::TableCell && part->Kind == kKindTable && part->TypeData) {
    MapsOf(part, frame, s.ScaleX, s.ScaleY, s.ParentMap);
    double lx = 0, ly = 0;
    ToLocal(s.ParentMap, x, y, lx, ly);
    if (part->TypeData->PointerDown(lx, ly, part == frame, x, y)) {
      if (part->GetMouseMode() == 2)
        part->RunFlags |= kPointerInside;
      else
        EndDrag(part, &s);
      return;
    }
    s.PressHitCode = THitZone::Body;
  }

  // The part the press drags.
  const int parentMode = s.ActiveModeByte >> 4;
  TObj* target = nullptr;
  // The selected part drags itself. For nibble 5, 6, or 9 and above, no part is searched for.
  // Otherwise the nearest draggable part from the hit up to, but not including, the frame is used.
  if (part == SelectedPart) {
    target = part;
  } else if (!(parentMode == 5 || parentMode == 6 || parentMode >= 9)) {
    for (TObj* p = part; p && p != frame; p = p->Parent)
      if (IsDraggable(p)) {
        target = p;
        break;
      }
  }
  if (!target) {
    // A fixed part is dragged by the part it is fixed to.
    for (const auto& c : part->Connectors) {
      if (c->Kind != kConnectorFixedInput && c->Kind != kConnectorFixedOutput) continue;
      for (const TConnector* link : c->Links)
        if (link->Owner && IsDraggable(link->Owner)) {
          target = link->Owner;
          break;
        }
      if (target) break;
    }
  }
  s.DragFrame = frame;
  if (target) {
    int mode = DragModeOf(target);
    // A found target with drag mode 0 drags as mode 4, unless the hit is the selected part.
    if (mode == 0 && part != SelectedPart) mode = 4;
    s.ActiveDragMode = static_cast<std::uint8_t>(mode);
    s.UndoScaleX = target->GetLocalScaleX();
    s.UndoScaleY = target->GetLocalScaleY();
    s.UndoAngle = target->Angle;
    s.StartPage = target->PagePos;
    s.StartParentPage = target->Parent ? target->Parent->PagePos : 0;
    s.StartX = target->X;
    s.StartNegY = -target->Y;
  }

  if (IsLinkMove(parentMode) || IsLinkTurn(parentMode)) {
    s.ActiveDragMode = 0;
    s.StartScaleX = 0;
    TObj* parent = part->Parent;
    const bool rotating = IsLinkTurn(parentMode);
    // The drag ends at once when there is no parent with pages, or when the frame itself would
    // move. Otherwise the press gives up if EndDrag leaves no DragTarget.
    if (!parent || parent->PageCount() == 0 || (part == frame && !rotating)) {
      EndDrag(nullptr, &s);
    } else {
      EndDrag(part, &s);
      if (!s.DragTarget) return;
      if (!rotating) {
        TPartTransform own;
        MapsOf(part, frame, s.ScaleX, s.ScaleY, own);
        ToLocal(own, x, y, s.PressLocalX, s.PressLocalY);
      }
      MapsOf(parent, frame, s.ScaleX, s.ScaleY, s.ParentMap);
      s.StartX = part->X;
      s.StartNegY = -part->Y;
      double px = 0, py = 0;
      ToLocal(s.ParentMap, x, y, px, py);
      const double dx = px - s.StartX, dy = py - s.StartNegY;
      // This is the pointer's angle around the part's position, in parent coordinates, and 0 when
      // the pointer is exactly on it. For a part at (10, 0) and a pointer mapped to (10, 5), it is
      // atan2(5, 0) = pi/2.
      s.StartPointerAngle = dx == 0 && dy == 0 ? 0 : std::atan2(dy, dx);
      s.StartNegAngle = -part->Angle;
      s.LinkParentPage = parent->PagePos;
    }
  } else if (parentMode >= 11 && parentMode <= 13) {
    TObj* parent = part->Parent;
    if (parent && parent != frame) {
      s.HoveredPart = parent;
      s.PressHitCode = HandleFromDirection(part->X, part->Y);
      s.ActiveDragMode = parentMode == 11 ? 1 : parentMode == 12 ? 3 : 2;
      EndDrag(parent, &s);
      if (!s.DragTarget) return;
      if (parent->Parent) MapsOf(parent->Parent, frame, s.ScaleX, s.ScaleY, s.ParentMap);
      MapsOf(parent, frame, s.ScaleX, s.ScaleY, s.TargetMap);
      // This is the parent's map inside its own parent at scale 1, kept beside the frame maps.
      MapsOf(parent, parent->Parent, 1, 1, s.TargetInParentMap);
      s.StartX = parent->X;
      s.StartNegY = -parent->Y;
      s.StartScaleX = parent->ScaleX;
      s.StartScaleY = parent->ScaleY;
      s.StartNegAngle = -parent->Angle;
      s.UndoScaleX = parent->GetLocalScaleX();
      s.UndoScaleY = parent->GetLocalScaleY();
      s.StartPointerAngle = kNoPointerAngle;
    }
  } else if (target) {
    s.DragTarget = target;
    // A selected target with drag mode 0, or 5 and above, drags as 4.
    if (target == SelectedPart && (s.ActiveDragMode == 0 || s.ActiveDragMode >= 5)) s.ActiveDragMode = 4;
    // Dragging the frame itself, or with no drag mode, computes no maps. All three are reset to
    // default transforms.
    if (target != frame && s.ActiveDragMode != 0) {
      EndDrag(target, &s);
      if (!s.DragTarget) return;
      if (target->Parent) MapsOf(target->Parent, frame, s.ScaleX, s.ScaleY, s.ParentMap);
      MapsOf(target, frame, s.ScaleX, s.ScaleY, s.TargetMap);
      MapsOf(target, target->Parent, 1, 1, s.TargetInParentMap);
    } else {
      s.ParentMap = s.TargetMap = s.TargetInParentMap = TPartTransform{};
    }
    s.StartX = target->X;
    s.StartNegY = -target->Y;
    s.StartScaleX = target->ScaleX;
    s.StartScaleY = target->ScaleY;
    s.StartNegAngle = -target->Angle;
    s.StartPointerAngle = kNoPointerAngle;
  }

  // The part's own pages and animation while the button is held.
  if (!hovered) return;
  TObj* holder = SinglePageHolder(hovered.Get());
  // For the low nibble, 2 turns the holder one page forward once while the button is held, and 5
  // starts its animation. PointerUp undoes both according to the hovered part's mouse mode.
  switch (s.ActiveModeByte & 0x0F) {
    case 2:
      if (!(holder->RunFlags & kHeldPageTurned)) {
        holder->RunFlags |= kHeldPageTurned;
        if (holder->Parent) s.HeldPageId = holder->Parent->GetPageId(holder->Parent->CurPage);
        if (holder->CurPage + 1 < holder->PageCount()) holder->SetPagePositionFrom(nullptr, -1, holder->CurPage + 1);
      }
      break;
    case 5:
      StartPartAnimation(holder, -1, -1, nullptr);
      break;
    default:
      break;
  }
}

void TSimMainF::PointerUp(std::int32_t x, std::int32_t y, TObj* hit, TObj* frame, bool moved, int button,
                          TPointerState* state) {
  // With store false, the state is only looked up. A given state is used as is.
  TPointerState& s = *ResolveState(state, frame, THitZone::None, 0, 0, false);
  if (!RunStarted) return;
  const bool leftHeld = (s.HeldButtons & kHeldLeft) != 0;
  const bool left = button == 0;
  s.PointerX = x;
  s.PointerY = y;
  const int now = MillisecondsOfDay();
  LastReleaseTime = now;
  std::int32_t duration = 0;
  if (left) {
    s.HeldButtons &= ~kHeldLeft;
    s.LeftDown = false;
    // Across midnight too: the press was a moment ago.
    duration = MillisecondsSince(s.PressTime);
  } else {
    s.HeldButtons &= button == 1 ? ~kHeldRight : ~kHeldMiddle;
  }
  // Once any move or release reports movement, Moved stays set until the next first press.
  s.Moved = s.Moved || moved;
  // Releasing the last held button ends any drag.
  if (s.HeldButtons == 0) EndDrag(nullptr, &s);
  // Only a release that ends a left press goes further. Stray releases and other buttons stop
  // here.
  if (!leftHeld) return;

  TObjRef hovered = s.HoveredPart;
  if (left) {
    // mousedown fires with value 0 only during a run, and only when the press set a value.
    if (RunInProgress && hovered && s.MouseDownValue != 0) {
      s.MouseDownValue = 0;
      hovered->FireEvent(kCauseMouseDown);
    }
    s.MouseDownValue = 0;
  }
  // A table of the running board gets the release in the coordinates of s.ParentMap, as the press
  // or drag setup left it.
  if (hovered && hovered->Kind == kKindTable && RunRoot && RunRoot->Contains(hovered.Get()) && hovered->TypeData) {
    double lx = 0, ly = 0;
    ToLocal(s.ParentMap, x, y, lx, ly);
    hovered->TypeData->PointerUp(lx, ly, x, y);
  }
  // After a press on a zone other than None or Body on the active pointer, BakeScaleTree runs on
  // the selected part unless it is the frame.
  if (SelectedPart && !state && SelectedPart != frame && s.PressHitCode != THitZone::None &&
      s.PressHitCode != THitZone::Body)
    SelectedPart->BakeScaleTree(nullptr);
  if (!hovered) return;
  TObj* holder = SinglePageHolder(hovered.Get());
  // This undoes what the press started. Mouse mode 2 turns the held page back, and mode 5 stops a
  // running animation.
  switch (hovered->GetMouseMode()) {
    case 2:
      if (holder->RunFlags & kHeldPageTurned) {
        holder->RunFlags &= static_cast<std::uint8_t>(~kHeldPageTurned);
        TurnHeldPageBack(holder, s);
      }
      break;
    case 5:
      if (holder->AnimRunning) StopPartAnimation(holder, nullptr);
      break;
    default:
      break;
  }
  if (!hovered) return;
  // A click needs a left release without movement, over a part with an active mode, that is not
  // taken by buttons the part draws.
  if (left && !s.Moved && s.ActiveModeByte != 0 && !ReleaseOverButtons(hovered.Get(), frame, x, y, s))
    ClickPart(hovered.Get(), duration, nullptr, &s);
  if (!hovered) return;

  // The released part's links follow where it lies now.
  std::vector<std::pair<TObjRef, TConnector*>> connectors;
  for (const auto& c : hovered->Connectors) {
    connectors.emplace_back(hovered, c.get());
    for (TConnector* link : c->Links) connectors.emplace_back(link->Owner, link);
  }
  for (const auto& [owner, c] : connectors) {
    if (!hovered) return;
    // A report may have freed the connector or its part.
    if (owner && OwnsConnector(owner.Get(), c)) c->RelinkByPosition(nullptr);
  }
  if (!hovered) return;
  std::vector<TConnector*> joining;
  // Only connectors of kinds other than kConnectorJoinAuto and kConnectorJoinFixed are
  // auto-joined. Each is joined only while the part still owns it.
  for (const auto& c : hovered->Connectors)
    if (c->Kind != kConnectorJoinAuto && c->Kind != kConnectorJoinFixed) joining.push_back(c.get());
  for (TConnector* c : joining) {
    if (!hovered) return;
    if (OwnsConnector(hovered.Get(), c)) AutoJoinConnector(c);
  }
  std::vector<TObjRef> loose;
  // The list is swapped out first, so parts added during the deletions wait for a later release.
  // Parts no longer on the running board are skipped.
  loose.swap(LooseConnectorParts);
  for (const TObjRef& part : loose)
    if (part && RunRoot && RunRoot->Contains(part.Get())) part->DeleteLooseConnectors(nullptr);
}
