#pragma once

#include <string>

#include "ui/panels/Panel.h"

// The text the find dialog searches: positions and lengths in the edit's own
// caret units.
class TFindTarget {
 public:
  virtual ~TFindTarget() = default;
  // The first match of the text at or after from, ignoring letter case;
  // -1 when none. length: the match's length.
  virtual int Find(const std::string& text, int from, int& length) const = 0;
  virtual int SelStart() const = 0;
  virtual int SelLength() const = 0;
  virtual void Select(int start, int length) = 0;
  // Replaces the selection as typing would (undoable).
  virtual void ReplaceSelection(const std::string& text) = 0;
  // Length of a text in caret units.
  virtual int LengthOf(const std::string& text) const = 0;
};

// The find and replace dialog of the statement memo. It reports its results
// in its title. One for the whole process (FindF()).
class TFindF : public TPanel {
 public:
  enum class TAction { FindNext, Replace, ReplaceAll };

  // The title back to its own; a selection becomes the search text.
  // Answers whether the search text came from the selection.
  bool FormShow(const std::string& selectedText);
  // The three buttons; Enter in the search box finds, in the replacement
  // box replaces.
  void FindBtnClick(TAction action);

  TFindTarget* Target = nullptr;
  std::string FindText;
  std::string ReplaceText;
  std::string Caption = "検索・置換";
};

TFindF& FindF();
