// Painting one area of the board: the rendered parts from the front image,
// the page's drawing through the zoom view, the sliding page of a page turn,
// the figure being drawn, tool parts, the selection, the grid, the brush of a
// stroke in progress and the tool buttons.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "board/EngineHost.h"
#include "board/Overlays.h"
#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "net/Net.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/Connector.h"
#include "model/ObjPageState.h"
#include "script/RunSelection.h"

namespace {

// The top two bits of a drawing byte are its alpha level (0 to 3), and each colour channel has two
// bits of its own: channel 0 is bits 0–1 and ends up in red, channel 1 is bits 2–3, and channel 2
// is bits 4–5.
int AlphaLevel(std::uint8_t b) { return b >> 6; }
int ChannelLevel(std::uint8_t b, int channel) { return b >> (2 * channel) & 3; }

// The drawing layer's composition of one byte over an image pixel.
void ComposeByte(std::uint32_t& pixel, std::uint8_t b) {
  // Levels scale by 85, so the alpha can only be 0, 85, 170 or 255; a byte whose alpha level is 0
  // leaves the pixel untouched.
  const std::uint32_t a = AlphaLevel(b) * 85u;
  if (a == 0) return;
  const std::uint32_t r = ChannelLevel(b, 0) * 85u, g = ChannelLevel(b, 1) * 85u, bl = ChannelLevel(b, 2) * 85u;
  const std::uint32_t old = pixel >> 24;
  // A fully opaque byte, or an empty pixel underneath, takes the byte's colour outright, with the
  // byte's own alpha.
  if (a == 255 || old == 0) {
    pixel = a << 24 | r << 16 | g << 8 | bl;
    return;
  }
  // Blends with a weight of a/256, so a never reaches full strength here. Example: a = 85 over an
  // old red of 255 with a new red of 0 gives (255 × 171) >> 8 = 170.
  const std::uint32_t mr = ((pixel >> 16 & 0xFF) * (256 - a) + r * a) >> 8;
  const std::uint32_t mg = ((pixel >> 8 & 0xFF) * (256 - a) + g * a) >> 8;
  const std::uint32_t mb = ((pixel & 0xFF) * (256 - a) + bl * a) >> 8;
  // The result keeps the larger of the two alphas, so a translucent stroke never makes an opaque
  // pixel see-through.
  pixel = std::max(a, old) << 24 | mr << 16 | mg << 8 | mb;
}

// The brush layer: opaque bytes replace, translucent ones blend to opaque.
void ComposeBrushByte(std::uint32_t& pixel, std::uint8_t b) {
  const std::uint32_t a = AlphaLevel(b) * 85u;
  if (a == 0) return;
  const std::uint32_t r = ChannelLevel(b, 0) * 85u, g = ChannelLevel(b, 1) * 85u, bl = ChannelLevel(b, 2) * 85u;
  // Unlike ComposeByte, any blend over a pixel that already has alpha comes out fully opaque.
  if (a == 255) {
    pixel = 0xFF000000 | r << 16 | g << 8 | bl;
  } else if (pixel >> 24 == 0) {
    pixel = a << 24 | r << 16 | g << 8 | bl;
  } else {
    const std::uint32_t mr = ((pixel >> 16 & 0xFF) * (256 - a) + r * a) >> 8;
    const std::uint32_t mg = ((pixel >> 8 & 0xFF) * (256 - a) + g * a) >> 8;
    const std::uint32_t mb = ((pixel & 0xFF) * (256 - a) + bl * a) >> 8;
    pixel = 0xFF000000 | mr << 16 | mg << 8 | mb;
  }
}

// A sample of the plane: the weight of its alpha and its colour levels x 85.
struct TSample {
  // Single gives 0, 256, 512 or 768; Pair gives the two alpha levels weighted by fractions summing
  // to 256. Either way the weight stays between 0 and 768.
  std::int64_t Weight = 0;
  std::int64_t Colour[3] = {0, 0, 0};
};

TSample Single(std::uint8_t b) {
  TSample s;
  s.Weight = AlphaLevel(b) * 256;
  for (int c = 0; c < 3; ++c) s.Colour[c] = ChannelLevel(b, c) * 85;
  return s;
}

// fx is the right byte's share out of 256. The colour is averaged by alpha weight, so a
// transparent neighbour thins the alpha without darkening the colour. Example: left at full alpha,
// right transparent, fx = 128: w0 = 384, w1 = 0, so the colour is the left byte's own.
TSample Pair(std::uint8_t left, std::uint8_t right, std::int64_t fx) {
  TSample s;
  const std::int64_t w0 = AlphaLevel(left) * (256 - fx), w1 = AlphaLevel(right) * fx;
  s.Weight = w0 + w1;
  // When both bytes are transparent, the weight and colours stay 0, which avoids a division by
  // zero.
  if (s.Weight != 0)
    for (int c = 0; c < 3; ++c)
      s.Colour[c] = (ChannelLevel(left, c) * 85 * w0 + ChannelLevel(right, c) * 85 * w1) / s.Weight;
  return s;
}

// Whether the plane's rows [first, end) are known zeros without reading
// them. Reading a plane nobody drew on would fault each of its pages in (most
// of the first paint of a blank board) and would end, for good, what the
// untouched plane saves elsewhere (its snapshot, its resizing).
bool PlaneRowsBlank(TTmDrawDataCache* entry, const std::uint8_t* plane, std::int64_t first, std::int64_t end) {
  // Only the cache's own colour plane can be vouched for; for any other buffer this returns false,
  // and the rows are read.
  return entry && entry->HasPlane() && plane == entry->ColourPlane() && entry->RowsUntouched(first, end);
}

}  // namespace

