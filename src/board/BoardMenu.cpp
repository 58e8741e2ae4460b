// The board's pop-up menu: its items with their captions, shown shortcuts and
// hints.
#include "board/BoardMenu.h"

#include <utility>

namespace {

using enum TMenuItemId;

// All flags keep the TMenuItem defaults: enabled, unchecked, not default, no bar break, Tag 0 and
// no children. The strings are moved in, so temporaries passed here are not copied again.
TMenuItem Item(TMenuItemId id, std::string name, std::string caption, std::string shortcut = {},
               std::string hint = {}) {
  TMenuItem item;
  item.Id = id;
  item.Name = std::move(name);
  item.Caption = std::move(caption);
  item.Shortcut = std::move(shortcut);
  item.Hint = std::move(hint);
  return item;
}

// Gives the separator a name so FindMenuItem by name can reach it, unlike the unnamed
// MenuSeparator.
TMenuItem Bar(std::string name) { return Item(TMenuItemId::Separator, std::move(name), "-"); }

// An item of the layer, opacity, rotation and scale groups: its hint is its
// own caption unless it has one of its own.
TMenuItem Change(TMenuItemId id, std::string name, const std::string& caption, std::string shortcut = {},
                 std::string hint = {}) {
  // The caption is taken by const reference because it may be used twice. When the hint is empty,
  // the caption is copied into it, so Tr75's hint reads exactly as its caption.
  return Item(id, std::move(name), caption, std::move(shortcut), hint.empty() ? caption : std::move(hint));
}

// Groups carry no shortcut, and their children are moved in whole.
TMenuItem Group(TMenuItemId id, std::string name, std::string caption, std::vector<TMenuItem> children,
                std::string hint = {}) {
  TMenuItem item = Item(id, std::move(name), std::move(caption), {}, std::move(hint));
  item.Children = std::move(children);
  return item;
}

// Only Default is set; the other fields pass through unchanged.
TMenuItem Default(TMenuItem item) {
  item.Default = true;
  return item;
}

// The rotation items of one direction.
TMenuItem Turns(bool left) {
  // Each table row holds both directions' ids, and left picks the column. For left false and the
  // 90 row, the result is id Right90, name "Right90MItem", the row's caption, and a hint built
  // from the direction and the caption.
  const std::string direction = left ? "左回転 （反時計回り）" : "右回転 （時計回り）";
  const std::string prefix = left ? "Left" : "Right";
  const struct {
    TMenuItemId LeftId, RightId;
    const char* Caption;
    const char* Degrees;
  } turns[] = {{Left15, Right15, "１５度", "15"},
               {Left45, Right45, "４５度", "45"},
               {Left90, Right90, "９０度", "90"},
               {Left180, Right180, "１８０度", "180"},
               {Left360, Right360, "３６０度", "360"}};
  std::vector<TMenuItem> items;
  for (const auto& t : turns) {
    std::string hint = direction + " " + t.Caption + "に回転します。";
    // The extra sentence goes only on the 360 row, matched by its Degrees text.
    if (std::string(t.Degrees) == "360") hint += "見た目は同じですが、０度と３６０度でｱﾆﾒｰｼｮﾝさせる場合に有効です。";
    items.push_back(Change(left ? t.LeftId : t.RightId, prefix + t.Degrees + "MItem", t.Caption, {}, hint));
  }
  // The group's name is "LeftRotateMItem" or "RightRotateMItem", and its hint repeats the
  // direction caption.
  return Group(left ? LeftRotate : RightRotate, prefix + "RotateMItem", direction, std::move(items), direction);
}

}  // namespace

