#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/MainFeature.h"
#include "app/PointerInput.h"
#include "board/PenSample.h"
#include "core/Geometry.h"
#include "model/HitZone.h"
#include "model/ObjRef.h"

class TStylusDM;
struct TPointerState;

// Pointer routing of the main window: every press, move and release decides
// who gets it — the tablet module, the board engine's tools while the board
// is edited, or the parts. The handlers call each other (a press routes a
// move, a release a press and a move), and the tablet module calls them with
// its contacts, so every step keeps the state consistent for re-entry.
class TPointerRouting : private TMainFeature {
 public:
  explicit TPointerRouting(TMainForRunF& main);
  ~TPointerRouting();

  // The window's pointer events, from the window itself or from the tablet
  // module, the run engine or the program (sender None). The sample is the
  // event as its device gave it, in client pixels; the routing hands it on
  // to the board's tools unchanged but for the buttons it sees held.
  void FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift, const TPenSample& sample);
  void FormMouseMove(TPointerSender sender, std::uint16_t shift, const TPenSample& sample);
  void FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, const TPenSample& sample);
  // The same at a whole client pixel with no device behind it, now.
  void FormMouseDown(TPointerSender sender, TMouseButton button, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseDown(sender, button, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseMove(TPointerSender sender, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseMove(sender, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, std::int32_t x, std::int32_t y) {
    FormMouseUp(sender, button, shift, TPenSample::Now(x, y, 0));
  }
  void FormMouseEnter();
  void FormMouseLeave();
  // Releases a left press whose release was lost.
  void CancelStaleLeftPress();
  // The window became active or inactive.
  void SetWindowActive(bool active);
  bool WindowActive() const { return Active; }
  // The engine's hover and move at a client point, as if the pointer moved
  // there.
  void RefreshPointerAt(std::int32_t x, std::int32_t y);
  // Hover and cursor worked out again where the pointer was last seen.
  void RefreshAtLastPoint();
  // After a failure: the buttons, the modifiers and the pending double click
  // and axis lock back to rest.
  void ResetState();

  // Mouse buttons held down, as the handlers track them; a board that
  // starts holds none.
  std::uint8_t ButtonsDown() const { return Buttons; }
  void ForgetButtons() { Buttons = 0; }
  // The modifiers of the window's last event, which the tablet's events take.
  std::uint16_t SavedShift() const { return Shift; }
  // Client points and milliseconds of day of the last press, move and
  // release.
  const TIntPoint& PressPoint() const { return Press; }
  const TIntPoint& LastPoint() const { return Last; }
  const TIntPoint& ReleasePoint() const { return Release; }
  int PressTime() const { return PressMs; }
  int ReleaseTime() const { return ReleaseMs; }
  // The pointer went 32 pixels or more from the press with a button down.
  bool Dragged() const { return Drag; }
  // A press moves the window itself.
  bool WindowDragging() const { return MovingWindow; }
  // The part under the pointer when it last moved.
  TObj* HitPart() const { return Hit.Get(); }
  // Shift-drag: 0 none, 1 waiting for 32 pixels of travel, 2 horizontal, 3
  // vertical.
  std::int32_t AxisLockState() const { return AxisLock; }
  bool PendingDoubleClick() const { return DoubleClickPending; }
  bool LeftDown() const { return LeftHeld; }
  // Pen or touch events arrived while the window was active: its own mouse
  // events would repeat them.
  bool PenEventsSeen() const { return PenSeen; }
  // A pointer of the user's (mouse, pen or touch) moved or pressed on the
  // window: until then an idle board leaves the memory a stroke writes
  // unused.
  bool PointerArrived() const { return Arrived; }

  // Pen and touch contacts that do not drive the pointer, and the run
  // engine's state of each.
  std::vector<TPenContact>& PenContacts() { return Contacts; }
  std::vector<std::unique_ptr<TPointerState>>& PenStates() { return States; }
  // Makes the tablet module on the window's first paint and switches tablet
  // input on as the configuration says.
  void EnsureStylusModule();
  TStylusDM* StylusModule() const { return Stylus.get(); }
  // The mark the tablet packets read; the engine clears it whenever it
  // changes tools.
  std::uint8_t StylusMark() const { return Mark; }
  void SetStylusMark(std::uint8_t mark) { Mark = mark; }

 private:
  // The release once its sender is settled (x, y: the sample's whole pixel).
  void RouteMouseUp(TPointerSender sender, TMouseButton button, std::uint16_t shift, TPenSample sample, std::int32_t x,
                    std::int32_t y);
  bool Editing() const;
  bool Inside(std::int32_t x, std::int32_t y) const;
  bool InsideStrictly(const TIntPoint& p) const;
  // A left drag that reached the window's edge takes the part it holds (or
  // the shown board) out of the window.
  void StartDragOutAtEdge(std::int32_t x, std::int32_t y);
  // A move while a part is dragged out of the window: back over the selected
  // part, the drag may come home; moved on from there inside the board, the
  // desktop's drag ends and the selection is dragged by the board again.
  void FollowDragOut(const TPenSample& sample, std::int32_t x, std::int32_t y);

  bool Active = true;
  bool LeftHeld = false;
  bool PenSeen = false;
  bool Arrived = false;
  std::uint16_t Shift = 0;
  std::uint8_t Buttons = 0;
  TIntPoint Press;
  TIntPoint PressScreenPoint;
  TIntPoint PressWindowPos;
  TIntPoint Last;
  TIntPoint Release;
  int PressMs = 0;
  int ReleaseMs = 0;
  bool Drag = false;
  bool MovingWindow = false;
  bool WindowDragMoved = false;
  TObjRef Hit;
  TObjRef PressPart;
  THitZone Zone = THitZone::None;
  bool DoubleClickPending = false;
  std::int32_t AxisLock = 0;
  std::int32_t AxisLockMode = 0;
  TIntPoint AxisLockStart;
  // During a left press the pointer left the client area.
  bool LeftClient = false;
  // A move with a sender came since the last made-up move was routed.
  bool RealMoveSeen = false;
  // The press started a drawing stroke: a cancelled press takes it back.
  bool DrawingPress = false;
  std::vector<TPenContact> Contacts;
  std::vector<std::unique_ptr<TPointerState>> States;
  std::unique_ptr<TStylusDM> Stylus;
  std::uint8_t Mark = 0;
};
