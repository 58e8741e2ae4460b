// One engine step of a part's page animation and of its page move.

#include <algorithm>
#include <cmath>

#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "script/RunLoopHost.h"
#include "script/run/SimMain.h"

namespace {

// A page crossed within this many loop turns of one step at most.
constexpr int kMostPagesPerStep = 100;
// Subtracted from a whole page number to land just below it, so that floor gives the page before:
// count - kBetweenPages floors to count - 1.
constexpr double kBetweenPages = 1e-10;

// The shown position of an animation position: rounded to 10 decimals and
// kept within the pages as the mode turns them.
double ShownPosition(const TObj* part, double p) {
  const int count = part->PageCount();
  // Rounding drops drift below 1e-10, e.g. 2.99999999999 shows as 3.
  double shown = std::round(p * 1e10) / 1e10;
  // At or past the end, mode 1 wraps to page 0 and mode 2 stays just below count. Other modes
  // leave the value here, and mode 3 is clamped below.
  if (shown >= count) {
    if (part->AnimMode == 1) shown = 0;
    if (part->AnimMode == 2) shown = count - kBetweenPages;
  }
  if (part->AnimMode == 3 && shown > count - 1) shown = count - 1;
  // Stepped animations show whole pages only, e.g. 2.7 shows as 2.
  if (part->StepAnim) shown = std::floor(shown);
  return shown;
}

// Whether the part stands on page n of its parent.
bool StandsOn(const TObj* part, int n) {
  // A part without a parent stands on no page.
  if (!part->Parent) return false;
  const TStateList* states = part->Parent->StatesOf(n);
  return states && std::any_of(states->begin(), states->end(), [part](const auto& s) { return s->Child == part; });
}

}  // namespace

