/*
 * Turns the tokens of a record text, or of one shared line, into journal triples appended to a
 * TRecObjData. ReadPiece walks the statements: path assignments, and in Record mode also "+tm=",
 * "+zoom=" and "#" waits. A bad statement reports and sets Skip, so the rest up to ";" is passed
 * over; in Share mode some faults set Drop instead and end the whole read. Waits build up in
 * Pending and go into the delay bits of the next appended code word, or become their own wait
 * triple when too large, before a pause point, or at Finish. Part lookups by path text are cached
 * across statements and pieces.
 */
#include "journal/RecTextReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/TextRules.h"
#include "journal/JournalNumbers.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/ChangeCode.h"
#include "model/Obj.h"
#include "script/Vocabulary.h"

namespace {

// Numbers a value may list, and kinds by their count.
constexpr int kMaxNumbers = 11;
// Numbers left out of a zoom value take these defaults, in order: 0, 0, 1, 1.
constexpr int kZoomNumbers = 4;
// One wait holds at most 2^31 - 1 steps.
constexpr double kMaxWait = std::numeric_limits<std::int32_t>::max();
constexpr double kZoomDefaults[kZoomNumbers] = {0, 0, 1, 1};

// Any count other than two to five gives Double.
TValueKind KindOfCount(int count) {
  switch (count) {
    case 2: return TValueKind::TwoDoubles;
    case 3: return TValueKind::ThreeDoubles;
    case 4: return TValueKind::FourDoubles;
    case 5: return TValueKind::FiveDoubles;
    default: return TValueKind::Double;
  }
}

// A point coordinate as its 15 bits hold it.
std::int32_t PointCoordinate(double value) {
  // NaN becomes 0; other values are truncated toward zero, then clamped to the range a biased
  // 15-bit coordinate holds.
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), -double(kPointBias), double(kPointBias - 1)));
}

}  // namespace

TRecTextReader::TRecTextReader(TRecObjData& record, const std::string& text, const TTokenList& tokens,
                               const std::vector<int>& positions, TMode mode, TObj* pathStart, bool lineDatum)
    : Record(record),
      Text(text),
      Tokens(tokens),
      Positions(positions),
      Mode(mode),
      PathStart(pathStart),
      LineDatum(lineDatum) {}

const TToken& TRecTextReader::NoToken() {
  // A single token with empty text and the vocabulary's none class, built on first use.
  static const TToken kNone{std::string(), &TVocabulary::Get().Entry(kClassNone0)};
  return kNone;
}

bool TRecTextReader::IsString(std::size_t i) const { return !IsEnd(i) && Token(i).Class() == kClassString; }

// Only non-string tokens match by text, so a quoted ";" or "=" is never taken as punctuation.
bool TRecTextReader::Is(std::size_t i, const char* text) const { return !IsString(i) && Token(i).Text == text; }

bool TRecTextReader::IsName(std::size_t i) const {
  if (IsEnd(i) || IsString(i)) return false;
  const std::string& text = Token(i).Text;
  if (text.empty()) return false;
  const auto c = static_cast<unsigned char>(text[0]);
  // A name is any non-string token not starting with a digit, a dot or a separator.
  return !(c >= '0' && c <= '9') && c != '.' && !TLexer::IsSeparator(c);
}

bool TRecTextReader::IsNumber(std::size_t i) const {
  if (IsEnd(i)) return false;
  const TTokenClass c = Token(i).Class();
  return c == kClassInteger || c == kClassReal;
}

double TRecTextReader::NumberAt(std::size_t i) const {
  if (Token(i).Class() == kClassReal) return ReadRealToken(Token(i).Text);
  return ReadIntegerToken(Token(i).Text, Mode == TMode::Record);
}

void TRecTextReader::Report(std::size_t token, const std::string& message) {
  Skip = true;
  // Skip makes ReadPiece pass over the rest of the statement; the token index is clamped to the
  // list's size, and FirstToken places it within the whole text.
  Record.ReportTextError(Text, Positions, Tokens.size(), std::min(token, Tokens.size()), FirstToken, message);
}

