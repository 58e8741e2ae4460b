// The part and board edit panel (Mode 6): what each button leaves in the
// choice, what it says and whether it can be used for the part or page.

#include <cstddef>

#include "board/ClipboardCommands.h"
#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "core/Clock.h"
#include "model/Obj.h"
#include "platform/PopupMouseCheck.h"
#include "ui/panels/EditAction.h"
#include "ui/panels/LayerContent.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

using A = TEditAction;
using B = TEditButton;

// What the children of a page show: parts other than pens and paints, how
// many of them are fixed, scaled or answer the pointer.
struct TPageSurvey {
  // HasParts becomes true at the first child that is not a pen or paint. The counts are
  // independent, so one part can add to Fixed, Scaled and Operable at once.
  bool HasParts = false;
  int Fixed = 0;
  int Scaled = 0;
  int Operable = 0;
};

// Drag modes 0 and 5 to 8 leave a part where it is.
bool IsFixed(const TObj* part) { return (((part->MouseFlags & 0x0F) - 1) & 4) != 0; }
// Exact comparison with 1, so any scale other than exactly 1 on either axis counts as scaled.
bool IsScaled(const TObj* part) { return part->GetLocalScaleX() != 1 || part->GetLocalScaleY() != 1; }
// A control part at least half opaque catches the pointer.
constexpr int kOperableControlAlpha = 128;
// The form's modes: the edit panel and the drop and add panel.
constexpr int kEditPanelMode = 6;
constexpr int kDropPanelMode = 7;
// A part is operable through any nonzero mouse mode, a control part with alpha of at least 128, or
// a table whose type data has input enabled.
bool HasOperation(const TObj* part) {
  if (part->GetMouseMode() != 0) return true;
  if (part->Kind == kKindControl && part->Alpha >= kOperableControlAlpha) return true;
  return part->Kind == kKindTable && part->TypeData && part->TypeData->IsInputEnabled();
}

// Only the holder's current page is surveyed. A null holder or a missing state list gives the
// all-empty survey.
TPageSurvey Survey(const TObj* holder) {
  TPageSurvey survey;
  if (!holder) return survey;
  const TStateList* states = holder->StatesOf(holder->CurPage);
  if (!states) return survey;
  for (const auto& state : *states) {
    const TObj* child = state->Child;
    if (!child || child->Kind == kKindPen || child->Kind == kKindPaint) continue;
    survey.HasParts = true;
    if (IsFixed(child)) ++survey.Fixed;
    if (IsScaled(child)) ++survey.Scaled;
    if (HasOperation(child)) ++survey.Operable;
  }
  return survey;
}

// The part also shows on a page of its parent other than the current one.
bool OnAnotherPage(const TObj* part) {
  // The parent must not be null. The only caller reaches this after checking target->Parent. Every
  // page of the parent except the current one is searched.
  const TObj* parent = part->Parent;
  for (int i = 0; i < parent->PageCount(); ++i) {
    if (i == parent->CurPage) continue;
    if (const TStateList* states = parent->StatesOf(i))
      for (const auto& state : *states)
        if (state->Child == part) return true;
  }
  return false;
}

bool IsImageKind(int kind) { return kind == kKindImage || kind == kKindImageCompressed; }

struct TEditorCaption {
  const char* Caption;
  const char* Hint;
};

// Kinds with no editor, and engine parts that are not cameras, get the text-creation caption.
TEditorCaption EditorCaption(const TObj* part) {
  switch (part->Kind) {
    case kKindSound: return {"ｻｳﾝﾄﾞ編集", "ｻｳﾝﾄﾞ編集\nｻｳﾝﾄﾞの録音や編集を行います。"};
    case kKindText:
    case kKindControl: return {"ﾃｷｽﾄ編集", "ﾃｷｽﾄ編集\nﾃｷｽﾄの内容や書式を編集します。"};
    case kKindTable: return {"表ｸﾞﾗﾌ編集", "表ｸﾞﾗﾌ編集\n表やｸﾞﾗﾌのﾃﾞｰﾀと表示を編集します。"};
    case kKindRecord: return {"記録編集", "記録編集\n記録部品の内容を編集します。"};
    case kKindExe:
      if (part->TypeData && part->TypeData->IsCameraDevice()) return {"カメラ設定", "カメラ設定\nカメラの設定を行います。"};
      break;
    default: break;
  }
  return {"ﾃｷｽﾄ作成", "ﾃｷｽﾄ作成\n表示中のﾃｷｽﾄと同じ色や枠でﾃｷｽﾄ部品を作成します。"};
}

