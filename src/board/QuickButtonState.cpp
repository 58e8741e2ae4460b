// The quick pop-up buttons: which kind a tap offers, where the row of
// buttons goes, hiding them, and the hit test of their rectangles.
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

namespace {

using enum TQuickKind;

// A window-pixel value as an integer truncated toward zero; the pointer
// positions the engine takes keep it well within 32 bits.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(std::trunc(std::clamp(v, -1e9, 1e9))); }

// The left edges of a row of n buttons, in multiples of the button scale,
// from the anchor.
std::vector<int> RowLefts(int n) {
  switch (n) {
    case 1: return {-25};
    case 2: return {-50, 0};
    case 3: return {-75, -25, 25};
    case 5: return {-125, -75, -25, 25, 75};
    case 6: return {-125, -75, -25, 25, 75, 125};
    default: return {};
  }
}

bool Holds(const TRect& r, double x, double y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The see-through board shows its desktop on the current page.
bool TransparentCase(const TTmExeDM& dm) {
  return WindowState().TransparentBoard() && dm.BoardPart &&
         dm.BoardPart->GetPageBackground(dm.BoardPart->CurPage) == 1;
}

}  // namespace

void TTmExeDM::ShowQuickButtons(TQuickKind kind, double x, double y) {
  if (kind == None || !SanePointerPosition(x, y)) return;
  const bool partKind = kind == Cut || kind == FoldedLine || kind == Part || kind == Page;
  if (partKind ? (OptionFlags & 0x04) != 0 : (OptionFlags & 0x40) == 0) return;
  if (ToolBarShown.AutoPageShow && CurrentTool == ToolButtonCode::Arrow && kind != Dialog) return;
  QuickButtons.ShownTime = MillisecondsOfDay() | 1;
  QuickButtons.Anchor = {x, y};
  QuickButtons.ShownStrokeRect = Pressed.StrokeBounds;
  // A tap on drawing with the pen's own cursor hidden offers nothing.
  if (kind == PenTap && PointerSeen.DrawingHover && (!HideCursorWhileOperating || Pressed.CursorAtPress == "CURPOINT")) return;

  KeptStroke.PlaneWidth = KeptStroke.PlaneHeight = 0;
  KeptStroke.Region = {};
  if (kind == Cut || kind == FoldedLine) MakeStrokeOutline();
  if ((kind >= ToolTap && kind <= Part) || kind == NextPen) KeepStrokeRegion(false);

  const TRect oldUnion = QuickButtons.Union;
  QuickButtons.Kind = kind;
  QuickButtons.PressedIndex = -1;
  int count = 1;
  switch (kind) {
    case ArrowTap:
    case ToolTap:
    case PenTap: count = TransparentCase(*this) ? 2 : 1; break;
    case FoldedLine: count = 2; break;
    case Part: count = HasNonDrawingContent(SelectedPart()) ? 6 : 5; break;
    case Page: count = 3; break;
    default: count = 1; break;
  }
  QuickButtons.Count = count;

  // The buttons take the size of the bar's first slot.
  const double sx = ToolBarShown.SlotTransforms[0].Scale, sy = ToolBarShown.SlotTransforms[0].Scale;
  const std::int32_t w = Trunc(50 * sx), h = Trunc(50 * sy);
  QuickButtons.Rects = {};
  if (kind == Dialog) {
    const std::int32_t left = Trunc(25 * sx), top = Trunc(25 * sy);
    QuickButtons.Rects[0] = {left, top, left + w, top + h};
  } else {
    std::int32_t ax = Trunc(x), ay = Trunc(y);
    const std::int32_t boardWidth = FrontImage ? FrontImage->Width : BoardWidth;
    const std::int32_t half = Trunc(count * 25 * sx);
    // Near the top edge the row goes down and sideways, away from the centre.
    if (ay - Trunc(100 * sy) < 0) {
      ay = Trunc(100 * sy);
      const std::int32_t away = half + Trunc(100 * sx);
      ax = ax < boardWidth / 2 ? ax + away : ax - away;
    }
    if (ax - half < 0) ax = half;
    if (ax + half > boardWidth) ax = boardWidth - half;
    const std::int32_t top = ay - Trunc(100 * sy);
    const std::vector<int> lefts = RowLefts(count);
    for (std::size_t i = 0; i < lefts.size(); ++i) {
      const std::int32_t left = ax + Trunc(lefts[i] * sx);
      QuickButtons.Rects[i] = {left, top, left + w, top + h};
    }
  }
  TRect all;
  for (int i = 0; i < count; ++i) all = UniteRects(all, QuickButtons.Rects[static_cast<std::size_t>(i)]);
  InvalidateBoardRect(oldUnion);
  QuickButtons.Union = all;
  InvalidateBoardRect(all);
  const std::int32_t g = Trunc(25 * sx);
  const std::int32_t px = Trunc(x), py = Trunc(y);
  QuickButtons.HoverArea = UniteRects({all.left - g, all.top - g, all.right + g, all.bottom + g},
                                      {px - g, py - g, px + 1 + g, py + 1 + g});
}

void TTmExeDM::HideQuickButtons() {
  if (QuickButtons.Kind == None) return;
  InvalidateBoardRect(QuickButtons.Union);
  QuickButtons.Kind = None;
  QuickButtons.Count = 0;
  QuickButtons.PressedIndex = -1;
  QuickButtons.ShownStrokeRect = {};
  QuickButtons.Union = {};
  QuickButtons.HoverArea = {};
}

void TTmExeDM::PopUpQuickButtons(TObj* tapped, double x, double y) {
  if (WindowState().ListBoardMode()) return;
  if (WindowPointer().WindowDragging()) {
    HideQuickButtons();
    return;
  }
  if (QuickButtons.Kind != None) return;
  TObj* selected = SelectedPart();
  if (selected && tapped && selected->Contains(tapped)) {
    SaveDrawSnapshot();
    ShowQuickButtons(Part, x, y);
    return;
  }
  // A long press is no tap.
  if (MillisecondsBetween(WindowPointer().ReleaseTime(), WindowPointer().PressTime()) > 750) return;
  SaveDrawSnapshot();
  if (CurrentTool == ToolButtonCode::Arrow) {
    if (!tapped) ShowQuickButtons(TransparentCase(*this) ? ArrowTap : ToolTap, x, y);
  } else if (IsPenSlot(CurrentTool)) {
    ShowQuickButtons(PenTap, x, y);
  } else {
    ShowQuickButtons(ToolTap, x, y);
  }
}

int TTmExeDM::QuickButtonAt(double x, double y) const {
  if (QuickButtons.Kind == None) return -1;
  const int count = std::clamp(QuickButtons.Count, 0, kMaxQuickButtons);
  for (int i = 0; i < count; ++i)
    if (Holds(QuickButtons.Rects[static_cast<std::size_t>(i)], x, y)) return i;
  return -1;
}

bool TTmExeDM::IsOnQuickButton(double x, double y) const { return QuickButtonAt(x, y) >= 0 || IsOnSoftKeyboard(x, y); }

void TTmExeDM::PressQuickButtonAt(double x, double y) {
  const int index = QuickButtonAt(x, y);
  if (index < 0) return;
  QuickButtons.PressedIndex = index;
  InvalidateBoardRect(QuickButtons.Rects[static_cast<std::size_t>(index)]);
}

ToolButtonCode TTmExeDM::NextPenAfter(ToolButtonCode code) const {
  const std::int32_t next = CodeNumber(code) + 1;
  if (next > CodeNumber(ToolButtonCode::Pen4) || FindButtonSlot(ToolButtonCodeFromNumber(next)) < 0)
    return ToolButtonCode::Eraser;
  return ToolButtonCodeFromNumber(next);
}
