// Pointer routing of the main window: every press, move and release decides
// who gets it — the tablet module, the board engine's tools while the board is
// edited, or the parts. Handlers call each other (a press routes a move, a
// release a press and a move), and the tablet module calls them with its
// contacts, so every step keeps the state consistent for re-entry.

#include "app/PointerRouting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/AutoPageShow.h"
#include "app/BoardRepaint.h"
#include "app/CommandQueue.h"
#include "app/ListBoard.h"
#include "app/MainForRun.h"
#include "app/PartExchange.h"
#include "app/PartHitTests.h"
#include "app/SeeThroughWindow.h"
#include "app/WindowHints.h"
#include "app/WindowModes.h"
#include "app/WindowPicture.h"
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

int ButtonIndex(TMouseButton button) {
  return button == TMouseButton::Left ? 0 : button == TMouseButton::Right ? 1 : 2;
}

bool FromPen(TPointerSender sender) { return sender == TPointerSender::Stylus || sender == TPointerSender::Contact; }

// The event came from the user's hand (the window's mouse, a pen or a
// touch), not from the program or a run.
bool FromUser(TPointerSender sender) { return sender == TPointerSender::Window || FromPen(sender); }

}  // namespace

TPointerRouting::TPointerRouting(TMainForRunF& main) : TMainFeature(main) {}

TPointerRouting::~TPointerRouting() = default;

bool TPointerRouting::Editing() const { return Main.EditorMode() && !Main.PlayOnly(); }

bool TPointerRouting::Inside(std::int32_t x, std::int32_t y) const {
  const TBoardViewport& v = Main.Viewport();
  return x >= 1 && y >= 1 && x < v.ClientW && y < v.ClientH;
}

bool TPointerRouting::InsideStrictly(const TIntPoint& p) const {
  const TBoardViewport& v = Main.Viewport();
  return p.x > 0 && p.y > 0 && p.x < v.ClientW && p.y < v.ClientH;
}

// The run engine lets go of what the drag holds, and the desktop's drag
// runs from the queue (command 56).
void TPointerRouting::StartDragOutAtEdge(std::int32_t x, std::int32_t y) {
  TPointerState* pointer = RunPointer().ActivePointer();
  TObj* held = pointer ? pointer->DragTarget.Get() : nullptr;
  TMainWindowView* view = Main.View();
  const TBoardViewport& v = Main.Viewport();
  const bool fullWindow = view && (view->Maximized() || view->Borderless());
  if (fullWindow && !Inside(x, y)) {
    if (InsideStrictly(Press)) LeftClient = true;
  } else if (x <= 0 || y <= 0 || x >= v.ClientW - 1 || y >= v.ClientH - 1) {
    LeftClient = true;
  } else if (!Main.SeeThrough().TransparentBoard() && view && view->OwnWindowOver(x, y)) {
    // Over the page list or another window of the program lying on the board.
    LeftClient = true;
  } else if (TObj* selected = Selection(); !LeftClient && selected && held && held != selected &&
                                           Main.HitTests().IsPointOnSelectedPart(x, y)) {
    // Another part carried to the selected one leaves the board's own drag:
    // let go over the selection, it goes into it.
    LeftClient = true;
  }
  // The board itself leaves only by an arrow drag, and only while arrow drags
  // may turn pages.
  if (!held || held == held->Root) {
    if (!Main.Engine() || Main.Engine()->CurrentTool != ToolButtonCode::Arrow || !Main.Engine()->ArrowDragPaging) LeftClient = false;
  }
  if (!LeftClient) return;
  TPartExchange& exchange = Main.Exchange();
  exchange.SetDragOutPart(held ? held : Main.ShownBoard());
  RunPointer().CancelDrag(nullptr);
  if (TTmExeDM* engine = Main.Engine()) engine->SaveAllDrawData();
  RunPointer().PointerUp(BoardPixel(x, v.BoardOriginX), BoardPixel(y, v.BoardOriginY), Hit.Get(), Main.ShownBoard(),
                         Drag, 0, nullptr);
  if (exchange.DragOutDisabled() || Main.ListBoardMode()) {
    exchange.SetDragOutPart(nullptr);
    LeftClient = false;
    return;
  }
  // Set before the release, which then leaves the part where it is.
  exchange.SetDragSource(true);
  FormMouseUp(TPointerSender::RunEngine, TMouseButton::Left, Shift, Last.x, Last.y);
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetPointerMode(TPointerMode::None);
  exchange.SetDragSource(true);
  Main.Commands().PostCommand(nullptr, exchange.DragOutPart(), TCommandCode::DragPartOut);
}

