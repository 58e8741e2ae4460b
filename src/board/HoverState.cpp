// What the pointer hovers over (a part the tool acts on, or ink), the image
// a page turn slides in, and noticing when the view becomes zoomed.

#include <algorithm>
#include <cstdint>

#include "board/BackdropFreezer.h"
#include "board/EngineHost.h"
#include "core/Clock.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "storage/ContainerFormat.h"
#include "storage/PFile.h"

namespace {

// The board's stored colour, made fully opaque.
std::uint32_t BoardColour(const TObj* board) {
  return ContainerFormat::BoardColour(board->GetPFile()) | 0xFF000000u;
}

// Blends a frame colour (0x00RRGGBB) at opacity f over a pixel.
void BlendFrame(std::uint32_t& pixel, std::uint32_t colour, std::int64_t f) {
  // The result takes the larger of the two alphas. Each channel is the alpha-weighted average of
  // the pixel and the frame; when both alphas are 0, the pixel is left unchanged.
  const std::int64_t e = pixel >> 24;
  if (e + f == 0) return;
  std::uint32_t out = static_cast<std::uint32_t>(std::max(e, f)) << 24;
  for (int shift : {16, 8, 0}) {
    const std::int64_t p = pixel >> shift & 0xFF, c = colour >> shift & 0xFF;
    out |= static_cast<std::uint32_t>((f * c + e * p) / (e + f)) << shift;
  }
  pixel = out;
}

}  // namespace

// Records the pointer's position and the time it last moved. It then decides PartHover and
// DrawingHover from the tool, the selection, the zoom and any ink near the pointer.
void TTmExeDM::PointerHover(std::int32_t x, std::int32_t y, TObj* part, THitZone hitZone) {
  if (x != PointerX || y != PointerY) PointerMoveTime = MillisecondsOfDay();
  PointerX = x;
  PointerY = y;
  // Without a board image or a board size, only whether a part lies under the pointer counts.
  if (!FrontImage || BoardWidth == 0 || BoardHeight == 0) {
    PartHover = part != nullptr;
    DrawingHover = 0;
    return;
  }
  if (Figure.InProgress()) {
    PartHover = DrawingHover = 0;
    return;
  }
  // A tool button under the visible tool bar clears both hovers and ends the decision.
  auto onBar = [&] {
    if (!ToolButtonsVisible || ToolButtonAt(x, y) == ToolButtonCode::None) return false;
    PartHover = DrawingHover = 0;
    return true;
  };
  TObj* selected = SelectedPart();
  // The view counts as zoomed whenever it differs from the image's bounds.
  const bool zoomed = ViewRect != FrontImage->Bounds;
  const std::int64_t iw = FrontImage->Width, ih = FrontImage->Height;
  const std::int64_t vw = ViewRect.Width(), vh = ViewRect.Height();
  // A window point in the drawing plane, through the view when zoomed.
  auto toPlane = [&](std::int64_t& px, std::int64_t& py) {
    std::int64_t bx = x, by = y;
    if (zoomed) {
      // For example, a view from 100 to 300 (vw = 200) in an image 400 wide maps x = 200 to 100 +
      // 200 × 200 / 400 = 200. The result is then scaled from board to plane pixels.
      bx = ViewRect.left + vw * x / iw;
      by = ViewRect.top + vh * y / ih;
    }
    px = bx * DrawWidth / BoardWidth;
    py = by * DrawHeight / BoardHeight;
  };

  const bool eraser = CurrentTool == ToolButtonCode::Eraser, pen = IsPenSlot(CurrentTool);
  if ((eraser || pen) && DrawBuffer) {
    DrawingHover = 0;
    if (onBar()) return;
    PartHover = 0;
    const bool onCell = hitZone == THitZone::TableCell;
    // With a selection, any part under the pointer counts as hovered. Without one, a part counts
    // only if it takes the mouse or the pointer is on a table cell.
    if (part) PartHover = selected || part->GetActiveMouseMode() != 0 || onCell;
    const bool acts = part && (part->GetActiveMouseMode() != 0 || onCell);
    if (((eraser || selected) && PartHover && acts) || (pen && !selected && PartHover)) return;
    if (selected && PartHover && selected->Contains(part)) return;
    // When zoomed with no part hovered, the drawing counts as hovered without searching for ink.
    if (zoomed && !PartHover) {
      DrawingHover = 1;
      return;
    }
    // Ink within a button's width of the pointer counts as hovering on it.
    const std::int32_t count = std::clamp(ButtonCount, 0, kMaxToolButtons);
    // The search radius is the second tool button's width, in plane pixels. With fewer than two
    // buttons it is 0, and only the pointer's own pixel is tested.
    std::int64_t r = count >= 2 ? std::int64_t{ButtonRects[1].Width()} * DrawWidth / BoardWidth : 0;
    if (zoomed && iw > 0) r = vw * r / iw;
    std::int64_t px = 0, py = 0;
    toPlane(px, py);
    for (std::int64_t sy = std::max<std::int64_t>(0, py - r); sy <= std::min<std::int64_t>(DrawHeight - 1, py + r); ++sy)
      for (std::int64_t sx = std::max<std::int64_t>(0, px - r); sx <= std::min<std::int64_t>(DrawWidth - 1, px + r);
           ++sx) {
        if ((sx - px) * (sx - px) + (sy - py) * (sy - py) > r * r) continue;
        // A layer byte with either of its top two bits set counts as ink.
        if (DrawBuffer[sy * DrawWidth + sx] & 0xC0) {
          PartHover = 0;
          DrawingHover = 1;
          return;
        }
      }
    return;
  }
  // Arrow tool with nothing selected: when zoomed, ink under the pointer (byte 64 or above) clears
  // the part hover.
  if (CurrentTool == ToolButtonCode::Arrow && DrawBuffer && !selected) {
    PartHover = part != nullptr;
    DrawingHover = 0;
    if (onBar() || !zoomed) return;
    std::int64_t px = 0, py = 0;
    toPlane(px, py);
    if (px < 0 || py < 0 || px >= DrawWidth || py >= DrawHeight || DrawBuffer[py * DrawWidth + px] < 64) return;
    PartHover = DrawingHover = 0;
    return;
  }
  // Any other tool always hovers the drawing; a part counts only for the eraser or the arrow. The
  // tool bar check runs last so that it can clear both.
  PartHover = part && (eraser || CurrentTool == ToolButtonCode::Arrow);
  DrawingHover = 1;
  onBar();
}

