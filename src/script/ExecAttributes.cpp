// Part attributes as operands: their reads, the stores into them and the
// announcement of a stored attribute at the end of the statement.

#include <cmath>
#include <optional>

#include "core/NumberText.h"
#include "model/DataList.h"
#include "model/PartTreeHosts.h"
#include "model/Obj.h"
#include "model/RunState.h"
#include "script/ExecDM.h"
#include "script/PointerState.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/RunControl.h"
#include "script/RunPointer.h"
#include "script/RunSelection.h"
#include "script/RunStatements.h"
#include "script/Vocabulary.h"

namespace {

// Stores a finite value into a placement field; whether it changed.
bool StoreField(double& field, double value) {
  // A non-finite value is refused like an equal one: the field keeps its value and no change is
  // reported.
  if (!std::isfinite(value) || field == value) return false;
  field = value;
  return true;
}

}  // namespace

// Ids not listed read as the real 0; selection, most mouse reads and the simulation time give 0
// when no run is in progress.
void TExecDM::LoadAttribute(TObj* part, int id, TSlot& into) {
  switch (id) {
    case kSysPagePos: into.SetReal(part->PagePos); break;
    case kSysX: into.SetReal(part->X); break;
    case kSysY: into.SetReal(part->Y); break;
    // A shown part reads its stored alpha and a hidden one reads its negation, so alpha 40 reads
    // as -40 while hidden.
    case kSysAlpha:
      // A statement may have stored the most negative integer; its negation
      // is read as the largest one.
      into.SetInteger((part->RunFlags & kRunShown) ? part->Alpha : ClampToInt32(-static_cast<double>(part->Alpha)));
      break;
    case kSysAngle: into.SetReal(part->Angle); break;
    case kSysScaleX: into.SetReal(part->ScaleX); break;
    case kSysScaleY: into.SetReal(part->ScaleY); break;
    case kSysWidth: into.SetReal(part->Width); break;
    case kSysHeight: into.SetReal(part->Height); break;
    case kSysText: into.SetText(part->Text); break;
    case kSysPageCount: into.SetInteger(part->PageCount()); break;
    case kSysRepeat:
      // Reading the repetition lifts a repeat count still at 0 to 1; a count already set stays.
      if (RepeatCount == 0) RepeatCount = 1;
      into.SetInteger(RepetitionIndex);
      break;
    case kSysNameNumber: into.SetInteger(part->GetNameNumber()); break;
    case kSysPageName: into.SetText(part->GetPageName(part->CurPage)); break;
    case kSysMouseSelect:
      into.SetInteger(RunInProgress() && SelectedPart() == part ? 1 : 0);
      break;
    case kSysKeyDown:
      into.SetText(RunStatements().KeyDownTextOf(part));
      break;
    case kSysKeyPress:
      into.SetText(RunStatements().KeyPressTextOf(part));
      break;
    case kSysKeyUp:
      into.SetText(RunStatements().KeyUpTextOf(part));
      break;
    case kSysMouseDown:
    case kSysMouseClick: {
      // Down and click are nonzero only for the part that the active pointer hovers during a run.
      const TPointerState* s = RunInProgress() ? RunPointer().ActivePointer() : nullptr;
      const bool ours = s && s->HoveredPart == part;
      into.SetInteger(!ours ? 0 : id == kSysMouseDown ? s->MouseDownValue : s->MouseClickValue);
      break;
    }
    case kSysMouseDrag: {
      const TPointerState* s = RunInProgress() ? RunPointer().ActivePointer() : nullptr;
      into.SetInteger(s && s->DragTarget == part ? 1 : 0);
      break;
    }
    // The 0x40 run flag decides the hover read, which is 0 outside a run.
    case kSysMouseOver: into.SetInteger(RunInProgress() && (part->RunFlags & 0x40) ? 1 : 0); break;
    case kSysMouseX:
    case kSysMouseY: into.SetReal(RunStatements().PointerCoordInPart(part, id == kSysMouseY)); break;
    case kSysSimStart: into.SetInteger(RunControl().IsRunStarted() ? 1 : 0); break;
    case kSysSimTime:
      // The step count is masked to 31 bits so it stays non-negative: 2^31 + 5 steps read as 5.
      into.SetInteger(RunInProgress() ? static_cast<std::int32_t>(RunControl().GetStepCount() & 0x7FFFFFFF) : 0);
      break;
    case kSysNowTime:
    case kSysNowDate: into.SetInteger(ClockAttributeValue(id)); break;
    case kSysPageAnimation: into.SetInteger(part->AnimRunning ? 1 : 0); break;
    case kSysError:
      // Only the part holding the program's error reads its text; any other part reads empty text.
      into.SetText(ProgF && ProgF->ErrorPart == part ? ProgF->ErrorText : std::string());
      break;
    default: into.SetReal(0); break;
  }
}

