// The drop and add panel and the new-board panel of the edit panel form:
// which buttons a drop offers and what each does, and the size of a new
// board.
#include "ui/panels/DropObjPanel.h"

#include <algorithm>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "platform/PosixFile.h"
#include "platform/Shell.h"
#include "core/Messages.h"
#include "script/CommandPosters.h"
#include "ui/tables/TableConfigF.h"
#include "ui/panels/LayerContent.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

// Button codes that SetupDropButtons places and DropButtonClick leaves in panel.Choice. Several
// buttons share a code, for example kCodeAdd is used by the add, copy and repeat buttons. A
// button's Role, not its code, decides how a click on it acts.
constexpr int kCodeAdd = 0;
constexpr int kCodeColour = 15;
constexpr int kCodeInformation = 16;
constexpr int kCodeConnectors = 26;
constexpr int kCodeTransparentLocal = 36;
constexpr int kCodeTableSettings = 101;  // also "ﾍﾟｰｼﾞ削除" of a part with pages
constexpr int kCodeDrawFront = 102;
constexpr int kCodeDrawBack = 103;
constexpr int kCodeReplace = 106;
constexpr int kCodeReplaceImage = 109;
constexpr int kCodePageToPart = 110;
constexpr int kCodeHidingPage = 112;
constexpr int kCodeToFront = 113;
constexpr int kCodeAsPage = 115;
constexpr int kCodeSamePage = 117;
constexpr int kCodeAsPages = 120;
constexpr int kCodeEdit = 121;
constexpr int kCodeAsBackground = 122;
constexpr int kCodeEditor = 123;
constexpr int kCodeClickPage = 125;
constexpr int kCodeClickPages = 126;
constexpr int kCodeAsChild = 128;
constexpr int kCodeNewPage = 129;
constexpr int kCodeNewWindow = 130;
constexpr int kCodeEditWindow = 133;
constexpr int kCodeTransparentPage = 135;
constexpr int kCodeAnimation = 136;
constexpr int kCodePushButton = 137;
constexpr int kCodeClickAction = 138;
// GetMouseMode is compared with this value to choose between the click-action code and the
// push-button code, together with their captions.
constexpr int kMouseModeClick = 2;
// Prefix of the argument string for a new window. ChangeNewTmOKBtnClick appends the width, height
// and name to it, separated by single spaces.
constexpr const char* kStarArgument = "***** ";

// Pens and paint buckets are left out of the part checks in this file. A page that holds only pens
// and buckets therefore counts as empty.
bool IsPenOrBucket(const TObj* part) { return part->Kind == kKindPen || part->Kind == kKindPaint; }

// A part of the page that is no pen or bucket part lies in front of part
// (later in its parent's page list).
bool SomethingInFront(TObj* part) {
  // A part with no parent, or whose parent has no state list for its current page, has nothing in
  // front of it. Example: for the list [A, part, pen, B], the scan sets after at part, skips the
  // pen and returns true at B. For [A, part, pen] it returns false.
  TObj* parent = part->Parent;
  const TStateList* states = parent ? parent->StatesOf(parent->CurPage) : nullptr;
  if (!states) return false;
  bool after = false;
  for (const auto& state : *states) {
    if (state->Child == part) {
      after = true;
    } else if (after && state->Child && !IsPenOrBucket(state->Child)) {
      return true;
    }
  }
  return false;
}

// True when the current page of part has at least one child that is not a pen or bucket. A missing
// state list counts as no parts.
bool PageHasParts(TObj* part) {
  const TStateList* states = part->StatesOf(part->CurPage);
  return states && std::any_of(states->begin(), states->end(),
                               [](const auto& s) { return s->Child && !IsPenOrBucket(s->Child); });
}

// Only an engine-kind part with type data that reports a camera device counts as a camera.
bool IsCamera(const TObj* part) {
  return part->Kind == kKindExe && part->TypeData && part->TypeData->IsCameraDevice();
}