void ComposeScaledPlane(TImg& target, const TRect& area, const std::uint8_t* plane, std::int32_t planeWidth,
                        std::int32_t planeHeight, const TPlaneSteps& steps) {
  // Positions are products of a window coordinate and a 15-bit step: they
  // take 64 bits for large boards, far views and strong zoom.
  const std::int64_t w = planeWidth, h = planeHeight;
  // The out pointer is offset by the target's bounds, so out[x] is indexed by the window x
  // directly.
  const TRect& tb = target.Bounds;
  for (std::int64_t y = area.top; y < area.bottom; ++y) {
    // 32768 is 1.0 in these 15-bit fixed-point steps; the integer part picks the plane row and the
    // remainder is the fraction.
    const std::int64_t vy = y * steps.StepY;
    const std::int64_t sy = vy / 32768 + steps.OffsetY;
    // Rows past the plane's end stop the loop, while rows above the plane are only skipped.
    if (sy >= h) break;
    if (sy < 0) continue;
    // The vertical fraction (0–255) is used only when shrinking and a row below exists. Example:
    // StepY = 49152 (1.5) and y = 1 give vy % 32768 = 16384, so fy = 128.
    const std::int64_t fy = steps.StepY > 32768 && sy < h - 1 ? (vy % 32768) >> 7 : 0;
    const std::uint8_t* row = plane + sy * w;
    std::uint32_t* out = target.Pixels + (y - tb.top) * target.Width - tb.left;
    for (std::int64_t x = area.left; x < area.right; ++x) {
      const std::int64_t vx = x * steps.StepX;
      const std::int64_t sx = vx / 32768 + steps.OffsetX;
      if (sx >= w || sx < 0) continue;
      // On the plane's last row the missing row below counts as transparent.
      const bool below = sy + 1 < h;
      const std::uint8_t p00 = row[sx];
      const std::uint8_t p10 = below ? row[sx + w] : 0;
      TSample top, bottom;
      // Horizontal blending happens only when shrinking and a right neighbour exists; otherwise
      // the nearest byte is used.
      if (steps.StepX > 32768 && sx < w - 1) {
        const std::int64_t fx = (vx % 32768) >> 7;
        const std::uint8_t p01 = row[sx + 1], p11 = below ? row[sx + w + 1] : 0;
        // 0xC0 masks the alpha bits: if all four bytes are transparent, nothing is drawn.
        if (((p00 | p01 | p10 | p11) & 0xC0) == 0) continue;
        top = Pair(p00, p01, fx);
        bottom = Pair(p10, p11, fx);
      } else {
        // Without blending, the bottom sample stays at zero weight unless a vertical fraction is
        // in use.
        top = Single(p00);
        if (fy != 0) bottom = Single(p10);
      }
      // These are the vertical weights; the total can reach 768 × 256 = 196608.
      const std::int64_t d = top.Weight * (256 - fy), hw = bottom.Weight * fy;
      if (d + hw == 0) continue;
      std::uint32_t colour[3];
      for (int c = 0; c < 3; ++c)
        colour[c] = static_cast<std::uint32_t>((top.Colour[c] * d + bottom.Colour[c] * hw) / (d + hw));
      // Divides back to 0–255 with rounding. A single opaque byte gives (196608 + 384) / 768 =
      // 256, which counts as opaque; alpha level 1 gives 65536 → 85, matching ComposeByte.
      const std::int64_t a = (d + hw + 384) / 768;
      if (a == 0) continue;
      std::uint32_t& pixel = out[x];
      // Composes the sample the same way ComposeByte does, opaque, onto an empty pixel, or
      // blended.
      if (a >= 255) {
        pixel = 0xFF000000 | colour[0] << 16 | colour[1] << 8 | colour[2];
      } else if (pixel >> 24 == 0) {
        pixel = static_cast<std::uint32_t>(a) << 24 | colour[0] << 16 | colour[1] << 8 | colour[2];
      } else {
        const auto ua = static_cast<std::uint32_t>(a);
        const std::uint32_t mr = ((pixel >> 16 & 0xFF) * (256 - ua) + colour[0] * ua) >> 8;
        const std::uint32_t mg = ((pixel >> 8 & 0xFF) * (256 - ua) + colour[1] * ua) >> 8;
        const std::uint32_t mb = ((pixel & 0xFF) * (256 - ua) + colour[2] * ua) >> 8;
        pixel = std::max(ua, pixel >> 24) << 24 | mr << 16 | mg << 8 | mb;
      }
    }
  }
}

