/*
 * Backs the new-item dialog: the button faces, the state set at each showing, and the click
 * handlers. Most buttons either post a command to the engine queue or ask the engine for a new
 * part, then set CloseRequested so the view ends its modal loop. RunNewDialogButton lets a tool
 * button do a dialog button's work through an instance that is never shown, with the child box
 * off, so that new parts go onto the board. ShowNewDialog shows a fresh dialog on each call.
 */
#include "ui/panels/TmNewF.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "board/EngineHost.h"
#include "board/ModalQueue.h"
#include "board/TmExeDM.h"
#include "core/Messages.h"
#include "platform/Desktop.h"
#include "platform/Shell.h"
#include "script/CommandHandlers.h"
#include "script/CommandPosters.h"
#include "script/RunSelection.h"

namespace {

using K = TTmExeDM::TNewPartKind;

// The hidden dialog that RunNewDialogButton drives, created on first use and then reused.
std::unique_ptr<TTmNewF> RunnerInstance;

// Whether the clipboard holds something a paste makes a part of: text, a
// picture or a list of files.
bool ClipboardHasData() {
  // An empty format list gives false. Any one of plain text, UTF-8 text, a URI list or the image
  // type is enough.
  const std::vector<std::string> formats = CurrentDesktop().ClipboardFormats();
  return std::any_of(formats.begin(), formats.end(), [](const std::string& type) {
    return type == "text/plain" || type == "text/plain;charset=utf-8" || type == "text/uri-list" ||
           type == kClipboardImageType;
  });
}

// Without an engine the request does nothing.
void AddPart(K kind, bool asChild) {
  if (TmExeDM) TmExeDM->AddNewPart(kind, asChild);
}

// The buttons that ask the engine for a new part of their kind.
constexpr std::pair<TNewButton, K> kPartButtons[] = {
    {TNewButton::RecImg, K::ScreenCapture}, {TNewButton::Text, K::Text},     {TNewButton::Sound, K::Sound},
    {TNewButton::Table, K::Table},          {TNewButton::Rec, K::Record},
};

}  // namespace

// Built once, on the first call, and shared. Each entry holds the caption, the hint (its first
// line a title, then the text) and a third name string.
const std::array<TNewButtonFace, kNewButtonCount>& TTmNewF::Faces() {
  static const std::array<TNewButtonFace, kNewButtonCount> faces = {{
      {"新規",
       "新規\n新しいボードにします。現在のボードの内容は全て消されます。サイズ設定と確認ダイアログが表示されます。"
       "ファイル一覧で開きたい場合は設定でスタート時の設定をファイル一覧にして下さい。",
       "newboard"},
      {"ﾌｫﾙﾀﾞ",
       "開く\n新しくファイルを開いたり、ファイルを読み込んで追加します。ファイルはショートカット上へのドラッグや"
       "右クリックメニューの送るでも開けます。",
       "newfile"},
      {"貼付け",
       "貼付\nｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を参照して部品を作成します。Ctrl+Vｷｰでも可能です。貼付での追加は、選択部品内に作成を"
       "チェックしても同じ階層に追加されます。 \n\nｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰした画像やﾃｷｽﾄ、ﾌｧｲﾙ、ｼｮｰﾄｶｯﾄのｺﾋﾟｰ等を使って"
       "部品が作成されます。別のボードやBrisoluneとの間でも部品のｺﾋﾟｰと貼り付けが行えます。",
       "paste"},
      {"画面",
       "画面\nPC画面から静止画や動画を取り込み追加します。ﾀﾞｲｱﾛｸﾞが表示されるのでﾄﾞﾗｯｸﾞで範囲を指定しから取り込みます。"
       "\n\n静止画の取り込みはPrintScreenｷｰやALT+PrintScreenｷｰで取り込んでからｸﾘｯﾌﾟﾎﾞｰﾄﾞ参照でも行うことが出来ます。",
       "newcapture"},
      {"ﾃｷｽﾄ",
       "ﾃｷｽﾄ\nﾃｷｽﾄ部品を中央に作成します。一番手前に表示中のﾃｷｽﾄ部品の色、角度、枠等を継承します。\n\nﾍﾟｰｼﾞ内に"
       "ﾃｷｽﾄ部品がない場合は、１つ前のﾍﾟｰｼﾞまで調べて継承します。継承した属性はﾃｷｽﾄ編集のﾃｷｽﾄ属性ｸﾘｱﾎﾞﾀﾝでｸﾘｱ"
       "出来ます。",
       "newtext"},
      {"ｻｳﾝﾄﾞ  ",
       "ｻｳﾝﾄﾞ\nｻｳﾝﾄﾞ部品を新規に作成します。読込みや録音開始ﾎﾞﾀﾝをｸﾘｯｸして録音が可能です。\n\n配置後のｻｳﾝﾄﾞの編集は、"
       "はさみでｻｳﾝﾄﾞ部品をｸﾘｯｸして編集ﾀﾞｲｱﾛｸﾞ/ｻｳﾝﾄﾞ編集で可能です。",
       "newsound"},
      {"表ｸﾞﾗﾌ",
       "表ｸﾞﾗﾌ\n表やｸﾞﾗﾌを表示するﾃｰﾌﾞﾙ部品を作成します。ﾄﾞﾗｯｸﾞしての値の編集やｸﾘｯｸしてｷｰﾎﾞｰﾄﾞからの入力が出来ます。"
       "\n\n",
       "newtable"},
      {"教材",
       "教材\nページ内の隠す部品等を対象とした教材ページを作成します。隠すペンで答えを隠したページから穴埋め問題等が"
       "作れます。",
       "addqapage"},
      {"記録",
       "記録\nﾍﾟﾝによる描画や部品の位置変化等を記録し再生する記録部品を作成します。ｸﾘｯｸで記録待ち、記録開始、記録終了に"
       "なります。記録後はｸﾘｯｸのたびに再生します。\n\n部品の子部品として配置した場合はﾍﾟﾝによる描画の記録は行わず"
       "配置先部品と子部品の位置等のみが記録されます。",
       "newrec"},
  }};
  return faces;
}