// The editor button of a part shown in the target.
TDropButton EditorButton(TObj* part) {
  // Text and control parts share one caption. The camera test runs only in the default branch, so
  // it applies only to kinds not listed above.
  const char* caption = nullptr;
  switch (part->Kind) {
    case kKindText:
    case kKindControl: caption = "テキスト編集"; break;
    case kKindSound: caption = "サウンド編集"; break;
    case kKindTable: caption = "表グラフ編集"; break;
    case kKindRecord: caption = "記録編集"; break;
    default: if (IsCamera(part)) caption = "カメラ設定"; break;
  }
  // For editor buttons the caption doubles as the hint, and the button keeps the default Enabled
  // value of true.
  if (caption) return {"DragBitBtnObj", kCodeEditor, caption, caption};
  // Parts with no editor of their own get the edit-window button instead. It is disabled when
  // WindowState reports RunTimeExe.
  TDropButton other{"DragBitBtnObj", kCodeEditWindow, "編集ウィンドウを開く", "編集ウィンドウを開く"};
  other.Enabled = !WindowState().RunTimeExe();
  return other;
}

// CurPage is printed as stored, with no offset added. With CurPage 1 and 3 pages the text is "
// (1/3)".
std::string PageText(TObj* part) {
  return " (" + std::to_string(part->CurPage) + "/" + std::to_string(part->PageCount()) + ")";
}

// Example: child true and n 3 gives the child-add caption ending in " (3)".
std::string AddCaption(bool child, int n) {
  return std::string(child ? "子部品を追加 (" : "部品を追加 (") + std::to_string(n) + ")";
}

// Linear search by control name. It returns the first match or null, so every caller checks the
// result.
TDropButton* Find(TDropPanel& drop, const char* name) {
  for (TDropButton& b : drop.Buttons)
    if (b.Name == name) return &b;
  return nullptr;
}

// Internal is stored as well as the captions, because DialogMouseCheckTimerTimer reads it to
// decide whether the pointer may close the drop panel.
void SetDropCloseButton(TDropPanel& drop, bool internal) {
  drop.Internal = internal;
  if (TDropButton* close = Find(drop, "DropObjCanclelBtn")) {
    close->Caption = internal ? "キャンセル" : "ｷｬﾝｾﾙ(保存しない)";
    close->Hint = internal ? "ﾀﾞｲｱﾛｸﾞを閉じて戻ります。青い[X]の場合は右ｸﾘｯｸやﾏｳｽを外側に移動でも閉じます。"
                           : "ﾀﾞｲｱﾛｸﾞを閉じて戻ります。外部からのﾄﾞﾗｯｸﾞの場合は通常の[X]になり、このﾎﾞﾀﾝで閉じます。";
  }
}

// After "連続" or "次ページに追加": the add button counts what was added.
void CountAddition(TTmExePanel3F& panel, bool child) {
  // The caption uses the count before it is incremented. RepeatCount starts at 2, so the first
  // repeat or next-page addition shows "(2)" and the next one shows "(3)".
  if (TDropButton* add = Find(panel.Drop, "DragBitBtnNew")) add->Caption = AddCaption(child, panel.Drop.RepeatCount);
  ++panel.Drop.RepeatCount;
  // After any repeat or next-page addition, the panel switches to the internal close captions and
  // Internal becomes true. From then on, the pointer check may close the panel even when the drop
  // came from outside.
  SetDropCloseButton(panel.Drop, true);
  // Choice is reset to -1 because this addition was posted directly, and the panel stays open.
  panel.Choice = -1;
}

// The part fitted into a square picture on white.
std::shared_ptr<TImg> PictureOf(TObj* part) {
  // Returns null when the new image has no pixels, so SourcePicture and TargetPicture may be null.
  // Otherwise the square is filled with opaque white before the part is drawn fitted into it.
  auto picture = std::make_shared<TImg>(kDropPictureSide, kDropPictureSide);
  if (!picture->HasPixels()) return nullptr;
  picture->Fill(0xFFFFFFFF);
  part->DrawFitted(*picture, -1);
  return picture;
}

}  // namespace

