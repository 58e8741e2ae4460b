// The window's picture: areas the engine painted (the rendered board with the
// drawing, the tool buttons and the other overlays) are copied into it, and
// the window shows only those areas anew.

#include "app/WindowPicture.h"

#include <chrono>
#include <cstring>
#include <string_view>

#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/PointerRouting.h"
#include "app/SeeThroughWindow.h"
#include "app/StartUp.h"
#include "app/MainWindowView.h"
#include "board/TmExeDM.h"
#include "core/CursorIds.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"

TWindowPicture::TWindowPicture(TMainForRunF& main) : TMainFeature(main) {}

TWindowPicture::~TWindowPicture() = default;

void TWindowPicture::PaintBoardImage(const TImg& image, const TRect& rect) {
  const TBoardViewport& v = Main.Viewport();
  TSeeThroughWindow& see = Main.SeeThrough();
  TMainWindowView* view = Main.View();
  if (v.ClientW < 1 || v.ClientH < 1 || !image.HasPixels()) return;
  if (&image == Screen.get()) {
    // Painted in place (BoardPictureFor): the window has only to show it,
    // unless it went over the desktop meanwhile.
    const TRect area = IntersectRects(rect, image.Bounds);
    if (see.On())
      see.PaintSeeThrough(image, area);
    else if (view && !area.IsEmpty())
      view->UpdateRect(area);
    return;
  }
  if (!Screen || Screen->Width != v.ClientW || Screen->Height != v.ClientH) {
    // Written once with white, not cleared first: the area presented is
    // copied over it next.
    Screen = std::make_unique<TImg>(TRect{0, 0, v.ClientW, v.ClientH}, 0xFFFFFFFFu, TViewPicture{});
    if (!Screen->HasPixels()) {
      Screen.reset();
      return;
    }
  }
  const TRect area = IntersectRects(IntersectRects(rect, image.Bounds), Screen->Bounds);
  if (area.IsEmpty()) return;
  if (see.On()) {
    // The window shows only the see-through picture; switching it off
    // paints the whole board into this picture again.
    see.PaintSeeThrough(image, area);
    return;
  }
  for (std::int32_t y = area.top; y < area.bottom; ++y)
    std::memcpy(Screen->Pixels + std::int64_t{y} * Screen->Width + area.left,
                image.Pixels + std::int64_t{y - image.Bounds.top} * image.Width + (area.left - image.Bounds.left),
                static_cast<std::size_t>(area.Width()) * sizeof(std::uint32_t));
  if (view) view->UpdateRect(area);
}

TImg* TWindowPicture::BoardPictureFor(const TRect& area) {
  const TRect client = Main.Viewport().ClientRect();
  if (Main.SeeThrough().On() || area != client || client.IsEmpty()) return nullptr;
  if (!Screen || Screen->Bounds != client) {
    // Not set first: the engine writes every pixel. The board painted into a
    // picture of its own and then copied here would be two more passes over
    // every pixel, the first view's in memory touched for the first time.
    Screen = std::make_unique<TImg>(client, TUnsetPixels{}, TViewPicture{});
    if (!Screen->HasPixels()) Screen.reset();
  }
  return Screen.get();
}

void TWindowPicture::PresentInput() {
  if (!Main.WorkPending() || !RunLive() || !Main.Commands().Empty()) return;
  // While the run loop's tick is held back (the progress window giving the
  // window back, an export stepping the board frame by frame) its pass does
  // not run, and the input's must not run ahead of it either.
  if (Main.TickHeldBack()) return;
  Main.ProcessPending();
}

bool TWindowPicture::DrawingMemoryToWarm() const {
  return Main.Engine() && Main.ShownBoard() && Main.Pointer().PointerArrived() && Main.RunActive() &&
         !Main.Closing() && !Main.StartUp().StartTimerEnabled() && Main.PaintState() == 0 &&
         Main.Pointer().ButtonsDown() == 0 && Main.Engine()->DrawingMemoryCold();
}

bool TWindowPicture::WarmDrawingMemory() {
  // Short enough that an event arriving meanwhile is not kept waiting for
  // more than a page fault or two.
  constexpr std::chrono::microseconds kSlice{50};
  if (!DrawingMemoryToWarm()) return false;
  return Main.Engine()->WarmDrawingMemory(std::chrono::steady_clock::now() + kSlice);
}

void TWindowPicture::ShowEngineCursor() {
  TMainWindowView* view = Main.View();
  if (!view || !Main.Engine()) return;
  int id = kCursorDefault;
  const std::string_view name = Main.Engine()->Pointer().WindowCursor;
  for (int i = 0; i < kCursorCount; ++i)
    if (name == kCursorArt[static_cast<std::size_t>(i)].Name) id = kFirstCursorId + i;
  if (id == ShownCursor) return;
  ShownCursor = id;
  view->SetCursor(id);
}
