/*
 * Binds the single engine instance to a board and presents rendered board images. The constructor
 * publishes the instance in TmExeDM and links time-lapse recordings. The destructor frees the page
 * drawing caches without writing them. AttachBoard resets board state to a 1 x 1 placeholder.
 * CarrySelectedPartToPage runs after a page turn and switches the page drawing. ResizeBoard adopts
 * a new size through AdoptBoardSize, then swaps or copies pixels into FrontImage. The pending area
 * is gathered by InvalidateBoardRect and AddDirtyArea, and TakeDirtyArea hands it out and empties
 * it.
 */
#include "board/EngineHost.h"
#include "board/TmExeDM.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

#include "board/TimeLapseLink.h"
#include "board/TmDrawDataCache.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunSelection.h"
#include "storage/VFile.h"

TTmExeDM* TmExeDM = nullptr;

namespace {

// Compares every stored attribute but Child, so a carried part counts as untouched only when none
// of them changed.
bool SameState(const TObjPageState& a, const TObjPageState& b) {
  return a.Alpha == b.Alpha && a.TargetPage == b.TargetPage && a.X == b.X && a.Y == b.Y && a.ScaleX == b.ScaleX &&
         a.ScaleY == b.ScaleY && a.Angle == b.Angle && a.PagePos == b.PagePos;
}

// A part's current attributes as its state on a page of its parent.
TObjPageState CurrentState(TObj* part) {
  TObjPageState state;
  state.Child = part;
  state.Alpha = static_cast<std::int16_t>(part->Alpha);
  state.X = part->X;
  state.Y = part->Y;
  state.ScaleX = part->GetLocalScaleX();
  state.ScaleY = part->GetLocalScaleY();
  state.Angle = part->Angle;
  state.PagePos = part->PagePos;
  return state;
}

}  // namespace

TTmExeDM::TTmExeDM() {
  TmExeDM = this;
  LinkTimeLapseToEngine(true);
  ButtonImages = MakeButtonImages(kButtonImageSheet, kButtonImageSheetSize);
  ButtonAtlas = UnpackButtonAtlas(kPackedButtonAtlas, kPackedButtonAtlasSize);
}

TTmExeDM::~TTmExeDM() {
  FreeDrawDataCaches(true);
  // Only the published instance clears TmExeDM and unlinks the time-lapse, so destroying another
  // instance leaves the live one hooked.
  if (TmExeDM == this) {
    TmExeDM = nullptr;
    LinkTimeLapseToEngine(false);
  }
}

void TTmExeDM::AttachBoard(TObj* board) {
  BoardPart = board;
  if (TPFile* file = board ? board->GetPFile() : nullptr) {
    TVFile stream(file, kConfigStream);
    LoadBoardConfig(stream);
  }
  // The 1 x 1 size and front image make the first ResizeBoard of any other size go through
  // AdoptBoardSize.
  BoardWidth = BoardHeight = 1;
  DrawingChanged = DrawingWritten = 0;
  FrontImage = std::make_unique<TImg>(TRect{0, 0, 1, 1});
  ViewRect = {0, 0, 1, 1};
  // The cached drawings belong to the previous board: never written into
  // this one.
  FreeDrawDataCaches(true);
  DrawSnapshot.clear();
  Stroke.StrokeTrace.clear();
  Stroke.StrokeMask.clear();
  SnapshotWidth = SnapshotHeight = 0;
  SnapshotValid = 0;
  PageDownState = -1;
  RenderToolButtons();
  SetButtonDown(CurrentTool, 1);
  ShowToolButtons(ToolDisplay != 1, false);
}

