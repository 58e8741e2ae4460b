// Compile errors, record-part warnings, run-time error reports and the token
// positions the part information window asks for.
#include "script/CompileMessages.h"

#include <string>

#include "model/Obj.h"
#include "script/Prog.h"
#include "script/PrintF.h"
#include "script/RunControl.h"
#include "script/RunTrace.h"

namespace {

// A byte starts a UTF-8 character unless its top two bits are 10: 0xE3 counts, while 0x81 (0x81 &
// 0xC0 = 0x80) does not.
bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// Byte offset of the second-to-last character of the text (0 when it has
// fewer than two).
std::size_t SecondToLastCharacter(std::string_view text) {
  int seen = 0;
  // Walks back from the end counting lead bytes. For "ab\n" the newline is the first and 'b' the
  // second, so 1 is returned.
  for (std::size_t i = text.size(); i-- > 0;) {
    if (IsLeadByte(text[i]) && ++seen == 2) return i;
  }
  return 0;
}

// Raises the counter for the guard's lifetime and lowers it on every exit. A report made while
// another is being recorded therefore sees a depth above 0.
class TDepthGuard {
 public:
  explicit TDepthGuard(int& depth) : Depth(depth) { ++Depth; }
  ~TDepthGuard() { --Depth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& Depth;
};

// Line and column where the token stands, or the fallback for an index past
// the list; the quoted token's text goes to `token`.
TTextPlace PlaceOfToken(std::string_view text, const TTokenList& tokens, const std::vector<int>& positions, int index,
                        std::string& token) {
  if (index < 0) index = 0;
  std::size_t offset;
  if (index < static_cast<int>(tokens.size())) {
    token = tokens[static_cast<std::size_t>(index)].Text;
    offset = static_cast<std::size_t>(positions[static_cast<std::size_t>(index)] - 1);
  } else {
    // Past the list, the last token is quoted and the place is that of the text's second-to-last
    // character. With no tokens the quote is empty.
    token = tokens.empty() ? std::string() : tokens.back().Text;
    offset = SecondToLastCharacter(text);
  }
  return LineAndColumn(text, offset, false);
}

}  // namespace

TTextPlace LineAndColumn(std::string_view text, std::size_t byteOffset, bool countCarriageReturns) {
  TTextPlace place;
  const std::size_t end = std::min(byteOffset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++place.Line;
      place.Column = 1;
    } else if (c == '\r' && !countCarriageReturns) {
    } else if (IsLeadByte(c)) {
      ++place.Column;
    }
  }
  return place;
}

int CharacterCount(std::string_view text) {
  int count = 0;
  for (char c : text) count += IsLeadByte(c) ? 1 : 0;
  return count;
}

void TProgF::AddCompileError(TObj* part, int tokenIndex, const std::string& message) {
  ErrorFlag = true;
  // ErrorFlag is set on every call, but a line is recorded only for a non-null part and only when
  // no compile error is already being recorded.
  if (CompileErrorDepth > 0 || !part) return;
  TDepthGuard guard(CompileErrorDepth);
  // An index of 1000000 or more names a row of PostfixTokenIndexes: 1000003 gives row 3's token
  // index, or 3 itself when the list has no row 3.
  if (tokenIndex >= 1000000) {
    const int row = tokenIndex - 1000000;
    tokenIndex = row < static_cast<int>(PostfixTokenIndexes.size()) ? PostfixTokenIndexes[static_cast<std::size_t>(row)] : row;
  }
  TTokenList tokens;
  std::vector<int> positions;
  Tokenize(part, tokens, &positions, {});
  std::string token;
  const TTextPlace place = PlaceOfToken(part->Source, tokens, positions, tokenIndex, token);
  std::string line = "** ｴﾗｰ ** " + part->GetPath() + " (" + std::to_string(place.Line) + "," +
                     std::to_string(place.Column) + ") \"" + token + "\" << " + message + " >>";
  part->Root->CompileErrors.push_back({std::move(line), part});
}