// Starts a page-turn drag. It composes the current page into FrontImage and draws the neighbouring
// page into PageTurnImage. It then frames the current page to show that it is turning.
void TTmExeDM::BeginPageTurnDrag(std::int32_t x, std::int32_t y, int direction) {
  if (!FrontImage || !BoardPart) return;
  // Turned forward, a see-through page keeps what showed behind it.
  if (direction != 2) {
    BackdropFreezer().FreezeCurrentPage();
    // The freezer may drop the image or the board, so both are checked again.
    if (!FrontImage || !BoardPart) return;
  }
  PageTurn.Direction = direction == 2 ? 2 : 1;
  PageTurn.Start = {x, y};
  PointerMode = TPointerMode::PageTurn;
  SaveCurrentDrawData();

  const std::int32_t w = FrontImage->Width, h = FrontImage->Height;
  // The page-turn image is reused only while its size matches the board image.
  if (!PageTurnImage || PageTurnImage->Width != w || PageTurnImage->Height != h)
    PageTurnImage = std::make_unique<TImg>(TRect{0, 0, w, h});
  if (!PageTurnImage->HasPixels()) return;
  // Board units to image pixels; a board size of 0 falls back to a scale of 1.
  const double sx = BoardPart->Width > 0 ? static_cast<double>(w) / BoardPart->Width : 1;
  const double sy = BoardPart->Height > 0 ? static_cast<double>(h) / BoardPart->Height : 1;

  const int a = BoardPart->CurPage;
  const int b = PageTurn.Direction == 1 ? a + 1 : a - 1;
  const bool transparent = WindowState().TransparentBoard();
  const bool seeThrough = transparent && BoardPart->GetPageBackground(a) == 1;
  // A page index past either end leaves the page-turn image filled only with the background, or
  // with transparency on a see-through page.
  const bool neighbourExists = b >= 0 && b < BoardPart->PageCount();
  const bool neighbourSeeThrough = transparent && neighbourExists && BoardPart->GetPageBackground(b) == 1;
  const std::uint32_t background = BoardColour(BoardPart);

  ComposeDrawData(*FrontImage, a);
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  if (TObj* selected = SelectedPart(); selected && selected != BoardPart) {
    const TRect bounds = FrontImage->Bounds;
    // The edit frame is drawn with the image's bounds in image coordinates; the bounds are
    // restored right after.
    FrontImage->Bounds = view.ClientToImage(bounds);
    int handleWidth = 0, handleHeight = 0;
    selected->GetEditFrameRect(FrontImage.get(), BoardPart, view.BoardScaleX, view.BoardScaleY, handleWidth,
                               handleHeight);
    FrontImage->Bounds = bounds;
  }

  if (neighbourExists) {
    PageTurnImage->Fill(neighbourSeeThrough ? 0 : background);
    // The board draws with its centre at the image's origin.
    PageTurnImage->Bounds = {-(w / 2), -(h / 2), w - w / 2, h - h / 2};
    BoardPart->Draw(BoardPart, *PageTurnImage, b, sx, sy);
    PageTurnImage->Bounds = {0, 0, w, h};
  } else {
    PageTurnImage->Fill(seeThrough ? 0 : background);
  }

  // A frame around the current page shows that it is being turned.
  const TGridRow& style = GridStyles[14];
  const std::int64_t f = style.Transparency;
  if (w < 25 || h < 25 || f == 0) return;
  const std::uint32_t outer = static_cast<std::uint32_t>(style.Color1) & 0xFFFFFF;
  const std::uint32_t inner = static_cast<std::uint32_t>(style.Color2) & 0xFFFFFF;
  for (std::int32_t py = 0; py < h; ++py)
    for (std::int32_t px = 0; px < w; ++px) {
      // Edge is the distance to the nearest border. Distances 0 to 3 take the outer colour and 4
      // to 7 the inner one.
      const std::int32_t edge = std::min({px, py, w - 1 - px, h - 1 - py});
      if (edge >= 8) {
        // Interior pixels are skipped by jumping to w − 9, so the loop resumes at w − 8. For
        // example, with w = 100, px = 8 jumps to 91, the loop moves it to 92, and edge 7 is
        // blended.
        px = std::max(px, w - 9);
        continue;
      }
      BlendFrame(FrontImage->Pixels[std::int64_t{py} * w + px], edge < 4 ? outer : inner, f);
    }
}

// ZoomCaptured returns to 0 whenever the view is not zoomed. On the first zoomed call it becomes
// 1; any other nonzero value is kept.
void TTmExeDM::UpdateZoomState() {
  if (!FrontImage || ViewRect == FrontImage->Bounds) {
    ZoomCaptured = 0;
    return;
  }
  if (ZoomCaptured == 0) ZoomCaptured = 1;
}