void TRecTextReader::SkipStatement() {
  while (!IsEnd(At) && !Is(At, ";")) ++At;
  // The ";" itself is consumed too.
  if (!IsEnd(At)) ++At;
}

void TRecTextReader::FlushWait() {
  if (Pending == 0) return;
  Record.Journal.insert(Record.Journal.end(), {kWaitReference, 0, static_cast<std::int32_t>(Pending)});
  Pending = 0;
}

void TRecTextReader::Append(std::int32_t reference, std::uint32_t code, std::uint32_t value) {
  // A pending wait too large for the code word's delay bits is written as its own triple first, so
  // the shift below carries 0. Example: "#30; x=1;" becomes a single triple with delay 30.
  if (Pending > kMaxDelay) FlushWait();
  code |= static_cast<std::uint32_t>(Pending) << kDelayShift;
  Pending = 0;
  Record.Journal.insert(Record.Journal.end(),
                        {reference, static_cast<std::int32_t>(code), static_cast<std::int32_t>(value)});
}

bool TRecTextReader::Read() {
  ReadPiece(0);
  Finish();
  return !Drop;
}

void TRecTextReader::Finish() {
  // After a Drop the trailing wait is not written.
  if (!Drop) FlushWait();
}

void TRecTextReader::ReadPiece(std::size_t firstToken) {
  // At counts within the current piece; FirstToken is where that piece starts in the whole text.
  At = 0;
  FirstToken = firstToken;
  while (!IsEnd(At) && !Drop) {
    // "+/" opens a path at the record's own part, and must be tested before the plain "+" of
    // ReadPlus.
    if (Is(At, "+") && Is(At + 1, "/")) {
      ReadAssignment(true);
    } else if (IsName(At)) {
      ReadAssignment(false);
    } else if (Mode == TMode::Record && Is(At, "+")) {
      ReadPlus();
    } else if (Mode == TMode::Record && Is(At, "#")) {
      ReadWait();
    } else {
      // Any other token, a stray ";" included, is passed one at a time.
      ++At;
      continue;
    }
    if (Skip) {
      Skip = false;
      SkipStatement();
    }
  }
}

void TRecTextReader::ReadWait() {
  const std::size_t hash = At++;
  if (IsNumber(At) && Token(At).Class() == kClassInteger) {
    // A hexadecimal constant may be far larger; a wait holds 2^31 - 1.
    const auto steps = static_cast<std::int64_t>(std::min(NumberAt(At++), kMaxWait));
    if (Pending + steps > std::numeric_limits<std::int32_t>::max()) FlushWait();
    Pending += steps;
    return;
  }
  // "#-n" is a pause point: the pending wait is flushed, then a triple with the negated count is
  // written at once, never folded into a code word.
  if (Is(At, "-") && IsNumber(At + 1) && Token(At + 1).Class() == kClassInteger) {
    const auto steps = static_cast<std::int64_t>(std::min(NumberAt(At + 1), kMaxWait));
    At += 2;
    // "#-0" is no pause point: a wait of 0 steps says nothing.
    if (steps == 0) return;
    FlushWait();
    Record.Journal.insert(Record.Journal.end(),
                          {kWaitReference, 0, static_cast<std::int32_t>(-steps)});
    return;
  }
  Report(hash + 1, "#の後に数値がありません。");
}

