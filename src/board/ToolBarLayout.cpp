// Where the tool-button bar sits on the board, moving it to another side, and
// the repaint requests that go through the zoom view.

#include <algorithm>
#include <cstdint>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"

namespace {

// Window positions are kept within this range where they are squared or
// grown, so that far-off points cannot overflow.
constexpr std::int64_t kFar = std::int64_t{1} << 30;

// Clamps to ±2^30 before narrowing. For example, 5,000,000,000 becomes 1,073,741,824 instead of
// wrapping.
std::int32_t Near(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, -kFar, kFar)); }

struct TBarSize {
  std::int32_t Size = 1;
  std::int32_t Total = 0;
};

// Button size and bar length for a bar of n divisions along length L.
TBarSize BarSize(std::int32_t length, std::int32_t n, std::int32_t setting) {
  // When n is 0 or less, returns Size 1 and Total 0. Settings up to 8 give a fixed size of 70 −
  // 5·setting, shrunk to fit. Larger settings give a share of length/n.
  TBarSize bar;
  if (n <= 0) return bar;
  if (setting <= 8) {
    bar.Size = 70 - 5 * setting;
    bar.Total = n * bar.Size;
    // For example, setting 4 with n 11 and length 500: 11·50 = 550 is more than 500, so Total
    // becomes 500 and Size 45.
    if (length < bar.Total) {
      bar.Total = length;
      bar.Size = length / n;
    }
  } else {
    // For example, length 1000, n 10 and setting 14 give e = 100, then Size 100·5/10 = 50 and
    // Total 500. Setting 9 gives Size 100, so Total reaches 1000 and is capped.
    const std::int64_t e = length / n;
    bar.Size = static_cast<std::int32_t>(std::max<std::int64_t>(e * (19 - std::int64_t{setting}) / 10, 16));
    bar.Total = n * bar.Size;
    if (bar.Total >= length) {
      bar.Total = length;
      bar.Size = length / n;
    }
  }
  // Covers a length shorter than n, where length/n is 0.
  if (bar.Size <= 0) bar.Size = 1;
  return bar;
}

}  // namespace