void TProgF::AddRecordPartWarning(TObj* recordPart, const std::string& text, int tokenIndex, const std::string& message,
                                  int value) {
  ErrorFlag = true;
  // ErrorFlag is set even when nothing is recorded: the part is not a record part, it has no
  // warning list, or a warning is already in progress.
  if (WarningDepth > 0 || !recordPart || recordPart->Kind != kKindRecord) return;
  TDepthGuard guard(WarningDepth);
  auto* warnings = recordPart->TypeData ? recordPart->TypeData->TextWarnings() : nullptr;
  if (!warnings) return;
  auto& lines = *warnings;
  // At most 101 lines are kept. With 100 already present, the fixed notice replaces the message,
  // and every later warning is dropped.
  if (lines.size() > 100) return;
  const std::string& said = lines.size() == 100 ? std::string("ﾒｯｾｰｼﾞが100を超えたためﾒｯｾｰｼﾞの追加を中断しました。") : message;
  // Tokens are cached under the text plus one space, so repeated warnings on one text reuse them.
  // CachedTokens keys the same cache on the unpadded source, so alternating between the two
  // rebuilds it each time.
  const std::string padded = text + " ";
  if (TokenCache.Text != padded) {
    TokenCache.Text = padded;
    TokenCache.Tokens.clear();
    TokenCache.Positions.clear();
    Tokenize(recordPart, TokenCache.Tokens, &TokenCache.Positions, padded);
    MarkIndexedNames(TokenCache.Tokens);
  }
  const TTokenList& tokens = TokenCache.Tokens;
  std::string token;
  const TTextPlace place = PlaceOfToken(text, tokens, TokenCache.Positions, tokenIndex, token);
  const int used = tokenIndex < 0 ? 0 : tokenIndex;
  std::string line = "** 警告 ** " + recordPart->GetPath() + " (" + std::to_string(place.Line) + "," +
                     std::to_string(place.Column) + ") ";
  // The token is quoted only when the index falls inside the list; a negative index counts as 0.
  if (!tokens.empty() && used < static_cast<int>(tokens.size())) line += "\"" + token + "\" ";
  line += "<< " + said + " >>";
  lines.push_back({std::move(line), value});
}

void TProgF::ReportRunTimeError(TExecDM* context, TObj* part, int code, const std::string& message) {
  if (!part) part = RunControl().GetRunRoot();
  const TObjRef about(part);
  // ErrorPart and ErrorText are set only around the kSysError event and emptied afterwards. An
  // empty text at this point, or a hide setting, ends the report without setting ErrorFlag.
  ErrorPart = about;
  ErrorText = std::to_string(code) + ":" + message;
  if (part) part->FireEvent(kSysError);
  if ((code == 1 && HideZeroDivisionErrors) || HideRunTimeErrors) ErrorText.clear();
  ErrorPart = TObjRef();
  if (ErrorText.empty()) return;
  ErrorText.clear();
  ErrorFlag = true;
  if (!PrintF) return;
  PrintF->ClearForErrorDisplay();
  // The calls that led to the failed statement, outermost first.
  if (context) PrintRunTrace(*context, " << RunTime Err >>");
  // The path is read through the reference held since the start, and is left empty when the
  // reference no longer yields a part.
  const TObj* still = about.Get();
  PrintF->AddLine((still ? still->GetPath() : std::string()) + " >> " + message);
}

void TProgF::MarkIndexedNames(TTokenList& tokens) {
  const TTokenEntry& arrayName = TVocabulary::Get().Entry(kClassArrayName);
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    // Any token directly followed by an opening bracket takes the array-name entry, whatever its
    // class: in "a[1]" the token "a" is reclassed.
    if (tokens[i + 1].Class() == kClassOpenBracket) tokens[i].Entry = &arrayName;
  }
}