// The codes, captions and hints every showing starts from. The panel is one
// for the whole process, so every button starts afresh: a state the board or
// a part left must not carry over to the next target.
void SetFixedButtons(std::array<TEditButtonState, kEditButtonCount>& buttons) {
  // Every state is reset before the fixed buttons are set. A button not named below therefore
  // starts from the default TEditButtonState.
  buttons.fill(TEditButtonState{});
  const auto set = [&buttons](B b, A code, const char* caption, const char* hint) {
    buttons[static_cast<std::size_t>(b)] = {ActionCode(code), caption, hint, true, true};
  };
  set(B::DeleteFromAllPage, A::DeleteFromAllPages, "全ページから削除",
      "全ページから削除\n部品を全ページから削除します。部品が表示中ﾍﾟｰｼﾞ以外のﾍﾟｰｼﾞにもある場合に有効になります。");
  set(B::DupToAllPage, A::ShowOnAllPages, "全ページに複写",
      "全ページに複写\n部品を親部品の全ページに複写します。位置や角度も上書きされます(ﾄﾞﾗｯｸﾞでﾍﾟｰｼﾞを変更時以外)。"
      "親部品が複数ﾍﾟｰｼﾞを持っている場合に有効です。");
  set(B::ColorEdit, A::EditColours, "色",
      "色\n色を変更します。対象となる部品種類によって設定可能な色の数や種類が変わります。");
  set(B::ObjInfo, A::PartInformation, "部品情報",
      "部品情報\n部品情報を表示します。部品の位置やｻｲｽﾞ,ﾒﾓ,関係式等の編集が行えます。");
  set(B::AnimConfig, A::Animation, "ｱﾆﾒｰｼｮﾝ設定",
      "ｱﾆﾒｰｼｮﾝ設定\nｱﾆﾒｰｼｮﾝ設定ﾀﾞｲｱﾛｸﾞを表示します。部品のﾍﾟｰｼﾞ時間やﾏｳｽ操作ｱﾆﾒ効果等の設定が行えます。");
  set(B::SaveBhn, A::SavePart, "保存",
      "保存\n部品を保存します。保存した部品はﾌｫﾙﾀﾞを開いてﾄﾞﾗｯｸﾞして追加できます。");
  set(B::FindObj, A::FindParts, "検索",
      "検索\n部品検索ｳｨﾝﾄﾞｳを開きます。部品名や部品のﾃｷｽﾄで部品の検索が行えます。");
  set(B::ConnectorEdit, A::EditConnectors, "ｺﾈｸﾀ", "ｺﾈｸﾀ\n部品のｺﾈｸﾀを編集します。");
  set(B::Copy, A::CopyToClipboard, "コピー", "コピー\n部品をｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰします。");
  set(B::Paste, A::PasteFromClipboard, "貼付", "貼付\nｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付けます。");
  set(B::Close, A::Cancel, "キャンセル", "キャンセル");
  // The edit-text-or-sound button has code -1. Its click goes through EditTextOrSoundBtnClick,
  // which sets EditPart or MediaPart and leaves Choice at -1.
  buttons[static_cast<std::size_t>(B::EditTextOrSound)] = {-1, "", "", true, true};
}

}  // namespace

// BoardRoot must be set before SetupEditButtons, which compares the target with it. The save
// button is disabled after setup because SetFixedButtons enables it again. ShownAt and
// PointerEntered restart the pointer check.
void TTmExePanel3F::FormShow() {
  Choice = -1;
  CloseRequested = false;
  BoardRoot = TmExeDM ? TmExeDM->BoardPart : nullptr;
  SetupEditButtons();
  // A board packaged as a program of its own saves nothing.
  if (WindowState().RunTimeExe()) EditButtons[static_cast<std::size_t>(B::SaveBhn)].Enabled = false;
  PointerEntered = false;
  ShownAt = MillisecondsOfDay();
}

