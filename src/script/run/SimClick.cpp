// Clicks, the end of drags (drops on tables and link targets, cancels) and
// the pointer's position as statements read it.

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "model/TypeData.h"
#include "script/RunLoopHost.h"
#include "script/RunServices.h"
#include "script/run/CardData.h"
#include "script/run/EventStatement.h"
#include "script/run/SimMain.h"

namespace {

// Cause codes matched against event table entries and passed to FireEvent.
enum : std::int32_t {
  kCauseMouseClick = 17,
  kCauseMouseDrag = 19,
};

// Longest press that still clicks.
constexpr std::int32_t kClickMs = 750;

// Whether some state on the parent's page names the part; false without a parent or states.
bool StandsOn(const TObj* part, int page) {
  const TStateList* states = part->Parent ? part->Parent->StatesOf(page) : nullptr;
  return states && std::any_of(states->begin(), states->end(), [part](const auto& s) { return s->Child == part; });
}

}  // namespace

// Returns the next page after the parent's current one, wrapping, on which the part stands, or -1
// if none. With 4 pages and CurPage 2 it tries 3, 0, 1 and finally 2.
int TSimMainF::LinkTargetPage(TObj* part) const {
  TObj* parent = part ? part->Parent : nullptr;
  if (!parent || parent->PageCount() == 0) return -1;
  const int count = parent->PageCount();
  for (int i = 1; i <= count; ++i) {
    const int page = (parent->CurPage + i) % count;
    if (StandsOn(part, page)) return page;
  }
  return -1;
}

// Before the parent turns, it takes the part's current page time as its step time and the part's
// AnimCount as its repeats, and follows attached when one is given. A negative page does nothing.
void TSimMainF::MoveParentToLinkPage(TObj* part, int page, TObj* attached) {
  TObj* parent = part->Parent;
  if (!parent || page < 0) return;
  parent->FollowPart = attached;
  parent->MoveStepTime = part->GetPageTime(part->CurPage);
  parent->AnimCountLeft = part->AnimCount;
  TurnPageAnimated(parent, parent->CurPage, page, nullptr);
}

// Codes -1 to -6 are relative moves, codes of -7 and below are ignored, and any other code is a
// page number.
void TSimMainF::JumpParentPage(TObj* parent, int code) {
  const int count = parent->PageCount();
  if (count == 0 || code <= -7) return;
  switch (code) {
    case -6: {
      // The previous page with wrap-around; between two pages, the lower one.
      const double previous = std::ceil(count + parent->PagePos - 1);
      parent->SetPagePositionFrom(nullptr, -1, std::fmod(std::max(previous, 0.0), count));
      break;
    }
    case -5: parent->SetPagePositionFrom(nullptr, -1, (parent->CurPage + 1) % count); break;
    // Codes -4 and -3 step back or forward without wrapping past the first or last page.
    case -4:
      if (parent->PagePos > 0) StepPartPage(parent, -1, nullptr);
      break;
    case -3:
      if (parent->PagePos < count - 1) StepPartPage(parent, 1, nullptr);
      break;
    case -2: StepPartPage(parent, -1, nullptr); break;
    case -1: StepPartPage(parent, 1, nullptr); break;
    default: parent->SetPagePositionFrom(nullptr, -1, code); break;
  }
}

// Steps the part back one page. If the parent has turned since the press, the part's page position
// on the remembered page is lowered instead, by whole pages and only when it is at least 1.
void TSimMainF::TurnHeldPageBack(TObj* part, TPointerState& state) {
  TObj* parent = part->Parent;
  if (parent && parent->GetPageId(parent->CurPage) != state.HeldPageId) {
    // The parent turned meanwhile: the part's state on the remembered page
    // is put one page back.
    const int page = parent->FindPageById(state.HeldPageId);
    if (page < 0 || page >= parent->PageCount()) return;
    TObjPageState* held = part->GetPageState(page);
    if (!held || std::trunc(held->PagePos) < 1) return;
    // BeforeParentChildChange may remove the part or its states, so both are checked and the state
    // is read again.
    TObjRef self = part;
    ChangeBrackets().BeforeParentChildChange(part, nullptr);
    if (!self) return;
    held = part->GetPageState(page);
    if (held) held->PagePos = std::trunc(held->PagePos) - 1;
    ChangeBrackets().AfterParentChildChange(part, nullptr);
    return;
  }
  // Page 0 has no page before it and stays.
  if (part->CurPage - 1 >= 0) part->SetPagePositionFrom(nullptr, -1, part->CurPage - 1);
}

