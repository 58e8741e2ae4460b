// The hint text of the current tool and of the button under the pointer.

#include <string>

#include "board/EngineHost.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

namespace {

// The current-tool hint and the pen button hint both use this text and the bucket text below, so
// the two stay the same.
const char kFigureText[] =
    "作図はドラッグで図形を作成するか１点ごとのｸﾘｯｸで図形を作ります。1点ごとのｸﾘｯｸの場合は図形を閉じるか同じ点のｸﾘｯｸで終了"
    "です。最初のﾄﾞﾗｯｸﾞは円や四角を作成します。作図中のﾄﾞﾗｯｸﾞは進行方向ならば作図終了または矢印を作成,内側なら円弧,手前な"
    "ら取り消しになります。";
const char kBucketText[] =
    "ﾊﾞｹﾂのｸﾘｯｸは範囲を塗ります。ただし、範囲が画面の半分以上の場合は塗りません。すでに同じ色で塗っていた場合は透明にしま"
    "す。ﾄﾞﾗｯｸﾞで閉じた形やＬ字形での四角、まっすぐな直線も塗れます。\n\n。Ｌ字型にﾄﾞﾗｯｸﾞすることで四角を描画してﾃｷｽﾄや"
    "背景等を隠すことや、同じ色のﾊﾞｹﾂでｸﾘｯｸして一度に透明にする使い方も出来ます。";
const char kEraserPaging[] = "消しｺﾞﾑを大きく左右にﾄﾞﾗｯｸﾞでﾍﾟｰｼﾞを送ります。";
const char kSwitchButtons[] = "ｸﾘｯｸはﾍﾟﾝの切替えﾎﾞﾀﾝを表示します。";

}  // namespace