// Advances the animation by one step of kStepMs from MoveStartPos, crossing as many pages as the
// step's time covers (at most kMostPagesPerStep), then stores and shows the new position. Returns
// true when the animation should end: no pages, no page times, a negative page time, or the last
// pass of an animation that does not loop.
bool TSimMainF::PartAnimationStep(TObj* part) {
  const int count = part->PageCount();
  if (count == 0) return true;
  int carry = 0;
  // Wait time left over from a random wait between passes is taken off this step's travel, at most
  // one step's worth, and then cleared.
  if (part->AnimWaitLeft > 0) {
    carry = std::min(part->AnimWaitLeft, kStepMs);
    part->AnimWaitLeft = 0;
  }
  double p = part->MoveStartPos;
  // A non-finite or negative position restarts at page 0.
  if (!std::isfinite(p)) p = 0;
  double f = std::floor(p);
  if (f < 0) p = f = 0;
  // In mode 2, a position whose whole part equals count counts as the last page. Any other
  // position past the end restarts at 0.
  if (p >= count) {
    if (part->AnimMode == 2 && f == count)
      f = count - 1;
    else
      p = f = 0;
  }
  int page = static_cast<int>(f);
  // Without per-page times or a default time, the part jumps straight to its next page and the
  // animation ends.
  if (!part->PageTimes && part->DefaultPageTime == 0) {
    part->SetPagePositionFrom(nullptr, -1, part->GetNextPage());
    return true;
  }
  // A negative page time counts as zero for this first move.
  double t = std::max(part->GetPageTime(page), 0);
  bool forward = part->AnimDirection >= 0;
  const double old = p;
  // With t = 200 the position moves (kStepMs - carry) / 200 pages. A zero time goes to the next
  // page, or just below the current one when going back.
  if (t > 0)
    p += (forward ? 1 : -1) * (kStepMs - carry) / t;
  else
    p = forward ? std::floor(p) + 1 : std::floor(p) - kBetweenPages;

  bool ended = false;
  // The step left the current page: the position is worked out again from the old one by spending
  // the step's milliseconds page by page.
  if (std::floor(p) != page) {
    p = old;
    // Milliseconds still needed to reach the page edge, e.g. forward on page 2 at 2.75 with t =
    // 200 gives (3 - 2.75) * 200 = 50.
    const double toBoundary = forward ? (page + 1 - p) * t : (p - page) * t;
    // Budget carried into the pages past the edge. The cast truncates toward zero, and carry is
    // taken off again here.
    long long left = static_cast<long long>(10.5 - toBoundary) - carry;
    // Counts down the repeats at the end of a pass; true when the step stops.
    const auto endOfPass = [&](double restart) {
      // A count of zero never runs out, so passes repeat without end.
      if (part->AnimCountLeft == 0) return false;
      if (--part->AnimCountLeft != 0) return false;
      // The last pass ends at restart. A looping part starts a fresh set of passes, and only the
      // part of its random wait beyond the budget left is kept for later steps.
      p = restart;
      if (part->LoopAnim) {
        part->AnimCountLeft = part->AnimCount;
        const int wait = part->GetRandomWait();
        if (wait >= left) part->AnimWaitLeft = static_cast<std::int32_t>(wait - left);
      } else {
        ended = true;
      }
      return true;
    };
    // Each turn enters one more page and either spends that page's time or stops inside it.
    for (int turn = 0; turn < kMostPagesPerStep; ++turn) {
      if (forward) {
        ++page;
        // In mode 2 the walk turns back on reaching the last page and goes on from the page below
        // it, e.g. with 4 pages page 3 turns the walk back to page 2.
        if (part->AnimMode == 2 && page >= count - 1) {
          forward = false;
          part->AnimDirection = -1;
          if (page >= 1) --page;
        } else if (page >= count) {
          // At the end of a forward pass, mode 3 stops at count (ShownPosition shows count - 1)
          // and other modes restart at 0.
          if (endOfPass(part->AnimMode == 3 ? count : 0)) break;
          page = 0;
        }
      } else {
        --page;
        // Walking back past page 0 turns the walk forward and ends a pass there.
        if (page < 0) {
          page = 0;
          forward = true;
          part->AnimDirection = 1;
          if (endOfPass(0)) break;
        }
      }
      const int time = part->GetPageTime(page);
      // A negative page time stops the animation at the start of that page.
      if (time < 0) {
        p = page;
        ended = true;
        break;
      }
      if (time > 0) {
        left -= time;
        // While budget remains the walk goes on. An exactly spent budget going forward lands at
        // the start of the next page instead of the end of this one.
        if (left > 0 || (left == 0 && forward)) continue;
        // The overdrawn budget sets the fraction, e.g. time 100 and left -30 give page + 0.7
        // forward and page + 0.3 backward.
        p = forward ? page + static_cast<double>(left + time) / time : page + static_cast<double>(-left) / time;
        break;
      }
      // A zero-time page is passed at once.
      p = forward ? page + 1 : page - kBetweenPages;
    }
  }

  part->MoveStartPos = p;
  // TargetPage is cleared before the change is reported, so oldTarget below is already -1.
  part->TargetPage = -1;
  const double shown = ShownPosition(part, p);
  // The part is told of a change only when the shown position differs. The old values are read
  // before the quiet set so the notice can report them.
  if (shown != part->PagePos) {
    const double oldPosition = part->PagePos;
    const int oldTarget = part->TargetPage;
    part->SetPagePositionQuiet(shown);
    part->NotifyPageChange(nullptr, oldPosition, oldTarget);
  }
  return ended;
}

