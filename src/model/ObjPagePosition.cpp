// The page position of a part and its application to the children.

#include <algorithm>
#include <cmath>
#include <random>

#include "model/Obj.h"
#include "model/ObjChildRefs.h"
#include "model/PartTreeEdits.h"
#include "model/PartTreeHosts.h"
#include "model/RunState.h"

namespace {

// Change bits of a page application (PageChangeBits).
enum : std::uint8_t {
  // Each bit marks one attribute that a child took from its parent's page records in
  // TakeChildStates, so that ApplyPagePosition can later report and fire events for exactly those
  // attributes.
  kBitX = 0x01,
  kBitY = 0x02,
  kBitAlpha = 0x04,
  kBitScaleX = 0x08,
  kBitScaleY = 0x10,
  kBitAngle = 0x20,
  kBitPagePos = 0x40,
  // Set only in the blending pass, when the whole-number part of a child's page position changes,
  // so that the child also fires a page-name event.
  kBitShownPage = 0x80,
};

// The order in which attribute changes are reported and fired.
constexpr struct {
  std::uint8_t Bit;
  TChangeCode Code;
} kAttributeOrder[] = {
    {kBitX, TChangeCode::X},           {kBitY, TChangeCode::Y},         {kBitAlpha, TChangeCode::Alpha},
    {kBitScaleX, TChangeCode::ScaleX}, {kBitScaleY, TChangeCode::ScaleY}, {kBitAngle, TChangeCode::Angle},
};

// A child's page position taken from a record: never negative and always
// before the end of its pages.
double LimitChildPosition(double position, const TObj* child) {
  // Written as a negated comparison so that NaN, which compares false, also gives 0.
  if (!(position >= 0)) return 0;
  const int count = child->PageCount();
  // The upper end stays just below count so that flooring still gives the last page. For example,
  // count 3 and position 5 give 2.9999999999, which shows page 2. A child with no pages gets 0.
  if (position >= count) return count > 0 ? count - 1e-10 : 0;
  return position;
}

// Parts whose own page turning takes their page position out of the parent's hands.
bool FollowsParentPosition(const TObj* child) {
  // Record parts and parts with a running animation or page move keep their own position, and the
  // parent's records do not overwrite it.
  return child->Kind != kKindRecord && !child->AnimRunning && !child->PageMoveRunning;
}

bool IsImage(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

}  // namespace

// NaN, negative positions and a part with no pages all give 0. With AnimMode 1 the position may
// reach just below count. Otherwise it stops at the last page, so 4.5 on 3 pages gives 2.
double TObj::ClampPagePosition(double position) {
  const int count = PageCount();
  if (!(position >= 0) || count == 0) position = 0;
  if (AnimMode == 1) {
    // Repeating parts blend from the last page back toward the first.
    if (position >= count) position = count > 0 ? count - 1e-10 : 0;
  } else if (position > count - 1) {
    position = std::max(count - 1, 0);
  }
  // StepAnim keeps the position on whole pages, so no blending fraction is left.
  if (StepAnim) position = std::floor(position);
  // A shown page past the end is pulled back to the clamped page, and the edit is noted.
  if (CurPage >= count) {
    CurPage = static_cast<int>(position);
    NotePartTreeEdit();
  }
  return position;
}

// An unchanged clamped position does nothing. Otherwise MoveStartPos follows the new position and
// the page is applied in mode 1, which fires the page events itself.
void TObj::SetPagePosition(double position) {
  position = ClampPagePosition(position);
  if (position == PagePos) return;
  PagePos = position;
  MoveStartPos = position;
  ApplyPagePosition(1, nullptr);
}

// NotifyPageChange applies the page in mode 0 and reports the old position together with the old
// target, so both can be restored.
void TObj::SetPagePositionFrom(TObj* source, int targetPage, double position) {
  position = ClampPagePosition(position);
  if (position == PagePos) return;
  const double oldPosition = PagePos;
  const int oldTarget = TargetPage;
  TargetPage = targetPage;
  PagePos = position;
  MoveStartPos = position;
  NotifyPageChange(source, oldPosition, oldTarget);
}

// Stores the clamped position without applying the page, firing events or moving MoveStartPos.
void TObj::SetPagePositionQuiet(double position) { PagePos = ClampPagePosition(position); }

// Works in two passes over the records of one page. When f is 0 or the page changed, each child
// takes the record's values outright. When f is not 0, each child then blends between this record
// and its record on the next page, weighted by f. PageChangeBits is cleared first, so children
// with no change report nothing.
void TObj::TakeChildStates(TStateList& list, bool pageChanged, double f) {
  const double g = 1 - f;
  for (auto& state : list) state->Child->PageChangeBits = 0;

  if (f == 0 || pageChanged) {
    for (auto& state : list) {
      TObj* child = state->Child;
      std::uint8_t bits = 0;
      auto take = [&bits](double& field, double value, std::uint8_t bit) {
        if (value != field) {
          field = value;
          bits |= bit;
        }
      };
      take(child->X, state->X, kBitX);
      take(child->Y, state->Y, kBitY);
      // Alpha is an integer field, so it is handled outside the double-only lambda.
      if (state->Alpha != child->Alpha) {
        child->Alpha = state->Alpha;
        bits |= kBitAlpha;
      }
      take(child->ScaleX, state->ScaleX, kBitScaleX);
      take(child->ScaleY, state->ScaleY, kBitScaleY);
      take(child->Angle, state->Angle, kBitAngle);
      // A NaN page position is replaced by 0 in the record itself, not only in the child.
      if (std::isnan(state->PagePos)) state->PagePos = 0;
      const double position = LimitChildPosition(state->PagePos, child);
      if (position != child->PagePos && FollowsParentPosition(child)) {
        child->PagePos = position;
        // Taking a position from the parent drops any target page the child was heading to.
        child->TargetPage = -1;
        bits |= kBitPagePos;
      }
      child->PageChangeBits = bits;
    }
  }

  if (f != 0) {
    for (auto& state : list) {
      TObj* child = state->Child;
      // Children with no record on the next page keep the values from the first pass.
      TObjPageState* next = child->GetNextPageState();
      if (!next) continue;
      std::uint8_t bits = 0;
      auto blend = [&bits, f, g](double& field, double s, double n, std::uint8_t bit) {
        // Where both records agree the field is not touched. Otherwise, with f 0.25 and X going
        // from 100 to 200, X becomes 0.75*100 + 0.25*200 = 125.
        if (s == n) return;
        const double value = g * s + f * n;
        if (value != field) {
          field = value;
          bits |= bit;
        }
      };
      blend(child->X, state->X, next->X, kBitX);
      blend(child->Y, state->Y, next->Y, kBitY);
      if (state->Alpha != next->Alpha) {
        // Alpha is rounded to the nearest value. Going from 255 to 0 at f 0.5 gives 127.5 + 0.5,
        // truncated to 128.
        const int alpha = static_cast<int>(g * state->Alpha + f * next->Alpha + 0.5);
        if (alpha != child->Alpha) {
          child->Alpha = alpha;
          bits |= kBitAlpha;
        }
      }
      blend(child->ScaleX, state->ScaleX, next->ScaleX, kBitScaleX);
      blend(child->ScaleY, state->ScaleY, next->ScaleY, kBitScaleY);
      blend(child->Angle, state->Angle, next->Angle, kBitAngle);
      if (std::isnan(state->PagePos)) state->PagePos = 0;
      if (std::isnan(next->PagePos)) next->PagePos = 0;
      if (state->PagePos != next->PagePos) {
        // A stepped child keeps the first record's position, so it jumps only when the parent
        // reaches the next page.
        double position = child->StepAnim ? state->PagePos : g * state->PagePos + f * next->PagePos;
        position = LimitChildPosition(position, child);
        if (position != child->PagePos && FollowsParentPosition(child)) {
          if (std::trunc(child->PagePos) != std::trunc(position)) bits |= kBitShownPage;
          child->PagePos = position;
          child->TargetPage = -1;
          bits |= kBitPagePos;
        }
      }
      child->PageChangeBits |= bits;
    }
  }
}

// Shows the page that PagePos falls on and brings the children to their states there, blended by
// the fraction. Mode 2 skips this part's own redraw marks and is passed on to the children. Modes
// 1 and 2 fire the page events at the end, while mode 0 leaves them to the caller. source is
// skipped when writing back to the parent.
void TObj::ApplyPagePosition(int mode, TObj* source) {
  // self is checked after every call that can run statements, and the method stops as soon as it
  // is false.
  TObjRef self = this;
  const int count = PageCount();

  // 1. The part's own state on its parent's shown page.
  if (Parent && Parent != source) {
    // The position goes into this part's record on the parent's shown page, so the parent keeps
    // it.
    if (TObjPageState* shown = GetPageState(Parent->CurPage)) {
      shown->TargetPage = static_cast<std::int16_t>(TargetPage);
      WriteBack(TStateField::PagePos, PagePos);
    }
  }

  // 2. The page to show.
  const int oldPage = CurPage;
  int page = 0;
  // PagePos is capped at 1e9 so that the floor fits an int, and then limited to the last page. For
  // example, 2.4 on 5 pages shows page 2 with a fraction of 0.4.
  if (count > 0 && PagePos > 0) page = std::min(static_cast<int>(std::floor(std::min(PagePos, 1e9))), count - 1);
  const bool pageChanged = page != CurPage;

  // 3. The part itself is redrawn when its look follows the page.
  auto mark = [this, &self](TObj* part) {
    part->SetChangeFlags(part->ChangeFlags | kChangedAll);
    return static_cast<bool>(self);
  };
  if (mode != 2 && count > 0) {
    if (GetActivePageEffect() != 0 && !mark(this)) return;
    TTypeData* image = TypeData.get();
    const bool image1 = IsImage(Kind) && image;
    auto looksAlike = [&](int frame) {
      return image->IsSameAsNextFrame(frame) && GetPageBackground(CurPage) == GetPageBackground(page);
    };
    // An image stepping one frame forward or back is redrawn only when the two frames or their
    // page backgrounds differ. Steps wrap around, so on 4 pages going from page 3 to page 0 counts
    // as forward.
    if (image1 && page == (CurPage + 1) % count) {
      if (!looksAlike(CurPage) && !mark(this)) return;
    } else if (image1 && (page + 1) % count == CurPage) {
      if (!looksAlike(page) && !mark(this)) return;
    } else if (pageChanged) {
      switch (Kind) {
        case kKindImage:
        case kKindImageCompressed:
        case kKindFigure:
        case kKindSound:
        case kKindMidi:
        case kKindRecord:
        case kKindText:
          if (!mark(this)) return;
          break;
        case kKindTable:
          if (!mark(this)) return;
          if (TypeData) TypeData->OnDataChanged(source, 0);
          if (!self) return;
          break;
        default:
          break;
      }
    }
  }

  // 4.-6. The children take their states on the new page.
  if (CurPage != page) NotePartTreeEdit();
  CurPage = page;
  const double f = count > 0 ? PagePos - page : 0;
  TStateList* list = StatesOf(page);
  if (list) {
    TakeChildStates(*list, pageChanged, f);

    // 7. Events of the children whose attributes changed. Statements run
    // inside these calls and may change or delete parts, so the children are
    // held by reference and looked up again after every call.
    std::vector<TObjRef> changed;
    for (auto& state : *list)
      if (state->Child->PageChangeBits) changed.emplace_back(state->Child);
    // Changes are reported to recorders only while blending on the shown board with recording on.
    const bool recording = f != 0 && BoardHost().ShownBoard() == this &&
                           ChangeHub().TakeRecording;
    for (const TObjRef& ref : changed) {
      TObj* child = ref.Get();
      // A child deleted or given another parent by an earlier event is skipped.
      if (!child || child->Parent != this) continue;
      const std::uint8_t bits = child->PageChangeBits;
      if (recording) {
        for (const auto& attribute : kAttributeOrder)
          if (bits & attribute.Bit) PartChangeReports().NotifyChangeToRecorders(child, attribute.Code, nullptr);
        if (bits & kBitPagePos) PartChangeReports().NotifyChangeToRecorders(child, TChangeCode::PagePos, nullptr);
      }
      if (mode != 2 && ref) child->SetChangeFlags(child->ChangeFlags | kChangedAll);
      for (const auto& attribute : kAttributeOrder)
        if (ref && (bits & attribute.Bit)) child->FireEvent(attribute.Code);
      if (ref && (bits & kBitPagePos)) child->FireEvent(TChangeCode::PagePos);
      if (ref && (bits & kBitShownPage)) child->FireEvent(TChangeCode::PageName);
      // A child whose page position changed applies its own pages in turn. It gets this part as
      // source, so it does not write back here.
      if (ref && self && (bits & kBitPagePos)) child->ApplyPagePosition(mode == 2 ? 2 : 1, this);
      if (!self) return;
    }
  }

  // 8. Children that appeared or disappeared are redrawn; the engine and the
  // part's kind hear of the new page.
  if (pageChanged) {
    // Appearing and disappearing children are found with PageMark. The mark is set on every child
    // of the old page and cleared on each child of the new page. A new-page child that was still
    // unmarked was not on the old page, and a child left marked afterwards has disappeared.
    std::vector<TObjRef> before, after;
    if (const TStateList* old = StatesOf(oldPage)) before = ChildRefs(*old);
    if (const TStateList* now = StatesOf(page)) after = ChildRefs(*now);
    for (const TObjRef& ref : before) ref->PageMark = 1;
    for (const TObjRef& ref : after) {
      if (ref && !ref->PageMark) ref->SetChangeFlags(ref->ChangeFlags | kChangedAll);
      if (ref) ref->PageMark = 0;
    }
    for (const TObjRef& ref : before) {
      if (ref && ref->PageMark) {
        ref->PageMark = 0;
        ref->SetChangeFlags(ref->ChangeFlags | kChangedAll);
      }
    }
    if (!self) return;
    // When the sharing source turns the run root's page, the selection is dropped.
    if (RunEngineHost().RunRoot() == this && source && source == ShareHost().ShareSource())
      RunEngineHost().SelectPart(nullptr);
    RunEngineHost().ChangePartPage(this, oldPage);
    if (!self) return;
    if (TypeData) TypeData->OnPageChange(source);
    if (!self) return;
  }

  // 9. A one-page executable part acts on every application, but only for the
  // local user during a run: an undo, a record part, live sharing or a board
  // being opened must not start a program.
  if (Kind == kKindExe && count == 1 && !source && RunInProgress()) {
    if (TypeData) TypeData->OnPageChange(source);
    if (!self) return;
  }

  // 10.
  if (mode == 1 || mode == 2) {
    FireEvent(TChangeCode::PagePos);
    if (self && pageChanged) FireEvent(TChangeCode::PageName);
  }
}

void TObj::NotifyPageChange(TObj* source, std::optional<double> oldPosition, int oldTarget) {
  // With no old position the change is treated as unknown, so the page-name event always fires and
  // no old value is reported.
  if (oldPosition && *oldPosition == PagePos) return;
  if (BoardHost().ShownBoard() == this) BoardHost().RebuildListPage();
  TObjRef self = this;
  ApplyPagePosition(0, source);
  if (self) FireEvent(TChangeCode::PagePos);
  if (self && (!oldPosition || std::trunc(*oldPosition) != CurPage)) FireEvent(TChangeCode::PageName);
  if (self) {
    const TOldValue old = oldPosition ? TOldValue(std::array<double, 2>{*oldPosition, double(oldTarget)}) : TOldValue();
    PartChangeReports().NotifyChange(this, TChangeCode::PageUid, source, old, -1);
  }
}

void TObj::NotifyPageNameChange(TObj* source, std::optional<std::string> oldName) {
  if (oldName && *oldName == GetPageName(CurPage)) return;
  TObjRef self = this;
  ApplyPagePosition(0, source);
  if (self) FireEvent(TChangeCode::PageName);
  if (self)
    PartChangeReports().NotifyChange(this, TChangeCode::PageName, source, oldName ? TOldValue(*oldName) : TOldValue(),
                                     -1);
}

void TObj::FirePageCountEvent() { FireEvent(TChangeCode::PageCount); }

double TObj::GetBlendFactor() const {
  const std::uint32_t effect = GetPageEffect();
  int time = DefaultPageTime;
  // Entries missing from the page-time list read as 1000.
  if (PageTimes) time = CurPage >= 0 && static_cast<std::size_t>(CurPage) < PageTimes->size() ? (*PageTimes)[CurPage] : 1000;
  const double f = PagePos - CurPage;
  // The low byte counts steps of 250 against the page time. With 0, or 16 and above, the blend
  // runs over the whole page. Otherwise it runs only in the last share of the page. For example, 2
  // steps on a 1000 page time give a share of 0.5, so f 0.75 gives (0.75 - 0.5) / 0.5 = 0.5, and
  // any f up to 0.5 gives 0.
  const int quarters = effect & 0xFF;
  if (quarters == 0 || quarters >= 16) return f;
  if (time <= 0) return 0;
  const double share = std::min(quarters * 250.0 / time, 1.0);
  return std::max((f - (1 - share)) / share, 0.0);
}

int TObj::GetNextPage() const {
  const int count = PageCount();
  if (count == 0) return 0;
  // At a whole position, or with no target, the next page is the following one, wrapping around.
  // While between pages with a target set, the target is used, wrapped by count.
  if (PagePos - std::trunc(PagePos) <= 1e-10 || TargetPage < 0) return (CurPage + 1) % count;
  return TargetPage % count;
}

void TObj::GoToPageOf(const TObj* child) {
  const int count = PageCount();
  for (int i = 0; i < count; ++i) {
    // The search starts at the shown page and wraps, so the first page found holding the child is
    // chosen. If no page holds it, nothing happens.
    const int page = (CurPage + i) % count;
    const TStateList* list = StatesOf(page);
    if (list && std::any_of(list->begin(), list->end(), [child](const auto& s) { return s->Child == child; })) {
      SetPagePosition(page);
      return;
    }
  }
}

void TObj::SetRepeatCount(int count) {
  // The repeat count is kept in one byte.
  count = std::clamp(count, 0, 255);
  if (count == AnimCount) return;
  AnimCount = static_cast<std::uint8_t>(count);
  // A running animation also restarts its remaining count.
  if (AnimRunning) AnimCountLeft = static_cast<std::uint16_t>(count);
}

int TObj::GetPageTime(int page) {
  if (!PageTimes) return DefaultPageTime;
  // A short list is first lengthened with 1000 for the missing pages.
  if (PageTimes->size() < Pages.size()) PageTimes->resize(Pages.size(), 1000);
  if (page < 0 || static_cast<std::size_t>(page) >= PageTimes->size()) return DefaultPageTime;
  return (*PageTimes)[page];
}

int TObj::GetCurrentPageTime() { return GetPageTime(CurPage); }

int TObj::GetRandomWait() const {
  // One generator is seeded once and shared by every part.
  static std::minstd_rand generator{std::random_device{}()};
  const int low = AnimMinWait;
  const int high = AnimMaxWait;
  // An empty or reversed range gives the lower bound.
  if (high <= low) return low;
  return std::uniform_int_distribution<int>(low, high)(generator);
}