std::optional<std::uint32_t> TRecTextReader::ReadBulkName(std::size_t i, bool& reported) {
  reported = false;
  const std::string& text = Token(i).Text;
  // Only names starting with "D" or "d" can name a datum.
  if (text.empty() || (text[0] != 'D' && text[0] != 'd')) return std::nullopt;
  // Saturating: an index this large lies outside any list.
  std::int64_t index = 0;
  for (std::size_t k = 1; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
    index = std::min<std::int64_t>(index * 10 + (text[k] - '0'), std::numeric_limits<std::int32_t>::max());
  if (Mode == TMode::Share) {
    // A line's "D" value always names the datum that came with it.
    if (!LineDatum) {
      reported = true;
      Report(i, "ﾃﾞｰﾀ D0 が記録ﾃﾞｰﾀにありません。");
      return std::nullopt;
    }
    // The digits must be the whole rest of the name, in plain form: "D07" and "D1x" fail. In Share
    // mode any such name maps to datum 0, the line's own.
    if (std::to_string(index) != text.substr(1)) return std::nullopt;
    return ValueWord(TValueKind::Bulk, 0);
  }
  // The range is checked before the form, so a name whose digits reach past the list is reported
  // as a missing datum, while a malformed name within range just yields nothing.
  if (index >= static_cast<std::int64_t>(Record.BulkData.size())) {
    reported = true;
    Report(i, "ﾃﾞｰﾀ D" + std::to_string(index) + " が記録ﾃﾞｰﾀにありません。");
    return std::nullopt;
  }
  if (std::to_string(index) != text.substr(1)) return std::nullopt;
  return ValueWord(TValueKind::Bulk, static_cast<std::uint32_t>(index));
}

void TRecTextReader::ReadPlus() {
  const std::size_t plus = At++;
  const std::size_t nameAt = At;
  const std::string& name = Token(nameAt).Text;
  // "tm" and "zoom" are matched ignoring case.
  const bool drawing = IsName(nameAt) && SameTextIgnoringCase(name, "tm");
  const bool zoom = IsName(nameAt) && SameTextIgnoringCase(name, "zoom");
  if (!drawing && !zoom) {
    Report(nameAt, "+の後の " + name + " に一致する単語が見つかりません。");
    return;
  }
  ++At;
  if (!Is(At, "=") && !Is(At, "#=")) {
    Report(At, "+" + name + "の後の=がありません。");
    return;
  }
  ++At;
  // Both kinds attach to the root part; with no part their tokens are still read, but nothing is
  // appended.
  TObj* root = Record.Part ? Record.Part->Root : nullptr;
  if (drawing) {
    bool reported = false;
    std::optional<std::uint32_t> value;
    if (IsName(At)) value = ReadBulkName(At, reported);
    if (reported) return;
    if (!value) {
      Report(At, "+" + name + "に設定する値が見つかりません。");
      return;
    }
    ++At;
    if (root) Append(Record.AddPartRef(root), static_cast<std::uint32_t>(CodeNumber(TChangeCode::DrawingDiff)), *value);
    return;
  }
  double numbers[kZoomNumbers];
  std::copy(std::begin(kZoomDefaults), std::end(kZoomDefaults), numbers);
  int count = 0;
  // Up to four numbers separated by commas; a string token is read as a real, and the list ends at
  // the first token that is not a comma.
  while (count < kZoomNumbers && (IsNumber(At) || IsString(At))) {
    numbers[count++] = IsString(At) ? ReadRealToken(Token(At).Text) : NumberAt(At);
    ++At;
    if (count == kZoomNumbers || !Is(At, ",")) break;
    ++At;
  }
  if (count == 0) {
    Report(At, "+" + name + "に設定する値が見つかりません。");
    return;
  }
  // A short list is reported (the Report also sets Skip), but the value is still stored with the
  // defaults filling the rest.
  if (count < kZoomNumbers) Report(plus, "Zoomﾃﾞｰﾀが４つありません。");
  // PushValue gives the first number's index; the four land consecutively, and the word points at
  // the first.
  const std::int32_t first = Record.PushValue(numbers[0]);
  for (int k = 1; k < kZoomNumbers; ++k) Record.PushValue(numbers[k]);
  if (root)
    Append(Record.AddPartRef(root), static_cast<std::uint32_t>(CodeNumber(TChangeCode::CommToBZoomData)),
           ValueWord(TValueKind::FourDoubles, static_cast<std::uint32_t>(first)));
}

std::optional<TRecTextReader::TValue> TRecTextReader::ReadValue(int attributeId) {
  const std::size_t start = At;
  bool negative = false;
  if (Is(At, "-")) {
    negative = true;
    ++At;
  }
  if (IsString(At)) {
    if (negative) {
      Report(At, "文字列定数にマイナスは付けられません。");
      return std::nullopt;
    }
    // The word holds the string's index in Strings, the one just pushed.
    Record.Strings.push_back(Token(At++).Text);
    return TValue{ValueWord(TValueKind::String, static_cast<std::uint32_t>(Record.Strings.size() - 1))};
  }
  if (IsName(At)) {
    bool reported = false;
    const std::optional<std::uint32_t> bulk = ReadBulkName(At, reported);
    if (bulk) {
      ++At;
      return TValue{*bulk};
    }
    Report(At, "設定する値が見つかりません。");
    return std::nullopt;
  }
  if (!IsNumber(At)) {
    Report(start, "設定する値が見つかりません。");
    return std::nullopt;
  }
  // A 0 read again with its base prefix ("-0x1F") drops the sign.
  const bool prefixed = Mode == TMode::Record && Token(At).Class() == kClassInteger &&
                        ReadIntegerToken(Token(At).Text, false) == 0;
  std::array<double, kMaxNumbers> numbers;
  int count = 0;
  numbers[count++] = NumberAt(At++) * (negative && !prefixed ? -1 : 1);
  // Up to eleven numbers, each with its own optional minus; a comma not followed by a number ends
  // the list with At left on that comma.
  while (count < kMaxNumbers && Is(At, ",")) {
    std::size_t next = At + 1;
    double sign = 1;
    if (Is(next, "-")) {
      sign = -1;
      ++next;
    }
    if (!IsNumber(next)) break;
    numbers[count++] = NumberAt(next) * sign;
    At = next + 1;
  }
  // Two numbers for the pointer attribute are packed into the value word itself instead of being
  // stored in Values.
  if (Mode == TMode::Record && count == 2 && attributeId == CodeNumber(TChangeCode::Pointer))
    return TValue{PackPoint(PointCoordinate(numbers[0]), PointCoordinate(numbers[1]))};
  const TValueKind kind = KindOfCount(count);
  // A lone number, or any count Double takes, keeps only the first number.
  if (kind == TValueKind::Double) return TValue{Record.MakeNumberValue(numbers[0])};
  const std::int32_t first = Record.PushValue(numbers[0]);
  for (int k = 1; k < count; ++k) Record.PushValue(numbers[static_cast<std::size_t>(k)]);
  return TValue{ValueWord(kind, static_cast<std::uint32_t>(first))};
}

void TRecTextReader::ReadAssignment(bool ownName) {
  // The path: names, each followed by "/", then the target's name.
  // Views of the tokens' texts (and the part's name), which outlive the
  // statement: a million statements copy no name.
  std::vector<std::pair<std::string_view, std::size_t>>& names = Names;
  // Names and PathText are members, so their storage is reused from statement to statement.
  names.clear();
  std::size_t slashes = 0;
  if (ownName) {
    // The record part's name goes first, so a walk starting at PathStart (the part's parent in
    // CompileText) lands on the part itself.
    names.push_back({Record.Part ? std::string_view(Record.Part->Name) : std::string_view(), At});
    names.push_back({"/", At + 1});
    ++slashes;
    At += 2;
  }
  while (IsName(At) || Is(At, "/")) {
    if (Is(At, "/")) ++slashes;
    names.push_back({Token(At).Text, At});
    ++At;
  }
  // Without "=" or "#=", Share mode drops the whole line; Record mode reports unless the statement
  // simply ended there, then skips.
  const bool hasOperator = Is(At, "=") || Is(At, "#=");
  if (!hasOperator) {
    if (Mode == TMode::Share) {
      Drop = true;
      return;
    }
    if (!Is(At, ";") && !IsEnd(At)) Report(At, "設定する変数が見つかりません。");
    Skip = true;
    return;
  }
  const bool changedOnly = Is(At, "#=");
  const std::size_t operatorAt = At++;
  // The last path element must be a name, not "/".
  const bool endsInName = !names.empty() && !Is(names.back().second, "/");
  if (!endsInName) {
    Report(operatorAt, "設定する変数が見つかりません。");
    return;
  }
  const std::string_view targetName = names.back().first;
  // Walk the path.
  TObj* target = PathStart;
  if (slashes > 0) {
    std::string& pathText = PathText;
    pathText.clear();
    // The cache key is the path without the target's name; a cached reference is used only while
    // it still resolves.
    for (std::size_t k = 0; k + 1 < names.size(); ++k) pathText += names[k].first;
    if (const auto cached = PathCache.find(pathText); cached != PathCache.end() && cached->second) {
      target = cached->second.Get();
    } else {
      std::string_view pending;
      bool havePending = false;
      for (std::size_t k = 0; k + 1 < names.size() && target; ++k) {
        if (names[k].first != "/") {
          pending = names[k].first;
          havePending = true;
          continue;
        }
        if (!havePending) {
          Report(names[k].second, "設定する変数が見つかりません。");
          return;
        }
        // Share mode matches children's names exactly and Record mode ignoring case; the first
        // child that matches is taken.
        const bool exact = Mode == TMode::Share;
        TObj* from = target;
        const auto found = std::find_if(from->Children.begin(), from->Children.end(), [&](const TObj* child) {
          return exact ? child->Name == pending : SameTextIgnoringCase(child->Name, pending);
        });
        havePending = false;
        if (found == from->Children.end()) {
          if (Mode == TMode::Share) {
            Report(names[k].second - 1, "部品名 " + std::string(pending) + " が見つかりません。");
            Drop = true;
            return;
          }
          // A missing child under the record's own part is skipped without a report.
          if (from != Record.Part) Report(names[k].second - 1, "部品名 " + std::string(pending) + " が見つかりません。");
          Skip = true;
          return;
        }
        target = *found;
      }
      if (target) PathCache[pathText] = target->Ref();
    }
  }
  if (!target) {
    Skip = true;
    return;
  }
  // A target name starting with "@" is an attribute looked up in the vocabulary; any other is a
  // variable owned by the target. The name is never empty, since it comes from a name token.
  const bool isAttribute = targetName[0] == '@';
  const int attributeId = isAttribute ? TVocabulary::Get().AttributeNameToId(targetName) : 0;
  TValData* variable = isAttribute ? nullptr : TRecObjData::FindOwnVariable(target, std::string(targetName));
  // The value is read before the target is checked, so its tokens are consumed even when nothing
  // is appended.
  const std::optional<TValue> value = ReadValue(attributeId);
  if (!value) return;
  // Change codes are one byte of the code word.
  const bool knownAttribute = attributeId > 0 && attributeId <= 0xFF;
  if (!knownAttribute && !variable) {
    if (Mode == TMode::Record) Report(names.back().second, "設定する変数が見つかりません。");
    return;
  }
  if (variable) {
    // A variable's code is the variable bit, plus 1 for "#=".
    const std::uint32_t code = kVariableBit | (changedOnly ? 1u : 0u);
    Append(Record.AddVarRef(target, std::string(targetName)), code, value->Word);
    return;
  }
  std::uint32_t code = static_cast<std::uint32_t>(attributeId);
  if (Mode == TMode::Share) {
    int page = kNoPageIndex;
    // In Share mode bits 8 and up of the code carry a page index: for AnimEffectData the line's
    // page on the target itself, for SendResize none, and for the rest the line's page on the
    // parent. A line whose page the parent lacks is dropped without a report.
    if (attributeId == CodeNumber(TChangeCode::AnimEffectData)) {
      page = target->FindPageById(Record.LinePageId);
    } else if (attributeId != CodeNumber(TChangeCode::SendResize) && target->Parent) {
      page = target->Parent->FindPageById(Record.LinePageId);
      if (page < 0 || page >= target->Parent->PageCount()) return;
    }
    code |= static_cast<std::uint32_t>(page & kNoPageIndex) << 8;
  }
  Append(Record.AddPartRef(target), code, value->Word);
}
