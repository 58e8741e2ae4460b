// Texts built from parts: the hint line of a part and the text summary of a page.

#include <cmath>
#include <cstdio>
#include <utility>

#include "model/Obj.h"

namespace {

// Every char whose unsigned value is at most a space counts as blank, which takes in tabs and line
// breaks but not bytes above 127. All-blank text gives an empty string.
std::string TrimBlanks(const std::string& text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

struct TSummaryEntry {
  TObj* Part;
  double Key;
  std::string Caption;
};

}  // namespace

std::string TObj::GetInfoText() const {
  const std::string memo = TrimBlanks(Memo);
  // One of four control characters, chosen by whether the part has a parent and whether its
  // trimmed memo is non-empty.
  std::string text(1, Parent ? (memo.empty() ? '\x09' : '\x0B') : (memo.empty() ? '\x07' : '\x08'));
  text += Parent ? GetPathBelowRoot() : GetPath();
  char position[64];
  // PagePos is truncated to one decimal: 3.27 gives trunc(32.7) = 32, then 3.2.
  std::snprintf(position, sizeof position, " (%.15g/%d)", std::trunc(PagePos * 10) * 0.1, PageCount());
  text += position;
  if (!memo.empty()) text += "\n" + memo;
  return text;
}

std::string TObj::GetPageTextSummary() {
  TDrawList list;
  CollectDrawList(this, -1, 1, 1, list);
  std::vector<TSummaryEntry> entries;
  for (const TDrawItem& item : list) {
    if (item.Part->Kind != kKindText && item.Part->Kind != kKindTable) continue;
    // Top to bottom, then left to right.
    const double key = std::trunc((item.Transform.fc + 10000) + (item.Transform.ff + 10000) * 20000);
    entries.push_back({item.Part, key, {}});
  }
  // Selection sort: equal keys need not keep their draw order.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::size_t smallest = i;
    for (std::size_t j = i + 1; j < entries.size(); ++j)
      if (entries[j].Key < entries[smallest].Key) smallest = j;
    std::swap(entries[i], entries[smallest]);
  }

  // A table's caption is the text of the text parts inside it.
  for (std::size_t t = 0; t < entries.size(); ++t) {
    if (entries[t].Part->Kind != kKindTable) continue;
    for (std::size_t i = 0; i < entries.size();) {
      TObj* part = entries[i].Part;
      if (part->Kind == kKindText && entries[t].Part->Contains(part)) {
        entries[t].Caption += part->Text + " ";
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        // Erasing before t shifts the table down one place, so t follows it. A text inside two
        // tables goes to the first in sorted order.
        if (i < t) --t;
      } else {
        ++i;
      }
    }
  }

  std::string summary;
  for (const TSummaryEntry& entry : entries) {
    if (entry.Part->Kind == kKindText) {
      summary += entry.Part->Text + "\r\n";
      continue;
    }
    // A table with no type data or an empty summary is left out, caption too.
    const TTypeData* table = entry.Part->TypeData.get();
    const std::string tableText = table ? table->GetSummaryText() : std::string();
    if (!tableText.empty()) summary += entry.Caption + " : " + tableText + "\r\n";
  }
  return summary;
}