// A negative duration means a click with no press: modes come from the part and the duration
// counts as zero. Otherwise the low and high nibbles of the pointer's mode byte give the part's
// mode and the parent's mode. Presses longer than kClickMs do nothing.
void TSimMainF::ClickPart(TObj* part, std::int32_t duration, TObj* source, TPointerState* state) {
  TPointerState& s = state ? *state : *ActivePointer();
  if (!RunStarted || !part) return;
  int mode = 0, parentMode = 0;
  if (duration < 0) {
    duration = 0;
    mode = part->GetMouseMode();
    parentMode = part->GetParentMouseMode();
  } else {
    mode = s.ActiveModeByte & 0x0F;
    parentMode = s.ActiveModeByte >> 4;
  }
  if (duration > kClickMs) return;
  TObjRef self = part;
  if (!part->EventTable.empty()) {
    // The click statements run twice: reading @mouseclick 1, then 0.
    for (const int value : {1, 0}) {
      s.MouseClickValue = value;
      // The size is read again each turn and each entry is copied; the loop stops once the part is
      // gone.
      for (std::size_t i = 0; self && i < part->EventTable.size(); ++i) {
        const TEventEntry entry = part->EventTable[i];
        if (entry.Code == kCauseMouseClick && entry.Statement >= 0) RunEventStatement(entry, RunRoot, kCauseMouseClick);
      }
    }
    s.MouseClickValue = 0;
    if (!self) return;
  }
  // A click a peer made does not start an executable part's target here.
  const bool shared = source && source == ShareHost().ShareSource();
  if (shared && part->Kind == kKindExe) mode = 0;
  if (shared && part->Parent && part->Parent->Kind == kKindExe) parentMode = 0;

  // Without a parent mode, the part's own mode acts on its single-page holder. Mode 1 stops a
  // running animation or move or else steps a page, mode 3 starts the animation, and mode 4
  // toggles it.
  if (parentMode == 0) {
    TObj* holder = SinglePageHolder(part);
    switch (mode) {
      case 1:
        if (holder->AnimRunning || holder->PageMoveRunning) {
          StopPartAnimation(holder, source);
          StopPageMove(holder);
        } else {
          StepPartPage(holder, 1, source);
        }
        break;
      case 3: StartPartAnimation(holder, -1, -1, source); break;
      case 4:
        if (holder->AnimRunning)
          StopPartAnimation(holder, source);
        else
          StartPartAnimation(holder, -1, -1, source);
        break;
      default: break;
    }
    return;
  }
  TObj* parent = part->Parent;
  if (!parent) return;
  // Parent modes act on the parent: 1 jumps by the part's JumpPage code, 2 to 4 start, toggle or
  // stop its animation, and the link modes stop a running move or else move to the next page the
  // part stands on. Mode 8 also makes the part the one followed.
  switch (parentMode) {
    case 1: JumpParentPage(parent, part->JumpPage); break;
    case 2: StartPartAnimation(parent, part->AnimCount, -1, source); break;
    case 3:
      if (parent->AnimRunning)
        StopPartAnimation(parent, source);
      else
        StartPartAnimation(parent, part->AnimCount, -1, source);
      break;
    case 4: StopPartAnimation(parent, source); break;
    case 5: case 6: case 7: case 8: case 14:
      if (parent->PageMoveRunning) {
        StopPageMove(parent);
        return;
      }
      MoveParentToLinkPage(part, LinkTargetPage(part), parentMode == 8 ? part : nullptr);
      break;
    default: break;
  }
}

