// Starting and stopping page animations and page moves of parts, the
// next-page action, and the walk of the moving parts once per step.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/Obj.h"
#include "script/RunLoopHost.h"
#include "script/run/CardData.h"
#include "script/run/SimMain.h"

namespace {

constexpr std::int32_t kAnimationEvent = 36;
// A page position this far past a page lies between it and the next one.
constexpr double kBetweenPages = 1e-10;

// Written as "running,count,wait", e.g. "1,3,0". It is taken before anything changes, so the
// change report carries the old state.
std::string AnimationStateText(const TObj* part) {
  return std::string(part->AnimRunning ? "1" : "0") + "," + std::to_string(part->AnimCountLeft) + "," +
         std::to_string(part->AnimWaitLeft);
}

// Changes made on behalf of what live sharing received do not start or stop
// a record part's playing: the peer's own journal brings those.
bool IsSharedRecordRequest(const TObj* part, const TObj* source) {
  return part->Kind == kKindRecord && source && source == ShareHost().ShareSource();
}

// A page with a timed transition turns animated whatever its parts do.
bool HasTimedTransition(const TObj* part, int page) { return (part->GetPageEffectAt(page) & 0xFF) != 0; }

// Takes the ceiling of PagePos minus one, so 2.4 gives 2 and 2.0 gives 1. A result below 0 wraps
// to the last page. The position is capped at 1e9 before the int conversion.
int BackwardPage(const TObj* part) {
  const int back = static_cast<int>(std::ceil(std::min(part->PagePos, 1e9))) - 1;
  return back < 0 ? part->PageCount() - 1 : back;
}

}  // namespace

// Keeps MovingParts free of duplicates. Only the run root entering the list turns on the
// page-number highlight and refreshes the caption.
void TSimMainF::AddMovingPart(TObj* part) {
  if (std::find(MovingParts.begin(), MovingParts.end(), part) != MovingParts.end()) return;
  MovingParts.emplace_back(part);
  if (part == RunRoot) {
    RunPagePresenter().SetPageNumberHighlight(true);
    RunPagePresenter().UpdateCaption();
  }
}

// Only a part that is actually listed is removed. Only then does the run root's highlight go off.
void TSimMainF::RemoveMovingPart(TObj* part) {
  const auto found = std::find(MovingParts.begin(), MovingParts.end(), part);
  if (found == MovingParts.end()) return;
  MovingParts.erase(found);
  if (part == RunRoot) {
    RunPagePresenter().SetPageNumberHighlight(false);
    RunPagePresenter().UpdateCaption();
  }
}

// A negative loops takes the part's AnimCount, and a negative wait takes a random wait. The count
// is clamped to 0..65535 to fit AnimCountLeft.
void TSimMainF::StartPartAnimation(TObj* part, int loops, int wait, TObj* source) {
  if (!part || !RunInProgress || IsSharedRecordRequest(part, source)) return;
  const std::string before = AnimationStateText(part);
  const int count = loops >= 0 ? loops : part->AnimCount;
  part->AnimCountLeft = static_cast<std::uint16_t>(std::clamp(count, 0, 0xFFFF));
  part->AnimWaitLeft = wait >= 0 ? wait : part->GetRandomWait();
  // An animation already running only gets its count and wait renewed. No report, list entry or
  // event follows.
  if (part->AnimRunning) return;
  part->AnimRunning = 1;
  // The change report can remove the part, so self is checked afterwards and a removed part is not
  // touched.
  TObjRef self = part;
  PartChangeReports().NotifyChange(part, TChangeCode::RunOrStop, source, TOldValue(before), -1);
  if (!self) return;
  part->AnimDirection = 1;
  const int pages = part->PageCount();
  // A part that plays to its last page and stands there starts again.
  part->MoveStartPos = part->AnimMode == 3 && pages - 1 <= part->PagePos ? 0 : part->PagePos;
  // -1 means there is no chosen end page, unlike TurnPageAnimated, which stores one.
  part->TargetPage = -1;
  if (!part->PageMoveRunning && IsOfRunningBoard(part)) AddMovingPart(part);
  part->FireEvent(kAnimationEvent);
}

void TSimMainF::StopPartAnimation(TObj* part, TObj* source) {
  if (!part || !RunInProgress || !part->AnimRunning || IsSharedRecordRequest(part, source)) return;
  const std::string before = AnimationStateText(part);
  part->AnimCountLeft = 0;
  part->AnimRunning = 0;
  TObjRef self = part;
  PartChangeReports().NotifyChange(part, TChangeCode::RunOrStop, source, TOldValue(before), -1);
  if (self) RecordPartControl().StopPlayingUnder(part);
  if (!self) return;
  part->AnimDirection = 1;
  // A part still in a page move stays listed, so AnimateStep keeps stepping it.
  if (!part->PageMoveRunning) RemoveMovingPart(part);
  part->FireEvent(kAnimationEvent);
}

void TSimMainF::StartOrStopAnimation(TObj* part, TObj* source) {
  if (!part || !RunInProgress) return;
  // With DispAnim the shown bit of RunFlags decides, otherwise LoopAnim does. A start passes wait
  // 0, so no random wait is drawn.
  const bool run = part->DispAnim ? (part->RunFlags & kRunShown) != 0 : part->LoopAnim != 0;
  if (run)
    StartPartAnimation(part, part->AnimCount, 0, source);
  else
    StopPartAnimation(part, source);
}