// Each showing starts not closed and with the child box unticked. The box can be ticked only when
// a part is selected, and Paste is enabled only when the clipboard holds one of the accepted
// formats.
void TTmNewF::FormShow() {
  CloseRequested = false;
  ChildEnabled = SelectedPart() != nullptr;
  ChildChecked = false;
  PasteEnabled = ClipboardHasData();
  // The teaching-page button acts only where the generator it opens runs.
  QAPageEnabled = CommandHasHandler(TCommandCode::ShowActionPage);
}

// The four dialog-level buttons go to their handlers. The others are looked up in kPartButtons,
// and a match closes the dialog and asks the engine for that kind of part, inside the selection
// when AsChild() holds. A button in neither set changes nothing, not even CloseRequested.
void TTmNewF::Click(TNewButton button) {
  switch (button) {
    case TNewButton::NewTm: NewTmBitBtnClick(); break;
    case TNewButton::Open: OpenTmBitBtnClick(); break;
    case TNewButton::Paste: AddObjFromCBBtnClick(); break;
    case TNewButton::QAPage: AddQAPageBtnClick(); break;
    default:
      for (const auto& [partButton, kind] : kPartButtons)
        if (partButton == button) {
          CloseRequested = true;
          AddPart(kind, AsChild());
        }
      break;
  }
}

void TTmNewF::NewTmBitBtnClick() {
  // The main window asks for the size and whether to replace the board.
  EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::NewPanelEditPanel));
  CloseRequested = true;
}

// The data folder opens in the system shell, and a non-empty answer is an error text shown to the
// user. The dialog closes whether the folder opened or not.
void TTmNewF::OpenTmBitBtnClick() {
  const std::string folder = WindowSettings().DataFolder();
  const std::string failure = OpenWithShellText(folder, "");
  if (!failure.empty()) ShowErrorMessage(failure);
  CloseRequested = true;
}

void TTmNewF::AddObjFromCBBtnClick() {
  // A paste lands beside the selection, never inside it.
  if (!AsChild()) SelectPart(nullptr);
  // What waits in the queue runs before the paste is queued behind it.
  RunQueuedCommandsFromModal();
  EngineCommandQueue().PostCommand(nullptr, 0, PostedCode(TCommandPoster::NewPanelPaste));
  CloseRequested = true;
}

void TTmNewF::AddQAPageBtnClick() {
  // The teaching-page generator opens from the queue, outside this dialog.
  EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::NewPanelActionPage));
  CloseRequested = true;
}

void TTmNewF::CloseBtnClick() { CloseRequested = true; }

// A drag released inside the client area acts as a click; the dialog closes either way.
void TTmNewF::BtnEndDrag(TNewButton button, bool inside) {
  if (inside) Click(button);
  CloseRequested = true;
}

// Any tool button code without a dialog button here gives none.
std::optional<TNewButton> NewDialogButtonOf(ToolButtonCode code) {
  using B = ToolButtonCode;
  switch (code) {
    case B::NewBoard: return TNewButton::NewTm;
    case B::NewFile: return TNewButton::Open;
    case B::Paste: return TNewButton::Paste;
    case B::NewCapture: return TNewButton::RecImg;
    case B::NewText: return TNewButton::Text;
    case B::NewSound: return TNewButton::Sound;
    case B::NewTable: return TNewButton::Table;
    case B::NewRec: return TNewButton::Rec;
    case B::AddQaPage: return TNewButton::QAPage;
    default: return std::nullopt;
  }
}

// False means the code has no dialog button and is left to the caller. Click reads none of the
// enabled flags, so FormShow's clipboard and teaching-page checks do not gate this path.
bool RunNewDialogButton(ToolButtonCode code) {
  const std::optional<TNewButton> button = NewDialogButtonOf(code);
  if (!button) return false;
  if (!RunnerInstance) RunnerInstance = std::make_unique<TTmNewF>();
  // Never shown: its child box stays off, and parts go onto the board.
  RunnerInstance->ChildEnabled = RunnerInstance->ChildChecked = false;
  RunnerInstance->Click(*button);
  return true;
}

void ShowNewDialog() {
  // A fresh dialog on each call, so no state carries over from one showing to the next.
  TTmNewF dialog;
  dialog.ShowModal();
}
