// Statement texts of boards written by earlier versions, rewritten into the
// present language before the opened board is compiled. The rewrites are
// plain text edits of each part's source; the user sees and saves the result.

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/Messages.h"
#include "model/Obj.h"
#include "script/Lexer.h"
#include "script/Prog.h"

namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The first occurrence of `word` (upper case) at or after `from`, letters
// compared without case; npos when there is none.
std::size_t FindIgnoringCase(const std::string& text, std::string_view word, std::size_t from) {
  if (word.size() > text.size()) return std::string::npos;
  for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
    std::size_t k = 0;
    while (k < word.size() && Upper(static_cast<unsigned char>(text[at + k])) == static_cast<unsigned char>(word[k])) ++k;
    if (k == word.size()) return at;
  }
  return std::string::npos;
}

// The long system-variable names of the oldest language and their short forms.
// "@WIDTH" and "@HEIGHT" stay: the present language knows them as they are
// ("@W" and "@H" would name nothing), and names match without case.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kOldNames{{
    {"@PAGENO", "@P"},
    {"@POSX", "@X"},
    {"@POSY", "@Y"},
    {"@MAGX", "@MX"},
    {"@MAGY", "@MY"},
    {"@DRAWRATE", "@R"},
    {"@ANGLE", "@A"},
    {"@TEXT", "@T"},
}};

void ReplaceOldNames(std::string& source) {
  // Every replacement shortens the text, so the passes end.
  for (bool replaced = true; replaced;) {
    replaced = false;
    for (const auto& [old, now] : kOldNames) {
      const std::size_t at = FindIgnoringCase(source, old, 0);
      if (at == std::string::npos) continue;
      source.replace(at, old.size(), now);
      replaced = true;
    }
  }
}

bool IsWordSeparator(char c) { return std::strchr(" ?\";:+-*/%#,!=<>&|^~()[]{}", c) != nullptr && c != '\0'; }

void ReplaceGetAndDelayedAssignment(std::string& source) {
  if (source.empty()) return;
  for (std::size_t at = FindIgnoringCase(source, "GET", 0); at != std::string::npos;) {
    const bool wordStart = at == 0 || IsWordSeparator(source[at - 1]);
    const bool wordEnd = at + 3 == source.size() || IsWordSeparator(source[at + 3]);
    if (wordStart && wordEnd) {
      source.replace(at, 3, "#");
      at = FindIgnoringCase(source, "GET", at + 1);
    } else {
      at = FindIgnoringCase(source, "GET", at + 3);
    }
  }
  for (std::size_t at = source.find(":="); at != std::string::npos; at = source.find(":=", at + 2)) source[at] = '#';
}

template <class Edit>
void ForTree(TObj* part, Edit edit) {
  edit(part->Source);
  for (TObj* child : part->Children) ForTree(child, edit);
}

// Rewrite 3 over a subtree; false once the user has refused.
bool CutStringPlus(TObj* part, bool ask, const std::string& boardName) {
  TTokenList tokens;
  std::vector<int> positions;
  TLexer::Split(part->Source, tokens, &positions);
  // Each "+" becomes the join "!!", one byte longer: later tokens move on.
  std::size_t shift = 0;
  for (std::size_t i = 1; i + 1 < tokens.size() && i < positions.size(); ++i) {
    if (tokens[i].Class() != kClassPlus) continue;
    if (tokens[i - 1].Class() != kClassString && tokens[i + 1].Class() != kClassString) continue;
    if (ask &&
        !AskYesNo(boardName +
                  " 部品の古いバージョンの関係式において\r文字列定数の文字列加算に＋の演算子が使われている可能性があります。\r"
                  "+をカットした現バージョンの文字列加算の式に変換しますか？"))
      return false;
    ask = false;
    const std::size_t at = static_cast<std::size_t>(positions[i] - 1) + shift;
    if (at < part->Source.size() && part->Source[at] == '+') {
      part->Source.replace(at, 1, "!!");
      ++shift;
    }
  }
  for (TObj* child : part->Children)
    if (!CutStringPlus(child, ask, boardName)) return false;
  return true;
}

}  // namespace

void TProgF::UpgradeSystemVariableNames(TObj* part) { ForTree(part, ReplaceOldNames); }

void TProgF::UpgradeGetAndDelayedAssignment(TObj* part) { ForTree(part, ReplaceGetAndDelayedAssignment); }

int TProgF::UpgradeStringPlus(TObj* part, bool ask) { return CutStringPlus(part, ask, part->Root->Name) ? 1 : -1; }
