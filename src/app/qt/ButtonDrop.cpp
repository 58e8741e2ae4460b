/*
 * Turns a dragged button code into a button part on the board. CarriedCode is the one check both
 * entry points share: a missing format, non-numeric text or a code the board does not take all
 * give None.
 */
#include "app/qt/ButtonDrop.h"

#include <QMimeData>

#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

ToolButtonCode CarriedCode(const QMimeData& data) {
  if (!data.hasFormat(kButtonCodeMimeType)) return ToolButtonCode::None;
  bool number = false;
  // The code comes as text; trimming lets " 12\n" parse as 12.
  const int code = data.data(kButtonCodeMimeType).trimmed().toInt(&number);
  const ToolButtonCode button = number ? ToolButtonCodeFromNumber(code) : ToolButtonCode::None;
  return IsDroppableButtonCode(button) ? button : ToolButtonCode::None;
}

}  // namespace

bool CarriesDroppableButton(const QMimeData& data) { return CarriedCode(data) != ToolButtonCode::None; }

bool DropButton(const QMimeData& data, QPointF at) {
  const ToolButtonCode code = CarriedCode(data);
  if (code == ToolButtonCode::None) return false;
  TmBtnConfigF().MakeButtonPart(code, at.x(), at.y(), nullptr);
  return true;
}