void TTmExePanel3F::SetupEditButtons() {
  auto& buttons = EditButtons;
  const auto at = [&buttons](B b) -> TEditButtonState& { return buttons[static_cast<std::size_t>(b)]; };
  const auto set = [&at](B b, A code, const char* caption, const char* hint) {
    TEditButtonState& s = at(b);
    s.Code = ActionCode(code);
    s.Caption = caption;
    s.Hint = hint;
  };
  SetFixedButtons(buttons);
  TObj* target = TargetPart.Get();
  TObj* board = BoardRoot.Get();
  const TPageSurvey survey = Survey(target);
  // Paste depends only on the clipboard, and is set the same way for a part and for the board.
  at(B::Paste).Enabled = ClipboardHasPasteable();

  // The part branch needs a target that is not the board and has a parent. A null target, the
  // board, or a parentless part falls through to the board branch.
  if (target && target != board && target->Parent) {
    const bool fixed = IsFixed(target);
    const bool operable = HasOperation(target);
    Caption = "編集 - " + target->GetPathBelowRoot();
    set(B::Delete, A::DeletePart, "削除",
        "部品削除 選択中の部品をﾍﾟｰｼﾞから削除します。\n\n別ページの部品はそのままです。"
        "部品でなくページを対象にした削除はページの削除になります。");
    set(B::Dup, A::Duplicate, "複写",
        "部品複写 選択中の部品を複写します。\n\n部品でなくページを対象にした複写はページの複写になります。");
    set(B::DrawFrontAndDelete, A::DrawToFrontAndDelete, "前面に描画して削除",
        "前面に描画して削除\n選択中の部品を前面に６４色で描画して削除します。描画後は消しゴムで消せます。");
    set(B::DrawBackAndDelete, A::DrawToParentAndDelete,
        target->Parent == board ? "背景に描画して削除" : "部品に描画して削除",
        "背景に描画して削除\n選択中の部品を背景に描画して削除します。別ページの部品はそのままです。");
    set(B::PutObj, A::PlaceChildren, "部品配置",
        "子部品配置\n子部品をボードに配置します。ボード上の部品の場合はその部品の子部品を配置します。"
        "はさみでｸﾞﾙｰﾌﾟ化した部品を戻す場合にも使います。");
    set(B::DrawObjToObj, A::ConvertToImage, "画像部品に変換",
        "子部品を描画して画像部品に変換\n子部品を部品に描画して画像部品にします。");
    set(B::DupToNextPage, A::ShowOnNextPage, "次ページ",
        "次ページ 選択中の部品を親部品の次ページに複写します。\n\n次ページがない場合にはページが作成されます。");
    // The drag button offers the opposite of the part's current state: a fixed part is offered
    // movable, any other part is offered fixed.
    if (fixed)
      set(B::DragMove, A::Movable, "移動", "移動\n選択中の部品を移動可能に設定します。");
    else
      set(B::DragMove, A::Fixed, "固定", "固定\n選択中の部品を固定（移動なし）に設定します。");
    if (operable)
      set(B::Click, A::InputOff, "無効", "無効\n部品の操作を無効に設定します。");
    else
      set(B::Click, A::InputOn, "有効", "有効\n部品の操作を有効に設定します。");
    set(B::ApplyMag, A::ApplyScale, "適用", "適用\n拡大率をｻｲｽﾞに適用します。");

    // The part buttons need the target on the board's current page. A target that is not shown
    // disables all of them except those left to later rules.
    const bool shown = board && board->ContainsOnCurrentPage(target);
    const bool content = shown && TTmExeDM::HasNonDrawingContent(target);
    for (B b : {B::Delete, B::Dup, B::DrawFrontAndDelete, B::DrawBackAndDelete, B::DupToNextPage}) at(b).Enabled = shown;
    at(B::PutObj).Enabled = content;
    // For an image part, converting to an image needs non-drawing content. Other kinds need only
    // to be shown.
    at(B::DrawObjToObj).Enabled = shown && (content || !IsImageKind(target->Kind));
    at(B::ApplyMag).Enabled = shown && IsScaled(target);
    at(B::DeleteFromAllPage).Enabled = shown && OnAnotherPage(target);
    // Copying to all pages needs a parent with more than one page.
    at(B::DupToAllPage).Enabled = shown && target->Parent->PageCount() > 1;
    const TEditorCaption editor = EditorCaption(target);
    at(B::EditTextOrSound).Caption = editor.Caption;
    at(B::EditTextOrSound).Hint = editor.Hint;
    // The same parts as the board menu's colour item.
    at(B::ColorEdit).Enabled = TTmExeDM::ColourEditable(target, board, true);
    return;
  }

  Caption = "編集 - (ボード)";
  set(B::Delete, A::DeletePage, "削除",
      "ページ削除 表示中のページを削除します。\n\n１ページしかない場合は新しいページを追加してから削除します。"
      "部品選択中は部品の削除になります。");
  set(B::Dup, A::CopyPage, "複写",
      "ページ複写 同じページを追加します。\n\n新しいページを追加する場合は新ﾍﾟｰｼﾞﾎﾞﾀﾝを使います。");
  set(B::DrawFrontAndDelete, A::DrawPartsToFront, "部品を前面に描画",
      "部品を前面に描画\n表示中の全ての部品を前面に６４色で描画して削除します。描画後は消しゴムで消せます。");
  set(B::DrawBackAndDelete, A::DrawPartsToBackground, "部品を背景に描画",
      "部品を背景に描画\n表示中の全ての部品を背景に描画して削除します。");
  set(B::PutObj, A::PageToPart, "ﾍﾟｰｼﾞを部品に変換", "ﾍﾟｰｼﾞを部品に変換\n表示中のﾍﾟｰｼﾞの内容を部品に変換します。");
  // Drawing children into an image part is hidden for the board. SetFixedButtons makes it visible
  // again at the next showing.
  at(B::DrawObjToObj).Visible = false;
  set(B::DupToNextPage, A::NewPage, "新ページ",
      "新ページ 新しいページを追加します。同じページを追加する場合は複写ﾎﾞﾀﾝを使います。");
  // One fixed part is enough to offer making all parts movable. The input button likewise offers
  // disabling when any part is operable.
  if (survey.Fixed > 0)
    set(B::DragMove, A::Movable, "(移動)", "全ての部品を移動可能に設定します。");
  else
    set(B::DragMove, A::Fixed, "(固定)", "全ての部品を固定（移動なし）に設定します。");
  if (survey.Operable > 0)
    set(B::Click, A::InputOff, "(無効)", "全ての部品の操作を無効に設定します。");
  else
    set(B::Click, A::InputOn, "(有効) ", "全ての部品の操作を有効に設定します。");
  set(B::ApplyMag, A::ApplyScale, "(適用)", "全ての部品に拡大率をｻｲｽﾞに適用します。");

  for (B b : {B::DrawFrontAndDelete, B::DrawBackAndDelete, B::DragMove}) at(b).Enabled = survey.HasParts;
  at(B::DeleteFromAllPage).Enabled = false;
  at(B::DupToAllPage).Enabled = false;
  at(B::ApplyMag).Enabled = survey.Scaled > 0;
  // FrontEmpty and BackgroundEmpty are refreshed only here. When the page has parts, they keep the
  // values from an earlier showing.
  if (!survey.HasParts) {
    const TLayerContent layers = CheckLayerContent(board);
    FrontEmpty = layers.FrontEmpty;
    BackgroundEmpty = layers.BackgroundEmpty;
    at(B::PutObj).Enabled = !(FrontEmpty && BackgroundEmpty);
  }
  at(B::EditTextOrSound).Caption = "ﾃｷｽﾄ作成";
  at(B::EditTextOrSound).Hint = "ﾃｷｽﾄ作成\n新しいﾃｷｽﾄ部品を作成します。";
}

