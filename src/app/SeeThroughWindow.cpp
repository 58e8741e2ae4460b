// The transparent board: the window shows the board over the desktop, its
// empty pixels catch the pointer or pass it to the desktop, and a copy of
// the desktop behind it is kept from screen captures, a band a tick.

#include "app/SeeThroughWindow.h"

#include <cstdint>
#include <memory>

#include "app/MainForRun.h"
#include "app/PageBackdrop.h"
#include "app/PointerRouting.h"
#include "app/SlideShowOverlay.h"
#include "app/WindowDialogs.h"
#include "app/WindowModes.h"

#include "app/MainWindowView.h"
#include "app/WindowPicture.h"
#include "board/ScreenUnderBoard.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "media/capture/CaptureWindows.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

// Our windows take this long to leave the screen for a capture.
constexpr int kSettleMs = 50;

// The screen under the board for the cuts, while the board is see-through.
// It asks the main window that exists now, none once that is gone.
class TSeeThroughGrab final : public TScreenUnderBoard {
 public:
  std::unique_ptr<TImg> GrabUnderBoard(const TRect& area) override;
};

std::unique_ptr<TImg> TSeeThroughGrab::GrabUnderBoard(const TRect& area) {
  if (!MainForRunF) return nullptr;
  TMainForRunF& Main = *MainForRunF;
  TSeeThroughWindow& window = Main.SeeThrough();
  auto result = std::make_unique<TImg>(TRect{-area.Width() / 2, -area.Height() / 2,
                                              area.Width() - area.Width() / 2, area.Height() - area.Height() / 2});
  if (!result->HasPixels() || !window.On() || !Main.View()) return nullptr;
  TSeeThroughBoard& see = window.Picture();
  if (TTmExeDM* engine = Main.Engine(); engine && engine->IsZoomed()) {
    // Zoomed, the window no longer shows this area: the desktop copy does.
    if (see.DesktopImage && Main.Backdrop().IsSeeThroughPage(-1))
      for (std::int32_t y = 0; y < result->Height; ++y)
        for (std::int32_t x = 0; x < result->Width; ++x)
          result->Pixels[std::int64_t{y} * result->Width + x] =
              GetImagePixel(*see.DesktopImage, area.left + x, area.top + y);
    return result;
  }
  // The board's pixels there are lowered for the capture and painted anew
  // after it, also when it fails.
  struct TRepaintAfter {
    TMainForRunF& Main;
    TRect Area;
    ~TRepaintAfter() {
      if (TTmExeDM* engine = Main.Engine()) engine->InvalidateBoardRect(Area);
      Main.SetPending();
    }
  } repaint{Main, area};
  if (see.LowerForCapture(&area)) Main.View()->UpdateRect(area);
  const TIntPoint origin = Main.View()->BoardScreenOrigin();
  const TDesktopRect screen{origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
  if (!CurrentDesktop().GrabScreen(screen, *result).ok) return nullptr;
  see.BlendLayeredBitmap(*result, area.left, area.top, false);
  return result;
}

// The one the main window registers while its board is see-through.
std::unique_ptr<TSeeThroughGrab> ScreenGrab;

}  // namespace

void TSeeThroughWindow::SyncTransparentBoard() {
  if (Wanted != Board.On()) SwitchWindow(Wanted);
  if (!Board.On()) return;
  if (TTmExeDM* engine = Main.Engine()) SetCatchEmptyArea(engine->CurrentTool != ToolButtonCode::Arrow);
  RefreshDesktopBackdrop();
}

void TSeeThroughWindow::SwitchWindow(bool on) {
  if (on == Board.On()) return;
  if (on) {
    const TBoardViewport& v = Main.Viewport();
    if (!Main.View() || v.ClientW < 1 || v.ClientH < 1 || !Main.View()->SetSeeThrough(true)) {
      Wanted = false;
      if (Main.View())
        ShowWarningMessage(
            "透明ｳｨﾝﾄﾞｳの作成に失敗しました。\r"
            "透明ｳｨﾝﾄﾞｳには、ｺﾝﾎﾟｼﾞｯﾄ(合成)機能のあるｳｨﾝﾄﾞｳﾏﾈｰｼﾞｬが必要です。");
      return;
    }
    Board.SwitchOn(Main.Viewport().ClientW, Main.Viewport().ClientH);
    if (!Board.On()) {
      Main.View()->SetSeeThrough(false);
      Wanted = false;
      return;
    }
    if (TTmExeDM* engine = Main.Engine()) engine->SelectTool(ToolButtonCode::Arrow);
    Board.DesktopRefreshTime = MillisecondsOfDay();
    ScreenGrab = std::make_unique<TSeeThroughGrab>();
    SetScreenUnderBoardHost(ScreenGrab.get());
  } else {
    SetScreenUnderBoardHost(nullptr);
    ScreenGrab.reset();
    Board.SwitchOff();
    if (Main.View()) {
      Main.View()->SetSeeThrough(false);
      Main.View()->SetPointerArea(nullptr);
      Main.View()->Raise();
    }
  }
  // The whole board is painted anew into the picture the window now shows.
  if (Main.ShownBoard()) Main.ShownBoard()->SetChangeFlags(kChangedAll);
  if (TTmExeDM* engine = Main.Engine(); engine && engine->FrontImage) engine->InvalidateBoardRect(engine->FrontImage->Bounds);
  Main.SetPending();
}