void TTmExeDM::PlaceToolButtons() {
  if (!FrontImage) return;
  RenderZoomButton(true);
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  const std::array<TRect, kMaxToolButtons> before = ToolBarShown.ButtonRects;
  // Only slots within count whose code is the current tool are shown pressed. Slots past count are
  // cleared.
  for (int i = 0; i < kMaxToolButtons; ++i) ToolBarShown.ButtonDown[i] = i < count && SlotCode(i) == CurrentTool ? 1 : 0;

  TRect area = FrontImage->Bounds;
  if (WindowState().TransparentBoard()) area = BoardWindowMapping().GetUsableClientRect();
  const std::int32_t p = ToolBarPosition;
  // Positions 9 and above run the bar along the width; the others run it along the height.
  const std::int32_t length = p >= 9 ? area.Width() : area.Height();
  // The bar has one more division than buttons. Button j starts at j·total/n of the bar.
  const std::int32_t n = count + 1;
  const TBarSize bar = BarSize(length, n, ToolButtonSize);
  const std::int32_t size = bar.Size, total = bar.Total;

  for (int i = 0; i < kMaxToolButtons; ++i) {
    ToolBarShown.SlotTransforms[i].Set(1, 1, 1);
    ToolBarShown.SlotTransformsAlt[i].Set(1, 1, 1);
  }
  // A negative position or no buttons parks every slot at -10000, far outside the window.
  if (p < 0 || count == 0) {
    for (TRect& r : ToolBarShown.ButtonRects) r = {-10000, -10000, -10000 + size, -10000 + size};
    return;
  }
  // A hidden bar keeps its last rectangles. Only the transforms have been reset above.
  if (!ToolBarShown.ToolButtonsVisible) return;

  const std::int32_t half = size / 2;
  // Positions 4, 5 and 8 are doubled: a second copy of each button sits at the right edge.
  const bool twoSided = p == 4 || p == 5 || p == 8;
  for (int j = 0; j < count; ++j) {
    std::int64_t x = 0, y = 0;
    // For example, with p 1, area.top 0, total 500, n 10 and j 2, y is 100 + half. Odd positions
    // fill from the top and even ones from the bottom; 0 and 1 sit at the right.
    if (p <= 5) {
      y = p % 2 ? area.top + std::int64_t{j} * total / n + half
                : area.bottom - std::int64_t{total} * (n - j) / n + half;
      x = p <= 1 ? area.right - size : area.left;
    } else if (p <= 8) {
      // Positions 6 to 8 centre the bar vertically, with 6 at the right and 7 and 8 at the left.
      y = area.top + std::max(0, (area.Height() - total) / 2) + std::int64_t{j} * total / n + half;
      x = p == 6 ? area.right - size : area.left;
    } else {
      // r picks right-aligned, left-aligned or centred. Positions 9 to 11 sit at the bottom and 12
      // and above at the top.
      const int r = (p - 9) % 3;
      const std::int64_t free = r == 0 ? area.Width() - std::int64_t{n} * size
                                : r == 1 ? 0
                                         : (area.Width() - std::int64_t{n} * size) / 2;
      x = area.left + std::int64_t{j} * size + std::max<std::int64_t>(0, free + half);
      y = p <= 11 ? area.bottom - size : area.top;
    }
    const auto x32 = static_cast<std::int32_t>(x), y32 = static_cast<std::int32_t>(y);
    ToolBarShown.ButtonRects[j] = {x32, y32, x32 + size, y32 + size};
    // The scale maps the 50-pixel face onto the button. For example, size 40 gives 0.8.
    ToolBarShown.SlotTransforms[j].Set(size * 0.02, x32, y32);
    if (twoSided) {
      const std::int32_t x2 = area.right - size;
      ToolBarShown.ButtonRectsAlt[j] = {x2, y32, x2 + size, y32 + size};
      ToolBarShown.SlotTransformsAlt[j].Set(size * 0.02, x2, y32);
    } else {
      ToolBarShown.ButtonRectsAlt[j] = {-100000, -100000, -100000, -100000};
    }
  }

  // Buttons at the ends and along the bar catch the pointer a little beyond
  // their faces.
  if (count > 2) {
    // The margin is a tenth of the size. For example, size 50 widens each rect by 5 across the bar
    // and the two outer ends by 5 more.
    const std::int32_t g = size / 10;
    // The bar is taken as horizontal when the first two buttons share a top.
    const bool horizontal = ToolBarShown.ButtonRects[0].top == ToolBarShown.ButtonRects[1].top;
    for (auto* rects : {&ToolBarShown.ButtonRects, &ToolBarShown.ButtonRectsAlt}) {
      if ((*rects)[0].IsEmpty()) continue;
      for (int j = 0; j < count; ++j) {
        TRect& r = (*rects)[j];
        if (horizontal) {
          r.top -= g;
          r.bottom += g;
        } else {
          r.left -= g;
          r.right += g;
        }
      }
      if (horizontal) {
        (*rects)[0].left -= g;
        (*rects)[count - 1].right += g;
      } else {
        (*rects)[0].top -= g;
        (*rects)[count - 1].bottom += g;
      }
    }
  }

  // One repaint of the whole front image when any button moved.
  for (int j = 0; j < count; ++j)
    if (ToolBarShown.ButtonRects[j] != before[j]) {
      InvalidateBoardRect(FrontImage->Bounds);
      break;
    }
}