// Hidden or disabled buttons leave the choice untouched. Otherwise the button's code becomes the
// choice and the panel closes.
void TTmExePanel3F::EditDialogBtnClick(TEditButton button) {
  const TEditButtonState& state = Button(button);
  if (!state.Enabled || !state.Visible) return;
  Choice = state.Code;
  CloseRequested = true;
}

// Sound, record and camera parts go to MediaPart. Any other part goes to EditPart, and the board
// root goes there when there is no target.
void TTmExePanel3F::EditTextOrSoundBtnClick() {
  TObj* part = TargetPart.Get();
  const bool media = part && (part->Kind == kKindSound || part->Kind == kKindRecord ||
                              (part->Kind == kKindExe && part->TypeData && part->TypeData->IsCameraDevice()));
  if (media)
    MediaPart = TargetPart;
  else
    EditPart = part ? TargetPart : BoardRoot;
  Choice = -1;
  CloseRequested = true;
}

void TTmExePanel3F::DialogMouseCheckTimerTimer(TDesktopPoint cursor, const TDesktopRect& frame, int now) {
  // The drop panel closes by the pointer only for a drop from this board:
  // a file dragged in from outside waits for its own close button. The
  // record-end and new-board panels never do.
  if (Mode == kDropPanelMode ? !Drop.Internal : Mode != kEditPanelMode) return;
  // PopupMouseCheckCloses reads ShownAt and PointerEntered, which FormShow and SetupDropButtons
  // reset each time the panel is shown.
  if (PopupMouseCheckCloses(ShownAt, PointerEntered, cursor, frame, now)) {
    Choice = -1;
    CloseRequested = true;
  }
}

// Any nonzero SubMode focuses the edit-text button. Otherwise Delete gets the focus only when it
// is enabled.
TEditButton TTmExePanel3F::FocusButton() const {
  if (SubMode != 0) return B::EditTextOrSound;
  return Button(B::Delete).Enabled ? B::Delete : B::EditTextOrSound;
}

// SubMode 3 places the panel near the centre: for width 400 and height 300 the offset is (136,
// 86). Otherwise x is a third of the width, and dy is 70 when Delete is enabled, 0 when only Dup
// is, and -50 otherwise. SubMode 2 forces dy to 0.
TDesktopPoint TTmExePanel3F::PlacementOffset(int width, int height) const {
  constexpr int kCentreInset = 64;
  if (SubMode == 3) return {width / 2 - kCentreInset, height / 2 - kCentreInset};
  int dy = -50;
  if (Button(B::Delete).Enabled)
    dy = 70;
  else if (Button(B::Dup).Enabled)
    dy = 0;
  if (SubMode == 2) dy = 0;
  return {width / 3, dy};
}
