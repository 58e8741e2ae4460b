// The tool-button bar as slots: finding a code's slot, pressed flags,
// showing and hiding, and the automatic hiding when the pointer stays away.

#include <algorithm>
#include <cstdint>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

namespace {

// Rectangles of a hidden bar sit here so that no hit test finds them.
constexpr std::int32_t kFarAway = -100000;

// Half-open test: left and top are inside, right and bottom are not, so two buttons that share an
// edge never both claim a pixel, and a rectangle with right <= left or bottom <= top holds
// nothing.
bool Holds(const TRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The last pointer position lies on the board's picture.
bool PointerOnBoard(const TEnginePointer& pointer, const TImg& board) {
  // Uses the same half-open test against the board picture's size taken from 0,0, so any negative
  // coordinate, or one equal to Width or Height, counts as off the board.
  return pointer.PointerX >= 0 && pointer.PointerY >= 0 && pointer.PointerX < board.Width &&
         pointer.PointerY < board.Height;
}

}  // namespace

// Stores the forward scale and offset and precomputes the inverse as a six-value affine row (a, b,
// c, d, e, f) mapping back through p = (q - offset) / scale.
void TSlotTransform::Set(double scale, double x, double y) {
  Scale = scale;
  X = x;
  Y = y;
  // Example: scale 2 and x 10 give Inverse {0.5, 0, -5, ...}, so a point at 30 maps back to 30 *
  // 0.5 - 5 = 10.
  Inverse = {1 / scale, 0, -x / scale, 0, 1 / scale, -y / scale};
}

// Linear scan over the live slots; the first slot whose code matches wins, so a code present twice
// resolves to the lower slot. Returns -1 for None or for a code that has no slot, and every caller
// below checks for that.
int TTmExeDM::FindButtonSlot(ToolButtonCode code) const {
  if (code == ToolButtonCode::None) return -1;
  // Clamping keeps a negative or oversized ButtonCount from indexing past the fixed-size slot
  // arrays.
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i)
    if (SlotCode(i) == code) return i;
  return -1;
}

// A code without a slot reads as not down (0), so callers need not check that the button exists.
int TTmExeDM::IsButtonDown(ToolButtonCode code) const {
  const int slot = FindButtonSlot(code);
  return slot < 0 ? 0 : ToolBarShown.ButtonDown[slot];
}

// A negative state toggles the flag; any other value is treated as a boolean. Example: state -1
// with the flag at 1 stores 0; state 5 stores 1.
void TTmExeDM::SetButtonDown(ToolButtonCode code, int state) {
  const int slot = FindButtonSlot(code);
  if (slot < 0) return;
  const int value = state < 0 ? !ToolBarShown.ButtonDown[slot] : state != 0;
  // An unchanged flag returns early, so repeated calls cause no repaint.
  if (ToolBarShown.ButtonDown[slot] == value) return;
  ToolBarShown.ButtonDown[slot] = value;
  InvalidateToolButton(code);
}

// Both the main and the alternate rectangle of the slot are repainted, because a button can be hit
// in either of them.
void TTmExeDM::InvalidateToolButton(ToolButtonCode code) {
  const int slot = FindButtonSlot(code);
  if (slot < 0) return;
  InvalidateBoardRect(ToolBarShown.ButtonRects[slot]);
  InvalidateBoardRect(ToolBarShown.ButtonRectsAlt[slot]);
}

// Faces come in pairs per slot, released then pressed: slot 3 gives 6 released and 7 pressed; an
// unknown code gives -1.
int TTmExeDM::SlotFaceIndex(ToolButtonCode code, bool pressed) const {
  const int slot = FindButtonSlot(code);
  return slot < 0 ? -1 : 2 * slot + (pressed ? 1 : 0);
}

// Converts the second button's height from front-image pixels to board units. Example: height 40,
// board 1200 high and image 600 high give 40 * 1200 / 600 = 80. Fewer than two buttons, or no
// image or board, gives 0. The 64-bit product keeps the multiplication from overflowing.
int TTmExeDM::ButtonSizeInBoardUnits() const {
  if (!BoardPart || !FrontImage || FrontImage->Height <= 0 || ButtonCount < 2) return 0;
  return static_cast<int>(std::int64_t{ToolBarShown.ButtonRects[1].Height()} * BoardPart->Height / FrontImage->Height);
}

// Returns the first slot whose main or alternate rectangle holds the point. Rectangles parked at
// kFarAway by ShowToolButtons are never hit.
ToolButtonCode TTmExeDM::ToolButtonAt(std::int32_t x, std::int32_t y) const {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i)
    if (Holds(ToolBarShown.ButtonRects[i], x, y) || Holds(ToolBarShown.ButtonRectsAlt[i], x, y)) return SlotCode(i);
  return ToolButtonCode::None;
}