TPlaneSteps PlaneSteps(const TRect& view, std::int32_t boardWidth, std::int32_t boardHeight,
                       std::int32_t planeWidth, std::int32_t planeHeight) {
  TPlaneSteps steps;
  // With no board size, the default steps map plane positions 1:1 with no offset.
  if (boardWidth <= 0 || boardHeight <= 0) return steps;
  const std::int64_t bw = boardWidth, bh = boardHeight;
  // round(v x plane x 32768 / board²), halves up.
  auto step = [](std::int64_t v, std::int64_t plane, std::int64_t board) {
    // The view is in board pixels and the window spans the board. Example: a board of 1000, a
    // plane of 1000 and a full view give 32768 (1:1); a 500-wide view gives 16384, so each plane
    // byte covers two window pixels.
    const std::int64_t num = v * plane * 32768, den = board * board;
    return (2 * num + den) / (2 * den);
  };
  steps.StepX = step(view.Width(), planeWidth, bw);
  steps.StepY = step(view.Height(), planeHeight, bh);
  // The view's origin is converted into plane units and truncated. Example: left 200, plane 500,
  // board 1000 gives 100.
  steps.OffsetX = view.left * std::int64_t{planeWidth} / bw;
  steps.OffsetY = view.top * std::int64_t{planeHeight} / bh;
  return steps;
}

TPaintNestingHold::TPaintNestingHold(TTmExeDM& engine) : Engine(engine) {
  // While PaintNesting is non-zero, PaintBoard only records its area as dirty, so paints cannot
  // run inside one another.
  ++Engine.PaintNesting;
  BlockMessagePump();
}

TPaintNestingHold::~TPaintNestingHold() {
  // Undoes the constructor's steps in reverse order.
  UnblockMessagePump();
  --Engine.PaintNesting;
}

