// The teaching-page builder's dialog, its operation buttons and the step
// drill; the fill-in quiz is built in ActionPageQuiz.cpp.
#include "ui/editors/ActionPageF.h"

#include "board/TmExeDM.h"
#include "board/ValueObjF.h"
#include "core/Messages.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"
#include "script/run/SimMain.h"

namespace {

constexpr const char* kNoHidingPartsForDrill =
    "隠す部品が見つかりません。\r隠すペンや透明ペンで答えを隠す部品を作成して下さい。\r操作ボタンのみを作成します。";

// The drill's buttons: the share of the covers each turns back.
constexpr const char* kDrillSteps[] = {"0", "20", "40", "60", "80", "100"};

// A hiding part turns its own pages on a click (mode 1) or on a hold (2).
constexpr std::uint8_t kTurnOnClick = 1;
constexpr std::uint8_t kTurnOnHold = 2;
// What a generated button's press does: a push button's face goes down.
constexpr int kPushButtonMode = 2;
constexpr const char* kPushButtonDisplay = "8";
constexpr std::int32_t kBlack = 0;
constexpr int kFrameLineWidth = 2;

}  // namespace

bool IsHidingPart(const TObj& part) {
  return part.PageCount() >= 2 && part.AutoZeroPage != 0 &&
         (part.MouseModes == kTurnOnClick || part.MouseModes == kTurnOnHold);
}

TActionPageF::TActionPageF(TTmExeDM& engine) : Engine(engine) {}

void TActionPageF::FormShow() {
  CloseRequested = false;
  Use2PageAnserCBoxClick();
}

void TActionPageF::Use2PageAnserCBoxClick() {
  Use2PageAnserAffertAllEnabled = BoxAnser15Enabled = BoxAnser35Enabled = Use2PageAnserCBox;
}

void TActionPageF::CloseBtnClick() { CloseRequested = true; }

std::vector<TObjRef> TActionPageF::FindHidingParts(const char* noneMessage) {
  std::vector<TObjRef> found;
  if (const TStateList* states = Board->StatesOf(Board->CurPage))
    for (const auto& state : *states)
      if (state->Child && IsHidingPart(*state->Child)) found.emplace_back(state->Child);
  if (found.empty()) ShowInfoMessage(noneMessage);
  return found;
}

bool TActionPageF::InsertExercisePage() {
  TObjRef board = Board;
  const int before = Board->PageCount();
  // The turn to the new page is the builder's, not the teacher's: a part the
  // last turn carried onto this page stays on it.
  Engine.CarriedPart = TObjRef();
  Engine.InsertPage(Board, true, true, false);
  // A board at its page limit gets no new page: nothing is built on the
  // page the teacher made.
  return board && Engine.BoardPart == Board && Board->PageCount() > before;
}

int TActionPageF::RowWidth(const std::vector<TObjRef>& row) {
  int total = kButtonGap;
  for (const TObjRef& button : row)
    if (button) total += button->Width + kButtonGap;
  return total;
}

void TActionPageF::PlaceRow(const std::vector<TObjRef>& row, int left) {
  const int bar = Engine.ButtonSizeInBoardUnits();
  for (const TObjRef& button : row) {
    if (!button) continue;
    const int width = button->Width;
    button->SetX(left + width / 2);
    if (button) button->SetY(bar + button->Height / 2 - Board->Height / 2);
    left += width + kButtonGap;
  }
}

TObj* TActionPageF::MakeOperationButton(const std::string& label, const std::string& statements) {
  TObjRef button = new TObj(Board, "Btn", kKindTable, -1);
  auto* table = button->GetTypeData<TTableObjData>();
  if (!table) return nullptr;
  table->Settings.fontsize = kButtonFontSize;
  table->SetTableSize(1, 1, false);
  table->Settings.fontsize = kButtonFontSize;
  table->Settings.framelinewidth = kFrameLineWidth;
  table->Settings.fontcolor = kBlack;
  table->Save(false);
  table->OnDataChanged(nullptr, 0);
  if (button) table->SetAttribute("DispType", -1, kPushButtonDisplay, true);
  if (!button) return nullptr;

  TObjRef face = new TObj(button.Get(), "BtnLabel", kKindText, -1);
  face->SetMouseDragMode(0, nullptr);
  if (TTextObjData* text = face ? face->GetTypeData<TTextObjData>() : nullptr) {
    text->SetText(label, kButtonFontSize, nullptr);
    if (face) text->SetTextColor(kBlack, nullptr);
    if (face) text->ApplyPendingText(nullptr);
  }
  if (!button) return nullptr;
  button->SetMouseDragMode(0, nullptr);
  if (button) button->SetMouseMode(kPushButtonMode, nullptr);
  if (!button) return nullptr;

  table = button->GetTypeData<TTableObjData>();
  const int margin = table && !table->DispItems.empty() ? table->DispItems[0].imgsize : kButtonMargin;
  const int width = face ? face->Width : 0, height = face ? face->Height : 0;
  button->SetSize(width + 2 * margin, height + 2 * margin, nullptr);
  if (button) button->SetAlpha(kButtonAlpha);
  if (button) CompileStatements(button.Get(), statements, true);
  if (button) TValueObjF::EnsureConnector(button.Get(), true);
  return button.Get();
}

void TActionPageF::ReportCreated() {
  if (!CommToBLinkF) return;
  for (const std::vector<TObjRef>* made : {&Buttons, &Blanks, &Cards})
    for (const TObjRef& part : *made)
      if (part) CommToBLinkF->NotifyPartReplace(nullptr, part.Get(), -1, nullptr);
}

void TActionPageF::Flash1BtnClick() {
  CloseRequested = true;
  Buttons.clear(), Blanks.clear(), Cards.clear();
  Board = Engine.BoardPart;
  if (!Board) return;
  TObjRef board = Board;
  FindHidingParts(kNoHidingPartsForDrill);
  if (!board || !InsertExercisePage()) return;

  for (const char* percent : kDrillSteps) {
    const std::string statements = std::string("if(@d){@@Set(\"Card\",\"Step") + percent + "\");}\r\n";
    if (TObj* button = MakeOperationButton(std::string(percent) + "%", statements)) Buttons.emplace_back(button);
    if (!board) return;
  }
  // Centred at the bottom, when the row fits the board.
  const int W = Board->Width, total = RowWidth(Buttons);
  if (total <= W) PlaceRow(Buttons, (W - total) / 2 - W / 2);
  for (const TObjRef& button : Buttons)
    if (button && SimMainF) SimMainF->ShowPart(button.Get());
  ReportCreated();
}

void ShowActionPage(TTmExeDM& engine) {
  if (!engine.BoardPart) return;
  TActionPageF dialog(engine);
  dialog.ShowModal();
}
