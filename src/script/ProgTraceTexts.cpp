// The texts that say which statement runs and why: the trace lines of the
// message window and the run-error trace.

#include <algorithm>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "script/Values.h"

namespace {

constexpr std::size_t kTraceLevels = 101;

// How the trace names a run's cause: the words before the variable's name
// and after it, or the words alone where no variable caused it.
struct TCauseWords {
  int Cause;
  const char* Before;
  const char* After;
};
constexpr TCauseWords kCauseWords[] = {
    {kCauseVariable, " << 変数 ", " による実行"},
    {kCauseConnectorGone, " << 変数 ", " (ｺﾈｸﾀ)による実行"},
    {kCauseConnector, " << 変数 ", " (ｺﾈｸﾀ)による実行"},
    {kCauseDelayed, " << 変数 ", " による遅延実行"},
    {kCauseParameter, " << 変数 ", " (関数の引数)による実行"},
    {kCauseFunction, " << 変数 ", " (関数の呼出)による実行"},
    {kCauseIfBlock, " << If変数 ", " による実行"},
    {kCausePlayback, " << 記録部品からの変数更新 ", " による実行"},
    {kCauseCompiled, " << 関係式の更新による実行", nullptr},
    {kCauseEquation, " << 方程式による実行", nullptr},
    {kCauseSolved, " << 方程式による実行", nullptr},
};

// Whether a statement's end pair lies where its word 1 says: the token index
// of its first token, or -1.
int FirstToken(const std::vector<std::int32_t>& code, std::size_t at) {
  if (at + 1 >= code.size() || code[at] != 0) return -1;
  const std::size_t end = at + StatementStep(code[at + 1]);
  if (end < at + 4 || end > code.size()) return -1;
  if (code[end - 2] != kOpEnd) return -1;
  const auto word = static_cast<std::uint32_t>(code[end - 1]);
  if (!(word & kEndTokenBit)) return -1;
  return static_cast<int>(word & ~kEndTokenBit);
}

// The name an entry of the part's list gives a variable, written by the
// relation of its key.
std::string WrittenName(const TVariableEntry& entry) {
  const TObj* owner = entry.Referenced.Get();
  switch (KeyRelation(entry.Key)) {
    case kRelationChild:
      return (owner ? owner->Name : std::string()) + "@" + entry.Name;
    case kRelationParent:
      return "@@" + entry.Name;
    case kRelationSibling:
      return "@" + (owner ? owner->Name : std::string()) + "@" + entry.Name;
    default:
      return entry.Name;
  }
}

}  // namespace

std::string TProgF::StatementText(TObj* part, int statement, bool withText, const std::string& prefix) {
  if (!part || statement < 0) return "";
  const std::vector<std::int32_t>& code = part->Code;
  const auto at = static_cast<std::size_t>(statement);
  const int first = FirstToken(code, at);
  if (first < 0) return "";
  const std::size_t next = at + StatementStep(code[at + 1]);
  const int nextFirst = next < code.size() ? FirstToken(code, next) : -1;
  const TTokenCache& cache = CachedTokens(part);
  const std::string& source = cache.Text;
  const auto byteOf = [&cache, &source](int token) -> std::size_t {
    if (token < 0 || static_cast<std::size_t>(token) >= cache.Positions.size()) return source.size();
    const int position = cache.Positions[static_cast<std::size_t>(token)] - 1;
    return position < 0 ? 0 : std::min(static_cast<std::size_t>(position), source.size());
  };
  const std::size_t from = byteOf(first);
  const std::size_t to = nextFirst > first ? std::max(byteOf(nextFirst), from) : source.size();
  const auto feeds = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(from), '\n');
  const std::string line = "(" + std::to_string(feeds + 1) + ") ";
  if (!withText) return line;
  std::string text(TrimText(std::string_view(source).substr(from, to - from)));
  text = text.substr(0, text.find('\n'));
  // Outside strings a block's braces end the text; the last character is
  // never looked at, so "if (a > 1) {" keeps its brace.
  int quotes = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '"') ++quotes;
    if (quotes % 2) continue;
    if (text[i] == '{') {
      text.resize(i);
      break;
    }
    if (text[i] == '}') {
      text.resize(i + 1);
      break;
    }
  }
  return line + prefix + std::string(TrimText(text));
}

std::string TProgF::CauseText(const TObj* part, const TObj* sourcePart, const TValData* sourceVariable,
                              int cause) const {
  if (!part) return "";
  const auto variableName = [part, sourceVariable]() -> std::string {
    if (!sourceVariable) return "";
    for (const TVariableEntry& entry : part->Variables)
      if ((entry.Key & kKeyNamed) && entry.Variable() == sourceVariable) return WrittenName(entry);
    return "";
  };
  for (const TCauseWords& words : kCauseWords)
    if (words.Cause == cause) return words.After ? words.Before + variableName() + words.After : words.Before;
  // A system variable or attribute: where the part whose attribute changed
  // stands decides how its name is written.
  for (const TVariableEntry& entry : part->Variables) {
    if (!(entry.Key & kKeyNamed) || KeyAttributeId(entry.Key) != cause) continue;
    const TObj* bound = entry.Referenced.Get();
    if (!bound && KeyRelation(entry.Key) == kRelationSelf) bound = part;
    if (!sourcePart || bound != sourcePart) continue;
    std::string name;
    if (bound == part) name = "@" + entry.Name;
    else if (bound->Parent == part) name = bound->Name + "@" + entry.Name;
    else if (part->Parent == bound) name = "@@" + entry.Name;
    else name = "@" + bound->Name + "@" + entry.Name;
    return " << ｼｽﾃﾑ変数 " + name + " による実行";
  }
  for (const TVariableEntry& entry : part->Variables)
    if ((entry.Key & kKeyNamed) && KeyAttributeId(entry.Key) == cause)
      return " << ｼｽﾃﾑ変数 @" + entry.Name + " による実行";
  return "";
}

std::vector<std::string> TProgF::RunErrorTrace(const std::vector<TTraceLevel>& levels, const std::string& suffix) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const TTraceLevel& level = levels[i];
    std::string indent = "? ";
    for (std::size_t k = 0; k < i; ++k) indent += "- ";
    const std::string path = level.Part ? level.Part->GetPath() : std::string();
    if (i == kTraceLevels) {
      lines.push_back(indent + path + "...");
      break;
    }
    std::string line = indent + path + std::string(TrimText(StatementText(level.Part, level.Statement, true, "")));
    if (i + 1 == levels.size()) line += suffix;
    line += CauseText(level.Part, level.SourcePart, level.SourceVariable, level.Cause);
    lines.push_back(std::move(line));
  }
  return lines;
}
