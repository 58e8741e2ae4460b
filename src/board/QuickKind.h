#pragma once

#include <cstdint>

// The kinds of quick pop-up buttons: the row of buttons the engine shows next
// to the pointer after a tap or a stroke (TTmExeDM::QuickButtons).
enum class TQuickKind : std::uint8_t {
  None = 0,
  ArrowTap = 1,    // scissors and pen, or the pen alone
  ToolTap = 2,     // arrow and pen, or the pen alone
  PenTap = 3,      // arrow and eraser, or the eraser alone
  Cut = 4,         // the area a pen loop encloses into a part
  FoldedLine = 5,  // a line drawn out and back into a figure
  Part = 6,        // the selected part's buttons
  Page = 8,        // new page, same page, delete page
  NextPen = 9,     // the next pen slot
  Dialog = 11,     // the command dialog, at the upper left corner
};

constexpr int QuickKindNumber(TQuickKind kind) { return static_cast<int>(kind); }
