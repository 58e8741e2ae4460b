#include "board/ReplyButton.h"

#include <algorithm>
#include <cctype>

#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"

namespace {

constexpr const char* kFace = "送る";
constexpr const char* kScript = "if(@d){@d=0,@Set(\"Message\",@t);}\r\n";
constexpr const char* kPushButton = "8";
constexpr int kFacePadding = 16;
constexpr int kOpaque = 255;
// A click steps the part: a press on the face is then the button's.
constexpr int kClickSteps = 1;

bool IsReplyButton(TObj* part) {
  if (!part || part->Kind != kKindTable) return false;
  auto* table = part->GetTypeData<TTableObjData>();
  if (!table || !table->HasPushButton()) return false;
  std::string lower = part->Text.substr(0, 4);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "send";
}

bool PageHasReplyButton(const TObj& board) {
  const TStateList* states = board.StatesOf(board.CurPage);
  if (!states) return false;
  return std::any_of(states->begin(), states->end(), [](const auto& state) { return IsReplyButton(state->Child); });
}

}  // namespace

TObj* AddReplyButton(TTmExeDM& engine, const std::string& text) {
  TObj* board = engine.BoardPart;
  if (!board || PageHasReplyButton(*board)) return nullptr;
  // The button keeps the bar's own distance from the board's edges.
  const int margin = engine.ToolBar().ButtonRects[1].Width() > 0 ? engine.ToolBar().ButtonRects[1].Width() : engine.ToolBar().ButtonRectsAlt[1].Width();

  TObjRef button = new TObj(board, "Send", kKindTable, -1);
  if (button) button->SetMouseMode(kClickSteps, nullptr);
  if (auto* table = button ? button->GetTypeData<TTableObjData>() : nullptr)
    table->SetAttribute("DispType", -1, kPushButton, true);
  TObj* model = button ? engine.GetTextTemplatePart(board) : nullptr;
  TObjRef face = model ? engine.CopyTextTemplate(model, button.Get(), false) : nullptr;
  if (!button) return nullptr;
  if (face) {
    face->SetX(0);
    face->SetY(0);
    face->SetScaleX(1.0);
    face->SetScaleY(1.0);
    face->SetAngle(0);
    face->SetAlpha(kOpaque);
    // It shows while the board runs, as a text typed there would.
    face->RunFlags |= kRunShown;
    if (auto* data = face->GetTypeData<TTextObjData>()) data->SetText(kFace, 0, nullptr);
  }
  if (!button) return nullptr;
  const int w = (face ? face->Width : 0) + kFacePadding;
  const int h = (face ? face->Height : 0) + kFacePadding;
  button->SetSize(w, h, nullptr);
  if (!button) return nullptr;
  // The top right corner, m from both edges: the bar sits at the bottom,
  // and a button over it would take the bar's presses.
  button->SetX(board->Width / 2 - w / 2 - margin);
  if (button) button->SetY(board->Height / 2 - h / 2 - margin);
  if (!button) return nullptr;
  button->Source = kScript;
  ProgramHost().CompilePart(button.Get(), false);
  if (button && CommToBLinkF) CommToBLinkF->NotifyPartReplace(nullptr, button.Get(), -1, nullptr);
  if (button) button->SetText(text);
  return button.Get();
}