// Returns true when the attribute's statements should run, either after a stored change or for an
// id with nothing to store. Text attributes skip the numeric conversion of the value.
bool TExecDM::AssignAttribute(TObj* part, int id, const TSlot& value) {
  const bool textAttribute = id == kSysText || id == kSysData || id == kSysPageName || id == kSysError;
  const double number = textAttribute ? 0 : RealOf(value);
  switch (id) {
    case 0: return false;
    case kSysPagePos: {
      double position = number;
      // A stepped animation keeps whole positions: 2.7 becomes 2, which on page 2 is no change.
      if (part->StepAnim) position = std::floor(position);
      if (!std::isfinite(position) || position == part->PagePos) return false;
      part->SetPagePositionQuiet(position);
      return true;
    }
    case kSysX: return StoreField(part->X, number);
    case kSysY: return StoreField(part->Y, number);
    case kSysAngle: return StoreField(part->Angle, number);
    case kSysScaleX: return StoreField(part->ScaleX, number);
    case kSysScaleY: return StoreField(part->ScaleY, number);
    case kSysAlpha: {
      // Alpha is clamped to a 32-bit integer; here a non-finite number goes through the clamp
      // instead of being refused as StoreField does.
      const std::int32_t alpha = ClampToInt32(number);
      if (alpha == part->Alpha) return false;
      part->Alpha = alpha;
      return true;
    }
    case kSysText: {
      std::string text = TextOf(value);
      if (text == part->Text) return false;
      part->Text = std::move(text);
      return true;
    }
    case kSysData: {
      std::vector<std::string>& lines = DataListOf(*part);
      bool changed = false;
      // Lines beyond the repeat count (at least 1) are dropped: with 3 repetitions, a 5-line list
      // keeps 3.
      const std::size_t keep = static_cast<std::size_t>(std::max(RepeatCount, 1));
      if (lines.size() > keep) {
        lines.resize(keep);
        changed = true;
      }
      const auto i = static_cast<std::size_t>(RepetitionIndex);
      if (lines.size() <= i) lines.resize(i + 1);
      std::string text = TextOf(value);
      if (lines[i] != text) {
        lines[i] = std::move(text);
        changed = true;
      }
      return changed;
    }
    case kSysPageName: {
      // The trimmed name selects the first page carrying it; an unknown name moves no page yet
      // still returns true.
      const std::string name(TrimText(TextOf(value)));
      if (name == part->GetPageName(part->CurPage)) return false;
      for (int page = 0; page < part->PageCount(); ++page) {
        if (part->GetPageName(page) != name) continue;
        if (page != part->PagePos) part->SetPagePositionQuiet(page);
        break;
      }
      return true;
    }
    case kSysMouseSelect:
      // Outside a run nothing changes; 0 clears the selection, and any other number selects the
      // part if it has a parent.
      if (!RunInProgress()) return false;
      if (number == 0)
        SelectPart(nullptr);
      else if (part->Parent)
        SelectPart(part);
      return true;
    case kSysKeyDown: return false;
    case kSysError:
      // The text is replaced only on the part holding the error, and this store never reports a
      // change.
      if (ProgF && ProgF->ErrorPart == part) ProgF->ErrorText = TextOf(value);
      return false;
    default:
      // Nothing is stored, but the attribute's statements still run.
      return true;
  }
}

// The change is announced with the scratch part as its origin and no old value.
void TExecDM::AnnounceAttribute(TObj* part, int id) {
  TObj* const origin = ScratchPart.get();
  switch (id) {
    case kSysPagePos: part->NotifyPageChange(origin, std::nullopt, -1); break;
    case kSysX: part->NotifyXChange(origin, std::nullopt); break;
    case kSysY: part->NotifyYChange(origin, std::nullopt); break;
    case kSysAlpha: part->NotifyAlphaChange(origin, std::nullopt); break;
    case kSysAngle: part->NotifyAngleChange(origin, std::nullopt); break;
    case kSysScaleX: part->NotifyScaleXChange(origin, std::nullopt); break;
    case kSysScaleY: part->NotifyScaleYChange(origin, std::nullopt); break;
    case kSysText: part->NotifyTextChange(origin, std::nullopt); break;
    case kSysPageName: part->NotifyPageNameChange(origin, std::nullopt); break;
    case kSysData: AnnounceDataList(*part, origin); break;
    default:
      // The hub hears only of attributes; an id of none still fires.
      if (const std::optional<TChangeCode> code = ChangeCodeFromId(id); code)
        PartChangeReports().NotifyChange(part, *code, origin, TOldValue{}, -1);
      part->FireEvent(id);
      break;
  }
}