void TPointerRouting::FollowDragOut(const TPenSample& sample, std::int32_t x, std::int32_t y) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TTmExeDM& dm = *engine;
  TPartExchange& exchange = Main.Exchange();
  TObj* selected = Selection();
  const ToolButtonCode tool = dm.CurrentTool;
  const bool follows = tool == ToolButtonCode::Eraser || tool == ToolButtonCode::Arrow ||
                       tool == ToolButtonCode::Scissors || (selected && IsPenSlot(tool));
  if (!follows) return;
  const auto [bx, by] = Main.Viewport().ClientToImage(x, y);
  THitZone zone = THitZone::None;
  if (selected && Main.HitTests().HitTestParts(bx, by, zone) == selected && zone != THitZone::None) {
    exchange.SetDragReentered(true);
    return;
  }
  if (!exchange.DragRunning() || !exchange.DragReentered()) return;
  exchange.SetDragSource(false);
  dm.Window().SetCursor("CURPUTOFF");
  Main.Picture().ShowEngineCursor();
  Hit = TObjRef();
  Buttons = 1;
  dm.Window().SetPointerMode(TPointerMode::Handled);
  dm.Window().SetHover(false);
  dm.PointerDown(sample.Holding(1), nullptr);
  dm.ResumePartDrag();
  dm.PointerMove(sample.Holding(1), nullptr);
}

void TPointerRouting::ResetState() {
  Buttons = 0;
  Shift = 0;
  DoubleClickPending = false;
  AxisLock = AxisLockMode = 0;
  AxisLockStart = {};
}

void TPointerRouting::RefreshAtLastPoint() { FormMouseMove(TPointerSender::None, Shift, Last.x, Last.y); }

void TPointerRouting::SetWindowActive(bool active) {
  Active = active;
  if (!active) PenSeen = false;
}

void TPointerRouting::RefreshPointerAt(std::int32_t x, std::int32_t y) {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  engine->PointerHover(x, y, Hit.Get(), Zone);
  engine->PointerMove(x, y, Buttons, Hit.Get());
  Main.Picture().ShowEngineCursor();
}

// ---- Press ----

