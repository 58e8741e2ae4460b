// The automatic page show: the pages turn by themselves (or by the mouse
// buttons) until a page button, the command dialog or the page list ends it.

#include "app/AutoPageShow.h"

#include <cstdint>

#include "app/CommandDispatcher.h"
#include "app/MainForRun.h"
#include "app/WindowModes.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/PartAnimation.h"
#include "script/PartVisibility.h"
#include "script/RunControl.h"

namespace {

// The setting's low word: 0 the mouse buttons turn the pages, 1 each page
// keeps its own time, above that a fixed time in half seconds.
constexpr int kTimeMouseButtons = 0;
constexpr int kTimeOwnPages = 1;
constexpr std::int32_t kWindowedBit = 0x10000;
constexpr int kFullScreenMode = 2;
constexpr int kWindowMode = 0;
// Set in the tool bar's display setting: the bar hides a second after the
// pointer leaves it.
constexpr std::int32_t kHideAfterSecond = 0x100;
constexpr int kEndlessLoops = -1;
// A page time in half seconds, as the show's list offers them (0.5 to 5 s).
constexpr int kLongestHalfSeconds = 11;

}  // namespace

TAutoPageShow::TAutoPageShow(TMainForRunF& main) : TMainFeature(main) {
  Main.Dispatcher().Register(TCommandCode::BeginAutoPageShow, [this](TEventData&) { BeginAutoPageShow(); });
}

void TAutoPageShow::BeginAutoPageShow() {
  TTmExeDM* engine = Main.Engine();
  if (!engine) return;
  TTmExeDM& dm = *engine;
  const std::int32_t setting = dm.SlideShowSettings;
  const int halfSeconds = setting & 0xFFFF;
  const bool fullScreen = (setting & kWindowedBit) == 0;
  EndAutoPageShow();
  On = true;
  dm.Window().SetAutoPageShow(true);
  SavedShowToolDisplay = dm.ToolDisplay;
  SavedShowPageTimes.clear();
  TObj* root = Main.BoardRoot();
  TObjRef rootRef = root;
  // A fixed time replaces every page's own; the pages take theirs back when
  // the show ends. The setting comes from a board: a time outside the list
  // is held to its ends.
  if (root && halfSeconds > kTimeOwnPages) {
    const int ms = (halfSeconds > kLongestHalfSeconds ? kLongestHalfSeconds : halfSeconds) * 500 - 500;
    for (int i = 0; i < root->PageCount(); ++i) {
      SavedShowPageTimes.push_back({root->GetPageId(i), root->GetPageTime(i)});
      root->SetPageTime(i, ms);
    }
  }
  Main.WindowModes().CloseOtherForms();
  dm.SelectTool(ToolButtonCode::Arrow);
  if (fullScreen) {
    Main.WindowModes().SetWindowMode(kFullScreenMode);
    dm.Window().SetToolDisplay(dm.ToolDisplay | kHideAfterSecond);
  }
  if (root && rootRef && halfSeconds != kTimeMouseButtons) {
    PartAnimation().StopPageMove(root);
    if (root->AnimRunning) {
      PartAnimation().StopPartAnimation(root, nullptr);
    } else {
      if (RunControl().IsRunPaused()) RunControl().TogglePause();
      PartVisibility().HidePart(root);
      if (rootRef) PartVisibility().ShowPart(root);
    }
    if (rootRef) PartAnimation().StartPartAnimation(root, kEndlessLoops, 0, nullptr);
  }
  dm.RefreshPageNumberButton();
}

void TAutoPageShow::EndAutoPageShow() {
  if (!On) return;
  On = false;
  if (TTmExeDM* engine = Main.Engine()) engine->Window().SetAutoPageShow(false);
  TObj* root = Main.BoardRoot();
  if (root)
    for (const auto& [id, ms] : SavedShowPageTimes)
      if (const int page = root->FindPageById(id); page >= 0 && page < root->PageCount()) root->SetPageTime(page, ms);
  SavedShowPageTimes.clear();
  if (TTmExeDM* engine = Main.Engine()) {
    engine->Window().SetToolDisplay(SavedShowToolDisplay);
    if (SavedShowToolDisplay != 1) engine->ShowToolButtons(true, false);
  }
  if (root) {
    TObjRef rootRef = root;
    PartAnimation().StopPageMove(root);
    if (rootRef && root->AnimRunning) PartAnimation().StopPartAnimation(root, nullptr);
  }
  Main.WindowModes().SetWindowMode(kWindowMode);
  if (TTmExeDM* engine = Main.Engine()) engine->RefreshPageNumberButton();
}

void TAutoPageShow::AutoPageShowRelease(TMouseButton button) {
  TObj* root = Main.BoardRoot();
  if (!Main.Engine() || !root) return;
  if (Main.Engine()->CurrentTool != ToolButtonCode::Arrow) {
    if (button == TMouseButton::Right) Main.Engine()->SelectTool(ToolButtonCode::Arrow);
    return;
  }
  if (button == TMouseButton::Left && root->CurPage < root->PageCount() - 1)
    PartAnimation().StepPartPage(root, 1, nullptr);
  else if (button == TMouseButton::Right && root->CurPage > 0)
    PartAnimation().StepPartPage(root, -1, nullptr);
}
