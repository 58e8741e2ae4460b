#pragma once

#include <string>
#include <vector>

#include "model/ObjRef.h"
#include "ui/panels/Panel.h"

class TObj;
class TTmExeDM;

// The six fill-in quiz buttons, in the dialog's order: whether a blank is
// filled with the board's colour, framed, and what its second page shows.
enum class TQuizVariant {
  FilledFramed = 0,        // "穴埋め問題１": filled, framed, framed second page
  FilledFrameClears = 1,   // "穴埋め問題２": filled, framed, second page without frame
  Filled = 2,              // "穴埋め問題３": filled, no frame
  Framed = 3,              // "穴埋め問題４": framed, not filled
  FrameClears = 4,         // "穴埋め問題５": framed, second page without frame
  Plain = 5,               // "穴埋め問題６": neither
};

// The teaching-page builder: turns the board's current page, whose answers
// are covered by hiding parts (the hiding and transparent pens make them),
// into a new exercise page after it. A step drill gets six buttons that
// uncover a share of the covers; a fill-in quiz turns every cover into a
// blank and the answer under it into a card the pupil drags, with buttons
// that shuffle the cards, show the answers and move them back. The page
// runs on the quiz cards of the run engine. The dialog keeps nothing between
// openings; a build closes it.
class TActionPageF : public TPanel {
 public:
  static constexpr int kButtonAlpha = 192;
  static constexpr int kButtonFontSize = 20;
  static constexpr int kButtonMargin = 10;
  static constexpr int kButtonGap = 5;

  explicit TActionPageF(TTmExeDM& engine);

  // The check boxes, with their defaults.
  bool AddShuffleBtnCBox = true;
  bool Use2PageAnserCBox = true;
  bool Use2PageAnserAffertAllCBox = false;
  bool UseGroupCBox = false;
  bool AutoMoveAnserObjCBox = false;
  // Follow Use2PageAnserCBox: the after-all box and the two variants whose
  // frame disappears on the second page.
  bool Use2PageAnserAffertAllEnabled = true;
  bool BoxAnser15Enabled = true;
  bool BoxAnser35Enabled = true;
  // Set by every button: the view closes.
  bool CloseRequested = false;

  // What the last build made, in the order they were reported.
  std::vector<TObjRef> Buttons;
  std::vector<TObjRef> Blanks;
  std::vector<TObjRef> Cards;

  void FormShow();
  void Use2PageAnserCBoxClick();
  void Flash1BtnClick();
  void BoxAnser1BtnClick(TQuizVariant variant);
  void CloseBtnClick();

  // A push button "Btn" on the board's current page showing the label,
  // running statements.
  TObj* MakeOperationButton(const std::string& label, const std::string& statements);

 private:
  // The hiding parts of the board's current page, in stacking order; the
  // message when there are none.
  std::vector<TObjRef> FindHidingParts(const char* noneMessage);
  // The exercise page after the current one, with its parts, now shown.
  bool InsertExercisePage();
  // A row of buttons: its width with the gaps before, between and after
  // them, and the buttons placed from left on, standing on the tool bar.
  static int RowWidth(const std::vector<TObjRef>& row);
  void PlaceRow(const std::vector<TObjRef>& row, int left);
  void ReportCreated();

  // The quiz's steps.
  void MakeQuizButtons(TObjRef& shuffle, TObjRef& answer, TObjRef& again);
  void MakeCard(TObj* blank);
  void FinishBlank(TObj* blank, TQuizVariant variant);
  void PlaceCards(int freeWidth, const TObj* answer);

  TTmExeDM& Engine;
  TObj* Board = nullptr;
};

// Command 70 and the "教材" button of the new-and-add dialog: the builder
// over the engine's board, shown modally.
void ShowActionPage(TTmExeDM& engine);

// Whether the part is a hiding part: a part of two pages or more that
// returns to its cover (page 0) and turns its pages on a click.
bool IsHidingPart(const TObj& part);