void TPointerRouting::FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift,
                                 const TPenSample& sample) {
  const TBoardViewport& viewport = Main.Viewport();
  if (!Main.RunActive()) return;
  const std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  // Nothing can be pressed far off the window: such a report is not the
  // pointer's, and would start a stroke from nowhere.
  if (x < -kPressReach || y < -kPressReach || x >= viewport.ClientW + kPressReach ||
      y >= viewport.ClientH + kPressReach)
    return;
  if (FromUser(sender)) Arrived = true;
  try {
    if (sender == TPointerSender::Window) {
      Shift = shift;
      // The tablet module takes the window's own events as its own, and pen
      // and touch input come through it: the window's copy is dropped.
      if (StylusDM) {
        if (StylusDM->NoticeMouseDown(x, y, button))
          sender = TPointerSender::Stylus;
        else if (Active && PenSeen)
          return;
      }
    }
    if (sender != TPointerSender::Window) {
      shift = Shift;
      if (FromPen(sender)) PenSeen = true;
    }
    LeftClient = false;
    Main.Hints().HintMessage(TMyHintWindow::TMessage::ButtonDown);
    // The user acts on this board: it stops following its peers a while.
    if (NetF) NetF->SuspendRemoteUpdates();
    // The record button's first take begins with the first press on the
    // board; a press on a tool button is the button's own.
    const TIntPoint pixel = viewport.ClientToImagePixel(x, y);
    if (CommToBLinkF && CommToBLinkF->IsRecordButtonWaiting() &&
        (!Main.Engine() || Main.Engine()->ToolButtonAt(pixel.x, pixel.y) == ToolButtonCode::None))
      CommToBLinkF->BeginRecordingNow();

    const bool left = button == TMouseButton::Left;
    const bool doubleClick = (shift & kDoubleClick) != 0;
    if (left && sender == TPointerSender::Window) {
      if (LeftHeld && !doubleClick) CancelStaleLeftPress();
      LeftHeld = true;
    } else if (left && LeftHeld && !doubleClick && sender != TPointerSender::RunEngine) {
      return;
    }

    PressPart = TObjRef();
    if (left && doubleClick) {
      DoubleClickPending = true;
      return;
    }
    if (left && (shift & kShiftKey) && AxisLock == 0) {
      AxisLock = AxisLockMode = 1;
      AxisLockStart = {x, y};
      return;
    }

    Press = {x, y};
    FormMouseMove(sender, shift, sample);
    if (!Active && Main.View()) Main.View()->Raise();
    if (!Main.RunActive()) return;
    // A press on the on-screen keyboard is one of its keys: neither the
    // tools nor the parts see it.
    if (left && Main.Engine() && Main.Engine()->SoftKeyboardPress(x, y)) return;

    if (button == TMouseButton::Right && (Buttons & 1)) {
      Buttons = 0;
      return;
    }
    // A press begins a new user step: undo takes back what came before it on
    // its own.
    if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    Buttons |= ButtonBit(button);
    if (left) {
      PressMs = MillisecondsOfDay();
      if (TTmExeDM* engine = Main.Engine(); engine && engine->IsOnToolButton(x, y)) Buttons = 1;
    }
    Drag = false;

    if (MovingWindow) return;
    if (Main.View()) {
      const TRect bounds = Main.View()->Bounds();
      PressWindowPos = {bounds.left, bounds.top};
      PressScreenPoint = {bounds.left + x, bounds.top + y};
    }

    const auto [bx, by] = viewport.ClientToImage(x, y);
    if (Editing()) {
      Hit = Main.HitTests().HitTestParts(bx, by, Zone);
      if (TTmExeDM* engine = Main.Engine()) engine->CloseKeyboardOnOutsidePress(Hit.Get());
      PressPart = InsideStrictly(Press) ? Hit : TObjRef();
      TObj* hit = Hit.Get();
      TObj* selected = Selection();
      // A part that turns its page while held lets the tools through, unless
      // it is what the user selected.
      if (Main.Engine() && hit && hit->Local && hit->GetMouseMode() == 2 && hit != selected && !IsChildOf(hit, selected))
        Main.Engine()->Window().SetHover(false);
      if (TTmExeDM* engine = Main.Engine(); engine && left && engine->Pointer().PartHover && !engine->IsOnQuickButton(x, y)) {
        // The pointer rests on a part the tool leaves to the parts: the press
        // is the part's (a click runs its action, a drag moves it).
        Main.Engine()->Window().PressOnPart({static_cast<double>(x), static_cast<double>(y)}, Hit);
      } else if (Main.Engine()) {
        Main.Engine()->Window().SetHover(false);
        const bool taken = Main.Engine()->PointerDown(Settled(sample, x, y).Holding(Buttons), Hit.Get());
        Main.Picture().ShowEngineCursor();
        // An eraser or pen stroke began: a cancelled press takes it back.
        DrawingPress = IsStrokeMode(Main.Engine()->Press().PointerMode);
        if (taken) {
          MovingWindow = WindowDragMoved = false;
          const bool partKeepsIt = hit && hit->Local && hit->GetMouseMode() == 2 &&
                                   Main.Engine()->CurrentTool != ToolButtonCode::Scissors;
          if (!partKeepsIt) return;
        }
      }
    } else {
      Hit = Main.HitTests().HitTestParts(bx, by, Zone);
      if (TTmExeDM* engine = Main.Engine()) engine->CloseKeyboardOnOutsidePress(Hit.Get());
    }

    PressPart = Hit;
    const std::int32_t px = BoardPixel(x, viewport.BoardOriginX), py = BoardPixel(y, viewport.BoardOriginY);
    RunPointer().PointerMoved(px, py, Hit.Get(), Main.ShownBoard(), Zone, viewport.BoardScaleX, viewport.BoardScaleY, nullptr);
    RunPointer().PointerDown(px, py, Hit.Get(), Main.ShownBoard(), Zone, ButtonIndex(button), shift, viewport.BoardScaleX,
                             viewport.BoardScaleY, nullptr);
    // A part being operated is not hidden behind the pointer.
    if (TObj* hit = Hit.Get(); hit && Main.Engine() && Main.Engine()->HideCursorWhileOperating && Zone == THitZone::Body &&
                                   !(hit->Local && hit->GetMouseMode() == 2) && hit->Kind != kKindTable) {
      Main.Engine()->Window().SetCursor("CURHIDE");
      Main.Picture().ShowEngineCursor();
    }
    MovingWindow = WindowDragMoved = false;
    if (Main.View() && Main.View()->Borderless() && !Main.View()->Maximized() && !Editing() &&
        (!Hit || button == TMouseButton::Right)) {
      // The press moves the window, not a part.
      MovingWindow = true;
      RunPointer().CancelDrag(nullptr);
    }
  } catch (...) {
    Main.ResetInputState();
  }
}

