// The page's drawing and its background picture turned into image parts,
// one for each cluster of strokes or of opaque pixels.
#include <algorithm>
#include <memory>
#include <vector>

#include "board/EngineHost.h"
#include "board/LayerPixel.h"
#include "board/TmExeDM.h"
#include "board/cut/BlockGrid.h"
#include "board/cut/CutJob.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "script/RunSelection.h"
#include "storage/ImgRawStream.h"

namespace {

// Written into MouseFlags of each new part that is to be draggable; the background conversion
// always uses it, the drawing conversion only when movable is true.
constexpr std::uint8_t kDragMovable = 4;
// Passed to the board's SetChangeFlags once its background has been emptied into parts.
constexpr std::uint8_t kChangedEverything = 0x73;

// The box (right and bottom inclusive) of the pixels in area that belong to
// the cluster taken in grid and that pass has; left above right when none.
template <class Has>
TRect ClusterBox(const TBlockGrid& grid, const TRect& area, Has has) {
  // The box starts inverted (left at area.right, right at area.left - 1) so the first hit sets
  // both edges; if nothing is found, right stays below left, which callers test as "no pixels".
  // For area {0, 0, 8, 8} it starts as {8, 8, -1, -1}.
  TRect box{area.right, area.bottom, area.left - 1, area.top - 1};
  for (std::int32_t y = area.top; y < area.bottom; ++y)
    for (std::int32_t x = area.left; x < area.right; ++x)
      if (grid.Taken(x, y) && has(x, y)) {
        // The comma operator updates both edges in one statement; the same happens on the next
        // line for top and bottom.
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// A new shown image part on the board's current page holding picture.
TObj* NewImagePart(TObj* board, TImg& picture, std::uint8_t drag) {
  // Held as a TObjRef so that a part freed during construction reads as none and yields nullptr.
  TObjRef made = new TObj(board, "Image", kKindImage, board->CurPage);
  if (!made) return nullptr;
  made->RunFlags |= kRunShown;
  made->MouseFlags = drag;
  // The part is sized in picture pixels; callers then scale and place it.
  made->SetSize(picture.Width, picture.Height, nullptr);
  return made.Get();
}

// Reports a new part to the journal link as a replacement of nothing, and only when both the part
// and the link exist.
void Announce(TObj* part) {
  if (part && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, part, -1, nullptr);
}

}  // namespace

// Selecting the page's draw data first makes DrawBuffer, DrawWidth and DrawHeight belong to the
// current page before they are checked.
void TTmExeDM::ConvertDrawingToPart(bool movable) {
  TObj* board = BoardPart;
  SelectPageDrawData();
  if (!board || !DrawBuffer || DrawWidth <= 0 || DrawHeight <= 0 || board->Width <= 0 || board->Height <= 0) return;
  // Reads as none if the board is freed while parts are made; each cluster and the final steps
  // check it.
  TObjRef alive = board;
  if (!DrawingIsEmpty()) DrawingChanged = 1;
  // The snapshot is taken before any ink is moved out, so the drawing as it was can be restored.
  SaveDrawSnapshot();
  const std::int32_t w = DrawWidth, h = DrawHeight;
  // Plane pixels per board unit. With a 1600-wide plane on an 800-wide board, sx is 2 and each
  // part is later scaled by 1/sx = 0.5.
  const double sx = static_cast<double>(w) / board->Width, sy = static_cast<double>(h) / board->Height;
  const double bw = board->Width, bh = board->Height;
  TBlockGrid grid(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = DrawBuffer + static_cast<std::int64_t>(y) * w;
    const std::int32_t gy = TBlockGrid::BlockOf(y);
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t gx = TBlockGrid::BlockOf(x);
      if (grid.Drawn(gx, gy)) {
        // x |= 3 moves to the last column of x's aligned group of four, so the scan resumes at the
        // next group once this block is known to be drawn.
        x |= 3;
        continue;
      }
      if (LayerAlpha(row[x]) == 0) continue;
      // The neighbourhood is marked first, then the block is flagged as drawn so later columns in
      // it are skipped.
      grid.MarkDrawingNeighbourhood(gx, gy);
      grid.SetDrawn(gx, gy);
      x |= 3;
    }
  }
  // The drawn marks only let the scan skip columns; they are cleared before the clusters are
  // walked.
  grid.ClearDrawnMarks();

  TObjRef first;
  // The changed plane lies ChangedPlaneOffset bytes past DrawBuffer, one byte per pixel; a 1 there
  // marks a pixel whose ink was moved out.
  std::uint8_t* changed = DrawBuffer + ChangedPlaneOffset;
  grid.ForEachCluster([&](const TRect& blocks) {
    if (!alive || !DrawBuffer) return;
    // The cluster's rectangle is clipped to the plane before it is scanned.
    const TRect area = IntersectRects(blocks, {0, 0, w, h});
    const auto inked = [&](std::int32_t x, std::int32_t y) {
      return LayerAlpha(DrawBuffer[static_cast<std::int64_t>(y) * w + x]) != 0;
    };
    const TRect box = ClusterBox(grid, area, inked);
    if (box.right < box.left) return;
    TImg picture(box.right - box.left + 1, box.bottom - box.top + 1);
    if (!picture.HasPixels()) return;
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
      for (std::int32_t x = box.left; x <= box.right; ++x) {
        const std::int64_t at = static_cast<std::int64_t>(y) * w + x;
        // Only pixels taken by this cluster and carrying ink are copied; each is then erased from
        // the drawing and marked changed.
        if (!grid.Taken(x, y) || LayerAlpha(DrawBuffer[at]) == 0) continue;
        picture.Pixels[static_cast<std::int64_t>(y - box.top) * picture.Width + (x - box.left)] =
            LayerArgb(DrawBuffer[at]);
        DrawBuffer[at] = 0;
        changed[at] = 1;
      }
    TObjRef part = NewImagePart(board, picture, movable ? kDragMovable : 0);
    if (!part) return;
    // Each setter below may free the part, so every later step first checks the reference again.
    part->SetScaleX(1 / sx);
    if (part) part->SetScaleY(1 / sy);
    // The part is centred on the box, in board units measured from the board's centre, with y
    // pointing up. For example, with sx = 2, box columns 100..299 and a board 800 wide: 399 / 4 -
    // 400 = -300.25.
    if (part) part->SetX((box.left + box.right) / (2 * sx) - bw / 2);
    if (part) part->SetY(-((box.top + box.bottom) / (2 * sy) - bh / 2));
    if (part && part->TypeData) part->TypeData->SetFrameImage(part->CurPage, &picture, nullptr);
    Announce(part.Get());
    // The first part made is the one selected at the end.
    if (!first) first = part;
  });
  // Nothing more happens if the board was freed or replaced while the parts were made.
  if (!alive || BoardPart != board) return;
  SettingsChanged();
  SelectPart(first.Get());
  if (CommToBLinkF) CommToBLinkF->NotifyDrawingChange(board->CurPage, nullptr, nullptr, false);
  BoardPresenter().SetPartsChanged();
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
}

// Merges the stored frame pixels of the current page with its background parts into one picture,
// deletes those parts, and splits the picture's opaque pixels into clustered image parts.
void TTmExeDM::ConvertBackgroundToPart() {
  TObj* board = BoardPart;
  if (!board || board->Width <= 0 || board->Height <= 0) return;
  TObjRef alive = board;
  const int page = board->CurPage;
  TImageObjData* data = board->GetTypeData<TImageObjData>();
  TImg background(board->Width, board->Height);
  if (!background.HasPixels()) return;
  if (TVFile* frame = data ? data->GetFramePixels(page, false) : nullptr)
    ReadRawArea(background, frame, background.Bounds);
  // The unchanged picture is kept so the image-change notice can carry both the old and the new
  // state.
  const TImg old(background);

  // The background parts become part of the picture that is converted.
  std::vector<TObjRef> backgroundParts = PageChildren(board);
  // Drops empty references and every child whose drag mode is 5 or less; only the children left
  // count as background parts.
  std::erase_if(backgroundParts, [](const TObjRef& ref) { return !ref || PartDragMode(*ref.Get()) <= 5; });
  for (const TObjRef& ref : backgroundParts) {
    TObj* part = ref.Get();
    if (!part) continue;
    TImg image(part->GetUnionBounds(board, 1, 1, false));
    if (!image.HasPixels()) continue;
    // Each part is drawn at scale 1 into an image of its own bounds, then laid onto the background
    // at full opacity.
    part->Draw(board, image, -1, 1, 1);
    image.DrawTo(background, image.Bounds, 255);
  }
  // Parts are deleted only after all of them have been drawn in.
  for (const TObjRef& ref : backgroundParts)
    if (TObj* part = ref.Get()) part->DeleteFromPage(page, nullptr);
  if (!alive) return;

  const std::int32_t w = background.Width, h = background.Height;
  const auto opaque = [&](std::int32_t x, std::int32_t y) {
    return (background.Pixels[static_cast<std::int64_t>(y) * w + x] >> 24) != 0;
  };
  TBlockGrid grid(w, h);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (opaque(x, y)) {
        // A pixel counts as opaque when its alpha byte is non-zero; after marking, the rest of its
        // group of four columns is skipped.
        grid.MarkBackgroundNeighbourhood(TBlockGrid::BlockOf(x), TBlockGrid::BlockOf(y));
        x |= 3;
      }

  TObjRef first;
  grid.ForEachCluster([&](const TRect& blocks) {
    if (!alive) return;
    const TRect box = ClusterBox(grid, IntersectRects(blocks, {0, 0, w, h}), opaque);
    if (box.right < box.left) return;
    TImg picture(box.right - box.left + 1, box.bottom - box.top + 1);
    if (!picture.HasPixels()) return;
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
      for (std::int32_t x = box.left; x <= box.right; ++x) {
        std::uint32_t& pixel = background.Pixels[static_cast<std::int64_t>(y) * w + x];
        if (!grid.Taken(x, y) || (pixel >> 24) == 0) continue;
        picture.Pixels[static_cast<std::int64_t>(y - box.top) * picture.Width + (x - box.left)] = pixel;
        pixel = 0;
      }
    TObjRef part = NewImagePart(board, picture, kDragMovable);
    if (!part) return;
    // Integer arithmetic, so halves truncate. With a board 800 wide and box columns 100..299: 399
    // / 2 - 400 = 199 - 400 = -201.
    part->SetX((box.left + box.right) / 2 - board->Width / 2);
    if (part) part->SetY(board->Height / 2 - (box.top + box.bottom) / 2);
    if (part && part->TypeData) part->TypeData->SetFrameImage(part->CurPage, &picture, nullptr);
    Announce(part.Get());
    if (!first) first = part;
  });
  if (!alive) return;
  // The whole background is cleared, including any pixels that no cluster took.
  background.Fill(0);
  if (data) {
    data->SetFrameImage(page, &background, nullptr);
    if (alive && CommToBLinkF) CommToBLinkF->NotifyPartImageChange(board, &background, page, nullptr, &old);
  }
  if (!alive) return;
  // Board-wide change flags, a settings change, selection of the first new part, and a full redraw
  // follow only while the board still exists.
  board->SetChangeFlags(kChangedEverything);
  SettingsChanged();
  SelectPart(first.Get());
  BoardPresenter().SetPartsChanged();
  if (FrontImage) InvalidateBoardRect(FrontImage->Bounds);
}