// Moves the part one step toward MoveTargetPos. Returns false when the move ended here or the part
// went away, and true while it goes on or an animation still runs.
bool TSimMainF::PageMoveStep(TObj* part) {
  const int count = part->PageCount();
  // self lets the code see whether notifications removed the part.
  TObjRef self = part;
  if (count == 0) {
    StopPageMove(part);
    return false;
  }
  // The start is kept within 0 .. count - kBetweenPages; a non-finite value starts at 0.
  double p = std::clamp(std::isfinite(part->MoveStartPos) ? part->MoveStartPos : 0.0, 0.0, count - kBetweenPages);
  // A position equal to the target counts as forward.
  const bool forward = !(p > part->MoveTargetPos);
  bool arrived = false;
  // Mode 3 moves MoveStepTime milliseconds per page, or a whole page per step when no such time is
  // set.
  if (part->PageMoveRunning == 3) {
    double step = part->MoveStepTime > 0 ? static_cast<double>(kStepMs) / part->MoveStepTime : 1.0;
    // A followed move past its target page goes a whole page per step.
    if (part->FollowPart && p > part->TargetPage) step = 1.0;
    p += forward ? step : -step;
    // Reaching or passing the target lands on TargetPage, clamped to the existing pages.
    if (forward ? p >= part->MoveTargetPos : p <= part->MoveTargetPos) {
      p = std::clamp(part->TargetPage, 0, count - 1);
      arrived = true;
    }
    if (part->StepAnim) p = std::floor(p);
    part->MoveStartPos = p;
    if (p != part->PagePos) part->SetPagePositionFrom(nullptr, part->TargetPage, p);
  } else {
    // Other moves take the time of the page under the position; a negative time counts as zero.
    const int t = std::max(part->GetPageTime(static_cast<int>(std::floor(p))), 0);
    if (t > 0)
      p += (forward ? 1 : -1) * static_cast<double>(kStepMs) / t;
    else
      p = forward ? std::floor(p) + 1 : std::floor(p) - kBetweenPages;
    if (!forward) {
      if (p <= part->MoveTargetPos) {
        p = part->MoveTargetPos;
        arrived = true;
      } else if (p < 0) {
        p += count;
        part->MoveTargetPos += count;
      }
    } else if (p >= part->MoveTargetPos) {
      p = part->MoveTargetPos;
      arrived = true;
      // Arriving past the end wraps the position and the target down by count.
      if (p >= count) {
        p -= count;
        part->MoveTargetPos -= count;
      }
    }
    if (part->StepAnim) p = std::floor(p);
    part->MoveStartPos = p;
    part->TargetPage = static_cast<std::int32_t>(part->MoveTargetPos);
    if (p != part->PagePos) {
      // Going back, the page reported as heading is the one above the position (2.4 gives 3) while
      // it exists; otherwise it is the target page.
      const int ceiling = static_cast<int>(std::ceil(p));
      const int toward = p > part->MoveTargetPos && ceiling < count ? ceiling
                                                                    : static_cast<int>(part->MoveTargetPos);
      part->SetPagePositionFrom(nullptr, toward, p);
    }
  }
  // Notifications may have removed the part.
  if (!self) return false;
  if (!arrived) return true;

  part->PageMoveRunning = 0;
  // An animation still running keeps the part moving after its page move ends.
  if (part->AnimRunning) return true;
  // A followed attached child makes the move go on to the next page, after the current one and
  // wrapping, where that child also stands.
  if (TObj* attached = part->FollowPart.Get(); attached && attached->Parent == part) {
    // The move goes on to the next page the attached part also stands on.
    const int current = part->CurPage;
    // i = count gives the current page again, which is skipped, so each other page is tried once.
    for (int i = 1; i <= count; ++i) {
      const int next = (current + i) % count;
      if (!StandsOn(attached, next) || next == current) continue;
      // A negative time on the current page ends the chain.
      if (part->GetPageTime(current) < 0) break;
      // The last counted repeat jumps straight to that page and stops the move.
      if (part->AnimCountLeft != 0 && --part->AnimCountLeft == 0) {
        part->SetPagePositionFrom(nullptr, -1, next);
        if (self) StopPageMove(part);
        RemoveMovingPart(part);
        return false;
      }
      // The next leg runs in mode 3: it travels one page from the current page and, on reaching
      // current + 1, lands on next as TargetPage.
      part->PageMoveRunning = 3;
      part->MoveStartPos = part->PagePos;
      part->MoveTargetPos = current + 1;
      part->TargetPage = next;
      return true;
    }
  }
  // With no further leg the part leaves the moving parts and the caption is refreshed.
  RemoveMovingPart(part);
  RunPagePresenter().UpdateCaption();
  return false;
}