// ---- Move ----

void TPointerRouting::FormMouseMove(TPointerSender sender, std::uint16_t shift, const TPenSample& sample) {
  const TBoardViewport& v = Main.Viewport();
  if (!Main.RunActive()) return;
  if (FromUser(sender)) Arrived = true;
  std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  try {
    if (sender == TPointerSender::Window) {
      Shift = shift;
      if (StylusDM) {
        if (StylusDM->NoticeMouseMove(x, y))
          sender = TPointerSender::Stylus;
        else if (Active && PenSeen)
          return;
      }
    }
    if (sender != TPointerSender::Window) {
      shift = Shift;
      if (FromPen(sender) && Active) PenSeen = true;
    }

    if (DoubleClickPending && !(shift & kDoubleClick)) {
      DoubleClickPending = false;
      FormMouseDown(TPointerSender::Window, TMouseButton::Left, shift, x, y);
    }
    if (AxisLock == 1) {
      const std::int64_t dx = std::int64_t{x} - AxisLockStart.x, dy = std::int64_t{y} - AxisLockStart.y;
      if (Distance2(dx, dy) >= kDragDistance2) {
        AxisLock = AxisLockMode = std::llabs(dx) > std::llabs(dy) ? 2 : 3;
        FormMouseDown(TPointerSender::RunEngine, TMouseButton::Left, shift, AxisLockStart.x, AxisLockStart.y);
      }
    }
    if (AxisLock == 2)
      y = AxisLockStart.y;
    else if (AxisLock == 3)
      x = AxisLockStart.x;
    // The point the tools see: the device's, held on the locked axis.
    const TPenSample locked = Settled(sample, x, y);

    Last = {x, y};
    if (sender == TPointerSender::Window) Main.Hints().HintMessage(TMyHintWindow::TMessage::MouseMove);
    if (!Inside(x, y) && InsideStrictly(Press)) LeftClient = true;
    if (!RunControl().IsRunStarted()) return;

    if (sender != TPointerSender::None) {
      RealMoveSeen = true;
    } else if (!MovingWindow) {
      if (shift & kCtrlKey) {
        RealMoveSeen = true;
      } else {
        if (!RealMoveSeen) return;
        RealMoveSeen = false;
      }
    }

    if (Buttons != 0 &&
        Distance2(std::int64_t{x} - Press.x, std::int64_t{y} - Press.y) >= kDragDistance2)
      Drag = true;

    // While a part is dragged out the desktop's drag has the pointer.
    if (Main.Exchange().DragSource()) {
      FollowDragOut(locked, x, y);
      return;
    }

    if (MovingWindow) {
      if (!Main.View()) return;
      const TRect bounds = Main.View()->Bounds();
      const std::int64_t dx = std::int64_t{bounds.left} + x - PressScreenPoint.x;
      const std::int64_t dy = std::int64_t{bounds.top} + y - PressScreenPoint.y;
      if (std::llabs(dx) > 4 || std::llabs(dy) > 4) WindowDragMoved = true;
      if (WindowDragMoved && std::llabs(dx) < kFarPointer && std::llabs(dy) < kFarPointer) {
        const std::int32_t left = PressWindowPos.x + static_cast<std::int32_t>(dx);
        const std::int32_t top = PressWindowPos.y + static_cast<std::int32_t>(dy);
        Main.View()->SetBounds({left, top, left + bounds.Width(), top + bounds.Height()});
      }
      return;
    }

    const auto [bx, by] = v.ClientToImage(x, y);
    if (Editing() && Main.Engine()) {
      TTmExeDM& dm = *Main.Engine();
      if (Buttons == 0) {
        Hit = Main.HitTests().HitTestParts(bx, by, Zone);
        TObj* selected = Selection();
        TObj* hit = Hit.Get();
        if (hit && Zone != THitZone::TableCell && (!selected || (hit != selected && !IsChildOf(hit, selected))))
          Hit = ClimbToMouseTaker(hit);
        dm.PointerHover(x, y, Hit.Get(), Zone);
      }
      bool skipTools = false;
      // An arrow swipe that leaves the board turns the page at once.
      if (Buttons != 0 && Drag && !Hit && dm.CurrentTool == ToolButtonCode::Arrow &&
          (dm.Press().PointerMode == TPointerMode::None || dm.Press().PointerMode == TPointerMode::PageTurn)) {
        const bool fullWindow = Main.View() && (Main.View()->Maximized() || Main.View()->Borderless());
        const bool atEdge = x <= 0 || y <= 0 || x >= v.ClientW - 1 || y >= v.ClientH - 1;
        if ((fullWindow && !Inside(x, y) && InsideStrictly(Press)) || (!fullWindow && atEdge)) {
          dm.PostPendingGesture(false);
          skipTools = true;
        }
      }
      // The eraser dragged onto a part erases there instead of moving it.
      if (Buttons != 0 && Drag && Hit && dm.Press().PointerMode == TPointerMode::None &&
          dm.CurrentTool == ToolButtonCode::Eraser &&
          (dm.Pointer().WindowCursor.empty() || dm.Pointer().WindowCursor == "CURDEFTM")) {
        dm.Window().SetCursor("CURTMERA1");
        Main.Picture().ShowEngineCursor();
        Hit = TObjRef();
        dm.Window().SetHover(false);
        dm.PointerDown(locked.Holding(Buttons), nullptr);
      }
      if (Buttons != 0 && Drag && dm.QuickButtons.Kind != TQuickKind::None) dm.HideQuickButtons();
      const bool taken = !skipTools && dm.PointerMove(locked.Holding(Buttons), Hit.Get());
      Main.Picture().ShowEngineCursor();
      if (taken) {
        if (sender != TPointerSender::None)
          RunPointer().TrackPointer(BoardPixel(x, v.BoardOriginX), BoardPixel(y, v.BoardOriginY), Hit.Get(), Main.ShownBoard(),
                                    v.BoardScaleX, v.BoardScaleY, nullptr);
        Main.Hints().UpdateWindowHint();
        return;
      }
    }

    if ((Buttons & 1) != 0) {
      RunPointer().PointerDrag(BoardPixel(x, v.BoardOriginX), BoardPixel(y, v.BoardOriginY), nullptr);
      if (Contacts.size() >= 2) return;
      if (!Editing() && Main.View() && Main.View()->Borderless() && !Main.View()->Maximized() &&
          !RunPointer().ActivePointer()->DragTarget) {
        MovingWindow = true;
        WindowDragMoved = false;
        RunPointer().CancelDrag(nullptr);
        return;
      }
      StartDragOutAtEdge(x, y);
      return;
    }
    if (!Editing() && Buttons == 0) {
      Hit = Main.HitTests().HitTestParts(bx, by, Zone);
      TObj* hit = Hit.Get();
      TObj* selected = Selection();
      if (hit && hit != selected && !IsChildOf(hit, selected) && !TakesMouse(hit)) Hit = TObjRef();
    }
    RunPointer().PointerMoved(BoardPixel(x, v.BoardOriginX), BoardPixel(y, v.BoardOriginY), Hit.Get(), Main.ShownBoard(),
                              Zone, v.BoardScaleX, v.BoardScaleY, nullptr);
    Main.Hints().UpdateWindowHint();
  } catch (...) {
    Main.ResetInputState();
  }
}

