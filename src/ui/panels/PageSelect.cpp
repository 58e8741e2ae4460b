/*
 * Drives the page-list window: a strip of page thumbnails laid out in ZoomRows rows or columns
 * along one scroll axis. Three lists indexed by page (Thumbnails, PageIds, Marked) hold each
 * cached picture, the page's id and a stale flag. Change notifications only set marks.
 * UpdateThumbnails, called each tick, renders one marked page per call in round-robin order.
 * PaintArea composes cells and the current page's frame for the window given to SetPageListWindow.
 * Pointer handlers pick a page, scroll the strip or drag the view frame, and the zoom and
 * visibility are stored in the engine's page-list state.
 */
#include "ui/panels/PageSelect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Img.h"
#include "journal/CommToBLink.h"
#include "model/FittedDrawing.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"
#include "storage/DrawData.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/EditPages.h"
#include "ui/panels/InputDlg.h"

namespace {

// While null, repaints, title changes and show/hide calls are skipped.
TPageListWindow* gWindow = nullptr;

constexpr int kMaxZoomRows = 10;
// The wait after the last release on the board before thumbnails render.
constexpr int kReleaseQuietMs = 500;
// A press becomes a drag past this distance (squared pixels).
constexpr int kDragDistanceSquared = 1024;
// Set in the stored page-list state while the window is shown; the low byte holds ZoomRows.
constexpr int kShownBit = 0x100;
// Size used when the saved rectangle lies on no monitor, centred on the main window.
constexpr int kFallbackWidth = 600;
constexpr int kFallbackHeight = 200;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGrey = 0xFFE0E0E0;

// A negative amount shrinks the rectangle.
TRect Grow(const TRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// An empty rectangle drops out, so the union of an empty rectangle and r is r.
TRect Unite(const TRect& a, const TRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The board's picture as the engine presents it (the view rectangle's frame).
TRect FrontBounds() {
  if (TmExeDM && TmExeDM->FrontImage) return {0, 0, TmExeDM->FrontImage->Width, TmExeDM->FrontImage->Height};
  return {};
}

TRect EngineView() {
  if (!TmExeDM) return {};
  // A pending move's rectangle wins, so the frame shows the view the engine is about to take.
  return TmExeDM->ViewMovePending ? TmExeDM->PendingViewRect : TmExeDM->ViewRect;
}

// The page fitted into img as TObj::DrawFitted draws it; the current page's
// drawing comes from the engine's layer, which is newer than the one stored
// until the page is left.
void DrawPage(TObj& board, TImg& img, int page) {
  // Only the engine's board at its current page with a draw buffer is drawn live. Every other page
  // uses the stored drawing.
  const bool live = TmExeDM && TmExeDM->BoardPart == &board && page == board.CurPage && TmExeDM->DrawBuffer;
  if (!live) {
    board.DrawFitted(img, page);
    return;
  }
  // EditToolsOn is turned off for the fitted draw and restored after it, so the thumbnail is drawn
  // as with editing off.
  const bool kept = EditToolsOn;
  EditToolsOn = false;
  board.DrawFitted(img, page);
  EditToolsOn = kept;
  const TRect extent = board.GetBounds(&board, 1, nullptr);
  if (extent.IsEmpty()) return;
  // The live layer is placed by fitting the board's bounds to the thumbnail width, then drawn over
  // the page at full opacity.
  const TRect layer = FittedDrawingRect(extent.Width(), extent.Height(), img.Width);
  TImg drawing(layer);
  ComposeDrawLayer(drawing, TmExeDM->DrawBuffer, TmExeDM->DrawWidth, TmExeDM->DrawHeight);
  drawing.DrawTo(img, layer, 255);
}

}  // namespace

void SetPageListWindow(TPageListWindow* window) { gWindow = window; }

TPageSelectF& PageSelectF() {
  // The instance is built on the first call, and its constructor reads the engine's page-list
  // state at that moment.
  static TPageSelectF instance;
  return instance;
}

TPageSelectF::TPageSelectF() {
  // The zoom comes from the low byte of the stored state. Example: 0x103 gives 3 rows. A value
  // outside 1..10, or no engine, gives 1.
  const int rows = TmExeDM ? (TmExeDM->PageListState & 0xFF) : 1;
  ZoomRows = rows >= 1 && rows <= kMaxZoomRows ? rows : 1;
}

TPageSelectF::~TPageSelectF() = default;

TObj* TPageSelectF::Board() const { return TmExeDM ? TmExeDM->BoardPart : nullptr; }

// ---- Lists and marks ----

void TPageSelectF::GrowLists(std::size_t size) {
  // The lists only grow. New entries take the board's page id where the page exists, and kNoPage
  // beyond that.
  if (Thumbnails.size() >= size) return;
  TObj* board = Board();
  const std::size_t from = Thumbnails.size();
  Thumbnails.resize(size);
  PageIds.resize(size, kNoPage);
  Marked.resize(size, false);
  for (std::size_t i = from; i < size; ++i)
    PageIds[i] = board && static_cast<int>(i) < board->PageCount() ? board->GetPageId(static_cast<int>(i)) : kNoPage;
}

void TPageSelectF::Mark(std::size_t index) {
  // The lists are grown first so the index is valid. UpdatePending makes the next tick look for
  // marks.
  GrowLists(index + 1);
  Marked[index] = true;
  UpdatePending = true;
}

void TPageSelectF::InvalidatePage(int page) {
  TObj* board = Board();
  // A negative page marks every page of the board.
  if (page < 0) {
    const int n = board ? board->PageCount() : 0;
    for (int i = 0; i < n; ++i) Mark(static_cast<std::size_t>(i));
    UpdatePending = true;
    return;
  }
  Mark(static_cast<std::size_t>(page));
}

void TPageSelectF::MarkWherePartShows(TObj* part) {
  TObj* board = Board();
  if (!board || !part) return;
  // Pages already marked are skipped, so ShowsAtPage is not asked again for them.
  for (int i = 0; i < board->PageCount(); ++i)
    if (static_cast<std::size_t>(i) >= Marked.size() || !Marked[static_cast<std::size_t>(i)])
      if (board->ShowsAtPage(part, i)) Mark(static_cast<std::size_t>(i));
}

void TPageSelectF::PartChanged(TObj* part, int page) {
  if (part && part == Board()) {
    // A change to the board itself marks only the page given; a negative page is ignored here.
    if (page >= 0) InvalidatePage(page);
    return;
  }
  MarkWherePartShows(part);
}

void TPageSelectF::PartTextChanged(TObj* part) {
  // A text change on the board marks every page.
  if (part && part == Board())
    InvalidatePage(-1);
  else
    MarkWherePartShows(part);
}

void TPageSelectF::PartAttributeChanged(TObj* part, TChangeCode code) {
  TObj* board = Board();
  if (part && part == board) {
    // A page-position change re-renders nothing; it asks for a full repaint, which moves the
    // current page's frame.
    if (code == TChangeCode::PagePos) {
      RepaintAllPending = true;
      UpdatePending = true;
    } else {
      InvalidatePage(board->CurPage);
    }
    return;
  }
  MarkWherePartShows(part);
}

void TPageSelectF::PartReplaced(TObj* oldPart, TObj* newPart) {
  // A part gone shows nowhere any more: the page it left is the current one.
  if (oldPart && !newPart && Board()) InvalidatePage(Board()->CurPage);
  // Both the old part and the new part mark the pages where they show.
  MarkWherePartShows(oldPart);
  MarkWherePartShows(newPart);
}

void TPageSelectF::PageOrderChanged(TObj* part, int oldId, int newId) {
  TObj* board = Board();
  if (!board) return;
  if (part != board) {
    MarkWherePartShows(part);
    return;
  }
  // An old id of kNoPage means a page was inserted. Its entry goes in only when its index falls
  // within the lists; otherwise GrowLists fills it later.
  if (oldId == kNoPage) {
    const int index = board->FindPageById(newId);
    if (index >= 0 && static_cast<std::size_t>(index) < Thumbnails.size()) {
      Thumbnails.insert(Thumbnails.begin() + index, nullptr);
      PageIds.insert(PageIds.begin() + index, newId);
      Marked.insert(Marked.begin() + index, false);
    }
  } else {
    const auto from = std::find(PageIds.begin(), PageIds.end(), oldId);
    if (from == PageIds.end()) return;
    const auto i = static_cast<std::size_t>(from - PageIds.begin());
    // A page was removed. The last remaining entry is kept, marked, rather than erased, so the
    // lists never become empty through this path.
    if (newId == kNoPage) {
      Thumbnails[i].reset();
      if (Thumbnails.size() < 2) {
        Marked[0] = true;
      } else {
        Thumbnails.erase(Thumbnails.begin() + static_cast<std::ptrdiff_t>(i));
        PageIds.erase(PageIds.begin() + static_cast<std::ptrdiff_t>(i));
        Marked.erase(Marked.begin() + static_cast<std::ptrdiff_t>(i));
      }
      // With one page left, entry 0 takes that page's id, whatever id it held before.
      if (board->PageCount() == 1 && !PageIds.empty()) PageIds[0] = board->GetPageId(0);
    } else {
      // A move: the entry at the old id goes to the position currently held by the new id.
      const auto to = std::find(PageIds.begin(), PageIds.end(), newId);
      if (to == PageIds.end()) return;
      const auto j = static_cast<std::size_t>(to - PageIds.begin());
      // The entry at i moves to j; the others close up behind it.
      const auto move = [i, j](auto& list) {
        auto entry = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), std::move(entry));
      };
      move(Thumbnails);
      move(PageIds);
      // The marks are copied into a char vector, moved there and copied back, so the lambda's
      // element moves work on plain values.
      std::vector<char> marks(Marked.begin(), Marked.end());
      move(marks);
      Marked.assign(marks.begin(), marks.end());
    }
  }
  // Any order change repaints the whole strip, since every later cell shifts.
  RepaintAllPending = true;
  UpdatePending = true;
}