// Swaps the drag target. When a drag of a part in the run ends, it handles drops on tables, link
// targets and card boxes, then fires the drag event.
void TSimMainF::EndDrag(TObj* newTarget, TPointerState* state) {
  TPointerState& s = state ? *state : *ActivePointer();
  TObjRef old = s.DragTarget;
  TObjRef added = newTarget;
  s.DragTarget = newTarget;
  const bool oldInRun = old && RunRoot && RunRoot->Contains(old.Get());
  if (!newTarget && oldInRun) {
    TObj* part = old.Get();
    const int parentMode = part->MouseModes >> 4;
    TObj* drop = nullptr;
    // Only a part that is not selected, dragged on its body, in a parent mode other than 5, 9 or
    // 10, looks for a drop target. A target also under the press point does not count, so a
    // release over the part pressed on drops nothing.
    if (part != SelectedPart && parentMode != 5 && parentMode != 9 && parentMode != 10 && s.HitCode == THitZone::Body) {
      drop = RunPartFinder().FindDropTargetPart(part, s.PointerX, s.PointerY);
      if (drop && RunPartFinder().FindDropTargetPart(part, s.PressX, s.PressY) == drop) drop = nullptr;
    }
    TObjRef target = drop;
    TObj* link = nullptr;
    bool dropped = false;
    // A drop on a part whose parent mode is 7 or 15 and that has a parent acts as a link.
    if (drop && drop->Parent && ((drop->MouseModes >> 4) == 7 || (drop->MouseModes >> 4) == 15)) link = drop;
    if (drop && drop->Kind == kKindTable && drop->TypeData) {
      std::vector<std::string> lines;
      // A table gives its dropped cells and any other part gives its text lines; the table
      // receives only when something was given.
      const bool gives = part->Kind == kKindTable ? part->TypeData && part->TypeData->GiveDroppedCells(lines)
                                                  : (CollectPartTextLines(part, lines), !lines.empty());
      if (gives) {
        drop->TypeData->ReceiveDroppedLines(lines, part);
        dropped = true;
      }
    }
    // Receiving the lines may have removed the dragged part.
    if (!old) return;
    // After a drop into a visible table whose mouse mode is not 2, the part goes back to its press
    // position as an undo step; Y is kept negated in the snapshot.
    if (dropped && target && target->Alpha != 0 && target->GetMouseMode() != 2) {
      // The dropped part goes back where it was pressed.
      RunStepReports().MarkUndoStep();
      const double x = part->X, y = part->Y;
      part->X = s.StartX;
      part->Y = -s.StartNegY;
      part->NotifyXChange(nullptr, x);
      if (old) part->NotifyYChange(nullptr, y);
      if (!old) return;
    }
    // A link drop stops the link's parent and turns it to the next page the link stands on. A
    // dragged sibling with no state on that page first gets its current placement there, inside
    // change brackets.
    if (link && target) {
      TObj* linkParent = link->Parent;
      if (linkParent->PageMoveRunning) StopPageMove(linkParent);
      const int page = LinkTargetPage(link);
      if (page >= 0 && page != linkParent->CurPage) {
        if (!part->GetPageState(page) && part->Parent == linkParent) {
          // The dropped part stays where it was dropped on that page too.
          ChangeBrackets().BeforeParentChildChange(part, nullptr);
          if (old && target) {
            TakePlacement(StateOnParentPage(part, page), part);
            linkParent->SetChangeFlags(linkParent->ChangeFlags | kChangedAll);
            ChangeBrackets().AfterParentChildChange(part, nullptr);
          }
        }
        if (old && target) MoveParentToLinkPage(link, page, nullptr);
      }
    }
    // A card box let go settles on its target or goes back.
    std::string key;
    const TObj* holder = old ? old->Parent : nullptr;
    const auto running = std::find_if(CardList.begin(), CardList.end(), [&](const std::unique_ptr<TCardData>& card) {
      return card->CardPart == holder;
    });
    if (holder && AnswerKeyOf(old.Get(), key) &&
        (running == CardList.end() || (*running)->Captured.empty())) {
      // The first box let go before its card took the places of its boxes:
      // they are taken now with this box where it was pressed (the card
      // starts here when it runs no command yet), so that a wrong box goes
      // back there and a right one is counted.
      const double x = part->X, y = part->Y;
      part->X = s.StartX;
      part->Y = -s.StartNegY;
      // With the box at its press position, the card takes its places through a "move0,0" command,
      // then the box gets its release position back.
      CardCommand(old->Parent, "move0,0", nullptr);
      if (!old) return;
      part->X = x;
      part->Y = y;
    }
    // Every card of the box's parent then runs "move0,0" with the box as its source.
    for (std::size_t i = 0; old && i < CardList.size(); ++i)
      if (CardList[i]->CardPart == old->Parent) CardList[i]->RunCommand("move0,0", old.Get());
  }
  // The drag event goes to the old target while it is still in the run, else to a new target that
  // differs from it.
  if (old && RunRoot && RunRoot->Contains(old.Get()))
    old->FireEvent(kCauseMouseDrag);
  else if (added && added != old)
    added->FireEvent(kCauseMouseDrag);
}

// Puts the target's angle, scales and position back to the press snapshot, when StartScaleX is not
// zero, then ends the drag with no new target. Angle and Y are kept negated in the snapshot, and
// each notice waits on the part still existing.
void TSimMainF::CancelDrag(TPointerState* state) {
  TPointerState& s = state ? *state : *ActivePointer();
  TObjRef target = s.DragTarget;
  if (target && s.StartScaleX != 0) {
    TObj* part = target.Get();
    const double angle = part->Angle, scaleX = part->ScaleX, scaleY = part->ScaleY, x = part->X, y = part->Y;
    part->Angle = -s.StartNegAngle;
    part->ScaleX = s.StartScaleX;
    part->ScaleY = s.StartScaleY;
    part->X = s.StartX;
    part->Y = -s.StartNegY;
    part->NotifyAngleChange(nullptr, angle);
    if (target) part->NotifyScaleXChange(nullptr, scaleX);
    if (target) part->NotifyScaleYChange(nullptr, scaleY);
    if (target) part->NotifyXChange(nullptr, x);
    if (target) part->NotifyYChange(nullptr, y);
  }
  EndDrag(nullptr, &s);
}

// Maps the pointer through the part's inverse transform into its frame and returns y negated;
// without a run, frame or part it returns 0.
double TSimMainF::PointerCoordInPart(const TObj* part, bool wantY) const {
  const TPointerState& s = *ActivePointer();
  TObj* frame = s.FrameObject.Get();
  if (!RunInProgress || !frame || !part) return 0;
  TPartTransform map;
  part->CalcBounds(frame, s.ScaleX, s.ScaleY, &map);
  const double x = map.ia * s.PointerX + map.ib * s.PointerY + map.ic;
  const double y = map.id * s.PointerX + map.ie * s.PointerY + map.if_;
  return wantY ? -y : x;
}
