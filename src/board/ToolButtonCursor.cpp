// The pointer's cursor over the board: by the current tool, whether the view
// is zoomed, what lies under the pointer and how recently a stroke ended.

#include <algorithm>
#include <cstdint>
#include <string>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "script/RunSelection.h"

// Returns false when there is no front image, or when no cursor was chosen and force is off.
// Otherwise it returns true.
bool TTmExeDM::UpdateToolCursor(bool force, TObj* part) {
  if (!FrontImage) return false;
  const std::int32_t x = PointerSeen.PointerX, y = PointerSeen.PointerY;
  TObj* selected = SelectedPart();
  const bool zoomed = ViewRect != FrontImage->Bounds;
  const bool pressed = WindowPointer().ButtonsDown() != 0;
  const bool onBoard = x >= 0 && y >= 0 && x < FrontImage->Width && y < FrontImage->Height;
  const ToolButtonCode tool = CurrentTool;
  const bool pen = IsPenSlot(tool);

  auto choose = [&]() -> std::string {
    if (tool == ToolButtonCode::Eraser || (pen && selected)) {
      // Unzoomed, hovering a part gives no cursor.
      if (!zoomed) return PointerSeen.PartHover ? "" : "CURTMERA";
      if (PointerSeen.PartHover) return "";
      if (PointerSeen.DrawingHover || selected || !onBoard) return "CURTMERA";
      // Dragging then moves the view.
      return "crSizeAll";
    }
    if (tool == ToolButtonCode::Magnifier) return "CURZOOM";
    if (tool == ToolButtonCode::Scissors) return "CURCUT";
    if (!pen || PointerSeen.PartHover) return "";
    const TPenKind kind = SlotPenKind(PenSlotIndex(tool));
    if (kind == TPenKind::FigurePen) return "CURPN";
    if (kind == TPenKind::Bucket) return "CURPT";
    // Milliseconds since the pointer was last released.
    const int t = MillisecondsBetween(MillisecondsOfDay(), PointerSeen.PointerReleaseTime);
    if (HideCursorWhileOperating) {
      if (pressed) return "CURPOINT";
      // Far-off points are simply far: their squares must not overflow.
      const std::int64_t dx = std::clamp<std::int64_t>(std::int64_t{x} - PointerSeen.LastStrokeX, -65536, 65536);
      const std::int64_t dy = std::clamp<std::int64_t>(std::int64_t{y} - PointerSeen.LastStrokeY, -65536, 65536);
      // A move of more than 48 pixels (48² = 2304) from the last stroke gives the marker.
      if (dx * dx + dy * dy > 2304) return "CURMARKER";
      const std::string candidate = t <= 2000 ? "CURPOINT" : "CURMARKER";
      // For example, at t 1500 with CURMARKER already showing, the candidate CURPOINT differs, so
      // CURMARKER is returned.
      if (candidate == PointerSeen.WindowCursor) return candidate;
      return t <= 2000 ? "CURMARKER" : "CURMARKER1";
    }
    if (PointerSeen.WindowCursor == "CURMARKER1" || PointerSeen.WindowCursor == "CURMARKER")
      return pressed || t <= 1000 ? "CURMARKER1" : "CURMARKER";
    return pressed ? "CURMARKER1" : "CURMARKER";
  };

  std::string cursor = choose();
  // The bar is shown when the pointer comes near, unless the low byte of ToolDisplay is 1. The
  // cursor is then chosen again with the bar showing.
  if (!ToolBarShown.ToolButtonsVisible && (ToolDisplay & 0xFF) != 1 && IsNearToolButtons(x, y)) {
    ShowToolButtons(true, false);
    cursor = choose();
    ToolBarShown.ToolButtonsActiveTime = MillisecondsOfDay();
  }
  ToolButtonCode code = ToolButtonCode::NotOnBar;
  const bool onSelected = selected && part == selected;
  // Over the selected part, buttons under the pointer are ignored.
  if (!onSelected && ToolBarShown.ToolButtonsVisible) {
    const ToolButtonCode hit = ToolButtonAt(x, y);
    if (hit != ToolButtonCode::None) {
      cursor = "CURPTON";
      code = hit;
    }
  }
  // Called on every pass. When the pointer is on no button, it gets NotOnBar.
  GetButtonHint(code, part, x, y);
  if (cursor.empty() && !force) return false;
  if (cursor != PointerSeen.WindowCursor) PointerSeen.WindowCursor = cursor;
  return true;
}