int TTmExeDM::DockToolButtons(std::int32_t px, std::int32_t py) {
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  if (count == 0 || !FrontImage) return ToolBarPosition;
  TRect area = FrontImage->Bounds;
  // Unlike PlaceToolButtons, the usable rect is used only when the page background is 1.
  if (WindowState().TransparentBoard() && BoardPart && BoardPart->GetPageBackground(BoardPart->CurPage) == 1)
    area = BoardWindowMapping().GetUsableClientRect();

  // Sizes here use count divisions, not count + 1 as in PlaceToolButtons.
  auto sizeAt = [&](int i) { return BarSize(i >= 9 ? area.Width() : area.Height(), count, ToolButtonSize); };
  // Taken from position 14 and used to shift the pointer back by half a button.
  const std::int32_t s = sizeAt(14).Size;
  // Squared distances of points far off the window must not overflow.
  const std::int64_t tx = std::clamp<std::int64_t>(px, -kFar, kFar) - s / 2;
  const std::int64_t ty = std::clamp<std::int64_t>(py, -kFar, kFar) - s / 2;
  int chosen = -1;
  // The start value is 9999², so a candidate 9999 pixels or more away is never chosen, and the
  // position stays as it is.
  std::int64_t best = 99980001;
  for (int i = 0; i <= 14; ++i) {
    // Doubled positions are not targets themselves; the switch below leads to them.
    if (i == 4 || i == 5 || i == 8) continue;
    const TBarSize bar = sizeAt(i);
    const std::int64_t size = bar.Size, total = bar.Total;
    std::int64_t x = 0, y = 0;
    if (i <= 5) {
      // Each candidate is compared at the place of its second button.
      y = i % 2 ? area.top + total / count : area.bottom - total * (count - 1) / count;
      x = i <= 1 ? area.right - size : area.left;
    } else if (i <= 8) {
      y = area.top + std::max<std::int64_t>(0, (area.Height() - total) / 2) + total / count;
      x = i == 6 ? area.right - size : area.left;
    } else {
      const int r = (i - 9) % 3;
      const std::int64_t f = r == 0 ? area.right - count * size
                             : r == 1 ? 0
                                      : (area.right - (area.left + count * size)) / 2;
      x = area.left + size + std::max<std::int64_t>(0, f);
      y = i > 11 ? area.top : area.bottom - size;
    }
    const std::int64_t d = (x - tx) * (x - tx) + (y - ty) * (y - ty);
    if (d < best) {
      best = d;
      chosen = i;
    }
  }
  if (chosen < 0) return ToolBarPosition;

  // Dropping on the bar's own side doubles it onto both sides; dropping on
  // one side of a doubled bar keeps the other.
  const int g = ToolBarPosition;
  int result = chosen;
  switch (chosen) {
    // For example, a bar at 0 dropped on 0 doubles to 4, and a doubled bar at 4 dropped on 0's
    // side keeps 2.
    case 0: result = g == 0 ? 4 : g == 4 ? 2 : g == 5 || g == 8 ? 4 : 0; break;
    case 1: result = g == 1 ? 5 : g == 5 ? 3 : g == 4 || g == 8 ? 5 : 1; break;
    case 2: result = g == 2 ? 4 : g == 4 ? 0 : g == 5 || g == 8 ? 4 : 2; break;
    case 3: result = g == 3 ? 5 : g == 5 ? 1 : g == 4 || g == 8 ? 5 : 3; break;
    case 6: result = g == 6 ? 8 : g == 8 ? 7 : g == 4 || g == 5 ? 8 : 6; break;
    case 7: result = g == 7 ? 8 : g == 8 ? 6 : g == 4 || g == 5 ? 8 : 7; break;
    // For positions 9 to 14, dropping on the bar's own place gives 4.
    default: result = g == chosen ? 4 : chosen; break;
  }
  // Only a real change stores the position, lays the bar out again and repaints.
  if (result != ToolBarPosition) {
    ToolBarPosition = result;
    PlaceToolButtons();
    InvalidateBoardRect(FrontImage->Bounds);
  }
  return result;
}

TRect TTmExeDM::InvalidateViewRect(const TRect& rect, bool mark) {
  TRect out = rect;
  // When zoomed, view coordinates are scaled to the front image. For example, with width 1000 and
  // a view at left 200 and width 500, x = 300 maps to 200. The result is widened by 1 on each
  // side.
  if (FrontImage && ViewRect != FrontImage->Bounds && ViewRect.Width() > 0 && ViewRect.Height() > 0) {
    const std::int64_t iw = FrontImage->Width, ih = FrontImage->Height;
    const std::int64_t vw = ViewRect.Width(), vh = ViewRect.Height();
    auto mapX = [&](std::int32_t x) { return Near(iw * (std::int64_t{x} - ViewRect.left) / vw); };
    auto mapY = [&](std::int32_t y) { return Near(ih * (std::int64_t{y} - ViewRect.top) / vh); };
    out = {mapX(rect.left) - 1, mapY(rect.top) - 1, mapX(rect.right) + 1, mapY(rect.bottom) + 1};
  }
  if (mark) {
    DrawingChanged = 1;
    InvalidateBoardRect(out);
  }
  return out;
}

void TTmExeDM::InvalidateStrokeRect(TRect& rect) {
  if (DrawWidth <= 0 || DrawHeight <= 0) return;
  // The margin is 8 drawing pixels in board pixels, plus 2. For example, board width 1600 over
  // drawing width 800 gives 18.
  std::int32_t dx = static_cast<std::int32_t>(BoardWidth * 8.0 / DrawWidth + 2);
  std::int32_t dy = static_cast<std::int32_t>(BoardHeight * 8.0 / DrawHeight + 2);
  if (FrontImage && ViewRect != FrontImage->Bounds && ViewRect.Width() > 0) {
    // For example, a front width of 1000 over a view width of 500 gives a = 2, which triples the
    // margin.
    const std::int32_t a = FrontImage->Width / ViewRect.Width();
    dx *= 1 + a;
    dy *= 1 + a;
  }
  // The caller's rect is widened in place and clamped by Near.
  rect = {Near(std::int64_t{rect.left} - dx), Near(std::int64_t{rect.top} - dy), Near(std::int64_t{rect.right} + dx),
          Near(std::int64_t{rect.bottom} + dy)};
  InvalidateBoardRect(rect);
}
