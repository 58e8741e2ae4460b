// Pointer routing of the main window: every press, move and release decides
// who gets it — the tablet module, the board engine's tools while the board is
// edited, or the parts. Handlers call each other (a press routes a move, a
// release a press and a move), and the tablet module calls them with its
// contacts, so every step keeps the state consistent for re-entry.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/StylusDM.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/PointerState.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"

namespace {

// A click is a release within this many milliseconds of the press.
constexpr unsigned kClickMs = 750;
// Squared travel that makes a press a drag.
constexpr std::int64_t kDragDistance2 = 1024;

std::int64_t Distance2(std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; }

TObj* Selection() { return SelectedPart(); }

bool IsDraggable(const TObj* part) {
  const int mode = part->MouseFlags & 0x0F;
  return mode >= 1 && mode <= 5;
}

// Whether the part reacts to the pointer: a click action, or a drag mode (the
// only thing a table counts by).
bool TakesMouse(const TObj* part) {
  if (part->Kind == kKindTable) return IsDraggable(part);
  return part->MouseModes != 0 || IsDraggable(part);
}

// The part itself or its nearest ancestor below the root that takes the
// mouse; none at the root.
TObj* ClimbToMouseTaker(TObj* part) {
  for (TObj* p = part; p && p->Parent; p = p->Parent)
    if (TakesMouse(p)) return p;
  return nullptr;
}

TObj* ClimbToDraggable(TObj* part) {
  for (TObj* p = part; p && p->Parent; p = p->Parent)
    if (IsDraggable(p)) return p;
  return nullptr;
}

bool IsChildOf(const TObj* part, const TObj* parent) { return part && parent && part->Parent == parent; }

}  // namespace

// ---- Shared by the handlers ----

namespace {

bool Editing(const TMainForRunF& f) { return f.EditorMode && !f.PlayOnly; }

bool Inside(const TMainForRunF& f, std::int32_t x, std::int32_t y) {
  return x >= 1 && y >= 1 && x < f.Viewport.ClientW && y < f.Viewport.ClientH;
}

bool InsideStrictly(const TMainForRunF& f, const TIntPoint& p) {
  return p.x > 0 && p.y > 0 && p.x < f.Viewport.ClientW && p.y < f.Viewport.ClientH;
}

// The whole client pixel of a sample's position (0 for one that is not a
// number). Positions far off the window are brought within a million
// pixels, so that no sum of pixels leaves 32 bits.
std::int32_t Whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::floor(std::clamp(v, -kFarPointer, kFarPointer)));
}

// The sample at the whole point the routing settled on: the device's
// fractions stay where the point is the device's own, and a point the
// routing moved (an axis lock, a far position) is whole.
TPenSample Settled(const TPenSample& sample, std::int32_t x, std::int32_t y) {
  const double fx = x == Whole(sample.X) ? sample.X - std::floor(sample.X) : 0;
  const double fy = y == Whole(sample.Y) ? sample.Y - std::floor(sample.Y) : 0;
  return sample.At(x + fx, y + fy);
}

// How far outside the client area a press may lie (pens and touch screens
// report their edges a little off).
constexpr std::int32_t kPressReach = 64;

// The run engine takes board-image pixels: the client point moved by the
// board's origin, kept within 32 bits.
std::int32_t BoardPixel(std::int32_t v, std::int32_t origin) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} + origin, -kFarPointer, kFarPointer));
}