void TSeeThroughWindow::SetCatchEmptyArea(bool on) {
  const TRect& usableRect = Main.WindowModes().UsableRect();
  const TRect usable = usableRect.IsEmpty() ? Main.Viewport().ClientRect() : usableRect;
  const bool was = Board.CatchEmptyArea;
  const bool changed = Board.SetCatchEmptyArea(on, usable);
  if (!Main.View() || !Board.On() || was == on) return;
  if (changed) Main.View()->UpdateRect({0, 0, Board.LayeredBitmap->Width, Board.LayeredBitmap->Height});
  Main.View()->SetPointerArea(on ? nullptr : Board.LayeredBitmap.get());
  Board.PointerShapeStale = false;
}

void TSeeThroughWindow::RefreshDesktopBackdrop() {
  if (!Board.On() || !Main.Engine()) return;
  const bool busy = Main.Pointer().ButtonsDown() != 0 || Main.Dialogs().FileDialogOpen();
  int band = -1;
  const TSeeThroughBoard::TRefresh turn = Board.NextRefresh(
      MillisecondsOfDay(), Main.Engine()->ReservedInterval, busy, Main.Backdrop().PageHasBackdropPictures(-1, false), band);
  if (turn != TSeeThroughBoard::TRefresh::None) CaptureDesktopBehind(band, false);
}

bool TSeeThroughWindow::CaptureDesktopBehind(int band, bool moveAway) {
  Board.SizeDesktop(Main.Viewport().ClientW, Main.Viewport().ClientH);
  if (!Board.On() || !Main.View() || !Board.DesktopImage) return false;
  if (TTmExeDM* engine = Main.Engine(); engine && engine->IsZoomed() && band != -1) return false;
  int top = 0, rows = 0;
  TSeeThroughBoard::BandRows(band, Board.DesktopImage->Height, top, rows);
  if (rows <= 0) return false;
  const TIntPoint origin = Main.View()->BoardScreenOrigin();
  const TDesktopRect area{origin.x, origin.y + top, origin.x + Board.DesktopImage->Width, origin.y + top + rows};
  TImg strip(area.Width(), rows);
  if (!strip.HasPixels()) return false;
  if (moveAway) {
    // With our windows away the capture is the desktop itself.
    TOwnWindowsHidden hidden;
    CaptureWindows().Settle(kSettleMs);
    if (!CurrentDesktop().GrabScreen(area, strip).ok) return false;
  } else {
    if (!CurrentDesktop().GrabScreen(area, strip).ok) return false;
    Board.BlendLayeredBitmap(strip, 0, top, true);
  }
  return Board.MergeIntoDesktop(strip, top, moveAway);
}

void TSeeThroughWindow::PaintSeeThrough(const TImg& image, const TRect& area) {
  const TBoardViewport& v = Main.Viewport();
  if (Board.LayeredBitmap->Width != v.ClientW || Board.LayeredBitmap->Height != v.ClientH) {
    // The window changed size: a new picture, painted anew in full.
    Board.SwitchOn(v.ClientW, v.ClientH);
    if (!Board.On()) return;
    if (TTmExeDM* engine = Main.Engine(); engine && engine->FrontImage) engine->InvalidateBoardRect(engine->FrontImage->Bounds);
    Main.SetPending();
  }
  // On a desktop or presentation page the board's own pixels let what lies
  // behind through a little, unless a frozen picture covers it.
  const bool desktopPage = Main.SlideShow().CurrentPageShowsBackdrop();
  const int maxAlpha = desktopPage && !Main.Backdrop().PageHasBackdropPictures(-1, false)
                           ? TSeeThroughBoard::kSeeThroughAlpha
                           : 255;
  const TRect& usableRect = Main.WindowModes().UsableRect();
  const TRect usable = usableRect.IsEmpty() ? v.ClientRect() : usableRect;
  const TPictureChange change = Board.PaintBoardImage(image, area, usable, maxAlpha);
  TMainWindowView* view = Main.View();
  if (!view) return;
  if (change.Pixels) view->UpdateRect(area);
  // The window's input shape is made anew from the whole picture, which
  // takes far longer than the paint: only once pixels turned empty or
  // stopped being empty, or the picture is new.
  if (Board.CatchEmptyArea || !Board.PointerShapeStale) return;
  view->SetPointerArea(Board.LayeredBitmap.get());
  Board.PointerShapeStale = false;
}

void TSeeThroughWindow::PaintZoomedDesktop(TImg& img, const TRect& area) const {
  const TImg* desktop = Board.DesktopImage.get();
  const TBoardViewport& v = Main.Viewport();
  if (!desktop || !Main.Engine() || v.ClientW < 1 || v.ClientH < 1) return;
  const TRect view = Main.Engine()->ViewRect;
  // Client pixel (x, y) shows the desktop at the view's point for it, in
  // 1/1024 pixel steps.
  const std::int64_t stepX = std::int64_t{view.Width()} * 1024 / v.ClientW;
  const std::int64_t stepY = std::int64_t{view.Height()} * 1024 / v.ClientH;
  for (std::int32_t y = 0; y < img.Height; ++y) {
    const std::int64_t sy = std::int64_t{view.top} * 1024 + (y + area.top) * stepY;
    std::uint32_t* row = img.Pixels + std::int64_t{y} * img.Width;
    for (std::int32_t x = 0; x < img.Width; ++x) {
      const std::int64_t sx = std::int64_t{view.left} * 1024 + (x + area.left) * stepX;
      if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX) continue;
      row[x] = desktop->SampleBilinear(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
    }
  }
}
