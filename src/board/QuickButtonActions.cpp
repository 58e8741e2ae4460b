// What a released quick button does: switch the tool, cut or turn the stroke
// into a figure, change the selected part, or add and delete pages.
#include <algorithm>
#include <cmath>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/PartAnimation.h"
#include "script/RunSelection.h"

namespace {

using enum TQuickKind;

void Post(TCommandCode code, TCommandValue data = nullptr, TCommandValue argument = nullptr) {
  EngineCommandQueue().PostCommand(std::move(data), std::move(argument), code);
}

bool Movable(const TObj* part) {
  const int mode = part->MouseFlags & 0x0F;
  return mode >= 1 && mode <= 5;
}

// Edit-panel actions: the part's input by pointer on and off.
constexpr int kInputOn = 24;
constexpr int kInputOff = 25;
// Parent mouse modes the operation button steps through on a part that is
// on several pages of its parent.
constexpr int kParentLink = 7;
constexpr int kParentDrag = 9;
// Stacking index that puts a part on top of its page.
constexpr int kTopOfPage = 9999;

void ReportInfoChange(TObj* part, void (*change)(TObj*)) {
  if (CommToBLinkF) CommToBLinkF->BeforePartInfoChange(part, nullptr);
  change(part);
  if (CommToBLinkF) CommToBLinkF->AfterPartInfoChange(part, nullptr);
  part->SetChangeFlags(part->ChangeFlags | kChangedAll);
}

// The move button: movable becomes fixed, a fixed hidden part movable and
// visible, a fixed visible part hidden.
void ToggleMove(TObj* part) {
  if (Movable(part)) {
    part->SetMouseDragMode(0, nullptr);
  } else if (part->Local) {
    part->SetMouseDragMode(4, nullptr);
    if (part->Local) ReportInfoChange(part, [](TObj* p) { p->Local = 0; });
  } else {
    ReportInfoChange(part, [](TObj* p) {
      p->Local = 1;
      p->Clip = 0;
    });
  }
}

// The operation button: on a part shown on several pages of its parent it
// steps the parent's mouse mode (none, link, drag, none again with the
// part's own operation on); on one page it switches the operation.
void ToggleOperation(TObj* part) {
  TWindowActions& host = WindowActions();
  if (part->IsOnOtherPage(-1)) {
    part->SetMouseMode(0, nullptr);
    const int parentMode = part->GetParentMouseMode();
    if (parentMode == 0)
      part->SetMouseParentMode(kParentLink, nullptr);
    else if (parentMode == kParentLink)
      part->SetMouseParentMode(kParentDrag, nullptr);
    else
      host.ApplyEditPanelAction(part, parentMode == kParentDrag ? kInputOn : kInputOff);
    return;
  }
  const bool operable = part->GetMouseMode() != 0 ||
                        (part->Kind == kKindTable && part->TypeData && part->TypeData->IsInputEnabled());
  host.ApplyEditPanelAction(part, operable ? kInputOff : kInputOn);
}

}  // namespace

void TTmExeDM::ReleaseQuickButton() {
  const TQuickKind kind = QuickButtons.Kind;
  const int index = QuickButtons.PressedIndex, count = QuickButtons.Count;
  const TPointD anchor = QuickButtons.Anchor;
  TQuickKind again = None;
  switch (kind) {
    case ArrowTap:
    case ToolTap:
    case PenTap: {
      RemoveLastStroke();
      ToolButtonCode tool = LastPenSlot;
      if (count == 2 && index == 0)
        tool = kind == ArrowTap ? ToolButtonCode::Scissors : ToolButtonCode::Arrow;
      else if (kind == PenTap)
        tool = ToolButtonCode::Eraser;
      SelectTool(tool);
      SaveDrawSnapshot();
      NextPenCode = NextPenAfter(LastPenSlot);
      again = NextPen;
      break;
    }
    case NextPen:
      RemoveLastStroke();
      SelectTool(NextPenCode);
      NextPenCode = NextPenAfter(NextPenCode);
      again = NextPen;
      break;
    case Cut:
      RemoveLastStroke();
      PartAnimation().StopPartAnimation(BoardPart, nullptr);
      Post(TCommandCode::CutClosedStroke, nullptr, 1);
      break;
    case FoldedLine:
      // The second button makes the figure of the line's other form: the
      // list's flag entry (its odd last entry) becomes 1.
      if (index == 1) {
        if (LinePoints.size() % 2 == 1)
          LinePoints.back() = 1;
        else
          LinePoints.push_back(1);
      }
      RemoveLastStroke();
      PartAnimation().StopPartAnimation(BoardPart, nullptr);
      Post(TCommandCode::CutClosedStroke, nullptr, 2);
      if (SnapshotValid & 1) SaveFullDrawSnapshot();
      break;
    case Part:
      RemoveLastStroke();
      ActOnSelectedPart(index, count, anchor);
      again = Part;
      break;
    case Page:
      if (index == 0) {
        InsertPage(BoardPart, false, true, false);
        if (BoardPart && BoardPart->GetPageBackground(BoardPart->CurPage) != 0)
          BoardPart->SetPageBackground(0, nullptr);
      } else if (index == 1) {
        InsertPage(BoardPart, true, true, false);
      } else if (index == 2) {
        DeleteCurrentPage();
      }
      break;
    case Dialog:
      RestoreDrawSnapshot();
      Post(TCommandCode::ShowCommandDialog);
      break;
    case None:
      break;
  }
  HideQuickButtons();
  if (again == NextPen || (again == Part && SelectedPart())) ShowQuickButtons(again, anchor.x, anchor.y);
}

void TTmExeDM::ActOnSelectedPart(int index, int count, const TPointD& anchor) {
  TObj* part = SelectedPart();
  TObj* shown = BoardPresenter().ShownBoard();
  TObj* board = shown ? shown->Root : BoardPart;
  if (!part || !board || !board->Contains(part) || !part->Parent) return;
  const int layerButton = count == 6 ? 4 : 3;
  if (index == 0 || index == 1) {
    if (index == 0)
      ToggleMove(part);
    else
      ToggleOperation(part);
    // The buttons open again at the same place.
    const std::int32_t x = static_cast<std::int32_t>(std::clamp(anchor.x, -32768.0, 32767.0));
    const std::int32_t y = static_cast<std::int32_t>(std::clamp(anchor.y, -32768.0, 32767.0));
    Post(TCommandCode::ReselectPart, part, x + y * 65536);
    part->SetChangeFlags(part->ChangeFlags | kChangedAll);
  } else if (index == 2) {
    Post(TCommandCode::InsertOrEditPart, part, 3);
  } else if (index == 3 && count == 6) {
    Post(TCommandCode::PlaceChildren, part, part->Parent);
  } else if (index == layerButton) {
    WindowActions().ClearTransparencyOptions();
    SelectPart(nullptr);
    if (!Movable(part)) {
      Post(TCommandCode::DrawToBack, part, part->Parent);
    } else if (part->IsTopmost()) {
      Post(TCommandCode::DrawToFront, part, part->Parent);
    } else {
      part->SetZOrder(-1, kTopOfPage, nullptr);
      SelectPart(part);
    }
  } else if (index == count - 1) {
    part->DeleteFromPage(part->Parent->CurPage, nullptr);
  }
}