// A left drag that reached the window's edge takes the part it holds (or
// the shown board) out of the window: the run engine lets go of it and the
// desktop's drag runs from the queue (command 56).
void StartDragOutAtEdge(TMainForRunF& f, std::int32_t x, std::int32_t y) {
  TPointerState* pointer = RunPointer().ActivePointer();
  TObj* held = pointer ? pointer->DragTarget.Get() : nullptr;
  const bool fullWindow = f.View && (f.View->Maximized() || f.View->Borderless());
  if (fullWindow && !Inside(f, x, y)) {
    if (InsideStrictly(f, f.PressPoint)) f.LeftClient = true;
  } else if (x <= 0 || y <= 0 || x >= f.Viewport.ClientW - 1 || y >= f.Viewport.ClientH - 1) {
    f.LeftClient = true;
  } else if (!f.TransparentBoard && f.View && f.View->OwnWindowOver(x, y)) {
    // Over the page list or another window of the program lying on the board.
    f.LeftClient = true;
  } else if (TObj* selected = Selection(); !f.LeftClient && selected && held && held != selected &&
                                           f.IsPointOnSelectedPart(x, y)) {
    // Another part carried to the selected one leaves the board's own drag:
    // let go over the selection, it goes into it.
    f.LeftClient = true;
  }
  // The board itself leaves only by an arrow drag, and only while arrow drags
  // may turn pages.
  if (!held || held == held->Root) {
    if (!TmExeDM || TmExeDM->CurrentTool != ToolButtonCode::Arrow || !TmExeDM->ArrowDragPaging)
      f.LeftClient = false;
  }
  if (!f.LeftClient) return;
  f.DragOutPart = held ? held : f.ShownBoard;
  RunPointer().CancelDrag(nullptr);
  if (TmExeDM) TmExeDM->SaveAllDrawData();
  RunPointer().PointerUp(BoardPixel(x, f.Viewport.BoardOriginX), BoardPixel(y, f.Viewport.BoardOriginY), f.HitPart.Get(),
                         f.ShownBoard, f.Dragged, 0, nullptr);
  if (f.DragOutDisabled || f.ListBoardMode) {
    f.DragOutPart = nullptr;
    f.LeftClient = false;
    return;
  }
  // Set before the release, which then leaves the part where it is.
  f.DragSource = true;
  f.FormMouseUp(TPointerSender::RunEngine, TMouseButton::Left, f.SavedShift, f.LastPoint.x, f.LastPoint.y);
  if (TmExeDM) TmExeDM->PointerMode = TPointerMode::None;
  f.DragSource = true;
  f.PostCommand(nullptr, f.DragOutPart.Get(), TCommandCode::DragPartOut);
}

// A move while a part is dragged out of the window: back over the selected
// part, the drag may come home; moved on from there inside the board, the
// desktop's drag ends and the selection is dragged by the board again.
void FollowDragOut(TMainForRunF& f, const TPenSample& sample, std::int32_t x, std::int32_t y) {
  if (!TmExeDM) return;
  TTmExeDM& dm = *TmExeDM;
  TObj* selected = Selection();
  const ToolButtonCode tool = dm.CurrentTool;
  const bool follows = tool == ToolButtonCode::Eraser || tool == ToolButtonCode::Arrow ||
                       tool == ToolButtonCode::Scissors || (selected && IsPenSlot(tool));
  if (!follows) return;
  const auto [bx, by] = f.Viewport.ClientToImage(x, y);
  THitZone zone = THitZone::None;
  if (selected && f.HitTestParts(bx, by, zone) == selected && zone != THitZone::None) {
    f.DragReentered = true;
    return;
  }
  if (!f.DuringOleDrag || !f.DragReentered) return;
  f.DragSource = false;
  dm.WindowCursor = "CURPUTOFF";
  f.ShowEngineCursor();
  f.HitPart = TObjRef();
  f.ButtonsDown = 1;
  dm.PointerMode = TPointerMode::Handled;
  dm.PartHover = 0;
  dm.PointerDown(sample.Holding(1), nullptr);
  dm.PointerMode = TPointerMode::PartDrag;
  dm.PointerMove(sample.Holding(1), nullptr);
}

int ButtonIndex(TMouseButton button) {
  return button == TMouseButton::Left ? 0 : button == TMouseButton::Right ? 1 : 2;
}

bool FromPen(TPointerSender sender) { return sender == TPointerSender::Stylus || sender == TPointerSender::Contact; }

}  // namespace

void TMainForRunF::SetWindowActive(bool active) {
  WindowActive = active;
  if (!active) PenEventsSeen = false;
}

void TMainForRunF::RefreshPointerAt(std::int32_t x, std::int32_t y) {
  if (!TmExeDM) return;
  TmExeDM->PointerHover(x, y, HitPart.Get(), HitZone);
  TmExeDM->PointerMove(x, y, ButtonsDown, HitPart.Get());
  ShowEngineCursor();
}

// ---- Press ----