// Collects each rectangle set into one union, so the repaint takes two calls instead of two per
// button.
void TTmExeDM::InvalidateToolButtonRects(int count) {
  TRect first, second;
  for (int i = 0; i < count; ++i) {
    first = UniteRects(first, ToolBarShown.ButtonRects[i]);
    second = UniteRects(second, ToolBarShown.ButtonRectsAlt[i]);
  }
  InvalidateBoardRect(first);
  InvalidateBoardRect(second);
}

// Stamps the show time or hides the quick buttons only when visibility actually changes, and
// repaints the old positions before anything moves. forgetShortDelay clears bit 0x100 of
// ToolDisplay, which CheckToolButtonsIdle reads as the fixed 1000 ms delay.
void TTmExeDM::ShowToolButtons(bool show, bool forgetShortDelay) {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  if (show != ToolBarShown.ToolButtonsVisible) {
    ToolBarShown.ToolButtonsVisible = show;
    // The idle timer in CheckToolButtonsIdle measures from this stamp, so a freshly shown bar gets
    // its full delay.
    if (show)
      ToolBarShown.ToolButtonsActiveTime = MillisecondsOfDay();
    else
      HideQuickButtons();
    // Repaints while the rectangles still hold their current positions; a hide that follows moves
    // them away.
    InvalidateToolButtonRects(count);
    // Record parts draw differently under a shown bar.
    if (BoardPart) {
      // The lambda passes itself as self so it can recurse. It walks, depth first, only the
      // current page's states of each part and visits every child, not just records.
      auto mark = [](auto& self, TObj* part) -> void {
        const int page = part->CurPage;
        // Stops this branch when the current page is out of range or has no state list.
        if (page < 0 || page >= part->PageCount() || !part->Pages[page].States) return;
        for (const auto& state : *part->Pages[page].States) {
          TObj* child = state ? state->Child : nullptr;
          if (!child) continue;
          // ORs in kChangedAll so the flags a record already carries are kept.
          if (child->Kind == kKindRecord) child->SetChangeFlags(child->ChangeFlags | kChangedAll);
          self(self, child);
        }
      };
      mark(mark, BoardPart);
    }
  }
  // Only the caller that asks to forget clears the short-delay bit; automatic hides leave it set.
  if (forgetShortDelay) ToolDisplay &= ~0x100;
  // A visible bar, or a hide without forgetShortDelay, is placed normally. Only a hide that
  // forgets the short delay parks the rectangles away.
  if (ToolBarShown.ToolButtonsVisible || !forgetShortDelay) {
    PlaceToolButtons();
    return;
  }
  // Every one of the kMaxToolButtons slots is moved, not just the live count, and each rectangle
  // keeps its width and height. IsNearToolButtons recognises a parked alternate rectangle by left
  // == kFarAway.
  for (int i = 0; i < kMaxToolButtons; ++i)
    for (TRect* r : {&ToolBarShown.ButtonRects[i], &ToolBarShown.ButtonRectsAlt[i]})
      *r = {kFarAway, kFarAway, kFarAway + r->Width(), kFarAway + r->Height()};
}

// Decides whether the pointer lies on the bar's side of its inner edge, for the bar and for its
// alternate copy.
bool TTmExeDM::IsNearToolButtons(std::int32_t x, std::int32_t y) const {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  if (count == 0 || !FrontImage) return false;
  // The buttons run horizontally when the first two share a top edge. With only one button,
  // ToolBarPosition >= 9 decides instead.
  const bool horizontal =
      count >= 2 ? ToolBarShown.ButtonRects[0].top == ToolBarShown.ButtonRects[1].top : ToolBarPosition >= 9;
  auto nearSide = [&](const TRect& bar) {
    if (bar.IsEmpty()) return false;
    if (horizontal)
      return bar.top + bar.bottom < FrontImage->Height ? y <= bar.bottom : y >= bar.top;
    return bar.left + bar.right < FrontImage->Width ? x <= bar.right : x >= bar.left;
  };
  TRect first, second;
  for (int i = 0; i < count; ++i) {
    first = UniteRects(first, ToolBarShown.ButtonRects[i]);
    // Parked alternate rectangles are left out so they do not stretch the union towards kFarAway;
    // main rectangles are always united.
    if (ToolBarShown.ButtonRectsAlt[i].left > kFarAway) second = UniteRects(second, ToolBarShown.ButtonRectsAlt[i]);
  }
  return nearSide(first) || nearSide(second);
}

