/*
 * Returns the font name and writes size and colour through the references on every path, so
 * callers need not preset them. A part not of the text kind falls through to the template.
 */
#include "board/TextPartFont.h"

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"

namespace {

const TTextObjData* TextDataOf(const TObj* part) {
  return part && part->Kind == kKindText ? part->GetTypeData<TTextObjData>() : nullptr;
}

}  // namespace

std::string GetTextPartFont(const TObj* part, const TTmExeDM* board, int& size, std::int32_t& colour) {
  if (!board) board = TmExeDM;
  const TTextObjData* text = TextDataOf(part);
  if (!text && board) text = TextDataOf(board->TextTemplatePart.get());
  if (!text) {
    size = 20;
    colour = 0;
    return kDefaultTextFontName;
  }
  size = text->GetFontSize();
  colour = text->GetTextColor();
  return text->GetFontName();
}
