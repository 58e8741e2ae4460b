// Writing a record journal as its text form, and what readers of a compiled
// journal need to know about it (emptiness, the error marker, its length).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/NumberText.h"
#include "core/TextRules.h"
#include "journal/JournalNumbers.h"
#include "journal/RecObjData.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Vocabulary.h"

namespace {

// Every line of the text form, the header's included, ends in CR LF.
constexpr const char* kLineEnd = "\r\n";

}  // namespace

// The journal is a run of triples (reference, code word, value). Fewer than three ints is empty,
// and so is a lone triple whose reference is kWaitReference and whose code is 0, like the one
// CompileText appends when the text gave nothing.
bool TRecObjData::IsJournalEmpty() const {
  if (Journal.size() < 3) return true;
  return Journal.size() == 3 && Journal[0] == kWaitReference && Journal[1] == 0;
}

// Only index 0 can hold the marker, the triple {0, 0, kErrorMarkerValue} that CompileText puts in
// front when the text had errors.
bool TRecObjData::IsErrorMarker(std::size_t i) const {
  return i == 0 && Journal.size() >= 3 && Journal[0] == 0 && Journal[1] == 0 && Journal[2] == kErrorMarkerValue;
}

// An empty journal is first compiled from Script. Wait triples add the size of their step count (a
// negative count is a pause point), and every other triple adds the delay held in its code word.
// Steps are 10 ms each and the result is capped at INT_MAX. Example: waits 150 and -50 plus one
// change with delay 20 give 220 steps, so 2200 ms.
int TRecObjData::GetRecordLengthMs() {
  if (IsJournalEmpty()) CompileText();
  std::int64_t steps = 0;
  for (std::size_t i = 0; i + 2 < Journal.size(); i += 3) {
    if (IsErrorMarker(i)) continue;
    if (Journal[i] == kWaitReference) {
      steps += std::llabs(static_cast<long long>(Journal[i + 2]));
    } else {
      steps += DelayOfWord(static_cast<std::uint32_t>(Journal[i + 1]));
    }
  }
  return static_cast<int>(std::min<std::int64_t>(steps * 10, std::numeric_limits<int>::max()));
}

std::optional<std::string> TRecObjData::TargetText(std::size_t i) {
  const std::int32_t reference = Journal[i];
  const auto code = static_cast<std::uint32_t>(Journal[i + 1]);
  // Variable targets are written as the owner's path and the variable name; a nonzero change code
  // in the word stands for the "#=" the reader stores as code 1.
  if (code & kVariableBit) {
    TObj* owner = nullptr;
    TValData* variable = ResolveVarRef(reference, &owner);
    if (!variable) return std::nullopt;
    return PathPrefix(owner) + variable->VariableName() + (CodeOfWord(code) != 0 ? "#=" : "=");
  }
  TObj* part = ResolvePartRef(reference);
  if (!part) return std::nullopt;
  const int change = CodeOfWord(code);
  // The keywords take only the values they read back: a datum, four numbers.
  const auto value = static_cast<std::uint32_t>(Journal[i + 2]);
  // Packed point words carry no kind of their own, so they count as Plain here.
  const TValueKind kind = value >= kPackedPointWord ? TValueKind::Plain : KindOfWord(value);
  // "+tm=" and "+zoom=" take no path, because the reader always attaches them to the root part;
  // they are used only with the value kinds ReadPlus produces.
  if (change == CodeNumber(TChangeCode::DrawingDiff) && kind == TValueKind::Bulk) return std::string("+tm=");
  if (change == CodeNumber(TChangeCode::CommToBZoomData) && kind == TValueKind::FourDoubles)
    return std::string("+zoom=");
  const std::string name = TVocabulary::Get().AttributeIdToName(change);
  // A change code the vocabulary has no name for yields no text, and WriteText drops the triple.
  if (name.empty()) return std::nullopt;
  return PathPrefix(part) + name + "=";
}