// Runs three independent timers in order: hiding a resting cursor, timing out the quick buttons,
// and auto-hiding the bar when ToolDisplay is above 1.
void TTmExeDM::CheckToolButtonsIdle() {
  const int now = MillisecondsOfDay();
  if (!FrontImage) return;
  // The button state is read live from the window, while the position is the last one recorded in
  // PointerSeen.
  const bool pressed = WindowPointer().ButtonsDown() != 0;
  const bool onBoard = PointerOnBoard(PointerSeen, *FrontImage);
  // A pointer resting on the board hides its cursor.
  if (AutoHideCursor && !(SelectedPart()) && onBoard && !pressed &&
      MillisecondsBetween(now, PointerSeen.PointerMoveTime) > 1000)
    PointerSeen.WindowCursor = "CURHIDE";

  // Quick buttons go after 3 s, the part buttons after 10 s.
  if (QuickButtons.Kind != TQuickKind::None && QuickButtons.ShownTime != 0 &&
      MillisecondsBetween(now, QuickButtons.ShownTime) >= (QuickButtons.Kind == TQuickKind::Part ? 10000 : 3000))
    HideQuickButtons();

  // A ToolDisplay of 0 or 1 turns auto-hide off, so the bar stays as it is.
  const std::int32_t h = ToolDisplay;
  if (h <= 1) return;
  if (!pressed) {
    // Bit 0x100 selects a fixed 1000 ms. Otherwise the low byte sets the delay: 2 gives 2 * 2000 -
    // 3000 = 1000 ms, 3 gives 3000 ms, and 5 gives 7000 ms.
    const int delay = (h & 0x100) ? 1000 : (h & 0xFF) * 2000 - 3000;
    // With the pointer away, the bar hides once the delay has passed. The activity stamp is not
    // refreshed, so the delay keeps counting from the last activity.
    if (!onBoard || !IsNearToolButtons(PointerSeen.PointerX, PointerSeen.PointerY)) {
      // The clock wraps at midnight: compare the elapsed time, not stamps.
      if (ToolBarShown.ToolButtonsVisible && MillisecondsBetween(now, ToolBarShown.ToolButtonsActiveTime) > delay)
        ShowToolButtons(false, false);
      return;
    }
    // With the pointer near the bar, a hidden bar is shown again; the code then falls through to
    // refresh the stamp.
    if (!ToolBarShown.ToolButtonsVisible) ShowToolButtons(true, false);
  }
  // A press or a pointer near the bar refreshes the stamp, so the bar stays up for the full delay
  // after either.
  ToolBarShown.ToolButtonsActiveTime = now;
}

// Tells whether CheckToolButtonsIdle still has a timer that could fire, so the periodic check can
// be skipped otherwise.
bool TTmExeDM::ToolButtonsIdleCheckDue() const {
  if (!FrontImage) return false;
  // The resting pointer's cursor hides a second after the last move; what
  // kept it (a press, a selection) goes with an event, which checks again.
  const bool onBoard = PointerOnBoard(PointerSeen, *FrontImage);
  // The 1500 ms window is longer than the 1000 ms cursor threshold, so the check still runs after
  // the threshold is crossed.
  if (AutoHideCursor && onBoard && PointerSeen.WindowCursor != "CURHIDE" &&
      MillisecondsBetween(MillisecondsOfDay(), PointerSeen.PointerMoveTime) <= 1500)
    return true;
  // Quick buttons with a show time are still waiting for their 3 s or 10 s timeout.
  if (QuickButtons.Kind != TQuickKind::None && QuickButtons.ShownTime != 0) return true;
  // Only a visible bar under auto-hide has a hide pending.
  return ToolDisplay > 1 && ToolBarShown.ToolButtonsVisible;
}

// Moves to the next pen or eraser slot after the current tool, wrapping to the start. When the
// current tool has no slot, FindButtonSlot's -1 makes the first loop start at slot 0. With no pen
// slots at all, nothing is selected.
void TTmExeDM::SelectNextPenSlot() {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  auto isPen = [this](int i) { return IsEraserOrPen(SlotCode(i)); };
  const int current = FindButtonSlot(CurrentTool);
  for (int i = current + 1; i < count; ++i)
    if (isPen(i)) return SelectTool(SlotCode(i));
  // The wrap-around scan reaches the current slot again, so a single pen slot simply selects
  // itself.
  for (int i = 0; i < count; ++i)
    if (isPen(i)) return SelectTool(SlotCode(i));
}
