#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TRecObjData;

// The record part's script editor: its text form, built into the journal on
// Ctrl+Enter or on leaving the text, the warnings of the build, and the
// playing options, each applied to the part at once. One for the whole
// process (RecEditF()).
//
// The controls' contents are plain fields here: the view shows them, writes
// what the user typed back into them and calls the handlers.
class TRecEditF : public TPanel {
 public:
  TRecEditF();
  ~TRecEditF() override;

  void SetTargetPart(TObj* part) { TargetPart = part; }

  // The life of one edit: showing stops the part and keeps a copy of it;
  // hiding applies the speed, stops an emptied record during a run and
  // reports the edit as one replacement of the part.
  void FormShow();
  void FormHide();
  // The caption and every control from the part.
  void LoadFromPart();
  // The memo's text into the part's journal, then the messages.
  void Build();
  // Leaving the memo builds when the text changed beyond blanks at its ends.
  void RecMemoExit();
  void ShowMessages();
  // Holds the speed to 0 .. 99999, shows it in the speed box and answers it.
  int SetSpeedText(int speed);
  // The speed box's leading integer becomes the part's speed.
  void PlaySpeedComboBoxExit();
  // Escape empties the box, which reads as speed 0.
  void PlaySpeedComboBoxEscape();
  // Any of the six check boxes changed.
  void RecObjDataCBoxClick();
  // "記録ｸﾘｱ": an empty record, and the part's sound children go.
  void ClearMItemClick();
  // The memo selection (position, length in characters) that message line k
  // points at; length 0 for line 0 or a line without a message.
  std::pair<int, int> MessageSelection(int line) const;

  TObjRef TargetPart;
  std::unique_ptr<TObj> EditStartCopy;
  std::string SavedText;
  bool Loading = false;
  bool BuildRequested = false;
  std::uint8_t SavedMouseByte = 0;

  // ---- The controls ----
  std::string Caption = "記録 - ";
  std::string MemoText;
  std::string SpeedText = "100:標準";
  // The speed box and the option boxes but "元に戻す" take input.
  bool PartControlsEnabled = false;
  bool AutoRestoreCBox = true;  // "一時停止"
  bool LoopPlayCBox = false;  // "繰返し再生"
  bool UseAutoPlayCBox = false;  // "表示で再生開始"
  bool LocalCBox = false;  // "表示なし(ﾛｰｶﾙ）"
  bool NoMouseCBox = false;  // "ﾏｳｽ操作なし"
  bool NotRestoreCBox = false;  // "元に戻す"
  // The message list: each line with its number (the marked length).
  std::vector<std::pair<std::string, int>> MessageLines;

 private:
  TRecObjData* Journal() const;
};
