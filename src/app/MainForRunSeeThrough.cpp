// The transparent board: the window shows the board over the desktop, its
// empty pixels catch the pointer or pass it to the desktop, and a copy of
// the desktop behind it is kept from screen captures, a band a tick.

#include "app/MainForRun.h"

#include <memory>

#include "app/MainWindowView.h"
#include "board/ScreenUnderBoard.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Messages.h"
#include "media/capture/CaptureWindows.h"
#include "model/Obj.h"
#include "platform/Desktop.h"

namespace {

// A frozen backdrop picture has this mouse-drag mode.
constexpr int kBackdropPictureDrag = 7;
constexpr int kDesktopBackdrop = 1;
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
  auto result = std::make_unique<TImg>(TRect{-area.Width() / 2, -area.Height() / 2,
                                              area.Width() - area.Width() / 2, area.Height() - area.Height() / 2});
  if (!result->HasPixels() || !Main.SeeThrough.On() || !Main.View) return nullptr;
  TSeeThroughBoard& see = Main.SeeThrough;
  if (TmExeDM && TmExeDM->IsZoomed()) {
    // Zoomed, the window no longer shows this area: the desktop copy does.
    if (see.DesktopImage && Main.IsSeeThroughPage(-1))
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
      if (TmExeDM) TmExeDM->InvalidateBoardRect(Area);
      Main.SetPending();
    }
  } repaint{Main, area};
  if (see.LowerForCapture(&area)) Main.View->UpdateRect(area);
  const TIntPoint origin = Main.View->BoardScreenOrigin();
  const TDesktopRect screen{origin.x + area.left, origin.y + area.top, origin.x + area.right, origin.y + area.bottom};
  if (!CurrentDesktop().GrabScreen(screen, *result).ok) return nullptr;
  see.BlendLayeredBitmap(*result, area.left, area.top, false);
  return result;
}

// The one the main window registers while its board is see-through.
std::unique_ptr<TSeeThroughGrab> ScreenGrab;

bool IsBackdropPicture(const TObj* part) { return part && (part->MouseFlags & 0x0F) == kBackdropPictureDrag; }

}  // namespace

bool TMainForRunF::PageHasBackdropPictures(int page, bool remove) {
  if (!ShownBoard) return false;
  if (page < 0) page = ShownBoard->CurPage;
  const TStateList* states = ShownBoard->StatesOf(page);
  if (!states) return false;
  std::vector<TObjRef> pictures;
  for (auto it = states->rbegin(); it != states->rend(); ++it) {
    TObj* part = *it ? (*it)->Child : nullptr;
    if (!IsBackdropPicture(part)) continue;
    if (!remove) return true;
    pictures.emplace_back(part);
  }
  for (const TObjRef& picture : pictures)
    if (TObj* part = picture.Get()) part->DeleteFromPage(page, nullptr);
  return false;
}

void TMainForRunF::SyncTransparentBoard() {
  if (TransparentBoard != SeeThrough.On()) SetTransparentBoard(TransparentBoard);
  if (!SeeThrough.On()) return;
  if (TmExeDM) SetCatchEmptyArea(TmExeDM->CurrentTool != ToolButtonCode::Arrow);
  RefreshDesktopBackdrop();
}

void TMainForRunF::SetTransparentBoard(bool on) {
  if (on == SeeThrough.On()) return;
  if (on) {
    if (!View || Viewport.ClientW < 1 || Viewport.ClientH < 1 || !View->SetSeeThrough(true)) {
      TransparentBoard = false;
      if (View)
        ShowWarningMessage(
            "透明ｳｨﾝﾄﾞｳの作成に失敗しました。\r"
            "透明ｳｨﾝﾄﾞｳには、ｺﾝﾎﾟｼﾞｯﾄ(合成)機能のあるｳｨﾝﾄﾞｳﾏﾈｰｼﾞｬが必要です。");
      return;
    }
    SeeThrough.SwitchOn(Viewport.ClientW, Viewport.ClientH);
    if (!SeeThrough.On()) {
      View->SetSeeThrough(false);
      TransparentBoard = false;
      return;
    }
    if (TmExeDM) TmExeDM->SelectTool(ToolButtonCode::Arrow);
    SeeThrough.DesktopRefreshTime = MillisecondsOfDay();
    ScreenGrab = std::make_unique<TSeeThroughGrab>();
    SetScreenUnderBoardHost(ScreenGrab.get());
  } else {
    SetScreenUnderBoardHost(nullptr);
    ScreenGrab.reset();
    SeeThrough.SwitchOff();
    if (View) {
      View->SetSeeThrough(false);
      View->SetPointerArea(nullptr);
      View->Raise();
    }
  }
  // The whole board is painted anew into the picture the window now shows.
  if (ShownBoard) ShownBoard->SetChangeFlags(kChangedAll);
  if (TmExeDM && TmExeDM->FrontImage) TmExeDM->InvalidateBoardRect(TmExeDM->FrontImage->Bounds);
  SetPending();
}

void TMainForRunF::SetCatchEmptyArea(bool on) {
  const TRect usable = UsableRect.IsEmpty() ? Viewport.ClientRect() : UsableRect;
  const bool was = SeeThrough.CatchEmptyArea;
  const bool changed = SeeThrough.SetCatchEmptyArea(on, usable);
  if (!View || !SeeThrough.On() || was == on) return;
  if (changed) View->UpdateRect({0, 0, SeeThrough.LayeredBitmap->Width, SeeThrough.LayeredBitmap->Height});
  View->SetPointerArea(on ? nullptr : SeeThrough.LayeredBitmap.get());
  SeeThrough.PointerShapeStale = false;
}

void TMainForRunF::RefreshDesktopBackdrop() {
  if (!SeeThrough.On() || !TmExeDM) return;
  const bool busy = ButtonsDown != 0 || FileDialogOpen;
  int band = -1;
  const TSeeThroughBoard::TRefresh turn = SeeThrough.NextRefresh(
      MillisecondsOfDay(), TmExeDM->ReservedInterval, busy, PageHasBackdropPictures(-1, false), band);
  if (turn != TSeeThroughBoard::TRefresh::None) CaptureDesktopBehind(band, false);
}

bool TMainForRunF::CaptureDesktopBehind(int band, bool moveAway) {
  SeeThrough.SizeDesktop(Viewport.ClientW, Viewport.ClientH);
  if (!SeeThrough.On() || !View || !SeeThrough.DesktopImage) return false;
  if (TmExeDM && TmExeDM->IsZoomed() && band != -1) return false;
  int top = 0, rows = 0;
  TSeeThroughBoard::BandRows(band, SeeThrough.DesktopImage->Height, top, rows);
  if (rows <= 0) return false;
  const TIntPoint origin = View->BoardScreenOrigin();
  const TDesktopRect area{origin.x, origin.y + top, origin.x + SeeThrough.DesktopImage->Width, origin.y + top + rows};
  TImg strip(area.Width(), rows);
  if (!strip.HasPixels()) return false;
  if (moveAway) {
    // With our windows away the capture is the desktop itself.
    TOwnWindowsHidden hidden;
    CaptureWindows().Settle(kSettleMs);
    if (!CurrentDesktop().GrabScreen(area, strip).ok) return false;
  } else {
    if (!CurrentDesktop().GrabScreen(area, strip).ok) return false;
    SeeThrough.BlendLayeredBitmap(strip, 0, top, true);
  }
  return SeeThrough.MergeIntoDesktop(strip, top, moveAway);
}