// The panel is rebuilt from scratch: Drop is reset, so RepeatCount returns to 2 and no button of
// an earlier drop remains. A missing target or source defaults to the shown board.
void SetupDropButtons(TTmExePanel3F& panel) {
  TDropPanel& drop = panel.Drop;
  drop = TDropPanel{};
  // The mouse check of an internal drop counts from here.
  panel.PointerEntered = false;
  panel.ShownAt = MillisecondsOfDay();
  TObj* board = BoardPresenter().ShownBoard();
  if (!panel.DropTarget) panel.DropTarget = board;
  if (!panel.DropSource) panel.DropSource = board;
  panel.TargetPart = panel.DropTarget;
  panel.TransparentBackground = panel.TransparentOutside = false;
  TObj* target = panel.DropTarget.Get();
  TObj* source = panel.DropSource.Get();
  // With no shown board, or a target or source reference that is empty, the panel keeps only the
  // reset state: no buttons and no caption.
  if (!board || !target || !source) return;
  // A source counts as internal when it shares its root with the shown board. This decides the
  // close captions, the same-page button, the picture save and the caption form.
  const bool internal = source->Root == board->Root;
  const bool targetIsBoard = target == board;
  const bool sourceIsBoard = source == board;

  // The main buttons.
  std::vector<TDropButton>& b = drop.Buttons;
  // The add button is always first, and the obj and img buttons always come second and third.
  // Later code depends on this order through b[0] and b[1].
  b.push_back({"DragBitBtnNew", kCodeAdd, targetIsBoard ? "部品として追加" : "子部品として追加",
               targetIsBoard ? "部品として追加" : "子部品として追加", true, TDropRole::Add});
  TDropButton obj, img;
  // The cases are tested in order and the first match wins. Board onto board offers page-to-part
  // and a new page. A part onto itself offers copy and a page with click. An internal part onto
  // its direct parent offers its editor. Any other part onto the board offers a new window and
  // as-page. Anything else offers replace and a page with click.
  if (sourceIsBoard && targetIsBoard) {
    const TLayerContent layers = CheckLayerContent(board);
    obj = {"DragBitBtnObj", kCodePageToPart, "ページを部品に変換", "ページを部品に変換",
           PageHasParts(board) || !layers.FrontEmpty || !layers.BackgroundEmpty};
    img = {"DragBitBtnImg", kCodeNewPage, "新しいページを追加", "新しいページを追加"};
  } else if (source == target) {
    obj = {"DragBitBtnObj", kCodeAdd, "部品を複写", "部品を複写"};
    img = {"DragBitBtnImg", kCodeClickPage, "ページ追加 (ｸﾘｯｸ有)", "ページ追加 (ｸﾘｯｸ有)"};
  } else if (internal && source->Parent == target) {
    obj = EditorButton(source);
    // Tables get their settings. Single-page parts get the hiding page. Multi-page parts get page
    // delete, which shares the table-settings code: DropButtonClick opens table settings only for
    // a table source, and otherwise passes the code on as the choice.
    if (source->Kind == kKindTable)
      img = {"DragBitBtnImg", kCodeTableSettings, "表の設定", "表の設定"};
    else if (source->PageCount() <= 1)
      img = {"DragBitBtnImg", kCodeHidingPage, "隠すページ追加", "隠すページ追加"};
    else
      img = {"DragBitBtnImg", kCodeTableSettings, "ﾍﾟｰｼﾞ削除", "ﾍﾟｰｼﾞ削除"};
  } else if (targetIsBoard) {
    obj = {"DragBitBtnObj", kCodeNewWindow, "新しいウィンドウを開く", "新しいウィンドウを開く"};
    img = {"DragBitBtnImg", kCodeAsPage, "ページとして追加", "ページとして追加"};
  } else {
    obj = {"DragBitBtnObj", kCodeReplace, "部品を置換え", "部品を置換え"};
    img = {"DragBitBtnImg", kCodeClickPage, "ページ追加 (ｸﾘｯｸ有)", "ページ追加 (ｸﾘｯｸ有)"};
  }
  b.push_back(obj);
  b.push_back(img);
  // A fourth main button is added only in the hiding-page and table-settings cases. In the
  // table-settings case its code and caption follow the source's mouse mode.
  if (img.Code == kCodeHidingPage)
    b.push_back({"AddTPagerBtn", kCodeTransparentPage, "透明", "透明", true, TDropRole::Add});
  else if (img.Code == kCodeTableSettings)
    b.push_back({"AddTPagerBtn", source->GetMouseMode() == kMouseModeClick ? kCodeClickAction : kCodePushButton,
                 source->GetMouseMode() == kMouseModeClick ? "ｸﾘｯｸ操作" : "押しﾎﾞﾀﾝ",
                 source->GetMouseMode() == kMouseModeClick ? "ｸﾘｯｸ操作" : "押しﾎﾞﾀﾝ", true, TDropRole::Add});
  // A play-only board adds nothing unless the window allows it.
  if (WindowState().PlayOnly()) b[0].Enabled = b[1].Enabled = false;

  // Adding again and adding on the next page.
  if (!sourceIsBoard) b.push_back({"AddObjBtn", kCodeAdd, "連続", "連続", b[0].Enabled, TDropRole::Repeat});
  // The next-page button's code is -1. It acts through its NextPage role and never through its
  // code.
  b.push_back({"SrcImgBitBtn", -1, "次ページに追加",
               "次のページに追加\n次のページに同じ部品として追加します。次のページがない場合は作成します。", true,
               TDropRole::NextPage});

  // Quick buttons.
  if (targetIsBoard && !sourceIsBoard && board->Contains(source)) {
    // The quick buttons appear only when a part of the shown board is dropped onto the board
    // itself. The front button is enabled only when some non-pen, non-bucket part lies after it on
    // its parent's page.
    b.push_back({"MoveToFrontBtn", kCodeToFront, "前へ", "前へ", SomethingInFront(source)});
    b.push_back({"ColorEditBtn3", kCodeColour, "色", "色"});
    b.push_back({"DragMoveBtn3", kCodeInformation, "情報", "部品情報を表示します。位置やサイズを値で変更出来ます。"});
    b.push_back({"ObjEditBtn", kCodeEdit, "編集", "編集"});
    b.push_back({"PutObjBtn4", kCodeConnectors, "ｺﾈｸﾀ",
                 "ｺﾈｸﾀの編集\n選択中の部品のｺﾈｸﾀを編集します。ｺﾈｸﾀを追加することで作図ペンの線で接続することが出来ます。"});
    // Low four bits of MouseFlags: the values 1 to 5 select drawing to the front. Any other value,
    // such as 0 or 6, draws to the back, and the caption then depends on whether the parent is the
    // board.
    const int drag = source->MouseFlags & 0x0F;
    if (drag >= 1 && drag <= 5)
      b.push_back({"DrawAndDelBtn", kCodeDrawFront, "描画", "前面に描画して削除"});
    else
      b.push_back({"DrawAndDelBtn", kCodeDrawBack, "描画",
                   source->Parent == board ? "背景に描画して削除" : "部品に描画して削除"});
    b.push_back({"PutChildObjBtn", kCodeTransparentLocal, "透明",
                 "透明\n部品を透明（ローカル設定）にします。透明で見えなくなりますが操作は有効です。"});
    b.push_back({"AnimEditBitBtn", kCodeAnimation, "動き", "動き"});
  } else if (!(sourceIsBoard && targetIsBoard)) {
    // This branch covers every case except board onto board and the quick-button case. Background
    // setting is offered only when the target is the board, and image replacement is offered in
    // each case.
    if (targetIsBoard)
      b.push_back({"PutObjBtn4", kCodeAsBackground, "背景に設定",
                   "背景に設定\n背景部品として設定します。新しいページを次ページに作成時にも同じ背景が使われます。"});
    b.push_back({"AddObjToNewPagetBtn", kCodeReplaceImage, "画像を置換え",
                 targetIsBoard ? "画像を置換え\n背景画像を置換えます。置換え先の画像ｻｲｽﾞに合わせて、画像を拡大・縮小して置換えます。"
                               : "画像を置換え\n部品の画像を置換えます。置換え先の画像ｻｲｽﾞに合わせて、画像を拡大・縮小して置換えます。"});
  }
  // Check boxes are shown for a drop onto a part, or for an external source onto the board. An
  // internal part onto the board gets the same-page button instead.
  if (sourceIsBoard) {
    drop.CheckBoxesShown = false;
  } else if (!targetIsBoard) {
    drop.CheckBoxesShown = true;
  } else if (internal) {
    b.push_back({"AddPageSmallBtn", kCodeSamePage, "同じページ", "同じページを追加\n"});
    drop.CheckBoxesShown = false;
  } else {
    drop.CheckBoxesShown = true;
  }
  // The close button is always last. Its caption and hint are filled in by SetDropCloseButton.
  b.push_back({"DropObjCanclelBtn", -1, "", "", true, TDropRole::Close});
  SetDropCloseButton(drop, internal);

  // The pictures. The page's drawing is written back first when the source
  // is this window's own.
  if (internal && TmExeDM) TmExeDM->SaveCurrentDrawData();
  // The source picture is built after the drawing is saved, so for an internal source it reflects
  // the current drawing data.
  drop.SourcePicture = PictureOf(source);
  // A target picture and hint exist only when the target is a part different from the source.
  // Otherwise both stay empty from the reset.
  if (!targetIsBoard && target != source) {
    drop.TargetPicture = PictureOf(target);
    drop.TargetHint = "追加・置換え先 " + target->Name + "\n" + target->Memo +
                      " この部品に追加等が行われます。置換え先は選択中枠内へのﾄﾞﾗｯｸﾞで指定出来ます。";
  }

  // The caption.
  if (sourceIsBoard && targetIsBoard)
    drop.Caption = "ボード" + PageText(board);
  else if (source == target)
    drop.Caption = source->GetPath() + PageText(source) + "->(同じ部品)";
  else if (internal && targetIsBoard)
    drop.Caption = source->GetPath();
  else if (sourceIsBoard)
    drop.Caption = "ボード->" + target->GetPath();
  else if (!internal && targetIsBoard)
    drop.Caption = source->Name;
  else
    drop.Caption = (internal ? source->GetPath() : source->Name) + "->" + target->GetPath();
}