void TMainForRunF::FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift,
                                 const TPenSample& sample) {
  if (!RunActive) return;
  const std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  // Nothing can be pressed far off the window: such a report is not the
  // pointer's, and would start a stroke from nowhere.
  if (x < -kPressReach || y < -kPressReach || x >= Viewport.ClientW + kPressReach ||
      y >= Viewport.ClientH + kPressReach)
    return;
  try {
    if (sender == TPointerSender::Window) {
      SavedShift = shift;
      // The tablet module takes the window's own events as its own, and pen
      // and touch input come through it: the window's copy is dropped.
      if (StylusDM) {
        if (StylusDM->NoticeMouseDown(x, y, button))
          sender = TPointerSender::Stylus;
        else if (WindowActive && PenEventsSeen)
          return;
      }
    }
    if (sender != TPointerSender::Window) {
      shift = SavedShift;
      if (FromPen(sender)) PenEventsSeen = true;
    }
    LeftClient = false;
    HintMessage(TMyHintWindow::TMessage::ButtonDown);
    // The user acts on this board: it stops following its peers a while.
    if (NetF) NetF->SuspendRemoteUpdates();
    // The record button's first take begins with the first press on the
    // board; a press on a tool button is the button's own.
    const TIntPoint pixel = Viewport.ClientToImagePixel(x, y);
    if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting() &&
        (!TmExeDM || TmExeDM->ToolButtonAt(pixel.x, pixel.y) == ToolButtonCode::None))
      CommToBLinkF->BeginRecordingNow();

    const bool left = button == TMouseButton::Left;
    const bool doubleClick = (shift & kDoubleClick) != 0;
    if (left && sender == TPointerSender::Window) {
      if (LeftDown && !doubleClick) CancelStaleLeftPress();
      LeftDown = true;
    } else if (left && LeftDown && !doubleClick && sender != TPointerSender::RunEngine) {
      return;
    }

    PressPart = TObjRef();
    if (left && doubleClick) {
      PendingDoubleClick = true;
      return;
    }
    if (left && (shift & kShiftKey) && AxisLockState == 0) {
      AxisLockState = AxisLockMode = 1;
      AxisLockStart = {x, y};
      return;
    }

    PressPoint = {x, y};
    FormMouseMove(sender, shift, sample);
    if (!WindowActive && View) View->Raise();
    if (!RunActive) return;
    // A press on the on-screen keyboard is one of its keys: neither the
    // tools nor the parts see it.
    if (left && TmExeDM && TmExeDM->SoftKeyboardPress(x, y)) return;

    if (button == TMouseButton::Right && (ButtonsDown & 1)) {
      ButtonsDown = 0;
      return;
    }
    // A press begins a new user step: undo takes back what came before it on
    // its own.
    if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    ButtonsDown |= ButtonBit(button);
    if (left) {
      PressTime = MillisecondsOfDay();
      if (TmExeDM && TmExeDM->IsOnToolButton(x, y)) ButtonsDown = 1;
    }
    Dragged = false;

    if (WindowDragging) return;
    if (View) {
      const TRect bounds = View->Bounds();
      PressWindowPos = {bounds.left, bounds.top};
      PressScreenPoint = {bounds.left + x, bounds.top + y};
    }

    const auto [bx, by] = Viewport.ClientToImage(x, y);
    if (Editing(*this)) {
      HitPart = HitTestParts(bx, by, HitZone);
      if (TmExeDM) TmExeDM->CloseKeyboardOnOutsidePress(HitPart.Get());
      PressPart = InsideStrictly(*this, PressPoint) ? HitPart : TObjRef();
      TObj* hit = HitPart.Get();
      TObj* selected = Selection();
      // A part that turns its page while held lets the tools through, unless
      // it is what the user selected.
      if (TmExeDM && hit && hit->Local && hit->GetMouseMode() == 2 && hit != selected && !IsChildOf(hit, selected))
        TmExeDM->PartHover = 0;
      if (TmExeDM && left && TmExeDM->PartHover && !TmExeDM->IsOnQuickButton(x, y)) {
        // The pointer rests on a part the tool leaves to the parts: the press
        // is the part's (a click runs its action, a drag moves it).
        TmExeDM->PressPoint = {static_cast<double>(x), static_cast<double>(y)};
        TmExeDM->ViewRectAtPress = TmExeDM->ViewRect;
        TmExeDM->PressPart = HitPart;
      } else if (TmExeDM) {
        TmExeDM->PartHover = 0;
        const bool taken = TmExeDM->PointerDown(Settled(sample, x, y).Holding(ButtonsDown), HitPart.Get());
        ShowEngineCursor();
        // An eraser or pen stroke began: a cancelled press takes it back.
        DrawingPress = IsStrokeMode(TmExeDM->PointerMode);
        if (taken) {
          WindowDragging = WindowDragMoved = false;
          const bool partKeepsIt = hit && hit->Local && hit->GetMouseMode() == 2 &&
                                   TmExeDM->CurrentTool != ToolButtonCode::Scissors;
          if (!partKeepsIt) return;
        }
      }
    } else {
      HitPart = HitTestParts(bx, by, HitZone);
      if (TmExeDM) TmExeDM->CloseKeyboardOnOutsidePress(HitPart.Get());
    }

    PressPart = HitPart;
    const std::int32_t px = BoardPixel(x, Viewport.BoardOriginX), py = BoardPixel(y, Viewport.BoardOriginY);
    RunPointer().PointerMoved(px, py, HitPart.Get(), ShownBoard, HitZone, Viewport.BoardScaleX, Viewport.BoardScaleY, nullptr);
    RunPointer().PointerDown(px, py, HitPart.Get(), ShownBoard, HitZone, ButtonIndex(button), shift, Viewport.BoardScaleX,
                             Viewport.BoardScaleY, nullptr);
    // A part being operated is not hidden behind the pointer.
    if (TObj* hit = HitPart.Get(); hit && TmExeDM && TmExeDM->HideCursorWhileOperating && HitZone == THitZone::Body &&
                                   !(hit->Local && hit->GetMouseMode() == 2) && hit->Kind != kKindTable) {
      TmExeDM->WindowCursor = "CURHIDE";
      ShowEngineCursor();
    }
    WindowDragging = WindowDragMoved = false;
    if (View && View->Borderless() && !View->Maximized() && !Editing(*this) &&
        (!HitPart || button == TMouseButton::Right)) {
      // The press moves the window, not a part.
      WindowDragging = true;
      RunPointer().CancelDrag(nullptr);
    }
  } catch (...) {
    ResetInputState();
  }
}