void TPageSelectF::CurrentPageChanged() {
  TObj* board = Board();
  if (!board) return;
  // ShownPage records the page being followed, so UpdateThumbnails stops calling here until the
  // page changes again.
  ShownPage = board->CurPage;
  // While a part is selected, the current page is also re-rendered.
  if (SelectedPart()) InvalidatePage(board->CurPage);
  ScrollToCurrentPage();
}

void TPageSelectF::ClearThumbnails() {
  // Once emptied, nothing is marked until PaintArea finds cells without a picture and marks them.
  Thumbnails.clear();
  PageIds.clear();
  Marked.clear();
  RepaintAll();
}

void TPageSelectF::RepaintAll() { Repaint({0, 0, ClientWidth, ClientHeight}); }

void TPageSelectF::Repaint(const TRect& rect) {
  if (gWindow && Visible) gWindow->RepaintRect(rect);
}

// ---- Geometry ----

int TPageSelectF::Pitch() const { return Horizontal ? ThumbWidth + 4 : ThumbHeight + 4; }

// The room along the strip for whole cells.
int TPageSelectF::Room() const {
  // The room along the strip leaves one pixel per row for separators plus a margin of 3.
  const int n = ZoomRows;
  return Horizontal ? ClientWidth - n - 3 : ClientHeight - ButtonPanelHeight - n - 3;
}

