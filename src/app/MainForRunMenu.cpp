// The board menu as the main window opens it, and what the menu, the keys and
// the quick buttons ask of the window: the full-screen toggle, help, the
// edit-panel actions on one part and placing a part.
#include <algorithm>

#include "app/MainForRun.h"
#include "app/MainWindowView.h"
#include "app/PopupViews.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "ui/panels/TmDialogF.h"

namespace {

// Edit-panel actions.
constexpr int kInputOn = 24;
constexpr int kInputOff = 25;
// Mouse modes: a click steps the page, a click runs the part.
constexpr int kClickPages = 1;
constexpr int kClickRuns = 3;
// Placements that add a part at the point: plainly, and centred in a part it
// lands in.
constexpr int kPlaceAdd = 128;
constexpr int kPlaceAddCentred = 134;

// Holds the command queue while the menu is open.
struct TBusyHold {
  TBusyHold() { ++BusyDepth; }
  ~TBusyHold() {
    if (BusyDepth > 0) --BusyDepth;
  }
  TBusyHold(const TBusyHold&) = delete;
  TBusyHold& operator=(const TBusyHold&) = delete;
};

}  // namespace

void TMainForRunF::PopupBoardMenu(TObj* listItem) {
  if (ListBoardMode) {
    PopupListMenu(listItem);
    return;
  }
  if (PlayOnly || !EditorMode) {
    PopupRunTimeMenu();
    return;
  }
  if (!TmExeDM) return;
  CancelHint();
  TmExeDM->WindowCursor.clear();
  ShowEngineCursor();
  TmExeDM->TmPopupMenuPopup();
  const TMenuItem* chosen = nullptr;
  {
    TBusyHold hold;
    if (Popups) chosen = Popups->PopupBoardMenu(TmExeDM->TmPopupMenu);
  }
  if (!chosen) return;
  // The item acts as it was when chosen, whatever its action changes.
  const TMenuItem item = *chosen;
  TmExeDM->MenuItemClick(item);
}

void TMainForRunF::FullScreenMItemClick() {
  if (!TmExeDM) return;
  TTmExeDM& engine = *TmExeDM;
  engine.ChosenWindowMode = engine.ChosenPageMode = -1;
  TmDialogF().WindowModeBtnClick(View && View->Borderless() ? TWindowModeButton::NormalWindow
                                                            : TWindowModeButton::FullScreen);
  if (engine.ChosenWindowMode != -1) PostCommand(nullptr, engine.ChosenWindowMode, TCommandCode::SetWindowMode);
  if (engine.ChosenPageMode != -1) PostCommand(nullptr, engine.ChosenPageMode, TCommandCode::SetPageBackdrop);
  engine.ChosenWindowMode = engine.ChosenPageMode = -1;
}

int TMainForRunF::ApplyEditPanelAction(TObj* part, int action, int placement) {
  if (placement == -1) return -1;
  if (!part || (action != kInputOn && action != kInputOff)) return placement;
  TObjRef self = part;
  int mode = 0;
  if (action == kInputOn && part->Kind != kKindTable) {
    const bool runs = part->Kind == kKindSound || part->Kind == kKindMidi || part->Kind == kKindRecord ||
                      part->Kind == kKindExe;
    mode = runs ? kClickRuns : kClickPages;
  }
  part->SetMouseMode(mode, nullptr);
  if (self) part->SetMouseParentMode(0, nullptr);
  if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  return -1;
}

TObj* TMainForRunF::InsertObjects(TObj* part, TObj* target, int placement, TIntPoint point) {
  // Only adding at a point is placed here; the other placements come with
  // the placing of objects.
  if (!part || !target || (placement != kPlaceAdd && placement != kPlaceAddCentred)) return nullptr;
  TObjRef placed = TObj::CreateCopy(target, part, true, -1);
  if (!placed) return nullptr;
  const bool rootTarget = !target->Parent;
  double bx = 0, by = 0;
  if (!(placement == kPlaceAddCentred && !rootTarget)) {
    bx = (static_cast<double>(point.x) + BoardOriginX) / (BoardScaleX != 0 ? BoardScaleX : 1);
    by = (static_cast<double>(point.y) + BoardOriginY) / (BoardScaleY != 0 ? BoardScaleY : 1);
    if (rootTarget) {
      const double hw = std::max(0.0, target->Width / 2 - std::abs(placed->Width * placed->ScaleX) / 2);
      const double hh = std::max(0.0, target->Height / 2 - std::abs(placed->Height * placed->ScaleY) / 2);
      bx = std::clamp(bx, -hw, hw);
      by = std::clamp(by, -hh, hh);
    }
  }
  placed->SetX(bx);
  if (placed) placed->SetY(-by);
  if (placed && CommToBLinkF) CommToBLinkF->AfterParentChildChange(placed.Get(), nullptr);
  if (placed) placed->SetChangeFlags(placed->ChangeFlags | kChangedAll);
  if (placed) placed->UpdateConnectors(nullptr);
  if (placed && placement == kPlaceAddCentred && SimMainF) SimMainF->SelectPart(placed.Get());
  return placed.Get();
}

// The insertion dialog comes with the placing of objects.
void TMainForRunF::AskInsertObject(TObj*, int) {}