// ---- Move ----

void TMainForRunF::FormMouseMove(TPointerSender sender, std::uint16_t shift, const TPenSample& sample) {
  if (!RunActive) return;
  std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  try {
    if (sender == TPointerSender::Window) {
      SavedShift = shift;
      if (StylusDM) {
        if (StylusDM->NoticeMouseMove(x, y))
          sender = TPointerSender::Stylus;
        else if (WindowActive && PenEventsSeen)
          return;
      }
    }
    if (sender != TPointerSender::Window) {
      shift = SavedShift;
      if (FromPen(sender) && WindowActive) PenEventsSeen = true;
    }

    if (PendingDoubleClick && !(shift & kDoubleClick)) {
      PendingDoubleClick = false;
      FormMouseDown(TPointerSender::Window, TMouseButton::Left, shift, x, y);
    }
    if (AxisLockState == 1) {
      const std::int64_t dx = std::int64_t{x} - AxisLockStart.x, dy = std::int64_t{y} - AxisLockStart.y;
      if (Distance2(dx, dy) >= kDragDistance2) {
        AxisLockState = AxisLockMode = std::llabs(dx) > std::llabs(dy) ? 2 : 3;
        FormMouseDown(TPointerSender::RunEngine, TMouseButton::Left, shift, AxisLockStart.x, AxisLockStart.y);
      }
    }
    if (AxisLockState == 2)
      y = AxisLockStart.y;
    else if (AxisLockState == 3)
      x = AxisLockStart.x;
    // The point the tools see: the device's, held on the locked axis.
    const TPenSample locked = Settled(sample, x, y);

    LastPoint = {x, y};
    MoveTime = MillisecondsOfDay();
    if (sender == TPointerSender::Window) HintMessage(TMyHintWindow::TMessage::MouseMove);
    if (!Inside(*this, x, y) && InsideStrictly(*this, PressPoint)) LeftClient = true;
    if (!RunControl().IsRunStarted()) return;

    if (sender != TPointerSender::None) {
      RealMoveSeen = true;
    } else if (!WindowDragging) {
      if (shift & kCtrlKey) {
        RealMoveSeen = true;
      } else {
        if (!RealMoveSeen) return;
        RealMoveSeen = false;
      }
    }

    if (ButtonsDown != 0 &&
        Distance2(std::int64_t{x} - PressPoint.x, std::int64_t{y} - PressPoint.y) >= kDragDistance2)
      Dragged = true;

    // While a part is dragged out the desktop's drag has the pointer.
    if (DragSource) {
      FollowDragOut(*this, locked, x, y);
      return;
    }

    if (WindowDragging) {
      if (!View) return;
      const TRect bounds = View->Bounds();
      const std::int64_t dx = std::int64_t{bounds.left} + x - PressScreenPoint.x;
      const std::int64_t dy = std::int64_t{bounds.top} + y - PressScreenPoint.y;
      if (std::llabs(dx) > 4 || std::llabs(dy) > 4) WindowDragMoved = true;
      if (WindowDragMoved && std::llabs(dx) < kFarPointer && std::llabs(dy) < kFarPointer) {
        const std::int32_t left = PressWindowPos.x + static_cast<std::int32_t>(dx);
        const std::int32_t top = PressWindowPos.y + static_cast<std::int32_t>(dy);
        View->SetBounds({left, top, left + bounds.Width(), top + bounds.Height()});
      }
      return;
    }

    const auto [bx, by] = Viewport.ClientToImage(x, y);
    if (Editing(*this) && TmExeDM) {
      TTmExeDM& dm = *TmExeDM;
      if (ButtonsDown == 0) {
        HitPart = HitTestParts(bx, by, HitZone);
        TObj* selected = Selection();
        TObj* hit = HitPart.Get();
        if (hit && HitZone != THitZone::TableCell && (!selected || (hit != selected && !IsChildOf(hit, selected))))
          HitPart = ClimbToMouseTaker(hit);
        dm.PointerHover(x, y, HitPart.Get(), HitZone);
      }
      bool skipTools = false;
      // An arrow swipe that leaves the board turns the page at once.
      if (ButtonsDown != 0 && Dragged && !HitPart && dm.CurrentTool == ToolButtonCode::Arrow &&
          (dm.PointerMode == TPointerMode::None || dm.PointerMode == TPointerMode::PageTurn)) {
        const bool fullWindow = View && (View->Maximized() || View->Borderless());
        const bool atEdge = x <= 0 || y <= 0 || x >= Viewport.ClientW - 1 || y >= Viewport.ClientH - 1;
        if ((fullWindow && !Inside(*this, x, y) && InsideStrictly(*this, PressPoint)) || (!fullWindow && atEdge)) {
          dm.PostPendingGesture(false);
          skipTools = true;
        }
      }
      // The eraser dragged onto a part erases there instead of moving it.
      if (ButtonsDown != 0 && Dragged && HitPart && dm.PointerMode == TPointerMode::None &&
          dm.CurrentTool == ToolButtonCode::Eraser &&
          (dm.WindowCursor.empty() || dm.WindowCursor == "CURDEFTM")) {
        dm.WindowCursor = "CURTMERA1";
        ShowEngineCursor();
        HitPart = TObjRef();
        dm.PartHover = 0;
        dm.PointerDown(locked.Holding(ButtonsDown), nullptr);
      }
      if (ButtonsDown != 0 && Dragged && dm.QuickButtons.Kind != TQuickKind::None) dm.HideQuickButtons();
      const bool taken = !skipTools && dm.PointerMove(locked.Holding(ButtonsDown), HitPart.Get());
      ShowEngineCursor();
      if (taken) {
        if (sender != TPointerSender::None)
          RunPointer().TrackPointer(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), HitPart.Get(), ShownBoard,
                                    Viewport.BoardScaleX, Viewport.BoardScaleY, nullptr);
        UpdateWindowHint();
        return;
      }
    }

    if ((ButtonsDown & 1) != 0) {
      RunPointer().PointerDrag(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), nullptr);
      if (PenContacts.size() >= 2) return;
      if (!Editing(*this) && View && View->Borderless() && !View->Maximized() &&
          !RunPointer().ActivePointer()->DragTarget) {
        WindowDragging = true;
        WindowDragMoved = false;
        RunPointer().CancelDrag(nullptr);
        return;
      }
      StartDragOutAtEdge(*this, x, y);
      return;
    }
    if (!Editing(*this) && ButtonsDown == 0) {
      HitPart = HitTestParts(bx, by, HitZone);
      TObj* hit = HitPart.Get();
      TObj* selected = Selection();
      if (hit && hit != selected && !IsChildOf(hit, selected) && !TakesMouse(hit)) HitPart = TObjRef();
    }
    RunPointer().PointerMoved(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), HitPart.Get(), ShownBoard,
                              HitZone, Viewport.BoardScaleX, Viewport.BoardScaleY, nullptr);
    UpdateWindowHint();
  } catch (...) {
    ResetInputState();
  }
}