// One pitch per line of ZoomRows pages, rounded down. Example: 25 pages, 3 rows, pitch 84 gives
// 8*84 = 672.
int TPageSelectF::MaxScroll() const {
  const TObj* board = Board();
  const int pages = board ? board->PageCount() : 1;
  return pages / std::max(ZoomRows, 1) * Pitch();
}

void TPageSelectF::ComputeLayout(bool snap) {
  const TObj* board = Board();
  if (!board) return;
  // The zoom is clamped again, and board sizes below 1 become 1, so no division here is by zero.
  ZoomRows = std::clamp(ZoomRows, 1, kMaxZoomRows);
  const int n = ZoomRows;
  const double bw = std::max(board->Width, 1), bh = std::max(board->Height, 1);
  const double w = ClientWidth - n - 3, h = ClientHeight - ButtonPanelHeight - n - 3;
  double s = w / bw;
  Horizontal = false;
  // The tighter fit decides the orientation. Example: client 600x200 with one row and no button
  // panel gives w=596 and h=196. A board of 800x600 then gives 0.745 across and 0.327 down, so the
  // strip runs horizontally with thumbnails of 261x196.
  if (h / bh < s) {
    Horizontal = true;
    s = h / bh;
  }
  // The scale is split by the number of rows, so that many cells fit across the strip.
  const double f = s / n;
  ThumbWidth = std::max(1, static_cast<int>(bw * f));
  ThumbHeight = std::max(1, static_cast<int>(bh * f));
  if (snap) {
    const int p = Pitch();
    // Snapping rounds to the nearest multiple of the pitch. Example: with a pitch of 100, 149
    // becomes 100 and 150 becomes 200; the result is then clamped to 0..MaxScroll.
    ScrollOffset = p * ((p / 2 + ScrollOffset) / p);
    ScrollOffset = std::clamp(ScrollOffset, 0, MaxScroll());
  }
}