// Indexes out of range and clicks on disabled buttons are ignored. The button is copied before
// use.
void DropButtonClick(TTmExePanel3F& panel, std::size_t index) {
  if (index >= panel.Drop.Buttons.size() || !panel.Drop.Buttons[index].Enabled) return;
  const TDropButton button = panel.Drop.Buttons[index];
  TObj* board = BoardPresenter().ShownBoard();
  TObj* target = panel.DropTarget.Get();
  TObj* source = panel.DropSource.Get();
  // toPart is true only for a target that exists and is not the shown board. It selects the child
  // captions and the as-child code.
  const bool toPart = target && target != board;
  switch (button.Role) {
    case TDropRole::Close:
      panel.Choice = -1;
      panel.CloseRequested = true;
      return;
    case TDropRole::Repeat:
      // The panel stays open for the next one.
      if (source && target) EngineCommandQueue().PostCommand(source, target, PostedCode(TCommandPoster::DropPanelInsert));
      CountAddition(panel, toPart);
      return;
    case TDropRole::NextPage:
      // Board onto board inserts the next page directly on the engine. Any other source is carried
      // by a posted command.
      if (board && source == board && target == board) {
        if (TmExeDM) TmExeDM->InsertPage(board, true, true, false);
      } else if (source) {
        // When a part of the board is dropped onto the board, the carry goes to the part's own
        // parent, so a nested part lands on its parent's next page. In every other case it goes to
        // the target.
        TObj* onto = target == board && source->Parent && board && board->Contains(source) ? source->Parent : target;
        EngineCommandQueue().PostCommand(source, onto, PostedCode(TCommandPoster::DropPanelCarry));
      }
      CountAddition(panel, toPart);
      return;
    case TDropRole::Add:
    case TDropRole::Choose: break;
  }
  int code = button.Code;
  // A table source with the table-settings code runs the table configuration directly and closes
  // with Choice -1, so nothing is added.
  if (code == kCodeTableSettings && source && source->Kind == kKindTable) {
    // The table's settings open at once; nothing is added.
    RunTableConfig(source);
    panel.Choice = -1;
    panel.CloseRequested = true;
    return;
  }
  // Multi-page sources that are not engine parts switch to the plural page codes. For example, a
  // 3-page image source with kCodeAsPage (115) leaves kCodeAsPages (120).
  const bool manyPages = source && source->PageCount() > 1 && source->Kind != kKindExe;
  if (manyPages && code == kCodeAsPage) code = kCodeAsPages;
  if (manyPages && code == kCodeClickPage) code = kCodeClickPages;
  // Only an Add-role button with kCodeAdd becomes kCodeAsChild (128) for a part target. The copy
  // button has the Choose role and keeps kCodeAdd.
  if (button.Role == TDropRole::Add && code == kCodeAdd && toPart) code = kCodeAsChild;
  panel.Choice = code;
  panel.CloseRequested = true;
}