// ---- Release ----

void TMainForRunF::FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift,
                               const TPenSample& sample) {
  if (!RunActive) return;
  const std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  bool moduleTookIt = false;
  try {
    if (sender == TPointerSender::Window) {
      SavedShift = shift;
      if (button == TMouseButton::Left) LeftDown = false;
      if (StylusDM) {
        moduleTookIt = StylusDM->NoticeMouseUp(x, y, button);
        if (moduleTookIt)
          sender = TPointerSender::Stylus;
        else if (WindowActive && PenEventsSeen)
          return;
      }
    }
  } catch (...) {
    ResetInputState();
    return;
  }
  RouteMouseUp(sender, button, shift, sample, x, y);
  if (moduleTookIt && StylusDM) StylusDM->SettleAfterRelease();
}

void TMainForRunF::RouteMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, TPenSample sample,
                                std::int32_t x, std::int32_t y) {
  try {
    if (sender != TPointerSender::Window) shift = SavedShift;

    if (PendingDoubleClick && !(shift & kDoubleClick)) {
      PendingDoubleClick = false;
      FormMouseDown(TPointerSender::Window, TMouseButton::Left, shift, x, y);
    }
    if (AxisLockState != 0) {
      if (AxisLockState == 2) y = AxisLockStart.y;
      if (AxisLockState == 3) x = AxisLockStart.x;
      if (AxisLockState == 1)
        FormMouseDown(TPointerSender::RunEngine, TMouseButton::Left, shift, AxisLockStart.x, AxisLockStart.y);
      AxisLockState = 0;
    }
    sample = Settled(sample, x, y);
    FormMouseMove(sender, shift, sample);

    WindowDragging = false;
    ReleasePoint = {x, y};
    ReleaseTime = MillisecondsOfDay();
    ReleaseSeen = true;
    DrawingPress = false;
    DragReentered = false;
    if (!RunActive) return;
    if (TmExeDM) TmExeDM->RedrawSoftKeyboard();
    const std::uint8_t bit = ButtonBit(button);
    if (!(ButtonsDown & bit)) return;
    ButtonsDown = static_cast<std::uint8_t>(ButtonsDown & ~bit);

    const auto [bx, by] = Viewport.ClientToImage(x, y);
    TObj* hitBelow = HitTestBelowPart(bx, by);
    const bool quick = static_cast<unsigned>(ReleaseTime - PressTime) <= kClickMs;
    const bool quickButtonsShown = TmExeDM && TmExeDM->QuickButtons.Kind != TQuickKind::None;
    const TObjRef previous = HitPart;
    const THitZone previousZone = HitZone;
    // The quick buttons of the part tapped or selected, at the pointer.
    const auto popUp = [this](TObj* part) {
      if (TmExeDM) TmExeDM->PopUpQuickButtons(part, LastPoint.x, LastPoint.y);
    };

    if ((Editing(*this) || (View && !View->Borderless())) && TmExeDM) {
      TTmExeDM& dm = *TmExeDM;
      TMessagePumpBlock pumpBlocked;
      HitPart = HitTestParts(bx, by, HitZone);
      // A press the parts took is theirs to release.
      if (!dm.PartHover) {
        TObj* selected = Selection();
        const TPointerMode mode = dm.PointerMode;
        const bool quickPressed = dm.QuickButtons.PressedIndex >= 0;
        const bool otherPart = HitPart != PressPart;
        const bool arrowOrScissors =
            dm.CurrentTool == ToolButtonCode::Arrow || dm.CurrentTool == ToolButtonCode::Scissors;
        bool selectOnRelease = (IsStrokeMode(mode) && !quickPressed && dm.NoTurnBack && otherPart) ||
                               (mode == TPointerMode::None && arrowOrScissors && !quickPressed && otherPart);
        if (!selected && !ClimbToDraggable(HitPart.Get())) selectOnRelease = false;
        if (sender == TPointerSender::RunEngine) selectOnRelease = false;

        const auto selectHit = [&](bool swapBack) {
          TObj* hit = HitPart.Get();
          if (!hit || !hit->Parent) return;
          if (swapBack) dm.RestoreDrawSnapshot();
          SelectPart(hit);
          PointerRefresh = true;
        };

        const bool released = dm.PointerUp(sample.Holding(ButtonsDown), ShownBoard);
        ShowEngineCursor();
        if (released) {
          HitPart = HitTestParts(bx, by, HitZone);
          if (RunPointer().ActivePointer()->HeldButtons != 0)
            RunPointer().PointerUp(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), nullptr, ShownBoard,
                                   Dragged, ButtonIndex(button), nullptr);
          dm.PointerHover(x, y, HitPart.Get(), HitZone);
          dm.PointerMove(sample.Holding(ButtonsDown), HitPart.Get());
          WindowDragging = WindowDragMoved = false;
          if (!Selection()) HitPart = ClimbToDraggable(HitPart.Get());
          const ToolButtonCode tool = dm.CurrentTool;
          if (selectOnRelease && hitBelow && hitBelow->Parent && !Dragged && quick) {
            SelectPart(hitBelow);
            PointerRefresh = true;
            popUp(Selection());
          } else if (selectOnRelease && HitPart && Dragged) {
            if (IsEraserOrPen(tool))
              selectHit(tool == ToolButtonCode::Eraser);
            else if (tool == ToolButtonCode::Arrow || tool == ToolButtonCode::Scissors)
              selectHit(false);
            popUp(Selection());
          } else if (TObj* now = Selection(); now && ShownBoard && ShownBoard->Root->Contains(now)) {
            popUp(HitPart.Get());
          }
          Dragged = false;
          if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
          return;
        }
        if (!Selection()) HitPart = ClimbToDraggable(HitPart.Get());
        if (selectOnRelease && HitPart && Dragged) {
          selectHit(false);
          popUp(Selection());
        }
        if (ButtonsDown & 2) {
          Dragged = false;
          return;
        }
      }
      if (dm.QuickButtons.Kind != TQuickKind::None) dm.HideQuickButtons();
      dm.PointerMode = TPointerMode::None;
    }

    TObjRef target = RealMoveSeen ? HitTestParts(bx, by, HitZone) : nullptr;
    // A tap that operated a part (its click action, a table cell) is the
    // part's: it neither selects the part nor opens its quick buttons.
    const auto operated = [](const TObj* part, THitZone zone) {
      return part && ((part->GetActiveMouseMode() != 0 && zone == THitZone::Body) ||
                      (part->Kind == kKindTable && zone == THitZone::TableCell));
    };
    if (button != TMouseButton::Right) {
      if (ListBoardMode && Dragged) {
        THitZone zone = THitZone::None;
        const TViewPoint press = Viewport.ClientToImage(PressPoint.x, PressPoint.y);
        PostCommand(nullptr, HitTestParts(press.x, press.y, zone), TCommandCode::PopupMenu);
      }
      TObj* selected = Selection();
      const bool arrow = TmExeDM && TmExeDM->CurrentTool == ToolButtonCode::Arrow;
      if (!Dragged && quick && (arrow || selected)) {
        TObj* tapped = hitBelow ? hitBelow : target.Get();
        bool scissorsStep = false;
        if (tapped && tapped == selected && !hitBelow && TmExeDM && TmExeDM->CurrentTool == ToolButtonCode::Scissors) {
          TmExeDM->SelectTool(ToolButtonCode::Arrow);
          SelectPart(nullptr);
          scissorsStep = true;
        }
        // A tap on the selection alone keeps it: its buttons open below.
        const bool keepSelection = tapped == selected && !hitBelow && !scissorsStep;
        if (tapped == selected) tapped = nullptr;
        // With nothing selected, the arrow's tap selects the part it lands
        // on, unless the tap operated that part.
        const bool arrowPicks = !selected && arrow && tapped && !operated(tapped, HitZone) &&
                                !operated(previous.Get(), previousZone) && Editing(*this);
        if (((selected && !keepSelection && (tapped || !HitPart || HitPart == selected)) || arrowPicks) &&
            !scissorsStep) {
          SelectPart(tapped);
          PointerRefresh = true;
        }
      }
      RunPointer().PointerUp(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), HitPart.Get(), ShownBoard,
                             Dragged, ButtonIndex(button), nullptr);
      target = RealMoveSeen ? HitTestParts(bx, by, HitZone) : nullptr;
      RunPointer().PointerMoved(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), target.Get(), ShownBoard,
                                HitZone, Viewport.BoardScaleX, Viewport.BoardScaleY, nullptr);
      // The tapped part's quick buttons, unless the tap operated it.
      TObj* tapped = target.Get();
      if (TObj* now = Selection(); now && tapped && now->Contains(tapped))
        popUp(tapped);
      else if (!operated(HitPart.Get(), HitZone) && !operated(previous.Get(), previousZone) && !Dragged && !quickButtonsShown)
        popUp(tapped);
    }
    // A right or middle release ends what the run engine holds as well.
    if (button == TMouseButton::Right)
      RunPointer().PointerUp(BoardPixel(x, Viewport.BoardOriginX), BoardPixel(y, Viewport.BoardOriginY), HitPart.Get(), ShownBoard,
                             Dragged, ButtonIndex(button), nullptr);
    HitPart = target;
    WindowDragging = false;
    if (AutoPageShow) {
      if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
      AutoPageShowRelease(button);
      Dragged = false;
      return;
    }

    if (ListBoardMode && button == TMouseButton::Right) PostCommand(nullptr, target.Get(), TCommandCode::PopupMenu);
    // A click on a tile of the file-list board opens what it stands for.
    if (ListBoardMode && button == TMouseButton::Left && !Dragged) {
      TObj* tile = target.Get();
      while (tile && tile->Parent && tile->Parent->Parent) tile = tile->Parent;
      if (tile && tile->Kind == kKindExe) {
        MenuTargetPart = tile;
        OpenMenuItemClick(TListMenuEntry::Open);
      }
    }
    if (WindowDragMoved) {
      WindowDragMoved = false;
      if (StayOnTop) KeepOnTop();
    }
    Dragged = false;
  } catch (...) {
    ResetInputState();
  }
}