// ---- Release ----

void TPointerRouting::FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift,
                               const TPenSample& sample) {
  if (!Main.RunActive()) return;
  const std::int32_t x = Whole(sample.X), y = Whole(sample.Y);
  bool moduleTookIt = false;
  try {
    if (sender == TPointerSender::Window) {
      Shift = shift;
      if (button == TMouseButton::Left) LeftHeld = false;
      if (StylusDM) {
        moduleTookIt = StylusDM->NoticeMouseUp(x, y, button);
        if (moduleTookIt)
          sender = TPointerSender::Stylus;
        else if (Active && PenSeen)
          return;
      }
    }
  } catch (...) {
    Main.ResetInputState();
    return;
  }
  RouteMouseUp(sender, button, shift, sample, x, y);
  if (moduleTookIt && StylusDM) StylusDM->SettleAfterRelease();
}

void TPointerRouting::RouteMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, TPenSample sample,
                                std::int32_t x, std::int32_t y) {
  const TBoardViewport& viewport = Main.Viewport();
  try {
    if (sender != TPointerSender::Window) shift = Shift;

    if (DoubleClickPending && !(shift & kDoubleClick)) {
      DoubleClickPending = false;
      FormMouseDown(TPointerSender::Window, TMouseButton::Left, shift, x, y);
    }
    if (AxisLock != 0) {
      if (AxisLock == 2) y = AxisLockStart.y;
      if (AxisLock == 3) x = AxisLockStart.x;
      if (AxisLock == 1)
        FormMouseDown(TPointerSender::RunEngine, TMouseButton::Left, shift, AxisLockStart.x, AxisLockStart.y);
      AxisLock = 0;
    }
    sample = Settled(sample, x, y);
    FormMouseMove(sender, shift, sample);

    MovingWindow = false;
    Release = {x, y};
    ReleaseMs = MillisecondsOfDay();
    DrawingPress = false;
    Main.Exchange().SetDragReentered(false);
    if (!Main.RunActive()) return;
    if (TTmExeDM* engine = Main.Engine()) engine->RedrawSoftKeyboard();
    const std::uint8_t bit = ButtonBit(button);
    if (!(Buttons & bit)) return;
    Buttons = static_cast<std::uint8_t>(Buttons & ~bit);

    const auto [bx, by] = viewport.ClientToImage(x, y);
    TObj* hitBelow = Main.HitTests().HitTestBelowPart(bx, by);
    const bool quick = static_cast<unsigned>(ReleaseMs - PressMs) <= kClickMs;
    const bool quickButtonsShown = Main.Engine() && Main.Engine()->QuickButtons.Kind != TQuickKind::None;
    const TObjRef previous = Hit;
    const THitZone previousZone = Zone;
    // The quick buttons of the part tapped or selected, at the pointer.
    const auto popUp = [this](TObj* part) {
      if (TTmExeDM* engine = Main.Engine()) engine->PopUpQuickButtons(part, Last.x, Last.y);
    };

    if ((Editing() || (Main.View() && !Main.View()->Borderless())) && Main.Engine()) {
      TTmExeDM& dm = *Main.Engine();
      TMessagePumpBlock pumpBlocked;
      Hit = Main.HitTests().HitTestParts(bx, by, Zone);
      // A press the parts took is theirs to release.
      if (!dm.Pointer().PartHover) {
        TObj* selected = Selection();
        const TPointerMode mode = dm.Press().PointerMode;
        const bool quickPressed = dm.QuickButtons.PressedIndex >= 0;
        const bool otherPart = Hit != PressPart;
        const bool arrowOrScissors =
            dm.CurrentTool == ToolButtonCode::Arrow || dm.CurrentTool == ToolButtonCode::Scissors;
        bool selectOnRelease = (IsStrokeMode(mode) && !quickPressed && dm.Press().NoTurnBack && otherPart) ||
                               (mode == TPointerMode::None && arrowOrScissors && !quickPressed && otherPart);
        if (!selected && !ClimbToDraggable(Hit.Get())) selectOnRelease = false;
        if (sender == TPointerSender::RunEngine) selectOnRelease = false;

        const auto selectHit = [&](bool swapBack) {
          TObj* hit = Hit.Get();
          if (!hit || !hit->Parent) return;
          if (swapBack) dm.RestoreDrawSnapshot();
          SelectPart(hit);
          Main.Repaint().RefreshPointerSoon();
        };

        const bool released = dm.PointerUp(sample.Holding(Buttons), Main.ShownBoard());
        Main.Picture().ShowEngineCursor();
        if (released) {
          Hit = Main.HitTests().HitTestParts(bx, by, Zone);
          if (RunPointer().ActivePointer()->HeldButtons != 0)
            RunPointer().PointerUp(BoardPixel(x, viewport.BoardOriginX), BoardPixel(y, viewport.BoardOriginY), nullptr, Main.ShownBoard(),
                                   Drag, ButtonIndex(button), nullptr);
          dm.PointerHover(x, y, Hit.Get(), Zone);
          dm.PointerMove(sample.Holding(Buttons), Hit.Get());
          MovingWindow = WindowDragMoved = false;
          if (!Selection()) Hit = ClimbToDraggable(Hit.Get());
          const ToolButtonCode tool = dm.CurrentTool;
          if (selectOnRelease && hitBelow && hitBelow->Parent && !Drag && quick) {
            SelectPart(hitBelow);
            Main.Repaint().RefreshPointerSoon();
            popUp(Selection());
          } else if (selectOnRelease && Hit && Drag) {
            if (IsEraserOrPen(tool))
              selectHit(tool == ToolButtonCode::Eraser);
            else if (tool == ToolButtonCode::Arrow || tool == ToolButtonCode::Scissors)
              selectHit(false);
            popUp(Selection());
          } else if (TObj* now = Selection(); now && Main.ShownBoard() && Main.ShownBoard()->Root->Contains(now)) {
            popUp(Hit.Get());
          }
          Drag = false;
          if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
          return;
        }
        if (!Selection()) Hit = ClimbToDraggable(Hit.Get());
        if (selectOnRelease && Hit && Drag) {
          selectHit(false);
          popUp(Selection());
        }
        if (Buttons & 2) {
          Drag = false;
          return;
        }
      }
      if (dm.QuickButtons.Kind != TQuickKind::None) dm.HideQuickButtons();
      dm.Window().SetPointerMode(TPointerMode::None);
    }

    TObjRef target = RealMoveSeen ? Main.HitTests().HitTestParts(bx, by, Zone) : nullptr;
    // A tap that operated a part (its click action, a table cell) is the
    // part's: it neither selects the part nor opens its quick buttons.
    const auto operated = [](const TObj* part, THitZone zone) {
      return part && ((part->GetActiveMouseMode() != 0 && zone == THitZone::Body) ||
                      (part->Kind == kKindTable && zone == THitZone::TableCell));
    };
    if (button != TMouseButton::Right) {
      if (Main.ListBoardMode() && Drag) {
        THitZone zone = THitZone::None;
        const TViewPoint press = viewport.ClientToImage(Press.x, Press.y);
        Main.Commands().PostCommand(nullptr, Main.HitTests().HitTestParts(press.x, press.y, zone), TCommandCode::PopupMenu);
      }
      TObj* selected = Selection();
      const bool arrow = Main.Engine() && Main.Engine()->CurrentTool == ToolButtonCode::Arrow;
      if (!Drag && quick && (arrow || selected)) {
        TObj* tapped = hitBelow ? hitBelow : target.Get();
        bool scissorsStep = false;
        if (tapped && tapped == selected && !hitBelow && Main.Engine() && Main.Engine()->CurrentTool == ToolButtonCode::Scissors) {
          Main.Engine()->SelectTool(ToolButtonCode::Arrow);
          SelectPart(nullptr);
          scissorsStep = true;
        }
        // A tap on the selection alone keeps it: its buttons open below.
        const bool keepSelection = tapped == selected && !hitBelow && !scissorsStep;
        if (tapped == selected) tapped = nullptr;
        // With nothing selected, the arrow's tap selects the part it lands
        // on, unless the tap operated that part.
        const bool arrowPicks = !selected && arrow && tapped && !operated(tapped, Zone) &&
                                !operated(previous.Get(), previousZone) && Editing();
        if (((selected && !keepSelection && (tapped || !Hit || Hit == selected)) || arrowPicks) &&
            !scissorsStep) {
          SelectPart(tapped);
          Main.Repaint().RefreshPointerSoon();
        }
      }
      RunPointer().PointerUp(BoardPixel(x, viewport.BoardOriginX), BoardPixel(y, viewport.BoardOriginY), Hit.Get(), Main.ShownBoard(),
                             Drag, ButtonIndex(button), nullptr);
      target = RealMoveSeen ? Main.HitTests().HitTestParts(bx, by, Zone) : nullptr;
      RunPointer().PointerMoved(BoardPixel(x, viewport.BoardOriginX), BoardPixel(y, viewport.BoardOriginY), target.Get(), Main.ShownBoard(),
                                Zone, viewport.BoardScaleX, viewport.BoardScaleY, nullptr);
      // The tapped part's quick buttons, unless the tap operated it.
      TObj* tapped = target.Get();
      if (TObj* now = Selection(); now && tapped && now->Contains(tapped))
        popUp(tapped);
      else if (!operated(Hit.Get(), Zone) && !operated(previous.Get(), previousZone) && !Drag && !quickButtonsShown)
        popUp(tapped);
    }
    // A right or middle release ends what the run engine holds as well.
    if (button == TMouseButton::Right)
      RunPointer().PointerUp(BoardPixel(x, viewport.BoardOriginX), BoardPixel(y, viewport.BoardOriginY), Hit.Get(), Main.ShownBoard(),
                             Drag, ButtonIndex(button), nullptr);
    Hit = target;
    MovingWindow = false;
    if (Main.AutoShow().Running()) {
      if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
      Main.AutoShow().AutoPageShowRelease(button);
      Drag = false;
      return;
    }

    if (Main.ListBoardMode() && button == TMouseButton::Right) Main.Commands().PostCommand(nullptr, target.Get(), TCommandCode::PopupMenu);
    // A click on a tile of the file-list board opens what it stands for.
    if (Main.ListBoardMode() && button == TMouseButton::Left && !Drag) {
      TObj* tile = target.Get();
      while (tile && tile->Parent && tile->Parent->Parent) tile = tile->Parent;
      if (tile && tile->Kind == kKindExe) {
        Main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::Open, tile);
      }
    }
    if (WindowDragMoved) {
      WindowDragMoved = false;
      if (Main.WindowModes().StayOnTop()) Main.WindowModes().KeepOnTop();
    }
    Drag = false;
  } catch (...) {
    Main.ResetInputState();
  }
}

