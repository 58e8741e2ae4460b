#include "app/RootInfoText.h"

#include "model/Obj.h"

const std::string& TRootInfoText::Of(const TObj& part) {
  if (part.Parent) {
    Valid = false;
    Text = part.GetInfoText();
    return Text;
  }
  // Compared as stored: a page position that moved by any amount is taken
  // as a change, even where the printed tenths would stay.
  if (Valid && part.PagePos == PagePos && part.PageCount() == PageCount && part.Name == Name && part.Memo == Memo)
    return Text;
  Name = part.Name;
  Memo = part.Memo;
  PagePos = part.PagePos;
  PageCount = part.PageCount();
  Text = part.GetInfoText();
  Valid = true;
  return Text;
}