// Each piece is painted in turn. Only the image of the last piece that was painted into its own
// image is returned; pieces painted straight into the window picture return nothing.
std::unique_ptr<TImg> TTmExeDM::PaintDirtyRect() {
  if (!DirtyRectValid) return nullptr;
  const TDirtyPieces area = TakeDirtyArea();
  std::unique_ptr<TImg> last;
  for (const TRect& piece : area.Pieces())
    if (std::unique_ptr<TImg> painted = PaintBoard(piece)) last = std::move(painted);
  return last;
}

std::unique_ptr<TImg> TTmExeDM::PaintBoard(const TRect& rect) {
  if (!BoardPart || !FrontImage || !FrontImage->HasPixels() || !DrawBuffer) return nullptr;
  const TRect area = IntersectRects(rect, FrontImage->Bounds);
  if (area.IsEmpty()) return nullptr;
  // A paint asked for while another is running is deferred into the dirty area.
  if (PaintNesting != 0) {
    AddDirtyArea(area);
    return nullptr;
  }

  std::unique_ptr<TImg> painted;
  {
    TPaintNestingHold hold(*this);
    if (FacesOutdated) {
      FacesOutdated = 0;
      RenderToolButtons();
      RenderPageNumberButton();
      PageDownState += 100;
    }
    UpdatePageDownButton();
    // A pending dirty region that lies wholly inside this area is covered by this paint, so the
    // pending flag clears.
    if (DirtyRectValid) {
      const TRect waiting = DirtyPieces.Bounds();
      if (IntersectRects(waiting, area) == waiting) DirtyRectValid = 0;
    }

    const bool scaled = DrawWidth != BoardWidth || DrawHeight != BoardHeight ||
                        ViewRect != TRect{0, 0, BoardWidth, BoardHeight};
    const TPlaneSteps steps = PlaneSteps(ViewRect, BoardWidth, BoardHeight, DrawWidth, DrawHeight);

    // The whole window anew is painted straight into the window's picture.
    TImg* direct = BoardPresenter().BoardPictureFor(area);
    // Otherwise the area gets its own image, which is returned to the caller.
    if (!direct) painted = std::make_unique<TImg>(area);
    TImg& t = direct ? *direct : *painted;
    // Returning here still runs the hold's destructor, which undoes the nesting.
    if (!t.HasPixels()) return nullptr;
    const bool turning = PaintPageTurn(t, area);
    if (!turning) {
      const TRect& fb = FrontImage->Bounds;
      // Copies each row of the rendered front image into t; t's first pixel is taken to be area's
      // top-left.
      for (std::int32_t y = area.top; y < area.bottom; ++y)
        std::copy_n(FrontImage->Pixels + std::int64_t{y - fb.top} * FrontImage->Width + (area.left - fb.left),
                    area.Width(), t.Pixels + std::int64_t{y - area.top} * t.Width);
      // The rows of the plane the area reads; the scaled view also reads the
      // row below each.
      const std::int64_t firstRow =
          std::max<std::int64_t>(0, scaled ? std::int64_t{area.top} * steps.StepY / 32768 + steps.OffsetY : area.top);
      // The last row's plane row, plus one for the exclusive end and one for the row below it that
      // blending reads.
      const std::int64_t endRow = std::min<std::int64_t>(
          DrawHeight, scaled ? std::int64_t{area.bottom - 1} * steps.StepY / 32768 + steps.OffsetY + 2 : area.bottom);
      // Where nothing is drawn the parts show as rendered.
      const bool blank = firstRow >= endRow || PlaneRowsBlank(CurrentDrawDataCache, DrawBuffer, firstRow, endRow);
      // With no zoom the plane maps byte for byte onto the pixels, limited to the plane's size.
      if (!blank && !scaled) {
        for (std::int32_t y = area.top; y < area.bottom && y < DrawHeight; ++y)
          for (std::int32_t x = area.left; x < area.right && x < DrawWidth; ++x)
            ComposeByte(t.Pixels[std::int64_t{y - area.top} * t.Width + (x - area.left)],
                        DrawBuffer[std::int64_t{y} * DrawWidth + x]);
      } else if (!blank) {
        ComposeScaledPlane(t, area, DrawBuffer, DrawWidth, DrawHeight, steps);
      }
    }
    bool connectors = false;
    // The style is chosen before PaintParts because it also decides whether connectors are drawn.
    const int gridStyle = ChooseGridStyle(connectors);
    PaintParts(t, area, turning, connectors && !turning);
    if (!turning && CommToBLinkF) CommToBLinkF->DrawPlaybackPointers(t, area);
    if (!turning && NetF) NetF->DrawRemotePointers(t, area);
    if (!turning) PaintGrid(t, area, gridStyle);
    // The brush layer is used only when it holds a full plane, and it is sampled at the nearest
    // byte, with no blending.
    if (!turning && BrushTarget.size() >= static_cast<std::size_t>(DrawWidth) * DrawHeight) {
      for (std::int32_t y = area.top; y < area.bottom; ++y)
        for (std::int32_t x = area.left; x < area.right; ++x) {
          const std::int64_t sx = scaled ? std::int64_t{x} * steps.StepX / 32768 + steps.OffsetX : x;
          const std::int64_t sy = scaled ? std::int64_t{y} * steps.StepY / 32768 + steps.OffsetY : y;
          if (sx < 0 || sy < 0 || sx >= DrawWidth || sy >= DrawHeight) continue;
          ComposeBrushByte(t.Pixels[std::int64_t{y - area.top} * t.Width + (x - area.left)],
                           BrushTarget[sy * DrawWidth + sx]);
        }
    }
    PaintToolButtonFaces(t, area);
    PaintQuickButtons(t, area);
    PaintSoftKeyboard(t, area);
    BoardPresenter().PaintBoardImage(t, area);
  }
  // Runs after the hold is released: if a dirty region is still pending, such as one added during
  // this paint, the presenter is asked for another pass.
  if (DirtyRectValid) BoardPresenter().SetPending();
  return painted;
}

