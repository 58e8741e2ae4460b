#include "ui/editors/ChangeObjF.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/BoxText.h"
#include "model/Obj.h"

namespace {

// Box arithmetic runs in 64 bits and is held to 32: a part read from a file
// may carry a box near the limits, and doubling it must not wrap around.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

TRect Doubled(const TRect& r) {
  return {Clamp32(int64_t{r.left} * 2), Clamp32(int64_t{r.top} * 2), Clamp32(int64_t{r.right} * 2),
          Clamp32(int64_t{r.bottom} * 2)};
}

// A text that is not a whole integer counts as 0; the result is held to the
// dialog's limits.
int TypedSize(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  if (parsed.ec != std::errc() || parsed.ptr != end) value = 0;
  return static_cast<int>(std::clamp<int64_t>(value, TChangeObjF::kMinSize, TChangeObjF::kMaxSize));
}

// Grows (or shrinks) one side pair by the difference, keeping the centre;
// the odd unit goes to the far side.
void Resize(int32_t& low, int32_t& high, int typed) {
  const int64_t d = typed - (int64_t{high} - low);
  if (d == 0) return;
  low = Clamp32(low - d / 2);
  high = Clamp32(high + (d - d / 2));
}

}  // namespace

TChangeObjF::TChangeObjF(TChangeMode mode, TObj* part) : ChangeMode(mode), ChangePart(part) {
  if (part) ResultRect = part->GetBoxRect();
}

void TChangeObjF::FormShow() {
  Accepted = false;
  TObj* part = ChangePart.Get();
  const TRect box = part ? part->GetBoxRect() : ResultRect;
  CandidateRects[static_cast<std::size_t>(TResizeChoice::Doubled)] = Doubled(box);
  CandidateRects[static_cast<std::size_t>(TResizeChoice::Typed)] = box;
  if (ChangeMode == TChangeMode::ResizePart && part) {
    Caption = "ｻｲｽﾞ調整・透明削除 - " + part->Name;
    CandidateRects[static_cast<std::size_t>(TResizeChoice::Trimmed)] = part->GetContentRect(false);
    CandidateRects[static_cast<std::size_t>(TResizeChoice::WithChildren)] = part->GetContentRect(true);
    ChoiceEnabled = {true, true, true, true};
    Choice = TResizeChoice::WithChildren;
  } else {
    // A board size has no see-through edges or children to trim to.
    Caption = "画面ｻｲｽﾞ調整";
    CandidateRects[static_cast<std::size_t>(TResizeChoice::Trimmed)] = box;
    CandidateRects[static_cast<std::size_t>(TResizeChoice::WithChildren)] = box;
    ChoiceEnabled = {false, false, true, true};
    Choice = TResizeChoice::Typed;
  }
  ResizeRBtnClick(Choice);
}

void TChangeObjF::ResizeRBtnClick(TResizeChoice choice) {
  if (!ChoiceEnabled[static_cast<std::size_t>(choice)]) return;
  Choice = choice;
  ResultRect = Candidate(choice);
  SizeEditsEnabled = choice == TResizeChoice::Typed;
  WidthText = std::to_string(int64_t{ResultRect.right} - ResultRect.left);
  HeightText = std::to_string(int64_t{ResultRect.bottom} - ResultRect.top);
}

void TChangeObjF::OkBtn2Click() {
  Resize(ResultRect.left, ResultRect.right, TypedSize(WidthText));
  Resize(ResultRect.top, ResultRect.bottom, TypedSize(HeightText));
  Accepted = true;
}

void TChangeObjF::CancelBtnClick() {
  ChangePart = nullptr;
  Accepted = false;
}

void ShowSizeDialog(TTmExeDM& engine, TObj* part) {
  if (!part) return;
  TChangeObjF dialog(TChangeMode::ResizePart, part);
  dialog.ShowModal();
  // The part may have gone while the dialog was open.
  if (!dialog.Accepted || !dialog.ChangePart) return;
  engine.SizeDialogRect = dialog.ResultRect;
  SetProgressTitle("ｻｲｽﾞ変更 - " + part->Name, false);
  TObjRef self = part;
  const std::string old = BoxText(part->GetBoxRect());
  part->SetBoundsRect(dialog.ResultRect, nullptr);
  if (self && CommToBLinkF)
    CommToBLinkF->NotifyTextChange(part, TChangeCode::SendResize, BoxText(part->GetBoxRect()), nullptr, -1, old);
  SetProgressTitle("", false);
}
