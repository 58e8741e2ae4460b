#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/panels/Panel.h"

// The panel the input dialog shows; its caller picks one before showing it.
enum class TInputMode : std::int32_t {
  Value = 0,           // served by the desktop's value entry (TDesktop::RunInputText)
  Password = 1,        // with the option to remember it in a file beside the board
  PasswordNoSave = 2,
  ImageSize = 3,
  PageRanges = 4,
  SlideShow = 5,
};

// What the page-range panel was asked to do.
enum class TPageRangeAction : std::int32_t { Cancelled = -1, Move = 0, Shuffle = 1, Delete = 2, Save = 3 };

// The input dialog: it collects the board password, an image size, a page
// range or the slide show's options and reports them in its fields; the
// caller acts on them, except the slide show, which it starts itself. One
// is made for each use. Its view shows the mode's panel and forwards every
// edit and click to the handlers; it closes when CloseRequested is set.
class TInputDlgF : public TPanel {
 public:
  TInputMode Mode = TInputMode::Value;
  std::string Caption;
  // OK was pressed; false at every show.
  bool Accepted = false;
  bool CloseRequested = false;

  // ---- Password (modes 1 and 2) ----
  std::string ExpectedPassword;
  std::string PasswordFile;  // mode 1: where the remembered password goes
  bool PasswordCorrect = false;
  // The entry, the OK button and the "remember" check box as shown.
  std::string PasswordText;
  bool PasswordOkEnabled = false;
  bool SavePasswordVisible = false;
  bool SavePasswordChecked = false;
  // The computer's name that a remembered password is bound to (the host
  // name, taken at show).
  std::string MachineName;

  // ---- Image size (mode 3) ----
  std::string SizeWidthText = "9999";
  std::string SizeHeightText = "10";
  std::vector<std::string> SizeItems;

  // ---- Page ranges (mode 4): the edits, and the result ----
  std::string MoveStart, MoveEnd, MoveTo;
  std::string ShuffleStart, ShuffleEnd, ShuffleInterval;
  std::string SaveStart, SaveEnd;
  std::string DeleteStart, DeleteEnd;
  TPageRangeAction PageAction = TPageRangeAction::Cancelled;
  std::int32_t RangeStart = 0;
  std::int32_t RangeEnd = 0;
  std::int32_t RangeTarget = 0;  // move: the target page; shuffle: the interval

  // ---- Slide show (mode 5) ----
  // The items of the page-time list; the one chosen and the full-screen box.
  static const std::vector<std::string>& PageTimeItems();
  int PageTimeIndex = 0;
  bool FullScreen = false;

  // ---- Handlers ----

  // Fills the mode's panel from the board shown (its size, current page and
  // page count) and clears Accepted.
  void FormShow();
  void MaskEdit1Change(const std::string& text);
  // Enter in the password entry: true when it was taken (the right password).
  bool MaskEdit1KeyPress();
  void PasswordOkBtnClick();
  // Cancel of the password, page-range and slide-show panels.
  void CancleBtnClick();
  // An item of the size list (or of the page-time list, which shares it).
  void SizeSelectCBoxClick(int index);
  void SizeOKBtnClick();
  void MovePageBtnClick();
  void ShufflePageBtnClick();
  void DelPageBtnClick();
  void SavePageBtnClick();
  void SlideShowOKBtnClick();

  // The size the two edits hold (each at least 1 after a list choice).
  std::int32_t SizeWidth() const;
  std::int32_t SizeHeight() const;

 private:
  void Close() { CloseRequested = true; }
  // The page buttons: the action and its first and last page, then closed.
  void ChoosePageRange(TPageRangeAction action, const std::string& start, const std::string& end);
  void RememberPassword();
  int BoardWidth = 1;
  int BoardHeight = 1;
};

// The text of the file that remembers a board's password on this computer:
// three CR LF-ended lines in the system code page, the last holding the
// password's code for the computer, never the password itself.
std::string PasswordFileText(const std::string& password, const std::string& machineName);
// Whether a remembered password file's text holds the code of password for
// the computer.
bool PasswordFileMatches(const std::string& fileText, const std::string& password, const std::string& machineName);
