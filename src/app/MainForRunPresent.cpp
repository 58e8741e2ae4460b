// The window's picture: areas the engine painted (the rendered board with the
// drawing, the tool buttons and the other overlays) are copied into it, and
// the window shows only those areas anew.

#include <chrono>
#include <cstring>
#include <string_view>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/CursorIds.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"

void TMainForRunF::PaintBoardImage(const TImg& image, const TRect& rect) {
  if (Viewport.ClientW < 1 || Viewport.ClientH < 1 || !image.HasPixels()) return;
  if (&image == ScreenImage.get()) {
    // Painted in place (BoardPictureFor): the window has only to show it,
    // unless it went over the desktop meanwhile.
    const TRect area = IntersectRects(rect, image.Bounds);
    if (SeeThrough.On())
      PaintSeeThrough(image, area);
    else if (View && !area.IsEmpty())
      View->UpdateRect(area);
    return;
  }
  if (!ScreenImage || ScreenImage->Width != Viewport.ClientW || ScreenImage->Height != Viewport.ClientH) {
    // Written once with white, not cleared first: the area presented is
    // copied over it next.
    ScreenImage = std::make_unique<TImg>(TRect{0, 0, Viewport.ClientW, Viewport.ClientH}, 0xFFFFFFFFu);
    if (!ScreenImage->HasPixels()) {
      ScreenImage.reset();
      return;
    }
  }
  const TRect area = IntersectRects(IntersectRects(rect, image.Bounds), ScreenImage->Bounds);
  if (area.IsEmpty()) return;
  if (SeeThrough.On()) {
    // The window shows only the see-through picture; switching it off
    // paints the whole board into this picture again.
    PaintSeeThrough(image, area);
    return;
  }
  for (std::int32_t y = area.top; y < area.bottom; ++y)
    std::memcpy(ScreenImage->Pixels + std::int64_t{y} * ScreenImage->Width + area.left,
                image.Pixels + std::int64_t{y - image.Bounds.top} * image.Width + (area.left - image.Bounds.left),
                static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));
  if (View) View->UpdateRect(area);
}

TImg* TMainForRunF::BoardPictureFor(const TRect& area) {
  const TRect client = Viewport.ClientRect();
  if (SeeThrough.On() || area != client || client.IsEmpty()) return nullptr;
  if (!ScreenImage || ScreenImage->Bounds != client) {
    // Not set first: the engine writes every pixel. The board painted into a
    // picture of its own and then copied here would be two more passes over
    // every pixel, the first view's in memory touched for the first time.
    ScreenImage = std::make_unique<TImg>(client, TUnsetPixels{});
    if (!ScreenImage->HasPixels()) ScreenImage.reset();
  }
  return ScreenImage.get();
}

void TMainForRunF::PaintSeeThrough(const TImg& image, const TRect& area) {
  if (SeeThrough.LayeredBitmap->Width != Viewport.ClientW || SeeThrough.LayeredBitmap->Height != Viewport.ClientH) {
    // The window changed size: a new picture, painted anew in full.
    SeeThrough.SwitchOn(Viewport.ClientW, Viewport.ClientH);
    if (!SeeThrough.On()) return;
    if (TmExeDM && TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
    SetPending();
  }
  // On a desktop or presentation page the board's own pixels let what lies
  // behind through a little, unless a frozen picture covers it.
  const bool desktopPage = CurrentPageShowsBackdrop();
  const int maxAlpha =
      desktopPage && !PageHasBackdropPictures(-1, false) ? TSeeThroughBoard::kSeeThroughAlpha : 255;
  const TRect usable = UsableRect.IsEmpty() ? Viewport.ClientRect() : UsableRect;
  const TPictureChange change = SeeThrough.PaintBoardImage(image, area, usable, maxAlpha);
  if (!View) return;
  if (change.Pixels) View->UpdateRect(area);
  // The window's input shape is made anew from the whole picture, which
  // takes far longer than the paint: only once pixels turned empty or
  // stopped being empty, or the picture is new.
  if (SeeThrough.CatchEmptyArea || !SeeThrough.PointerShapeStale) return;
  View->SetPointerArea(SeeThrough.LayeredBitmap.get());
  SeeThrough.PointerShapeStale = false;
}

void TMainForRunF::PresentInput() {
  if (!WorkPending || !RunLive() || !CommandQueue.empty()) return;
  // While the run loop's tick is held back (the progress window giving the
  // window back, an export stepping the board frame by frame) its pass does
  // not run, and the input's must not run ahead of it either.
  if (TickHeldBack()) return;
  ProcessPending();
}

bool TMainForRunF::DrawingMemoryToWarm() const {
  return TmExeDM && ShownBoard && RunActive && !Closing && !StartTimerEnabled && PaintState == 0 && ButtonsDown == 0 &&
         TmExeDM->DrawingMemoryCold();
}

bool TMainForRunF::WarmDrawingMemory() {
  // Short enough that an event arriving meanwhile is not kept waiting for
  // more than a page fault or two.
  constexpr std::chrono::microseconds kSlice{50};
  if (!DrawingMemoryToWarm()) return false;
  return TmExeDM->WarmDrawingMemory(std::chrono::steady_clock::now() + kSlice);
}

void TMainForRunF::RepaintNow() {
  if (!ShownBoard || Closing) return;
  if (PassHeld() || TickHeldBack()) {
    WorkPending = true;
    return;
  }
  RunRepaintPass();
}

void TMainForRunF::ShowEngineCursor() {
  if (!View || !TmExeDM) return;
  int id = kCursorDefault;
  const std::string_view name = TmExeDM->WindowCursor;
  for (int i = 0; i < kCursorCount; ++i)
    if (name == kCursorArt[static_cast<std::size_t>(i)].Name) id = kFirstCursorId + i;
  if (id == ShownCursor) return;
  ShownCursor = id;
  View->SetCursor(id);
}