void TPointerRouting::CancelStaleLeftPress() {
  if (!(Buttons & 1)) return;
  const bool drawingPress = DrawingPress;
  TObjRef selected = Selection();
  if (Main.Engine()) {
    Main.Engine()->PostPendingGesture(false);
    Main.Engine()->CancelPageNumberDrag();
  }
  Drag = true;
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetPointerMode(TPointerMode::None);
  FormMouseUp(TPointerSender::None, TMouseButton::Left, Shift, Last.x, Last.y);
  if (Main.Engine()) {
    if (drawingPress && IsEraserOrPen(Main.Engine()->CurrentTool)) Main.Engine()->RestoreDrawSnapshot();
    if (Main.Engine()->QuickButtons.Kind != TQuickKind::None) Main.Engine()->HideQuickButtons();
  }
  TObj* board = Main.ShownBoard() ? Main.ShownBoard()->Root : nullptr;
  SelectPart(selected && board && board->Contains(selected.Get()) ? selected.Get() : nullptr);
}

// ---- Enter and leave ----

void TPointerRouting::FormMouseEnter() {
  if (Main.RunActive() && StylusDM) StylusDM->NoticeMouseEnter();
}

void TPointerRouting::FormMouseLeave() {
  if (!Main.RunActive()) return;
  Main.Hints().CancelHint();
  if (StylusDM) StylusDM->NoticeMouseLeave();
  // Contacts still down are lifted where they were last.
  for (auto& state : States)
    if (state && state->Pressed) {
      const TViewPoint at = Main.Viewport().ImageToClient(state->PenX, state->PenY);
      RunPointer().HandlePenContact(state.get(), kPenEventUp, at.x, at.y);
    }
  States.clear();
  Contacts.clear();
  if (Buttons & 1) CancelStaleLeftPress();
}

void TPointerRouting::EnsureStylusModule() {
  if (Stylus) return;
  Stylus = std::make_unique<TStylusDM>();
  Stylus->EnableRealTimeStylus(true);
}
