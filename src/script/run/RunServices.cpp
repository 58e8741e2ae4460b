/*
 * Sends part messages to the message window, passes pause requests to the run engine when there is
 * one, and gathers a part's text lines into a list.
 */
#include "script/RunServices.h"

#include "model/Obj.h"
#include "script/PrintF.h"
#include "script/Values.h"
#include "script/run/SimMain.h"

namespace {

std::string PartMessageLine(const TObj* part, const std::string& text) {
  return part ? part->GetPath() + " >> " + text : ">>" + text;
}

}  // namespace

void PrintPartMessage(const TObj* part, const std::string& text) {
  if (PrintF) PrintF->AddLine(PartMessageLine(part, text));
}

void LogPartMessage(const TObj* part, const std::string& text) {
  if (PrintF) PrintF->AddQuietLine(PartMessageLine(part, text));
}

void ToggleRunPause() {
  if (SimMainF) SimMainF->TogglePause();
}

bool IsRunPaused() { return SimMainF && SimMainF->IsRunPaused(); }

void CollectPartTextLines(TObj* part, std::vector<std::string>& list) {
  if (!part) return;
  // A part that is neither a table nor text uses the first table or text child on its current
  // page. The walk stops there even when that child yields nothing.
  if (part->Kind != kKindTable && part->Kind != kKindText) {
    const TStateList* states = part->StatesOf(part->CurPage);
    if (!states) return;
    for (const auto& state : *states) {
      TObj* child = state->Child;
      if (child && (child->Kind == kKindTable || child->Kind == kKindText)) {
        CollectPartTextLines(child, list);
        return;
      }
    }
    return;
  }
  // When the type data has cells, they replace the list's contents. Text lines are appended
  // instead.
  if (std::vector<std::string>* cells = part->TypeData ? part->TypeData->DataCells() : nullptr) {
    list = *cells;
    return;
  }
  if (part->Kind != kKindText) return;
  std::string_view text = part->Text;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = TrimText(text.substr(0, end));
    // Each line is trimmed, and empty inner lines are kept. Only a trailing empty piece is
    // dropped, so "a\n\nb\n" gives "a", "", "b".
    if (end == std::string_view::npos) {
      if (!line.empty()) list.emplace_back(line);
      break;
    }
    list.emplace_back(line);
    text.remove_prefix(end + 1);
  }
}