void TTmExeDM::CarrySelectedPartToPage(TObj* part, int pageLeft) {
  if (!part || part != BoardPart || !FrontImage) return;

  // A part carried onto the page left and not touched there goes again. A
  // carry lasts one turn: afterwards the part stands where it stands, and a
  // later turn never takes it from a page of its own. Nor does a take-back
  // ever remove a part from its last page, which would delete it.
  TObjRef takeBack;
  // Take-back needs all three: the carried part is still a child of the board, its state on
  // pageLeft equals the one recorded at the carry, and it also stands on another page.
  if (TObj* carried = CarriedPart.Get(); carried && carried->Parent == BoardPart)
    if (const TObjPageState* state = carried->GetPageState(pageLeft);
        state && SameState(*state, CarriedState) && carried->IsOnOtherPage(pageLeft))
      takeBack = carried;
  CarriedPart = TObjRef();

  // What is carried is the selected part's ancestor that is a direct child of the board; a
  // selection outside the board carries nothing.
  TObj* top = SelectedPart();
  while (top && top->Parent != BoardPart) top = top->Parent;
  const int page = BoardPart->CurPage;
  if (top && page >= 0 && page < BoardPart->PageCount()) {
    // A part already on the new page is not carried, so CarriedPart stays empty and the next turn
    // takes nothing back.
    if (!top->GetPageState(page)) {
      if (CommToBLinkF) CommToBLinkF->BeforeParentChildChange(top, nullptr);
      std::unique_ptr<TStateList>& states = BoardPart->Pages[page].States;
      if (!states) states = std::make_unique<TStateList>();
      CarriedState = CurrentState(top);
      states->push_back(std::make_unique<TObjPageState>(CarriedState));
      BoardPart->SetChangeFlags(BoardPart->ChangeFlags | kChangedAll);
      CarriedPart = top;
      if (CommToBLinkF) CommToBLinkF->AfterParentChildChange(top, nullptr);
    }
  }
  // Checked again after the carry, so the delete runs only while the part still holds pageLeft and
  // another page.
  if (takeBack && takeBack->GetPageState(pageLeft) && takeBack->IsOnOtherPage(pageLeft))
    takeBack->DeleteFromPage(pageLeft, nullptr);

  InvalidateSnapshot();
  // The old page's pixels are copied before the switch. When the new page has the same plane size,
  // only the pixels that differ are repainted.
  std::vector<std::uint8_t> before;
  if (CurrentDrawDataCache && DrawBuffer)
    before.assign(DrawBuffer, DrawBuffer + static_cast<std::int64_t>(DrawWidth) * DrawHeight);
  const std::int32_t oldWidth = DrawWidth, oldHeight = DrawHeight;
  SaveCurrentDrawData();
  SelectPageDrawData();
  // A stroke mask in use is remade as (h + 2) x w + 4 zero bytes for the new page's plane size.
  if (!Stroke.StrokeMask.empty()) Stroke.StrokeMask.assign(static_cast<std::size_t>(DrawHeight + 2) * DrawWidth + 4, 0);

  RenderPageNumberButton();
  if (ToolButtonsVisible) {
    InvalidateToolButton(ToolButtonCode::PageNumber);
    InvalidateToolButton(ToolButtonCode::PageDown);
  }
  BoardPresenter().SetPending();

  if (!before.empty() && oldWidth == DrawWidth && oldHeight == DrawHeight && DrawBuffer)
    InvalidateDrawingChange(before);
  else
    InvalidateBoardRect(FrontImage->Bounds);
}

int TTmExeDM::GetPenGridSpacing() const {
  if (!IsPenSlot(CurrentTool)) return 0;
  const std::size_t slot = PenSlotIndex(CurrentTool);
  const TPenKind kind = SlotPenKind(slot);
  const int size = PenSize[slot];
  // Snapping applies only to the figure pen and the bucket at sizes 6 and 7. A spacing of 0 or
  // below becomes 1, so a snapping pen never answers 0.
  if ((kind != TPenKind::FigurePen && kind != TPenKind::Bucket) || (size != 6 && size != 7)) return 0;
  return GridStyles[0].Spacing > 0 ? GridStyles[0].Spacing : 1;
}

// ---- Presenting the rendered board ----