// Each call builds a fresh tree under a root with Id None and an empty caption, holding the
// top-level items in display order. The item names are what FindMenuItem by name looks for.
TMenuItem MakeBoardMenu() {
  TMenuItem root = Item(None, "TmPopupMenu", "");
  // This reference is to the vector itself, so it stays valid as push_back grows it.
  auto& m = root.Children;

  // The page group holds exactly three fixed items and the separator "PageN1". The popup code
  // trims back to these four children (kFixedPageItems) and appends page items after them.
  m.push_back(Group(SelectPage, "SelectPageMItem", "ボードのﾍﾟｰｼﾞ(&P)",
                    {Item(ZeroPage, "ZeroPageMItem", "先頭ﾍﾟｰｼﾞへ(&Z)", "Ctrl+Home"),
                     Item(PrvPage, "PrvPageMItem", "前ページへ(&P)", "Ctrl+PageUp"),
                     Item(NextPage, "NextPageMItem", "次ページへ(&N)", "Ctrl+PageDown"), Bar("PageN1")}));

  m.push_back(Group(Action, "ActionMItem", "道具ﾎﾞﾀﾝ(&B)",
                    {Item(EraseClick, "EraseClickMItem", "消しゴムﾎﾞﾀﾝ(&E)", "F8"),
                     Item(Pen0Click, "Pen0ClickMItem", "ペン０ﾎﾞﾀﾝ(&0)", "F9"),
                     Item(Pen1Click, "Pen1ClickMItem", "ペン１ﾎﾞﾀﾝ(&1)", "F10"),
                     Item(Pen2Click, "Pen2ClickMItem", "ペン２ﾎﾞﾀﾝ(&2)", "F11"), Bar("ActionN1"),
                     Item(TmDialog, "TmDialogMItem", "ﾀﾞｲｱﾛｸﾞﾎﾞﾀﾝ(&D)", "Esc"),
                     Item(ZoomClick, "ZoomClickMItem", "虫眼鏡ﾎﾞﾀﾝ(&Z)", "F4"),
                     Item(RecClick, "RecClickMItem", "記録ボタン(&R)", "F5"),
                     Item(CutterClick, "CutterClickMItem", "はさみﾎﾞﾀﾝ(&C)", "F6"),
                     Item(ArrowClick, "ArrowClickMItem", "矢印ﾎﾞﾀﾝ(&A)", "F7"),
                     Item(PageDialog, "PageDialogMItem", "ﾍﾟｰｼﾞ一覧(&P)", "Ctrl+G")}));
  m.push_back(Item(TextEdit, "TextEditMItem", "ﾃｷｽﾄ作成・編集(&E)", "Ctrl+Enter"));
  m.push_back(Bar("N1"));
  m.push_back(Item(Cut, "CutMItem", "切り取り(&T)", "Ctrl+X"));
  m.push_back(Item(Copy, "CopyMItem", "コピー(&C)", "Ctrl+C"));
  m.push_back(Item(Paste, "PasteMItem", "貼り付け(&V)", "Ctrl+V"));
  m.push_back(Bar("N2"));

  // The last two layer items give their own hints, and the other four fall back to their captions
  // through Change.
  m.push_back(Group(Layer, "LayerMItem", "ﾚｲﾔ(&L)",
                    {Default(Change(ZMF, "ZMFMItem", "一番手前のﾚｲﾔへ", "Ctrl+Shift+End")),
                     Change(ZMB, "ZMBMItem", "一番後ろのﾚｲﾔへ", "Ctrl+Shift+Home"),
                     Change(ZF, "ZFMItem", "１つ手前のﾚｲﾔへ", "Ctrl+Shift+Down"),
                     Change(ZB, "ZBMItem", "１つ後ろのﾚｲﾔへ", "Ctrl+Shift+Up"),
                     Change(ZMFAll, "ZMFAllMItem", "一番手前へ(全ﾍﾟｰｼﾞ)", {}, "全ﾍﾟｰｼﾞに対して一番手前のﾚｲﾔへ"),
                     Change(ZMBAll, "ZMBAllMItem", "一番後ろへ(全ﾍﾟｰｼﾞ)", {}, "全ﾍﾟｰｼﾞに対して一番後ろのﾚｲﾔへ")},
                    "ﾚｲﾔ(&L)"));
  // No opacity item gives a hint, so each hint equals its caption.
  m.push_back(Group(TrRate, "TrRateMItem", "透明度(&D)",
                    {Default(Change(Tr100, "Tr100MItem", "不透明 (255) に設定")),
                     Change(Tr75, "Tr75MItem", "75% 不透明 (192) に設定"),
                     Change(Tr50, "Tr50MItem", "50% 不透明 (128) に設定"),
                     Change(Tr25, "Tr25MItem", "25% 不透明 (64) に設定"),
                     Change(Tr0, "Tr0MItem", "完全に透明 (0) に設定")},
                    "透明度(&D)"));
  // The two Turns sub-menus sit between Angle0 and ApplyMagAndAngle. This last item's name is
  // "ApplyMagAndAngle" with no "MItem" suffix, so a search by name must use that exact text.
  m.push_back(Group(
      Rotate, "RotateMItem", "回転(&R)",
      {Default(Change(Mag1AndAngle0, "Mag1AndAngle0MItem", "０度と１倍に戻す", "Ctrl+R",
                      "部品の回転角度を０度に戻し、拡大率も１倍に戻します")),
       Change(Angle0, "Angle0MItem", "０度に戻す", "Ctrl+Shift+R", "部品の回転角度を０度に戻します"), Turns(true),
       Turns(false),
       Change(ApplyMagAndAngle, "ApplyMagAndAngle", "拡大縮小回転の適用(&R)", "Ctrl+Shift+M",
              "選択中の部品の拡大縮小改定を内部ｻｲｽﾞに適用します。部品の内部ｻｲｽﾞ（実際のｻｲｽﾞ）が変更され拡大縮小は１倍、"
              "角度は０度になります。")},
      "部品の回転"));
  // ApplyMag and ResizeUsedRect are also named without the "MItem" suffix.
  m.push_back(Group(
      Mag, "MagMItem", "拡大・縮小・サイズ(&M)",
      {Default(Change(Mag1, "Mag1MItem", "１倍に戻す", {}, "部品の拡大率を１倍に戻します")),
       Change(Mag2, "Mag2MItem", "２倍に拡大", {}, "部品の拡大率を２倍にします"),
       Change(Mag05, "Mag05MItem", "1/2に縮小", {}, "部品の拡大率を１/2倍にします"),
       Change(MagH, "MagHMItem", "左右反転", {}, "部品の横拡大率を変更し、左右反転を行ないます"),
       Change(MagV, "MagVMItem", "上下反転", {}, "部品縦拡大率を変更し、上下反転を行ないます"),
       Change(ApplyMag, "ApplyMag", "拡大縮小の適用(&A)", "Ctrl+M",
              "選択中の部品の拡大縮小を内部ｻｲｽﾞに適用します。部品の内部ｻｲｽﾞ（実際のｻｲｽﾞ）が変更され拡大縮小は１倍になりま"
              "す。子の画像部品についても適用されます。"),
       Change(ResizeUsedRect, "ResizeUsedRect", "ｻｲｽﾞ調整・透明削除(&S)", "Ctrl+T",
              "部品サイズの調整を行います。ﾀﾞｲｱﾛｸﾞには、部品の透明部分を削除したサイズが表示されます。新しいｻｲｽﾞを入力"
              "してｻｲｽﾞの変更を行います。")},
      "拡大・縮小・サイズ(&M)"));

  // The D1 group nests a third menu level at the end of the view group.
  m.push_back(Group(
      View, "ViewMItem", "表示・その他(&I)",
      {Item(ObjInfo, "ObjInfoMItem", "部品情報ｳｨﾝﾄﾞｳ(&I)", "F2"), Item(Anim, "AnimMItem", "ｱﾆﾒｰｼｮﾝ設定(&A)", "Ctrl+U"),
       Item(Grid, "GridMItem", "グリッド表示(&D)", "Shift+F1"), Item(SimPause, "SimPauseMItem", "一時停止(&U)", "NumLock"),
       Item(ToolBtn, "ToolBtnMItem", "道具ﾎﾞﾀﾝ表示(&T)", "F3"),
       Item(HintWin, "HintWinMItem", "ﾎﾟｯﾌﾟｱｯﾌﾟﾋﾝﾄ表示(&H)", "Ctrl+F1"),
       Item(Help, "HelpMItem", "ｵﾝﾗｲﾝﾍﾙﾌﾟを開く(&M)", "F1"),
       Group(D1, "D1", "表示・編集関連(&D)",
             {Item(Zoom100, "Zoom100MItem", "等倍表示(&R,Ctrl 0)", "Shift+Home"),
              Item(ZoomIn, "ZoomInMItem", "拡大(ﾎｲｰﾙ&Up,Ctrl +)", "Shift+Left"),
              Item(ZoomOut, "ZoomOutMItem", "縮小(ﾎｲｰﾙ&Dn,Ctrl -)", "Shift+Right"),
              Item(FullScreen, "FullScreenMItem", "全画面表示(&F)", "Alt+Enter"),
              Item(Save, "SaveMItem", "上書き保存(&S)", "Ctrl+S"), Item(Print, "PrintMItem", "印刷(&P)", "Ctrl+P"),
              Item(Undo, "UndoMItem", "ひとつ前に戻す", "Ctrl+Z"), Item(Redo, "RedoMItem", "やり直し", "Ctrl+Y"),
              Item(ClearDrawData, "ClearDrawDataMItem", "前面を全てクリア", "Ctrl+E"),
              Item(ColorEdit, "ColorEditMItem", "色の設定(&C)", "Ctrl+I"),
              Item(ObjCalcOrRun, "ObjCalcOrRunMItem", "ﾃｷｽﾄを計算や表へ(&A)", "Shift+Enter"),
              Item(ConnectorEdit, "ConnectorEditMItem", "ｺﾈｸﾀ編集(&L)", "Ctrl+L"),
              Item(FindObj, "FindObjMItem", "部品検索(&F)", "Ctrl+F")})}));
  return root;
}

// The search is depth-first and pre-order: root first, then each child's subtree in order, so when
// names repeat the earliest in that order wins. The pointer points into a Children vector, so
// resizing its parent's children can invalidate it.
TMenuItem* FindMenuItem(TMenuItem& root, const std::string& name) {
  if (root.Name == name) return &root;
  for (TMenuItem& child : root.Children)
    if (TMenuItem* found = FindMenuItem(child, name)) return found;
  return nullptr;
}

// The search order is the same as by name. Separator and Page are shared ids, so a search for them
// finds only the first one; for Separator that is "PageN1". A search for None returns the root
// itself.
TMenuItem* FindMenuItem(TMenuItem& root, TMenuItemId id) {
  if (root.Id == id) return &root;
  for (TMenuItem& child : root.Children)
    if (TMenuItem* found = FindMenuItem(child, id)) return found;
  return nullptr;
}

// The const overload strips const to reuse the search, which only reads, and it hands the result
// back as const.
const TMenuItem* FindMenuItem(const TMenuItem& root, TMenuItemId id) {
  return FindMenuItem(const_cast<TMenuItem&>(root), id);
}
