// The text editor's commands that set the part's own settings (spacing,
// writing direction, sizing, editing background, magnification) and the
// reset to the standard look. The character formats are the window's.
#include <algorithm>

#include "board/EngineHost.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "ui/editors/TextEditF.h"

namespace {

// SteppedFontSize keeps sizes within 1 to 999 points: 999 stepped up stays 999, and 1 stepped down
// stays 1.
constexpr int kMinFontPoints = 1;
constexpr int kMaxFontPoints = 999;
constexpr int kStandardPoints = 20;
// These suffixes, appended to a part's path, name its settings stream and its effect stream in the
// part's file.
constexpr char kSettingsStream[] = "!0";
constexpr char kEffectStream[] = "!Effect";
constexpr char kStandardText[] = "テキスト";

TTextObjData* TextDataOf(TObj* part) {
  // Null for a missing or non-text part, which makes each command below do nothing.
  if (!part || part->Kind != kKindText) return nullptr;
  return part->GetTypeData<TTextObjData>();
}

// The model's stream of that suffix over the part's (emptied first).
void CopyStream(TObj* model, TObj* part, const char* suffix) {
  TPFile* from = model->GetPFile();
  TPFile* to = part->GetPFile();
  if (!from || !to) return;
  TVFile destination(to, part->GetPath() + suffix);
  // The destination is cleared even when the model has no such stream, so the part then ends up
  // without one.
  destination.Clear();
  if (!from->Exists(model->GetPath() + suffix)) return;
  TVFile source(from, model->GetPath() + suffix);
  source.CopyTo(destination);
}

// A spacing of the whole part, stored only when it changes.
void ApplySpacing(TTextEditF& editor, std::int32_t TTextPartSettings::*field,
                  void (TTextObjData::*set)(int, TObj*), int pixels) {
  TTextObjData* data = TextDataOf(editor.CurrentPart());
  // Setting the same spacing again does nothing, so no change is stored or reported.
  if (editor.Busy || !data || data->*field == pixels) return;
  (data->*set)(pixels, nullptr);
  // Modified makes RichEditChange store and report the part with its new spacing.
  editor.Modified = true;
  editor.RichEditChange();
}

}  // namespace

int TTextEditF::SteppedFontSize(int points, int step) {
  return std::clamp(points + step, kMinFontPoints, kMaxFontPoints);
}

void TTextEditF::ApplyLineSpacing(int pixels) {
  ApplySpacing(*this, &TTextObjData::LineSpacing, &TTextObjData::SetLineSpacing, pixels);
}

void TTextEditF::ApplyCharSpacing(int pixels) {
  ApplySpacing(*this, &TTextObjData::CharSpacing, &TTextObjData::SetCharSpacing, pixels);
}

void TTextEditF::VerticalBtnClick(bool on) {
  TObj* part = CurrentPart();
  TTextObjData* data = TextDataOf(part);
  if (Busy || !data) return;
  data->Vertical = on ? 1 : 0;
  // Without auto-size the width and height swap: a 200 x 50 box becomes 50 x 200.
  if (!data->AutoSize) part->SetSize(part->Height, part->Width, nullptr);
  EditedSinceSnapshot = true;
  RelayoutPending = true;
  // Unlike the spacing commands, this posts a relayout directly without storing Content.
  PostRelayout();
}

void TTextEditF::AutoSizeBtnClick(bool on) {
  TTextObjData* data = TextDataOf(CurrentPart());
  if (Busy || !data) return;
  data->AutoSize = on ? 1 : 0;
  EditedSinceSnapshot = true;
  RelayoutPending = true;
  PostRelayout();
}

void TTextEditF::GrayBtnClick(bool on) {
  TObj* part = CurrentPart();
  TTextObjData* data = TextDataOf(part);
  if (Busy || !data) return;
  data->GrayEditorBackground = on ? 1 : 0;
  EditedSinceSnapshot = true;
  // Only the content change flag is set here, and no relayout is posted.
  part->SetChangeFlags(part->ChangeFlags | kChangedContent);
}

void TTextEditF::ApplayMagBtnClick() {
  // Works on the target only, never on the default part.
  TObj* part = TargetPart.Get();
  TTextObjData* data = TextDataOf(part);
  if (!data) return;
  TObjRef self = part;
  const double angle = part->Angle;
  // The angle is set to zero while the scale is applied and is restored afterwards, unless the
  // part has gone by then.
  part->SetAngle(0);
  data->ApplyScale(nullptr);
  if (!self) return;
  part->SetAngle(angle);
  EditedSinceSnapshot = true;
  // Content is reloaded so the editor shows the part's new font sizes.
  LoadPartText();
  BoardPresenter().SetPending();
}