std::optional<std::string> TRecObjData::ValueText(std::uint32_t word, int code, bool inlineBulk) const {
  // A point word prints as two integers, "x,y", which ReadValue packs again for the pointer
  // attribute.
  if (word >= kPackedPointWord) return std::to_string(PointA(word)) + "," + std::to_string(PointB(word));
  const std::uint32_t index = IndexOfWord(word);
  const TValueKind kind = KindOfWord(word);
  switch (kind) {
    case TValueKind::Plain:
      // The empty text is the word 0.
      if (word == 0) return std::string("\"\"");
      return std::string();
    // A SmallInt holds its value plus 65536 in the index, so index 65530 prints as -6.
    case TValueKind::SmallInt: return std::to_string(static_cast<std::int32_t>(index) - 65536);
    case TValueKind::String:
      if (index >= Strings.size()) return std::nullopt;
      return "\"" + EscapeText(Strings[index]) + "\"";
    case TValueKind::Bulk: {
      if (index >= BulkData.size() || !BulkData[index]) return std::nullopt;
      const TRecArrayData& datum = *BulkData[index];
      if (inlineBulk && datum.Kind == TRecArrayKind::Strings && datum.Strings.size() == 1) {
        const std::string& s = datum.Strings[0];
        // A single-string datum is written bare when parsing it as a number and writing that back
        // gives the same text; otherwise it is quoted, with a space after the opening quote for
        // the Data change.
        if (JournalNumberText(ParseNumberText(s)) == s) return s;
        // Escaped as every string value is, so that quotes, backslashes and
        // line breaks compile back.
        return std::string(code == CodeNumber(TChangeCode::Data) ? "\" " : "\"") + EscapeText(s) + "\"";
      }
      // Every other datum is named by its index, "D" and the number, which ReadBulkName checks
      // against BulkData when compiled again.
      return "D" + std::to_string(index);
    }
    default: {
      const int count = DoublesOfKind(kind);
      if (count == 0) return std::string();
      // A vector kind keeps its count of doubles consecutively from index in Values; a range past
      // ValueCount drops the triple.
      if (static_cast<std::int64_t>(index) + count > ValueCount) return std::nullopt;
      std::string text;
      for (int k = 0; k < count; ++k) {
        if (k > 0) text += ",";
        text += JournalNumberText(Values[index + static_cast<std::uint32_t>(k)]);
      }
      return text;
    }
  }
}

void TRecObjData::WriteText() {
  // Reset first so that an empty journal leaves RecordSteps at 0 and Script empty.
  RecordSteps = 0;
  if (IsJournalEmpty()) {
    Script.clear();
    return;
  }
  // ValueText reads BulkData, so every datum must be loaded before the loop.
  EnsureAllBulkLoaded();
  std::int64_t steps = 0;
  std::string body;
  for (std::size_t i = 0; i + 2 < Journal.size(); i += 3) {
    if (IsErrorMarker(i)) continue;
    if (Journal[i] == kWaitReference) {
      body += "#" + std::to_string(Journal[i + 2]) + ";" + kLineEnd;
      steps += std::llabs(static_cast<long long>(Journal[i + 2]));
      continue;
    }
    const auto code = static_cast<std::uint32_t>(Journal[i + 1]);
    const std::optional<std::string> target = TargetText(i);
    // A triple whose target or value cannot be written is dropped without a word, and its delay is
    // not counted either.
    if (!target) continue;
    const std::optional<std::string> value =
        ValueText(static_cast<std::uint32_t>(Journal[i + 2]), CodeOfWord(code), true);
    if (!value) continue;
    const int delay = DelayOfWord(code);
    steps += delay;
    // The delay held in the code word becomes its own "#n;" line before the statement; the reader
    // folds it back into the next statement's code word.
    if (delay != 0) body += "#" + std::to_string(delay) + ";" + kLineEnd;
    body += *target + *value + ";" + kLineEnd;
  }
  // RecordSteps is capped at int32 range, while the header below shows the full count.
  RecordSteps = static_cast<std::int32_t>(std::min<std::int64_t>(steps, std::numeric_limits<std::int32_t>::max()));
  char header[160];
  // The header shows the record's creation time from RecordDate and its length in seconds (steps
  // times 0.01).
  std::snprintf(header, sizeof header, "// \r\n// 記録作成 %04d/%02d/%02d %02d:%02d:%02d(%.2fsec)\r\n// \r\n",
                RecordDate.Year, RecordDate.Month, RecordDate.Day, RecordDate.Hour, RecordDate.Minute,
                RecordDate.Second, static_cast<double>(steps) * 0.01);
  Script = header + body;
}
