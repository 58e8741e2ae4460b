/*
 * Turns a text part in place into a table when its text is lines of values, and otherwise hands it
 * to a TValueObjF builder. A copy taken before any change goes to the change hub with the result,
 * after an undo step mark, so one undo restores the text. An alive reference is checked after each
 * call that may delete the part.
 */
#include "board/TextToCalculation.h"

#include <memory>
#include <string>

#include "board/ValueObjF.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "parts/table/TableObjData.h"

namespace {

// Lines of values: two line feeds or more and nothing a formula holds.
bool IsValueLines(const std::string& text) {
  // Trailing line breaks are stripped first, so "1\n2\n3\n" has two feeds and becomes a table,
  // while "a=1\nb\nc" does not.
  int lineFeeds = 0;
  for (const char c : text) {
    if (c == '=' || c == '(') return false;
    lineFeeds += c == '\n';
  }
  return lineFeeds >= 2;
}

// The part becomes a table of the lines, with a label showing its cells.
void MakeTable(TObj* part, const std::string& text) {
  TObjRef alive = part;
  const TTextObjData* data = part->GetTypeData<TTextObjData>();
  const int fontSize = data->GetFontSize();
  const std::int32_t colour = data->GetTextColor();
  const std::string fontName = data->GetFontName();
  const std::string oldName = part->Name;
  part->Rename("Table", false);
  if (CommToBLinkF) CommToBLinkF->NotifyPartRename(oldName, part, nullptr);
  if (alive) part->ConvertToType(kKindTable, part);
  if (!alive) return;
  if (auto* table = part->GetTypeData<TTableObjData>())
    table->LoadCsvText(text, static_cast<std::int32_t>(fontSize * 0.8), colour, fontName);
  if (!alive) return;
  TObjRef label = new TObj(part, "Label", kKindText, -1);
  if (auto* labelText = label->GetTypeData<TTextObjData>()) {
    labelText->ApplyTextWithFont("@D", fontSize, colour, fontName, nullptr);
    if (label) labelText->Save(nullptr);
  }
  // The label is centred across the table's width using its scaled width.
  if (label && alive) label->SetX(part->Width / 2 - label->Width * label->GetLocalScaleX() / 2);
}

}  // namespace

void TTextToCalculation::TurnTextIntoCalculation(TObj* part) {
  TTextObjData* data = part->GetTypeData<TTextObjData>();
  if (!data || !part->Parent) return;
  TObjRef alive = part;
  std::string text = data->GetText();
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  // What undo gives back: the text part as it was.
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, part, true, -1));
  if (CommToBLinkF) CommToBLinkF->MarkUndoStep();
  if (!alive) return;
  data->ApplyPendingText(nullptr);
  if (!alive) return;
  // Text inside a table is never made into a table.
  if (IsValueLines(text) && part->Parent->Kind != kKindTable) {
    MakeTable(part, text);
  } else {
    TValueObjF builder;
    builder.SourcePart = part;
    builder.BuildFromText(part);
  }
  if (alive && CommToBLinkF) CommToBLinkF->NotifyPartReplace(before.get(), part, -1, nullptr);
}

TTextToCalculation& TextToCalculation() {
  // The instance is created on the first call.
  static TTextToCalculation instance;
  return instance;
}