const TProgF::TTokenCache& TProgF::CachedTokens(TObj* part) {
  // The cache is rebuilt when the source differs or no tokens were found, so an empty source is
  // split again on every call.
  if (TokenCache.Text != part->Source || TokenCache.Tokens.empty()) {
    TokenCache.Text = part->Source;
    TokenCache.Tokens.clear();
    TokenCache.Positions.clear();
    TLexer::Split(TokenCache.Text, TokenCache.Tokens, &TokenCache.Positions);
    MarkIndexedNames(TokenCache.Tokens);
  }
  return TokenCache;
}

namespace {

// Characters of the token less one for every carriage return in it.
int TokenCharacters(const std::string& text) {
  int count = CharacterCount(text);
  for (char c : text) count -= c == '\r' ? 1 : 0;
  return count;
}

int CharacterOffset(std::string_view text, int bytePosition1) {
  return CharacterCount(text.substr(0, std::min<std::size_t>(static_cast<std::size_t>(bytePosition1 - 1), text.size())));
}

}  // namespace

int TProgF::TokenLengthAt(TObj* part, int position) {
  const TTokenCache& cache = CachedTokens(part);
  const std::string& source = part->Source;
  for (std::size_t i = 0; i < cache.Tokens.size(); ++i) {
    if (cache.Tokens[i].Text.empty()) continue;
    // Returns the length, not counting carriage returns, of the first non-empty token starting at
    // or after the character position. Past the last token it counts from that token's start to
    // the end of the source.
    if (CharacterOffset(source, cache.Positions[i]) >= position) return TokenCharacters(cache.Tokens[i].Text);
  }
  if (cache.Tokens.empty()) return CharacterCount(source);
  const std::size_t lastStart = static_cast<std::size_t>(cache.Positions.back() - 1);
  return CharacterCount(std::string_view(source).substr(std::min(lastStart, source.size())));
}

int TProgF::FindNameOccurrence(TObj* part, const std::string& name, int caret, int& length) {
  const TTokenCache& cache = CachedTokens(part);
  const std::string& source = part->Source;
  int chosen = -1;
  for (std::size_t i = 0; i < cache.Tokens.size(); ++i) {
    const TTokenClass c = cache.Tokens[i].Class();
    if (c != kClassName && c != kClassArrayName && c != kClassCallName && c != kClassPartFunction) continue;
    if (!EqualNoCase(cache.Tokens[i].Text, name)) continue;
    // The first case-insensitive match after the caret wins. When there is none after it, the
    // first match in the text is used, so the search wraps around.
    if (chosen < 0) chosen = static_cast<int>(i);
    if (CharacterOffset(source, cache.Positions[i]) > caret) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  if (chosen < 0) return -1;
  const int start = CharacterOffset(source, cache.Positions[static_cast<std::size_t>(chosen)]);
  length = TokenLengthAt(part, start);
  const TTextPlace place =
      LineAndColumn(source, static_cast<std::size_t>(cache.Positions[static_cast<std::size_t>(chosen)] - 1), true);
  return place.Line * 65536 + place.Column;
}

int TProgF::FindIfHead(TObj* part, int n, int& length) {
  const TTokenCache& cache = CachedTokens(part);
  const std::string& source = part->Source;
  int seen = 0;
  for (std::size_t i = 0; i < cache.Tokens.size(); ++i) {
    if (cache.Tokens[i].Class() != kClassIf || seen++ != n) continue;
    std::size_t j = i + 1;
    int depth = 0;
    for (; j < cache.Tokens.size(); ++j) {
      const TTokenClass c = cache.Tokens[j].Class();
      if (c == kClassOpenParen) ++depth;
      // The head ends after the parenthesis that brings the depth back to 0, with j at the next
      // token. Without such a parenthesis it runs to the end of the source.
      if (c == kClassCloseParen && --depth == 0) {
        ++j;
        break;
      }
    }
    const std::size_t from = static_cast<std::size_t>(cache.Positions[i] - 1);
    const std::size_t to = j < cache.Tokens.size() ? static_cast<std::size_t>(cache.Positions[j] - 1) : source.size();
    length = CharacterCount(std::string_view(source).substr(from, to - from));
    const TTextPlace place = LineAndColumn(source, from, false);
    return place.Line * 65536 + place.Column;
  }
  return -1;
}
