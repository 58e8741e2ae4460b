// The pointer's cursor over the board: by the current tool, whether the view
// is zoomed, what lies under the pointer and how recently a stroke ended.

#include <algorithm>
#include <cstdint>
#include <string>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "script/run/SimMain.h"

bool TTmExeDM::UpdateToolCursor(bool force, TObj* part) {
  if (!FrontImage) return false;
  const std::int32_t x = PointerX, y = PointerY;
  TObj* selected = SimMainF ? SimMainF->SelectedPart : nullptr;
  const bool zoomed = ViewRect != FrontImage->Bounds;
  const bool pressed = EngineHost().ButtonsDown() != 0;
  const bool onBoard = x >= 0 && y >= 0 && x < FrontImage->Width && y < FrontImage->Height;
  const int tool = CurrentTool;
  const bool pen = tool >= 6 && tool <= 10;

  auto choose = [&]() -> std::string {
    if (tool == 5 || (pen && selected)) {
      if (!zoomed) return PartHover ? "" : "CURTMERA";
      if (PartHover) return "";
      if (DrawingHover || selected || !onBoard) return "CURTMERA";
      // Dragging then moves the view.
      return "crSizeAll";
    }
    if (tool == 2) return "CURZOOM";
    if (tool == 3) return "CURCUT";
    if (!pen || PartHover) return "";
    const int kind = PenKind[tool - 5];
    if (kind == 6) return "CURPN";
    if (kind == 7) return "CURPT";
    const int t = MillisecondsBetween(MillisecondsOfDay(), PointerReleaseTime);
    if (HideCursorWhileOperating) {
      if (pressed) return "CURPOINT";
      // Far-off points are simply far: their squares must not overflow.
      const std::int64_t dx = std::clamp<std::int64_t>(std::int64_t{x} - LastStrokeX, -65536, 65536);
      const std::int64_t dy = std::clamp<std::int64_t>(std::int64_t{y} - LastStrokeY, -65536, 65536);
      if (dx * dx + dy * dy > 2304) return "CURMARKER";
      const std::string candidate = t <= 2000 ? "CURPOINT" : "CURMARKER";
      if (candidate == WindowCursor) return candidate;
      return t <= 2000 ? "CURMARKER" : "CURMARKER1";
    }
    if (WindowCursor == "CURMARKER1" || WindowCursor == "CURMARKER")
      return pressed || t <= 1000 ? "CURMARKER1" : "CURMARKER";
    return pressed ? "CURMARKER1" : "CURMARKER";
  };

  std::string cursor = choose();
  if (!ToolButtonsVisible && (ToolDisplay & 0xFF) != 1 && IsNearToolButtons(x, y)) {
    ShowToolButtons(true, false);
    cursor = choose();
    ToolButtonsActiveTime = MillisecondsOfDay();
  }
  int code = 255;
  const bool onSelected = selected && part == selected;
  if (!onSelected && ToolButtonsVisible) {
    const int hit = ToolButtonAt(x, y);
    if (hit != 79) {
      cursor = "CURPTON";
      code = hit;
    }
  }
  GetButtonHint(code, part, x, y);
  if (cursor.empty() && !force) return false;
  if (cursor != WindowCursor) WindowCursor = cursor;
  return true;
}
