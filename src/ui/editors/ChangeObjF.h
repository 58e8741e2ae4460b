#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/Rect.h"
#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// What the size dialog is asked for (the stored numbers of the mode).
enum class TChangeMode : int32_t { ResizePart = 1, BoardSize = 2 };

// The four choices of the dialog, in the order of its radio buttons and of
// its candidate rectangles.
enum class TResizeChoice { Trimmed = 0, WithChildren = 1, Doubled = 2, Typed = 3 };

// The size dialog: proposes a new box for a part (trimmed to its content,
// grown to its shown children, doubled, or a typed size around the same
// centre) or a custom board size. It changes nothing itself: the caller
// applies ResultRect when Accepted.
class TChangeObjF : public TPanel {
 public:
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 4096;
  static constexpr std::size_t kMaxDigits = 5;

  TChangeObjF(TChangeMode mode, TObj* part);

  TChangeMode ChangeMode;
  // Emptied by Cancel.
  TObjRef ChangePart;
  // In the part's own coordinates (centred on its origin).
  TRect ResultRect;
  bool Accepted = false;
  std::array<TRect, 4> CandidateRects{};

  std::string Caption;
  TResizeChoice Choice = TResizeChoice::WithChildren;
  std::array<bool, 4> ChoiceEnabled{true, true, true, true};
  bool SizeEditsEnabled = false;
  std::string WidthText;
  std::string HeightText;

  // Fills the caption and candidates and picks the first choice of the mode.
  void FormShow();
  // Takes the candidate of the choice and shows its size in the edits.
  void ResizeRBtnClick(TResizeChoice choice);
  // Takes the typed size around the result's centre and accepts.
  void OkBtn2Click();
  void CancelBtnClick();

 private:
  const TRect& Candidate(TResizeChoice choice) const { return CandidateRects[static_cast<std::size_t>(choice)]; }
};

// Command 27: the dialog for the part; a confirmed rectangle becomes the
// part's box and is reported.
void ShowSizeDialog(TTmExeDM& engine, TObj* part);