bool TTmExeDM::PaintPageTurn(TImg& t, const TRect& area) const {
  if (PointerMode != TPointerMode::PageTurn || PageTurn.Direction == -1 || !PageTurnImage || !FrontImage)
    return false;
  const double moved = PageTurn.DragPos - PageTurn.PosAtPress;
  // A drag of less than a hundredth of a width counts as no turn, and the normal paint runs.
  if (moved > -0.01 && moved < 0.01) return false;
  const std::int64_t w = FrontImage->Width;
  if (PageTurnImage->Width != w || PageTurnImage->Height != FrontImage->Height) return false;
  // Example: w = 1000 and moved = 0.25 give a shift of 250. With direction 1, x = 800 reads u =
  // 1050, which is column 50 of the turn image.
  const auto shift = static_cast<std::int64_t>(static_cast<double>(w) * moved);
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::int64_t row = std::int64_t{y} * w;
    std::uint32_t* out = t.Pixels + std::int64_t{y - area.top} * t.Width;
    for (std::int32_t x = area.left; x < area.right; ++x) {
      const std::int64_t u = x + shift;
      std::uint32_t value = 0;
      if (PageTurn.Direction == 1)
        value = u < w ? (u >= 0 ? FrontImage->Pixels[row + u] : 0) : (u - w < w ? PageTurnImage->Pixels[row + u - w] : 0);
      else
        value = u < 0 ? (u + w >= 0 ? PageTurnImage->Pixels[row + u + w] : 0) : (u < w ? FrontImage->Pixels[row + u] : 0);
      out[x - area.left] = value;
    }
  }
  // A turn replaces the front image, the drawing, the pointers, the grid and the brush in
  // PaintBoard.
  return true;
}

