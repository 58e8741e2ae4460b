#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardConfig.h"
#include "board/ButtonLayoutHost.h"
#include "board/ToolButtonCode.h"
#include "ui/panels/Panel.h"

class TImg;
class TTmExeDM;

// The tool-button form: the catalogue's faces and the runner of every
// button code (the bar's buttons, button parts, statements' "Tool"), and the
// layout dialog that chooses the bar's buttons. One for the whole process
// (TmBtnConfigF()).
class TTmBtnConfigF : public TPanel, public TButtonLayoutHost {
 public:
  TTmBtnConfigF();
  ~TTmBtnConfigF() override;

  // ---- Catalogue and runner ----

  // FaceImage (50 x 50) and FaceCaption for a code of the catalogue; any
  // other code leaves both as they were.
  void LoadButtonFace(ToolButtonCode code);
  // Runs the command of a code: the same as its dialog or panel button, a
  // tool, a page move or a queued command. Codes outside the catalogue run
  // nothing.
  void RunButtonCommand(ToolButtonCode code);
  // Command 85: the code of the id, when there is one.
  void RunQueuedButtonCommand(const std::string& id);
  // The eraser and the pen slots: selected and their panel asked for; the
  // page number: the page list. Other ids do nothing.
  void RunButtonCommandById(const std::string& id);
  // A pen slot's kind ("type n [options]"), a tool's size, a pen slot's
  // palette colour, from statements; values read as the integer they start
  // with, and held to their tables.
  void SetPenTypeById(const std::string& id, const std::string& value);
  void SetToolSizeById(const std::string& id, const std::string& value);
  void SetToolColorById(const std::string& id, const std::string& value);

  std::unique_ptr<TImg> FaceImage;
  std::string FaceCaption;

  // ---- Button parts ----

  bool CommandFace(ToolButtonCode code, TImg& face) override;
  // A push-button part "Btn" on the board's current page, its face as the
  // child image "BtnImg", its statements running the code through "Tool";
  // the point (client pixels) is kept 24 pixels inside the window and the
  // part inside the board.
  void MakeButtonPart(ToolButtonCode code, double x, double y, const TImg* face) override;

  // ---- The layout dialog ----

  // The bar's slots being edited, in order (at most 32), and the key
  // strings that go with them.
  std::vector<ToolButtonCode> Slots;
  std::vector<TKeyString> KeyStrings;
  bool KeyStringsOn = false;
  // The code whose key string the memo holds (-1 none), and the memo.
  int KeyStringCode = -1;
  std::string KeyStringText;
  // The selected slot and catalogue item (-1 none).
  int SelectedSlot = -1;
  int SelectedCode = -1;
  // What the buttons allow now.
  bool AddEnabled = false;
  bool DelEnabled = false;
  bool MoveUpEnabled = false;
  bool MoveDownEnabled = false;
  bool CloseRequested = false;

  // Fills the dialog from the configuration: the count held to 32, codes
  // that are no button and blank key strings left out.
  void StartTimerTimer();
  void UpdateButtons();
  void BtnListBoxClick(int code);
  void DispBtnListBoxClick(int slot);
  void AddBtnClick();
  void DelBtnClick();
  void MoveUpBtnClick();
  void MoveDownBtnClick();
  // "標準に戻す": the default slots, no key strings.
  void Button1Click();
  void KeyStrCBoxClick(bool checked);
  // Stores the memo for the current code, then shows the key string of
  // code (-1: keep the current one).
  void SwitchKeyString(int code);
  void OKBtnClick();
  void CancelBtnClick() { CloseRequested = true; }

 private:
  // The slot's values changed: the bar shows them.
  static void SlotChanged(TTmExeDM& engine);
};

TTmBtnConfigF& TmBtnConfigF();

// The statements of a button part for the code, with the pen or eraser
// slot's values from the configuration.
std::string ButtonPartScript(ToolButtonCode code, const BoardConfig& config);

// The layout dialog shown modally from the settings.
void ShowButtonLayoutDialog();