// ---- Clearing the attributes ----

void TTextEditF::ClrAttrBtnClick() {
  TObj* part = CurrentPart();
  if (!TextDataOf(part)) return;
  TObj* model = StandardAttrPart.Get();
  // Standard-attribute mode resets to the built-in look with the standard text. Otherwise the look
  // is copied from a template that is a different text part, and failing that the built-in look is
  // used.
  if (StandardAttrMode) {
    Content.SetPlainText(kStandardText);
    TakeBuiltInLook(part);
  } else if (model && model != part && TextDataOf(model)) {
    TakeTemplateLook(part, model);
  } else {
    TakeBuiltInLook(part);
  }
  // The selection is clamped to the new length and collapsed.
  SelStart = std::min(SelStart, Content.Length());
  SelLength = 0;
  if (window_) window_->ContentLoaded();
}

void TTextEditF::TakeTemplateLook(TObj* part, TObj* model) {
  TObjRef self = part;
  TTextObjData* data = TextDataOf(part);
  // The plain text is kept, because the reload below brings in the template's own text.
  const std::string kept = Content.PlainText();
  data->ClearDecorations();
  // What the template holds in memory reaches its streams first.
  if (auto* modelData = model->GetTypeData<TTextObjData>()) modelData->BeforeStreamCopy();
  CopyStream(model, part, kSettingsStream);
  // The copied settings stream is loaded before the effect stream is copied and the part is
  // rendered.
  data->Load();
  CopyStream(model, part, kEffectStream);
  data->Render(nullptr);
  // Pages are trimmed to the model's page count, with at least one page kept.
  ResetPlacement(part, std::max(model->PageCount(), 1));
  if (!self) return;
  LoadPartText();
  // When the reload left the same text, only storing is needed.
  if (Content.PlainText() == kept) {
    Modified = true;
  } else {
    // The template's format, the part's own text.
    const TCharFormat first = Content.LineFormat(0);
    const TTextAlign align = Content.Alignment(0);
    Content.SetDefaultFormat(first);
    Content.SetPlainText(kept);
    Content.SetAlignment(align);
    Modified = true;
  }
  RichEditChange();
}

void TTextEditF::TakeBuiltInLook(TObj* part) {
  TObjRef self = part;
  // Each of these setters does nothing while Busy. They reset sizing, direction and spacing before
  // the formats change.
  AutoSizeBtnClick(true);
  VerticalBtnClick(false);
  ApplyLineSpacing(0);
  ApplyCharSpacing(0);
  if (!self) return;
  Content.ChangeFormats([](TCharFormat& format) {
    format.FontName = kDefaultTextFontName;
    format.SetPoints(kStandardPoints);
    format.Color = 0;
    format.Bold = format.Italic = format.Underline = format.StrikeOut = false;
  });
  Content.SetAlignment(TTextAlign::Left);
  Modified = true;
  RichEditChange();
  // The grey editor background is switched on after the formats are stored.
  GrayBtnClick(true);
  if (!self) return;
  TTextObjData* data = TextDataOf(part);
  // The effect stream is emptied here instead of being copied.
  if (TPFile* file = part->GetPFile()) {
    TVFile effect(file, part->GetPath() + kEffectStream);
    effect.Clear();
  }
  data->ClearDecorations();
  data->Render(nullptr);
  ResetPlacement(part, 1);
}

// Scale, angle, opacity and flags of a part that takes a standard look, and
// no more pages than its model has.
void TTextEditF::ResetPlacement(TObj* part, int pages) {
  TObjRef self = part;
  part->Local = 0;
  part->Clip = 0;
  part->SetAbsoluteScale(false);
  double sx = 1.0, sy = 1.0;
  // For a part with a grandparent, the scale cancels the parent's scale: a parent at 2 x 0.5 gives
  // the part 0.5 x 2, so each pair of scales multiplies to 1.
  if (part->Parent && part->Parent->Parent) {
    const double px = part->Parent->GetLocalScaleX(), py = part->Parent->GetLocalScaleY();
    // A parent shrunk to nothing leaves the scale alone rather than dividing by it.
    if (px != 0) sx = 1.0 / px;
    if (py != 0) sy = 1.0 / py;
  }
  if (!self) return;
  part->SetScaleX(sx);
  part->SetScaleY(sy);
  part->SetAngle(0);
  part->SetAlpha(255);
  // Page 1 is deleted repeatedly until the count fits. The loop stops early if the part goes, or
  // if a deletion does not lower the count.
  while (self && part->PageCount() > pages) {
    const int before = part->PageCount();
    part->DeletePage(1, nullptr);
    if (!self) return;
    part->SetMouseMode(0, nullptr);
    if (part->PageCount() >= before) break;
  }
}