void TMainForRunF::CancelStaleLeftPress() {
  if (!(ButtonsDown & 1)) return;
  const bool drawingPress = DrawingPress;
  TObjRef selected = Selection();
  if (TmExeDM) {
    TmExeDM->PostPendingGesture(false);
    TmExeDM->Bar.CancelPageNumberDrag();
  }
  Dragged = true;
  if (TmExeDM) TmExeDM->PointerMode = TPointerMode::None;
  FormMouseUp(TPointerSender::None, TMouseButton::Left, SavedShift, LastPoint.x, LastPoint.y);
  if (TmExeDM) {
    if (drawingPress && IsEraserOrPen(TmExeDM->CurrentTool)) TmExeDM->RestoreDrawSnapshot();
    if (TmExeDM->QuickButtons.Kind != TQuickKind::None) TmExeDM->HideQuickButtons();
  }
  TObj* board = ShownBoard ? ShownBoard->Root : nullptr;
  SelectPart(selected && board && board->Contains(selected.Get()) ? selected.Get() : nullptr);
}

// ---- Enter and leave ----

void TMainForRunF::FormMouseEnter() {
  if (RunActive && StylusDM) StylusDM->NoticeMouseEnter();
}

void TMainForRunF::FormMouseLeave() {
  if (!RunActive) return;
  CancelHint();
  if (StylusDM) StylusDM->NoticeMouseLeave();
  // Contacts still down are lifted where they were last.
  for (auto& state : PenStates)
    if (state && state->Pressed) {
      const TViewPoint at = Viewport.ImageToClient(state->PenX, state->PenY);
      RunPointer().HandlePenContact(state.get(), kPenEventUp, at.x, at.y);
    }
  PenStates.clear();
  PenContacts.clear();
  if (ButtonsDown & 1) CancelStaleLeftPress();
}