void TTmExeDM::GetButtonHint(ToolButtonCode code, TObj* part, std::int32_t x, std::int32_t y) {
  using enum ToolButtonCode;
  // Without a board part, CurrentHint keeps its old text.
  if (!BoardPart) return;
  std::string hint;
  // True only for a transparent board whose current page's background value is 1.
  const bool transparentCase =
      WindowState().TransparentBoard() && BoardPart->GetPageBackground(BoardPart->CurPage) == 1;
  const TPenKind toolKind = CurrentPenKind();
  // A hint is first picked from the current tool. A selected part under the pointer and then the
  // hovered button overwrite it in turn, and a quick button at (x, y) overrides all of them.
  switch (CurrentTool) {
    case Magnifier:
      hint = "虫眼鏡のﾄﾞﾗｯｸﾞは拡大する範囲を選択します。拡大から戻るにはもう一度虫眼鏡ﾎﾞﾀﾝをｸﾘｯｸします。";
      break;
    case Scissors:
      hint = "はさみで範囲を囲むかＬ字で切取りが出来ます。直線ﾄﾞﾗｯｸﾞは部品やﾍﾟｰｼﾞを分割します。部品枠内のｸﾘｯｸで選択や部品ﾀﾞ"
             "ｲｱﾛｸﾞの表示が出来ます。";
      break;
    case Arrow:
      // The arrow hint needs no part under the pointer, the transparent case, and option bit 0x400
      // all at once.
      if (!part && transparentCase && (OptionFlags & 0x400))
        hint = std::string("矢印のｸﾘｯｸはﾍﾟﾝの切替えﾎﾞﾀﾝを表示します。") + "透明表示部分の場合は２回ｸﾘｯｸで表示されます。";
      break;
    case Eraser:
      if (!part) {
        hint = "消しｺﾞﾑは近くに描画があれば消しなければ移動や操作を行います。";
        if (ArrowDragPaging) hint += kEraserPaging;
        if (OptionFlags & 0x400) hint += kSwitchButtons;
      }
      break;
    default:
      // The current pen's kind decides first. A figure pen hint also gets two line breaks
      // appended. A plain pen slot gets a hint only with option bit 0x40.
      if (toolKind == TPenKind::FigurePen)
        hint = std::string(kFigureText) + "\n\n";
      else if (toolKind == TPenKind::Bucket)
        hint = kBucketText;
      else if (IsPenSlot(CurrentTool) && (OptionFlags & 0x40))
        hint = "ﾍﾟﾝで囲んだ場合は切り取りや削除ﾎﾞﾀﾝ、描画がない部分のｸﾘｯｸはﾍﾟﾝの切替えﾎﾞﾀﾝを表示します。";
      break;
  }
  if (part && part == SelectedPart())
    hint = "選択枠をﾄﾞﾗｯｸﾞで拡大や回転、選択枠の外から中を通って外にﾄﾞﾗｯｸﾞで部品の複写が出来ます。ﾍﾟｰｼﾞを変えて選択解除"
           "で別ﾍﾟｰｼﾞに複写が出来ます。";

  switch (code) {
    // Off the bar, the tool or selection hint built above stays.
    case NotOnBar:
      break;
    case Record:
      hint = "記録 ﾎﾞﾀﾝ (F5ｷｰ)\n記録の開始と終了です。記録中は記録時間が表示されます。専用プレーヤーで再生や部品として配置"
             "してクリックで再生が出来ます。";
      break;
    case Dialog:
      hint = "ﾀﾞｲｱﾛｸﾞ ﾎﾞﾀﾝ (Escｷｰ)\n保存,終了等を行うﾀﾞｲｱﾛｸﾞを開きます。ﾎﾞﾀﾝを内側や上下にﾄﾞﾗｯｸﾞして表示位置を変更出来"
             "ます。";
      break;
    case Magnifier:
      hint = std::string("虫眼鏡ﾎﾞﾀﾝ (F4ｷｰ)\n") +
             "斜めや範囲をﾄﾞﾗｯｸﾞして拡大表示を開始します。拡大中のこのﾎﾞﾀﾝのｸﾘｯｸで拡大解除になります。拡大中に虫眼を鏡選"
             "択してﾄﾞﾗｯｸﾞで拡大範囲の移動が出来ます。このﾎﾞﾀﾝのﾄﾞﾗｯｸﾞでグリッド表示が変わります。";
      break;
    case Scissors:
      hint = "はさみﾎﾞﾀﾝ (F6ｷｰ)\nはさみで範囲を囲むかＬ字で切取りが出来ます。直線ﾄﾞﾗｯｸﾞは部品やﾍﾟｰｼﾞを分割します。部品枠内"
             "のｸﾘｯｸで固定中の部品を含めての選択が出来ます。";
      break;
    case Arrow:
      hint = "矢印ﾎﾞﾀﾝ (F7ｷｰ)\n部品の移動や操作が出来ます。透明表示中のｱﾌﾟﾘｹｰｼｮﾝ操作も可能です。このﾎﾞﾀﾝのｸﾘｯｸで編集ﾀﾞｲ"
             "ｱﾛｸﾞを表示します。";
      break;
    case Eraser:
      hint = "消しゴムﾎﾞﾀﾝ (F8ｷｰ)\nジグザクや上下ﾄﾞﾗｯｸﾞで書いたものを消します。部品の移動や操作が出来ます。";
      if (ArrowDragPaging)
        hint += "消しｺﾞﾑを大きく左右にﾄﾞﾗｯｸﾞでﾍﾟｰｼﾞを送ります。左右のﾄﾞﾗｯｸﾞを戻してページ削除・追加・同じページボタンを表"
                "示します。";
      if (EraserClearMode == 1) hint += "選択中のﾎﾞﾀﾝのｸﾘｯｸで全てｸﾘｱです。";
      if (EraserClearMode == 2) hint += "ﾎﾞﾀﾝのｸﾘｯｸで全てｸﾘｱです。";
      hint += "\n\n消しゴムの動作はﾀﾞｲｱﾛｸﾞの設定で変更出来ます。";
      break;
    case Pen0:
    case Pen1:
    case Pen2:
    case Pen3:
    case Pen4:
      // The function key of a pen slot is its code plus 3.
      hint = "ﾍﾟﾝ・ﾊﾞｹﾂﾎﾞﾀﾝ (F" + std::to_string(CodeNumber(code) + 3) + "ｷｰ)\n";
      // The text follows the current tool's pen kind, not the kind of the pen button under the
      // pointer.
      if (toolKind == TPenKind::FigurePen) {
        hint += kFigureText;
      } else if (toolKind == TPenKind::Bucket) {
        hint += kBucketText;
      } else {
        hint += "画面内をﾄﾞﾗｯｸﾞして描画します。";
        // The dialog sentence is added only while option bit 0x20 is clear.
        if (!(OptionFlags & 0x20)) hint += "選択中のこのﾎﾞﾀﾝのｸﾘｯｸで色や種類のﾀﾞｲｱﾛｸﾞが表示されます。";
      }
      break;
    case PageUp:
      hint = std::string("前ﾍﾟｰｼﾞﾎﾞﾀﾝ (PageUp,BackSpaceｷｰ)\n") + "１つ前のﾍﾟｰｼﾞに戻ります。先頭ﾍﾟｰｼﾞより前には戻りません。";
      break;
    case PageNumber:
      hint = "ﾍﾟｰｼﾞ番号ﾎﾞﾀﾝ\nページ一覧が表示されページの追加や削除が出来ます。アニメーション中や固定中は緑や赤で表示されます。";
      break;
    case PageDown:
      hint = "次ﾍﾟｰｼﾞﾎﾞﾀﾝ (PageDown,Space,Enterｷｰ)\n次のページに進みます。右クリックで前のページに戻ります。ページがない場合は"
             "新しく追加されます。";
      break;
    case Undo:
      hint = "元に戻す (Ctrl+Zｷｰ)\nひとつ前に戻します。ﾎﾞﾀﾝを大きくﾄﾞﾗｯｸﾞして連続で元に戻すことも出来ます。";
      break;
    case Redo:
      hint = "やり直す (Ctrl+Yｷｰ)\n元に戻すで戻した操作をやり直します。ﾎﾞﾀﾝを大きくﾄﾞﾗｯｸﾞして連続でやり直すことも出来ます。";
      break;
    default:
      // Other codes show their slot's caption. A code not on the bar keeps the earlier hint.
      if (const int slot = FindButtonSlot(code); slot >= 0) hint = ToolBarShown.ButtonCaptions[slot];
      break;
  }
  if (const int quick = QuickButtonAt(x, y); quick >= 0) hint = QuickButtonHint(quick);
  // An empty string is stored as well, which clears the previous hint.
  ToolBarShown.CurrentHint = hint;
}