TRect TPageSelectF::CellRect(int page) const {
  const int n = std::max(ZoomRows, 1);
  const int p = Pitch();
  const int first = ScrollOffset / p;
  const int line = page / n, place = page % n;
  const int along = p * (line - first) - ScrollOffset % p + 2;
  if (Horizontal) {
    const int top = (ThumbHeight + 1) * place + 2;
    return {along, top, along + ThumbWidth, top + ThumbHeight};
  }
  const int left = (ThumbWidth + 1) * place + 2;
  return {left, along, left + ThumbWidth, along + ThumbHeight};
}

void TPageSelectF::ScrollToCurrentPage() {
  const TObj* board = Board();
  if (!Visible || !board) return;
  const int a = board->CurPage, n = std::max(ZoomRows, 1), p = Pitch();
  const int first = ScrollOffset / p;
  int offset = ScrollOffset;
  // A current page above the first visible line scrolls so that its line comes first.
  if (a < n * first) {
    offset = p * (a / n);
  } else {
    const int v = Room() / p;
    if (a >= n * first + n * v) offset = std::max(0, p * (1 + (a - v * n) / n));
  }
  // Repaints only when the offset actually moved.
  if (offset != ScrollOffset) {
    ScrollOffset = offset;
    RepaintAll();
  }
}

TRect TPageSelectF::GetCurrentPageRect(bool withView) const {
  const TObj* board = Board();
  if (!board) return {};
  const TRect cell = CellRect(board->CurPage);
  const TRect front = FrontBounds();
  // While the pointer is pressed, the dragged view is used, so the frame follows the pointer
  // before the engine moves.
  const TRect view = Pressed ? DragView : EngineView();
  // Without a front image or view, or when the view is the whole picture, the frame is the whole
  // cell.
  if (!withView || front.IsEmpty() || view.IsEmpty() || view == front) return cell;
  // Scales the front image's pixels down to thumbnail pixels, so the view rectangle becomes a
  // rectangle inside the cell.
  const double sx = static_cast<double>(ThumbWidth) / front.Width();
  const double sy = static_cast<double>(ThumbHeight) / front.Height();
  return {cell.left + static_cast<int>(view.left * sx), cell.top + static_cast<int>(view.top * sy),
          cell.left + static_cast<int>(view.right * sx), cell.top + static_cast<int>(view.bottom * sy)};
}

// Returns the page index under the point and rewrites x and y as board coordinates measured from
// the page centre. Example: a vertical strip, ThumbWidth 100, board width 800, and x1 of 50 in the
// first column give x = 50*800/100-400 = 0. Without a board it returns 0 and leaves x and y
// unchanged.
int TPageSelectF::PageAtPoint(int& x, int& y) {
  const TObj* board = Board();
  if (!board) return 0;
  const int n = std::max(ZoomRows, 1);
  const int bw = board->Width, bh = board->Height;
  const int x1 = x - 2, y1 = y - 2;
  if (Horizontal) {
    const int c = (ScrollOffset + x1) / (ThumbWidth + 4), d = y1 / (ThumbHeight + 1);
    // The products are taken in 64 bits before dividing.
    x = static_cast<int>(std::int64_t{x1 + ScrollOffset - c * (ThumbWidth + 4)} * bw / ThumbWidth - bw / 2);
    y = static_cast<int>(std::int64_t{y1 - d * (ThumbHeight + 1)} * bh / ThumbHeight - bh / 2);
    return d + c * n;
  }
  const int c = x1 / (ThumbWidth + 1), d = (ScrollOffset + y1) / (ThumbHeight + 4);
  x = static_cast<int>(std::int64_t{x1 - c * (ThumbWidth + 1)} * bw / ThumbWidth - bw / 2);
  y = static_cast<int>(std::int64_t{y1 + ScrollOffset - d * (ThumbHeight + 4)} * bh / ThumbHeight - bh / 2);
  return c + d * n;
}

// ---- Rendering ----