void TTmExeDM::ResizeBoard(TImg* source, const TRect& rect, std::int32_t width, std::int32_t height) {
  if (width < 1 || height < 1) return;
  // Inside a paint the presentation is deferred: the area is only marked pending.
  if (PaintNesting != 0) {
    InvalidateBoardRect(rect);
    return;
  }
  TRect area = rect;
  try {
    TPaintNestingHold hold(*this);
    if (width != BoardWidth || height != BoardHeight || !FrontImage) AdoptBoardSize(width, height);
    area = IntersectRects(area, FrontImage->Bounds);
    // Nothing of rect lies on the board; a pass is asked for only when some area is already
    // pending.
    if (area.IsEmpty()) {
      if (DirtyRectValid) BoardPresenter().SetPending();
      return;
    }
    const bool whole = source && source->HasPixels() && rect == FrontImage->Bounds &&
                       source->Width == FrontImage->Width && source->Height == FrontImage->Height;
    if (whole && FrontImage->HasPixels()) {
      // Taken, not copied: a copy would be one more pass over every pixel,
      // and on the first view the first touch of the front image's memory.
      std::swap(FrontImage->Pixels, source->Pixels);
    } else if (source && source->HasPixels() && FrontImage->HasPixels()) {
      // The source's top-left pixel is rect's top-left corner.
      const TRect copy = IntersectRects(
          area, TRect{rect.left, rect.top, rect.left + source->Width, rect.top + source->Height});
      // Front row y takes source row y - rect.top, starting at source column copy.left -
      // rect.left. For rect.top 20, copy row 25 reads source row 5.
      for (std::int32_t y = copy.top; y < copy.bottom; ++y)
        std::memcpy(FrontImage->Pixels + static_cast<std::int64_t>(y) * FrontImage->Width + copy.left,
                    source->Pixels + static_cast<std::int64_t>(y - rect.top) * source->Width + (copy.left - rect.left),
                    static_cast<std::size_t>(copy.Width()) * sizeof(std::uint32_t));
    } else if (!source && ViewRect != FrontImage->Bounds) {
      // With no source and a zoomed view, area is scaled from the front image's size into ViewRect
      // and grown by one pixel each side against truncation. With iw 1000, vw 500, ViewRect.left
      // 100 and area.left 200, the left edge is 100 + 100 - 1 = 199.
      const std::int64_t iw = FrontImage->Width, ih = FrontImage->Height;
      const std::int64_t vw = ViewRect.Width(), vh = ViewRect.Height();
      const TRect mapped{static_cast<std::int32_t>(ViewRect.left + area.left * vw / iw - 1),
                         static_cast<std::int32_t>(ViewRect.top + area.top * vh / ih - 1),
                         static_cast<std::int32_t>(ViewRect.left + area.right * vw / iw + 1),
                         static_cast<std::int32_t>(ViewRect.top + area.bottom * vh / ih + 1)};
      area = IntersectRects(mapped, ViewRect);
    }
  } catch (const std::exception&) {
    // What was presented stays; the area is painted again below.
  }
  InvalidateBoardRect(area);
}

void TTmExeDM::AdoptBoardSize(std::int32_t width, std::int32_t height) {
  // The message pump stays blocked through the whole size change, so no input or timer handler
  // runs between its steps.
  TMessagePumpBlock pumpBlocked;
  const TRect oldBounds = FrontImage ? FrontImage->Bounds : TRect{0, 0, BoardWidth, BoardHeight};
  const TRect oldView = ViewRect;
  BoardWidth = width;
  BoardHeight = height;
  // The old page drawing is written back before SelectPageDrawData brings the entry to the plane
  // size of the new board size.
  SaveCurrentDrawData();
  SelectPageDrawData();
  NewSnapshotBuffers();
  const TRect bounds{0, 0, width, height};
  // A view of the whole old board, or an empty old board (which would divide by zero), becomes the
  // whole new board. Otherwise the view scales with the board: 800 x 600 to 1600 x 1200 turns {0,
  // 0, 400, 300} into {0, 0, 800, 600}.
  if (ViewRect == oldBounds || oldBounds.IsEmpty()) {
    ViewRect = bounds;
  } else {
    const std::int64_t ow = oldBounds.Width(), oh = oldBounds.Height();
    ViewRect = {static_cast<std::int32_t>(ViewRect.left * std::int64_t{width} / ow),
                static_cast<std::int32_t>(ViewRect.top * std::int64_t{height} / oh),
                static_cast<std::int32_t>(ViewRect.right * std::int64_t{width} / ow),
                static_cast<std::int32_t>(ViewRect.bottom * std::int64_t{height} / oh)};
  }
  FrontImage = std::make_unique<TImg>(bounds);
  ViewRect = IntersectRects(ViewRect, bounds);
  SaveDrawSnapshot();
  if (CommToBLinkF) CommToBLinkF->NotifyZoomChange(ViewRect, width, height, BoardPart, oldView);
  PlaceToolButtons();
}

void TTmExeDM::InvalidateBoardRect(const TRect& rect) {
  if (!FrontImage) return;
  const TRect clipped = IntersectRects(rect, FrontImage->Bounds);
  if (clipped.IsEmpty()) return;
  AddDirtyArea(clipped);
  BoardPresenter().SetPending();
}

void TTmExeDM::AddDirtyArea(const TRect& area) {
  // Pieces left while DirtyRectValid was clear are dropped before the first new one joins.
  if (!DirtyRectValid) DirtyPieces.Clear();
  DirtyPieces.Add(area);
  DirtyRectValid = 1;
}

TDirtyPieces TTmExeDM::TakeDirtyArea() {
  DirtyRectValid = 0;
  return std::exchange(DirtyPieces, TDirtyPieces());
}
