#include "ui/panels/TmDialogF.h"

#include <memory>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "script/RunControl.h"

namespace {

// Window modes the buttons ask for: a window, the fitted default window
// (asked for again from a window), a window in front, full screen.
constexpr int kWindowMode = 0;
constexpr int kDefaultWindow = 7;
constexpr int kWindowInFront = 4;
constexpr int kFullScreen = 2;
constexpr int kWhiteBoard = 0;

std::unique_ptr<TTmDialogF> Instance;

}  // namespace

TTmDialogF& TmDialogF() {
  if (!Instance) Instance = std::make_unique<TTmDialogF>();
  return *Instance;
}

void TTmDialogF::WindowModeBtnClick(TWindowModeButton button) {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  switch (button) {
    case TWindowModeButton::NormalWindow:
      engine.ChosenWindowMode = WindowState().WindowMode() == kWindowMode ? kDefaultWindow : kWindowMode;
      engine.ChosenPageMode = kWhiteBoard;
      break;
    case TWindowModeButton::TopMostWindow:
      engine.ChosenWindowMode = kWindowInFront;
      engine.ChosenPageMode = kWhiteBoard;
      break;
    case TWindowModeButton::FullScreen: engine.ChosenWindowMode = kFullScreen; break;
    case TWindowModeButton::PageBackTm: engine.ChosenPageMode = kWhiteBoard; break;
  }
}

void ShowCommandDialog(TTmExeDM& engine) {
  WindowActions().EndAutoPageShow();
  TmDialogF().ShowModal();
  if ((RunControl().IsStopRequested()) || WindowState().Closing()) return;
  if (WindowState().WindowMode() == -1 && engine.IsZoomed()) engine.ZoomToWholeBoard();
  if (engine.ChosenWindowMode != -1)
    EngineCommandQueue().PostCommand(nullptr, engine.ChosenWindowMode, TCommandCode::SetWindowMode);
  if (engine.ChosenPageMode != -1)
    EngineCommandQueue().PostCommand(nullptr, engine.ChosenPageMode, TCommandCode::SetPageBackdrop);
  engine.ChosenWindowMode = engine.ChosenPageMode = -1;
}