void TTmExeDM::PaintParts(TImg& t, const TRect& area, bool turning, bool connectors) {
  const TBoardViewport& view = BoardWindowMapping().Viewport();
  const double sx = view.BoardScaleX, sy = view.BoardScaleY;
  // Parts draw in board coordinates: the image's bounds move by the board
  // origin for the call.
  const TRect shifted = view.ClientToImage(area);
  // This must be restored at the end, because the painters after PaintParts take t with area as
  // its bounds.
  t.Bounds = shifted;
  const int page = BoardPart->CurPage;
  // The page's parts, gathered only for the overlays that frame them: a
  // stroke's paint shows none of those.
  std::vector<TObj*> pageParts;
  bool gathered = false;
  // The page's parts are gathered only once, on first use, and shared by all the overlays below;
  // states or children that are null are skipped.
  auto parts = [&]() -> const std::vector<TObj*>& {
    if (gathered) return pageParts;
    gathered = true;
    if (page >= 0 && page < BoardPart->PageCount() && BoardPart->Pages[page].States)
      for (const auto& state : *BoardPart->Pages[page].States)
        if (state && state->Child) pageParts.push_back(state->Child);
    return pageParts;
  };
  auto frame = [&](TObj* part, int style, int size) {
    TPartTransform transform;
    const TRect bounds = part->CalcBounds(BoardPart, sx, sy, &transform);
    const TRect clip = IntersectRects(shifted, bounds);
    if (!clip.IsEmpty()) part->DrawEditFrame(t, clip, transform, BoardPart, style, size, 0, 0);
  };
  auto drawPart = [&](TObj* part, const TRect& bounds, const TPartTransform& transform) {
    const TRect clip = IntersectRects(shifted, bounds);
    if (!clip.IsEmpty()) part->DrawPart(t, clip, transform, BoardPart, sx, sy);
  };

  // A captured backdrop picture on a see-through page in full screen shows
  // its frame, so that it can be found and moved.
  if (!turning && BoardPart->GetPageBackground(page) == 1 && WindowState().WindowMode() == 2)
    for (TObj* part : parts())
      if ((part->MouseFlags & 0x0F) == 7) {
        frame(part, 11, -12);
        // Only the first matching part gets a frame.
        break;
      }
  if (TObj* figure = Figure.InProgress()) {
    TPartTransform transform;
    const TRect bounds = figure->CalcBounds(BoardPart, sx, sy, &transform);
    drawPart(figure, bounds, transform);
  }
  // Tool parts are drawn with the bounds and transform stored in their list entries; entries whose
  // part is gone are skipped.
  for (const TShownPartItem& item : BoardPresenter().ToolPartList())
    if (TObj* part = item.Part.Get()) drawPart(part, item.Bounds, item.Transform);
  if (!turning && CutterTint != 0)
    for (TObj* part : parts()) frame(part, 5, -4);
  if (!turning && SelectedPart() && SelectedPart() != BoardPart) {
    int handleWidth = 0, handleHeight = 0;
    SelectedPart()->GetEditFrameRect(&t, BoardPart, sx, sy, handleWidth, handleHeight);
  }
  if (connectors)
    for (TObj* part : parts()) {
      TPartTransform transform;
      // The bounds are discarded; the call is made only for the transform the connectors need.
      part->CalcBounds(BoardPart, sx, sy, &transform);
      for (std::size_t n = 0; n < part->Connectors.size(); ++n)
        part->DrawConnector(&t, static_cast<int>(n), transform, sx);
    }
  t.Bounds = area;
}

void TTmExeDM::PaintToolButtonFaces(TImg& t, const TRect& area) const {
  if (!ToolButtonsVisible) return;
  // The count is clamped to the arrays' size.
  const int count = std::clamp(ButtonCount, 0, kMaxToolButtons);
  for (int i = 0; i < count; ++i) {
    // Each button has two faces, up at 2i and down at 2i + 1.
    const TImg* face = ButtonFaces[2 * i + (ButtonDown[i] ? 1 : 0)].get();
    if (!face || !face->HasPixels()) continue;
    for (int side = 0; side < 2; ++side) {
      // Each face is drawn into both of the button's rectangles, each with its own transform.
      const TRect clip = IntersectRects(area, side == 0 ? ButtonRects[i] : ButtonRectsAlt[i]);
      if (clip.IsEmpty()) continue;
      const TSlotTransform& at = side == 0 ? SlotTransforms[i] : SlotTransformsAlt[i];
      face->DrawTransformedTo(t, clip, at.Inverse, ToolTransparency, face->Bounds.left, face->Bounds.top);
    }
  }
}