void TPageSelectF::UpdateThumbnails(bool buttonHeld, int lastRelease, int now) {
  TObj* board = Board();
  if (!board) return;
  // The current page moved since the last tick: follow it.
  if (board->CurPage != ShownPage) CurrentPageChanged();
  // A board of another size moves every cell: the strip is laid out and
  // painted afresh, or the cells of the old size stay on the screen.
  if (Visible && (board->Width != LaidWidth || board->Height != LaidHeight)) {
    LaidWidth = board->Width;
    LaidHeight = board->Height;
    ComputeLayout(true);
    ScrollToCurrentPage();
    RepaintAll();
  }
  // Nothing is rendered while the window is hidden or no mark is pending.
  if (!UpdatePending || !Visible) return;
  // UpdateNow skips the wait once.
  if (UpdateNow) {
    UpdateNow = false;
  } else if (buttonHeld || (LastUpdated != -1 && MillisecondsBetween(now, lastRelease) >= 0 &&
                            MillisecondsBetween(now, lastRelease) < kReleaseQuietMs)) {
    // Rendering waits while the button is held, and for 500 ms after a release, except on the
    // first update. A negative gap does not count as a recent release.
    return;
  }
  // On the first update after showing, the layout is snapped and scrolled, and the search is set
  // to start at the current page.
  if (LastUpdated == -1) {
    ComputeLayout(true);
    ScrollToCurrentPage();
    LastUpdated = board->CurPage - 1;
  }
  // Nothing to look through (the lists were emptied): wait for marks.
  const std::size_t count = Marked.size();
  int found = -1;
  for (std::size_t k = 0; k < count; ++k) {
    // The search is round-robin from the page after the last one rendered. Example: with 5 entries
    // and LastUpdated 3, it checks 4, 0, 1, 2, 3.
    const std::size_t i = (static_cast<std::size_t>(LastUpdated + 1) + k) % count;
    if (Marked[i]) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (found < 0) {
    // With no marks left, the pending flag clears, unless a full repaint is still owed; that
    // repaint is done now, and the flag clears on the next tick.
    if (!RepaintAllPending) UpdatePending = false;
    if (RepaintAllPending) {
      RepaintAllPending = false;
      RepaintAll();
    }
    return;
  }
  LastUpdated = found;
  ComputeLayout(false);
  const TRect cell = CellRect(found);
  const TRect visible = Horizontal ? TRect{0, 0, ClientWidth - 4, ClientHeight - ButtonPanelHeight}
                                   : TRect{0, 0, ClientWidth, ClientHeight - ButtonPanelHeight - 4};
  // Only a cell that is on screen and names an existing page is rendered. Any other cell drops its
  // picture, so PaintArea will mark it once it scrolls into view.
  if (!IntersectRects(cell, visible).IsEmpty() && found < board->PageCount()) {
    RenderThumbnail(found);
    Repaint(Grow(cell, 1));
  } else {
    Thumbnails[static_cast<std::size_t>(found)].reset();
    // A single cell is not repainted when a full repaint follows.
    if (!RepaintAllPending) Repaint(Grow(cell, 1));
  }
  if (RepaintAllPending) {
    RepaintAllPending = false;
    RepaintAll();
  }
  // The mark is cleared after the work, so each call handles at most one page.
  Marked[static_cast<std::size_t>(found)] = false;
}

void TPageSelectF::RenderThumbnail(int page) {
  TObj* board = Board();
  auto& cached = Thumbnails[static_cast<std::size_t>(page)];
  // A cached picture of another size is dropped and built anew from the scratch picture.
  if (cached && (cached->Width != ThumbWidth || cached->Height != ThumbHeight)) cached.reset();
  TImg scratch(ThumbWidth, ThumbHeight);
  if (!scratch.HasPixels()) return;
  // The page is drawn over white.
  scratch.Fill(kWhite);
  DrawPage(*board, scratch, page);
  if (!cached) {
    cached = std::make_unique<TImg>(scratch);
    return;
  }
  // Only the pixels that changed are written into the kept picture.
  const std::int64_t n = std::int64_t{ThumbWidth} * ThumbHeight;
  for (std::int64_t i = 0; i < n; ++i)
    if (cached->Pixels[i] != scratch.Pixels[i]) cached->Pixels[i] = scratch.Pixels[i];
}

std::string TPageSelectF::Title() const {
  const TObj* board = Board();
  if (!board) return "ページ一覧";
  char position[32];
  // The position is rounded to one decimal, and %g drops a trailing zero. Example: 2.46 gives 2.5,
  // and 3.0 prints as 3.
  std::snprintf(position, sizeof position, "%g", std::floor(board->PagePos * 10 + 0.5) / 10);
  return std::string("ページ一覧 (") + position + "/" + std::to_string(board->PageCount()) + ") ";
}

// Returns a picture of the rectangle grown by 1 and clipped to the client area, or null without a
// board or when nothing is left. Cells go into the list only in the horizontal layout.
std::unique_ptr<TImg> TPageSelectF::PaintArea(const TRect& rect, std::vector<TPageCell>* cells) {
  const TObj* board = Board();
  const TRect client{0, 0, ClientWidth, ClientHeight};
  const TRect area = IntersectRects(Grow(rect, 1), client);
  if (!board || area.IsEmpty()) return nullptr;
  if (gWindow) gWindow->SetTitle(Title());
  auto composed = std::make_unique<TImg>(area, kWhite);
  TImg& image = *composed;
  ComputeLayout(false);
  const int n = std::max(ZoomRows, 1), p = Pitch();
  const int room = Horizontal ? ClientWidth - 4 : ClientHeight - ButtonPanelHeight - 4;
  const int first = ScrollOffset / p;
  const int pages = board->PageCount();
  // Drawing runs one line past those that fit, so partly visible cells at both ends are drawn.
  for (int line = first; line <= first + room / p + 1; ++line)
    for (int place = 0; place < n; ++place) {
      const int page = line * n + place;
      const TRect cell = CellRect(page);
      const TRect framed = Grow(cell, 1);
      if (IntersectRects(framed, area).IsEmpty()) continue;
      if (page < pages) {
        const std::size_t i = static_cast<std::size_t>(page);
        const TImg* thumb = i < Thumbnails.size() ? Thumbnails[i].get() : nullptr;
        // Only a picture of the current size is drawn. Otherwise the page is marked and its cell
        // stays white until it is rendered again.
        if (thumb && thumb->Width == ThumbWidth && thumb->Height == ThumbHeight)
          thumb->DrawTo(image, cell, 255);
        else
          Mark(i);
        if (cells && Horizontal) cells->push_back({page, cell});
      } else {
        // Cells past the last page are filled grey.
        FillImageRect(image, cell, kGrey);
      }
      DrawImageRectFrame(image, framed, kBlack);
    }
  const TRect r = GetCurrentPageRect(true);
  // The frame is two blue rings with a white ring just inside them.
  DrawImageRectFrame(image, Grow(r, 1), kBlue);
  DrawImageRectFrame(image, r, kBlue);
  DrawImageRectFrame(image, Grow(r, -1), kWhite);
  return composed;
}

// ---- Pointer ----

void TPageSelectF::FormMouseDown(int x, int y) {
  TObj* board = Board();
  if (!board) return;
  // Page animation and page movement stop when the press begins.
  if (board->AnimRunning) PartAnimation().StopPartAnimation(board, nullptr);
  PartAnimation().StopPageMove(board);
  Pressed = true;
  Dragging = false;
  DownPoint = {x, y};
  ScrollAtDown = ScrollOffset;
  ViewAtDown = EngineView();
  DragView = ViewAtDown;
  const TRect r = GetCurrentPageRect(true);
  const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  // HitMode is 0 outside the frame, 1 inside a frame that fills the cell, and 2 inside a view
  // frame narrower than the cell.
  HitMode = !inside ? 0 : r.Width() < ThumbWidth ? 2 : 1;
  LastFrameRect = r;
}

void TPageSelectF::FormMouseMove(int x, int y) {
  if (!Pressed) return;
  const int dx = x - DownPoint.x, dy = y - DownPoint.y;
  if (!Dragging) {
    // A view frame drags at once. Any other press becomes a drag only past 32 pixels, and then
    // HitMode is set to 0 so the drag scrolls.
    if (HitMode != 2 && dx * dx + dy * dy <= kDragDistanceSquared) return;
    Dragging = true;
    if (HitMode != 2) HitMode = 0;
  }
  if (HitMode == 2) {
    const TRect front = FrontBounds();
    if (front.IsEmpty() || !TmExeDM) return;
    // Pointer movement is scaled up to front-image pixels. Example: ThumbWidth 200 and a front
    // width of 800 turn dx 10 into 40.
    const int mx = static_cast<int>(std::int64_t{dx} * front.Width() / ThumbWidth);
    const int my = static_cast<int>(std::int64_t{dy} * front.Height() / ThumbHeight);
    TRect v{ViewAtDown.left + mx, ViewAtDown.top + my, ViewAtDown.right + mx, ViewAtDown.bottom + my};
    // Pushed back inside the board.
    const int sx = std::max(0, front.left - v.left) - std::max(0, v.right - front.right);
    // A view pushed past an edge is shifted back by the overshoot. Example: a left edge at -30
    // moves the view 30 to the right.
    const int sy = std::max(0, front.top - v.top) - std::max(0, v.bottom - front.bottom);
    v = {v.left + sx, v.top + sy, v.right + sx, v.bottom + sy};
    DragView = v;
    // The move is queued with the engine, while DragView keeps the frame drawn at the pointer
    // meanwhile.
    TmExeDM->Window().MoveViewLater(v);
    const TRect frame = GetCurrentPageRect(true);
    // The area repainted covers both the old and the new frame, grown by 2, so the old frame's
    // rings are cleared.
    Repaint(Grow(Unite(frame, LastFrameRect), 2));
    LastFrameRect = frame;
    return;
  }
  // The scroll distance is twice the drag length, signed by the dominant axis. Example: dx -30 and
  // dy 40 give d = 100 and along = 40, so the offset falls by 100.
  const int d = static_cast<int>(2 * std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
  const int along = std::abs(dy) < std::abs(dx) ? dx : dy;
  const int offset = std::clamp(along < 0 ? ScrollAtDown + d : ScrollAtDown - d, 0, MaxScroll());
  if (offset != ScrollOffset) {
    ScrollOffset = offset;
    RepaintAll();
  }
}

void TPageSelectF::FormMouseUp(int x, int y) {
  TObj* board = Board();
  if (Pressed && board) {
    // A view drag ends by queueing the last view and marking an undo step.
    if (Dragging && HitMode == 2) {
      if (TmExeDM) {
        TmExeDM->Window().MoveViewLater(DragView);
      }
      Repaint(Grow(Unite(GetCurrentPageRect(true), LastFrameRect), 2));
      if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    } else if (Dragging) {
      // A scroll drag ends snapped to a whole pitch.
      const int before = ScrollOffset;
      ComputeLayout(true);
      if (ScrollOffset != before) RepaintAll();
    } else {
      const int n = std::max(ZoomRows, 1);
      // A click finds its page by the same arithmetic as PageAtPoint.
      const int page = Horizontal
                           ? (y - 2) / (ThumbHeight + 1) + ((x + ScrollOffset - 2) / (ThumbWidth + 4)) * n
                           : (x - 2) / (ThumbWidth + 1) + ((y + ScrollOffset - 2) / (ThumbHeight + 4)) * n;
      // boardRef is checked after changing pages, before the board is used again.
      TObjRef boardRef = board;
      if (page >= board->PageCount()) {
        // A click past the last page first moves the board to its last page, then inserts a page.
        if (board->CurPage != board->PageCount() - 1) board->SetPagePositionFrom(nullptr, -1, board->PageCount() - 1);
        if (boardRef && TmExeDM) TmExeDM->InsertPage(board, false, true, false);
      } else if (page != board->CurPage && page >= 0) {
        const std::uint8_t running = board->AnimRunning;
        // AnimRunning is set to 1 while the page is set, then restored to its old value.
        board->AnimRunning = 1;
        board->SetPagePositionFrom(nullptr, -1, page);
        if (boardRef) board->AnimRunning = running;
      }
      const int before = ScrollOffset;
      ComputeLayout(true);
      if (ScrollOffset != before) RepaintAll();
      if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
    }
  }
  // The press state is reset in every case, even without a board.
  Pressed = false;
  Dragging = false;
  HitMode = 0;
}

// ---- Buttons ----

void TPageSelectF::PageBtnClick(TPageButton button) {
  TObj* board = Board();
  if (!board || !TmExeDM) return;
  switch (button) {
    case TPageButton::Add: TmExeDM->InsertPage(board, false, true, false); break;
    case TPageButton::Copy: TmExeDM->InsertPage(board, true, true, false); break;
    case TPageButton::Delete: TmExeDM->DeleteCurrentPage(); break;
    case TPageButton::Edit:
      EditPages(*TmExeDM);
      // Pages moved or went in numbers the marks cannot follow.
      ClearThumbnails();
      break;
    case TPageButton::MoveBack: TmExeDM->MoveCurrentPage(false, -1); break;
    case TPageButton::MoveForward: TmExeDM->MoveCurrentPage(true, -1); break;
    case TPageButton::ToFirst: board->SetPagePositionFrom(nullptr, -1, 0); break;
  }
  // After any button, the strip scrolls to the current page and an undo step is marked.
  ScrollToCurrentPage();
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
}

void TPageSelectF::AnimConfigBtnClick() {
  if (TmExeDM) ShowAnimEditor(*TmExeDM);
}

void TPageSelectF::StartSlidShowBtnClick() {
  // Any running automatic page show is ended before the dialog opens.
  WindowActions().EndAutoPageShow();
  TInputDlgF dialog;
  dialog.Mode = TInputMode::SlideShow;
  dialog.Caption = "自動ページ更新";
  dialog.ShowModal();
}

void TPageSelectF::ZoomInBtnClick() {
  // Zooming in means fewer rows and larger thumbnails, down to one row; the new zoom is stored.
  if (ZoomRows <= 1) return;
  --ZoomRows;
  ComputeLayout(true);
  ScrollToCurrentPage();
  RepaintAll();
  StoreState();
}

void TPageSelectF::ZoomOutBtnClick() {
  if (ZoomRows >= kMaxZoomRows) return;
  ++ZoomRows;
  ComputeLayout(true);
  ScrollToCurrentPage();
  RepaintAll();
  StoreState();
}

// ---- The window ----

void TPageSelectF::StoreState() {
  // The stored value is the shown bit plus the number of rows. Example: visible with 3 rows gives
  // 0x103.
  if (TmExeDM) TmExeDM->Window().SetPageListState((Visible ? kShownBit : 0) + ZoomRows);
}

void TPageSelectF::Toggle() {
  if (Visible) {
    FormHide();
    if (gWindow) gWindow->HideWindow();
    return;
  }
  FormShow();
}

void TPageSelectF::FormShow() {
  if (!TmExeDM) return;
  // A saved rectangle with equal left and right counts as none, and the window is shown with an
  // empty rectangle.
  const TConfigRect& saved = TmExeDM->PageListRect;
  TRect r{saved.Left, saved.Top, saved.Right, saved.Bottom};
  if (gWindow && r.left != r.right) {
    const std::vector<TRect> monitors = gWindow->MonitorRects();
    // The saved rectangle must lie wholly inside one monitor; otherwise a 600x200 rectangle
    // centred on the main window is used.
    const bool onOne = std::any_of(monitors.begin(), monitors.end(), [&r](const TRect& m) { return Inside(r, m); });
    if (!onOne) {
      const TRect main = gWindow->MainWindowRect();
      const int cx = (main.left + main.right) / 2, cy = (main.top + main.bottom) / 2;
      r = {cx - kFallbackWidth / 2, cy - kFallbackHeight / 2, cx - kFallbackWidth / 2 + kFallbackWidth,
           cy - kFallbackHeight / 2 + kFallbackHeight};
    }
  }
  Visible = true;
  StoreState();
  // Resetting ShownPage and LastUpdated makes the first tick follow the current page and lay out
  // again, and every page is marked for rendering.
  ShownPage = -1;
  LastUpdated = -1;
  InvalidatePage(-1);
  if (gWindow) gWindow->ShowWindow(r.left == r.right ? TRect{} : r);
  ScrollToCurrentPage();
}

void TPageSelectF::FormHide() {
  Visible = false;
  StoreState();
}

void TPageSelectF::FormResize(int clientWidth, int clientHeight, int buttonPanelHeight) {
  // Client sizes are kept at least 1 and the button panel at least 0, then the layout is snapped
  // and repainted.
  ClientWidth = std::max(clientWidth, 1);
  ClientHeight = std::max(clientHeight, 1);
  ButtonPanelHeight = std::max(buttonPanelHeight, 0);
  ComputeLayout(true);
  RepaintAll();
}

void TPageSelectF::BoundsChanged(const TRect& bounds) {
  // The bounds are written into the configuration only while shown and not empty.
  if (!TmExeDM || !Visible || bounds.IsEmpty()) return;
  TmExeDM->Window().SetPageListRect({bounds.left, bounds.top, bounds.right, bounds.bottom});
}