// The current board size comes from the engine, or is a default TBoardSize when there is no
// engine. The size list is rebuilt with the first entry chosen and clear-all off.
void SetupNewBoardPanel(TTmExePanel3F& panel) {
  TNewBoardPanel& p = panel.NewBoard;
  const TBoardSize current = TmExeDM ? TBoardSize{TmExeDM->BoardSizeWidth, TmExeDM->BoardSizeHeight} : TBoardSize{};
  p.SizeItems = BoardSizeItems(p.Monitors, current);
  p.SizeIndex = 0;
  p.ClearAll = false;
}

// An out-of-range index is ignored. Only the last entry asks for a custom size, and only a size
// that is given replaces that entry's text. When none is given, SizeIndex still points at the old
// last entry.
void TmSizeCBoxSelect(TTmExePanel3F& panel, int index) {
  TNewBoardPanel& p = panel.NewBoard;
  if (index < 0 || index >= static_cast<int>(p.SizeItems.size())) return;
  p.SizeIndex = index;
  if (index != static_cast<int>(p.SizeItems.size()) - 1) return;
  if (const auto custom = AskCustomBoardSize(TmExeDM ? TmExeDM->BoardPart : nullptr)) p.SizeItems.back() = *custom;
}

// CloseRequested is set before any check, so the panel closes even when nothing is done.
void ChangeNewTmOKBtnClick(TTmExePanel3F& panel) {
  TNewBoardPanel& p = panel.NewBoard;
  panel.CloseRequested = true;
  if (!TmExeDM || p.SizeIndex < 0 || p.SizeIndex >= static_cast<int>(p.SizeItems.size())) return;
  const auto size = ParseBoardSize(p.SizeItems[static_cast<std::size_t>(p.SizeIndex)]);
  // An entry that does not parse, or has a zero or negative width or height, closes the panel
  // without any change.
  if (!size || size->Width <= 0 || size->Height <= 0) return;
  const std::string name = TmExeDM->NamePrefix;
  // Clear-all resizes the window first and then posts a new root image part of that size. The
  // command has no source part.
  if (p.ClearAll) {
    TmExeDM->Window().SetBoardSize(size->Width, size->Height);
    auto* root = new TObj(nullptr, name, kKindImage, -1);
    root->SetSize(size->Width, size->Height, nullptr);
    // The loose board goes to the window with the command.
    EngineCommandQueue().PostCommand(nullptr, root, PostedCode(TCommandPoster::DropPanelReplaceBoard));
    return;
  }
  // Without clear-all a new process is started. For example, 800 by 600 with name N gives the
  // prefix followed by "800 600 N".
  const std::string arguments =
      kStarArgument + std::to_string(size->Width) + " " + std::to_string(size->Height) + " " + name;
  // Any result other than Opened shows the error message.
  if (CurrentShell().Open(ProgramFilePath(), arguments) != TShellResult::Opened)
    ShowErrorMessage("新しいウィンドウを開けません。");
}

void ShowNewBoardPanel(const std::vector<TBoardSize>& monitors) {
  TTmExePanel3F& panel = TmExePanel3F();
  panel.ClearChoice();
  // Mode 9 selects the new-board panel. The monitors are stored before the modal show, and
  // SetupNewBoardPanel builds the size list from them.
  panel.Mode = 9;
  panel.NewBoard.Monitors = monitors;
  panel.ShowModal();
}
