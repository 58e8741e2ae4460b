#pragma once

#include <array>
#include <optional>

#include "board/ToolButtonCode.h"
#include "ui/panels/Panel.h"

// The nine large buttons of the new and add dialog, in their grid order
// (three per row).
enum class TNewButton {
  NewTm,    // "新規": the new-board panel
  Open,     // "ﾌｫﾙﾀﾞ": the data folder
  Paste,    // "貼付け"
  RecImg,   // "画面": a screen capture
  Text,     // "ﾃｷｽﾄ"
  Sound,    // "ｻｳﾝﾄﾞ"
  Table,    // "表ｸﾞﾗﾌ"
  QAPage,   // "教材": a teaching page
  Rec,      // "記録": a record part
};
constexpr int kNewButtonCount = 9;

struct TNewButtonFace {
  const char* Caption;
  const char* Hint;
  // The picture's name in the panel artwork.
  const char* Glyph;
};

// The new and add dialog ("新規・追加"): a new board, the data folder, paste,
// and the new parts of each kind, with a box that makes the new part a child
// of the selected part. Its buttons post a command or ask the engine for a
// part, then close the dialog. The command runner keeps an instance of its
// own that is never shown and calls the buttons' handlers.
class TTmNewF : public TPanel {
 public:
  static const std::array<TNewButtonFace, kNewButtonCount>& Faces();
  static constexpr const char* kCaption = "新規・追加";
  static constexpr const char* kChildCaption = "子部品として追加";
  static constexpr const char* kChildHint =
      "選択中部品内に作成\nﾁｪｯｸ時には、現在選択中の部品の子部品として作成します。\n\n子部品として作成することで部品移動時に同時に移動します。";
  static constexpr const char* kCancelCaption = "ｷｬﾝｾﾙ";
  static constexpr const char* kCancelHint = "キャンセル\nこのﾀﾞｲｱﾛｸﾞを閉じて、戻ります。";

  // The child box: enabled only while a part is selected; checked by the user.
  bool ChildEnabled = false;
  bool ChildChecked = false;
  // The paste button: enabled while the clipboard holds something to paste.
  bool PasteEnabled = false;
  bool QAPageEnabled = false;
  // Set by every button: the view closes the dialog.
  bool CloseRequested = false;

  // The dialog shows: the child box and the paste button follow the
  // selection and the clipboard.
  void FormShow();

  // The buttons' handlers; each closes the dialog. The buttons of new parts
  // (screen, text, sound, table, record) ask the engine for their kind.
  void Click(TNewButton button);
  void NewTmBitBtnClick();
  void OpenTmBitBtnClick();
  void AddObjFromCBBtnClick();
  void AddQAPageBtnClick();
  void CloseBtnClick();
  // A drag of a large button ended, inside the dialog's client area or not:
  // inside runs the button; the dialog closes either way.
  void BtnEndDrag(TNewButton button, bool inside);

 private:
  bool AsChild() const { return ChildEnabled && ChildChecked; }
};

// The button of a tool-button code that the dialog's handlers run (codes 31
// to 38 and 75), or none.
std::optional<TNewButton> NewDialogButtonOf(ToolButtonCode code);

// The command runner's own instance, never shown: the handler of the
// button runs with the child box off. False for codes that are not the
// dialog's.
bool RunNewDialogButton(ToolButtonCode code);

// The command dialog's "新規追加": a dialog made for one showing.
void ShowNewDialog();