// Outside a run the position is set at once. In a run, a different target starts a move from the
// current position or retargets a running one. The current position as the target ends a running
// move.
void TSimMainF::SetTargetPage(TObj* part, double target) {
  if (!part || !std::isfinite(target)) return;
  if (!RunInProgress) {
    part->SetPagePositionFrom(nullptr, -1, target);
    return;
  }
  if (target != part->PagePos) {
    part->MoveTargetPos = target;
    if (part->PageMoveRunning) return;
    part->PageMoveRunning = 1;
    part->MoveStartPos = part->PagePos;
    part->TargetPage = -1;
    if (!part->AnimRunning && IsOfRunningBoard(part)) AddMovingPart(part);
  } else if (part->PageMoveRunning) {
    part->PageMoveRunning = 0;
    part->MoveTargetPos = -1.0;
    if (!part->AnimRunning) RemoveMovingPart(part);
  }
}

void TSimMainF::StopPageMove(TObj* part) {
  if (!part || !part->PageMoveRunning) return;
  part->PageMoveRunning = 0;
  part->MoveTargetPos = -1.0;
  if (!part->AnimRunning) RemoveMovingPart(part);
}

// The move runs from fromPage toward fromPage + 1, with TargetPage holding the end page.
// PageMoveRunning is 3 here, while SetTargetPage uses 1.
void TSimMainF::TurnPageAnimated(TObj* part, int fromPage, int toPage, TObj* source) {
  if (!part || part->PageCount() == 0) return;
  StopPageMove(part);
  const int count = part->PageCount();
  toPage = std::clamp(toPage, 0, count - 1);
  fromPage = std::clamp(fromPage, 0, count - 1);
  const bool plain = !part->StatesOf(fromPage) || !part->StatesOf(toPage) || PagesLookAlike(part, fromPage, toPage);
  // Without a source, pages that are missing or look alike jump straight to toPage. With a source,
  // the animated move runs regardless.
  if (!source && plain) {
    part->SetPagePositionFrom(source, -1, toPage);
    return;
  }
  part->PageMoveRunning = 3;
  // Starting from the current page keeps the fractional position: PagePos 2.3 with fromPage 2
  // starts at 2.3, not 2.
  part->MoveStartPos = fromPage == part->CurPage ? part->PagePos : fromPage;
  part->MoveTargetPos = fromPage + 1;
  part->TargetPage = toPage;
  if (!part->AnimRunning && IsOfRunningBoard(part)) AddMovingPart(part);
}

void TSimMainF::StepPartPage(TObj* part, int direction, TObj* source) {
  if (!part || part->PageCount() == 0) return;
  const int count = part->PageCount();
  const bool forward = direction >= 1;
  TObjRef self = part;
  // A part already moving or animating is stopped and jumps to the next or previous page at once,
  // with no new animation.
  if (part->PageMoveRunning || part->AnimRunning) {
    const int target = forward ? part->GetNextPage() % count : BackwardPage(part);
    if (part->PageMoveRunning)
      StopPageMove(part);
    else
      StopPartAnimation(part, source);
    if (!self) return;
    part->SetPagePositionFrom(source, -1, target);
    if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
    return;
  }
  const int current = std::clamp(part->CurPage, 0, count - 1);
  const int target = forward ? (current + 1) % count : BackwardPage(part);
  // A position more than 1e-10 past its floor, e.g. 2.5, compares the following page (capped at
  // the last) with the target.
  const bool between = part->PagePos - std::floor(part->PagePos) > kBetweenPages;
  const int compared = between ? std::min(current + 1, count - 1) : current;
  const bool animated = HasTimedTransition(part, target) || !PagesLookAlike(part, compared, target);
  // Without a timed transition, look-alike pages jump directly, and so does any turn outside a
  // run.
  if (!animated || !RunInProgress) {
    part->SetPagePositionFrom(source, -1, target);
    if (self) part->SetChangeFlags(part->ChangeFlags | kChangedAll);
    return;
  }
  PartChangeReports().NotifyChange(part, TChangeCode::PagePos, nullptr, TOldValue(part->PagePos), -1);
  if (!self) return;
  // Forward past the last page the move keeps turning forward through the wrap.
  const bool wraps = forward && target < current && part->AnimMode != 2;
  // For example, with 4 pages and current page 3 going forward, the target is 0 and the move aims
  // at 4. An AnimMode 2 part aims at 0 instead.
  SetTargetPage(part, wraps ? target + count : target);
}

void TSimMainF::AnimateStep() {
  for (std::size_t i = 0; i < MovingParts.size();) {
    TObj* part = MovingParts[i].Get();
    // An entry whose part is gone reads null and is erased without advancing i.
    if (!part) {
      MovingParts.erase(MovingParts.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (part->PageMoveRunning) {
      PageMoveStep(part);
    } else if (part->AnimWaitLeft > 9) {
      part->AnimWaitLeft -= 10;
    } else if (PartAnimationStep(part)) {
      // A true result ends the animation, unless that step already moved the part out of slot i.
      if (i < MovingParts.size() && MovingParts[i] == part) StopPartAnimation(part, nullptr);
    } else if (!part->AnimRunning) {
      // Neither moving nor animating any more: nothing keeps it here.
      RemoveMovingPart(part);
    }
    // The walk stays where a part left the list.
    if (i < MovingParts.size() && MovingParts[i] == part) ++i;
  }
  // A card's step may run statements that add or drop cards.
  for (std::size_t i = 0; i < CardList.size();) {
    TCardData* card = CardList[i].get();
    const bool done = card->Step();
    // A card is erased or passed only if it still sits at index i after its step. Otherwise index
    // i is examined again.
    if (i < CardList.size() && CardList[i].get() == card) {
      if (done)
        CardList.erase(CardList.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
}
