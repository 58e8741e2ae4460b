// The text part handed to the text editor: the selected text (or control or
// table) part, or a new text part where the last stroke was, dressed as the
// text pen asked.
#include <algorithm>
#include <array>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "script/RunSelection.h"

namespace {

// The backgrounds of a text pen's value (bits 24-27, 1 to 7).
constexpr std::array<std::uint32_t, 7> kPenBackgrounds{0xC08080FF, 0xC080FF80, 0xC080FFFF, 0xC0FF8080,
                                                       0xC0FF80FF, 0xC0FFFF80, 0xC0FFFFFF};
constexpr std::uint32_t kVerticalBit = 0x40000000;

double Divided(double scale, double by) { return by != 0 ? scale / by : scale; }

// The text pen's colour, writing direction and background on a new part.
void DressAsPen(TObj* part, std::int32_t value) {
  auto* text = part->GetTypeData<TTextObjData>();
  if (!text) return;
  const auto v = static_cast<std::uint32_t>(value);
  text->SetTextColor(static_cast<std::int32_t>(v | 0xFF000000u), nullptr);
  text->Vertical = (v & kVerticalBit) ? 1 : 0;
  const std::uint32_t background = (v >> 24) & 0x0F;
  if (background == 0)
    text->ClearDecorations();
  else if (background <= kPenBackgrounds.size())
    text->SetBackgroundColor(kPenBackgrounds[background - 1]);
}

}  // namespace

void TTmExeDM::EditTextPart(std::int32_t penValue) {
  if (Pressed.PressState != 0 || !BoardPart) return;
  TObj* selected = SelectedPart();
  TObjRef part;
  if (selected && (selected->Kind == kKindControl || selected->Kind == kKindText || selected->Kind == kKindTable)) {
    part = selected;
    TextEditorMode = -2;
  } else {
    TObj* board = BoardPart;
    TObj* model = GetTextTemplatePart(board);
    if (model) {
      part = CopyTextTemplate(model, board, true);
      if (part) {
        part->SetText(" ");
        while (part && part->PageCount() > 1) part->DeletePage(part->PageCount() - 1, nullptr);
        TextEditorMode += kFromTemplate;
      }
    }
    if (!part) part = new TObj(board, "Text", kKindText, board->CurPage);
    if (!part) return;
    if (board->Parent && model == TextTemplatePart.get()) {
      part->SetScaleX(Divided(part->ScaleX, board->GetLocalScaleX()));
      if (part) part->SetScaleY(Divided(part->ScaleY, board->GetLocalScaleY()));
    }
    if (!part) return;
    part->RunFlags |= kRunShown;
    ProgramHost().CompilePart(part.Get(), true);
    if (part) ProgramHost().RecompileReferrers(part.Get());
    if (!part) return;

    // Where the last stroke was, in the parent's units.
    const TViewPoint at = BoardWindowMapping().Viewport().ClientToBoardDown(
        (LastStrokeRect.left + LastStrokeRect.right) / 2.0, (LastStrokeRect.top + LastStrokeRect.bottom) / 2.0);
    const double w = 0.4 * board->Width, h = 0.4 * board->Height;
    const double bx = std::clamp(at.x, -w, w);
    const double by = std::clamp(at.y, -h, h);
    part->SetX(bx);
    if (part) part->SetY(-by);
    if (part) part->SetMouseDragMode(part->Parent == BoardPart ? 4 : 0, nullptr);
    if (!part) return;
    if (penValue != 0) DressAsPen(part.Get(), penValue);
    LastNewTextPart = part;
    if (CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, part.Get(), board->CurPage, nullptr);
    if (!part) return;
  }
  TextEditorPart = part;
  EngineCommandQueue().PostCommand(nullptr, nullptr, TCommandCode::ShowTextEditor);
}
