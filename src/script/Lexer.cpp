/*
 * Turns statement text into tokens in three passes that share one token list and a parallel list
 * of 1-based byte positions. TScanner walks the bytes, drops blanks and comments, reads strings,
 * joined operators and words, and classifies each token through the vocabulary while counting open
 * brackets. ResolveOperatorsAndCalls then reclassifies by neighbours: prefix or infix signs, call
 * names, and ranges against conditional colons; ResolveRanges keeps ranges only inside square
 * brackets and fills a missing side with an empty string. TLexer::Split runs the passes over a
 * whole text, TLexerPieces over one piece at a time, and TProgF::Tokenize turns the messages into
 * errors or warnings.
 */
#include "script/Lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "model/Obj.h"
#include "script/Prog.h"

// Queued by ScanString and attached to the token of the unfinished string.
const char* const kUnclosedStringMessage = "文字列が\"で閉じていません。";

namespace {

// '\0' is excluded because strchr would find the set's terminator.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A sign after one of these, or after a closing bracket, is infix.
bool IsOperandClass(TTokenClass c) {
  return c == kClassName || c == kClassArrayName || c == kClassInteger || c == kClassReal || c == kClassString;
}

// Whether the whole number that a token spells lies outside what an integer
// literal holds; only its leading digits count.
bool BeyondInteger(const std::string& text) {
  // Stops at the first value above the int32 maximum, so a long digit run never overflows:
  // "2147483648" becomes real, "2147483647" stays an integer.
  long long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    if (value > 2147483647LL) return true;
  }
  return false;
}

// Scans Text, a copy of the input padded with three spaces, so lookahead past the end reads
// blanks; strings and comments stop at the unpadded size. Token, Start and PendingMessage carry
// one token from the step that reads it to Finish.
class TScanner {
 public:
  TScanner(std::string_view text, TTokenList& tokens, std::vector<int>& positions, std::vector<TLexMessage>& messages)
      : Original(text), Tokens(tokens), Positions(positions), Messages(messages), Vocabulary(TVocabulary::Get()) {
    Text.assign(text);
    Text.append("   ");
  }

  void Scan();
  // Scans on until at least leastTokens more tokens are made and the last
  // one is a ";" outside brackets, or the text ends; answers whether text
  // is left.
  bool ScanPiece(std::size_t leastTokens);

 private:
  char At(std::size_t i) const { return i < Text.size() ? Text[i] : '\0'; }
  // Every byte up to 32, control bytes included, is blank; bytes above 127 are word bytes.
  static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
  bool IsWordChar(char c) const { return !IsBlank(c) && !TLexer::IsSeparator(static_cast<unsigned char>(c)); }
  void SkipBlockComment();
  void ScanString();
  void ScanOperator();
  void ScanWord();
  void ContinueNumber();
  void Finish(bool isString);
  char NextNonBlank() const;

  std::string_view Original;
  std::string Text;
  TTokenList& Tokens;
  std::vector<int>& Positions;
  std::vector<TLexMessage>& Messages;
  const TVocabulary& Vocabulary;
  std::size_t Pos = 0;
  // Byte offset where the current token starts.
  std::size_t Start = 0;
  std::string Token;
  // Set by a scan step and attached to the next token Finish makes.
  std::string PendingMessage;
  // Brackets open at the scan's place.
  int Depth = 0;
  // A long record repeats a few words over and over: the table's last
  // answers are kept by the word's bytes.
  struct TLookup {
    std::string Text;
    const TTokenEntry* Entry = nullptr;
    bool Known = false;
  };
  std::array<TLookup, 64> Lookups;
  const TTokenEntry* Find(std::string_view text);
};

// Hashes the length and bytes into one of 64 slots; a slot keeps one word and its answer, null
// answers included, and a different word hashing there replaces it.
const TTokenEntry* TScanner::Find(std::string_view text) {
  std::size_t hash = text.size();
  for (const char c : text) hash = hash * 31 + static_cast<unsigned char>(c);
  TLookup& lookup = Lookups[hash % Lookups.size()];
  if (!lookup.Known || lookup.Text != text) {
    lookup.Text.assign(text);
    lookup.Entry = Vocabulary.Find(text);
    lookup.Known = true;
  }
  return lookup.Entry;
}

void TScanner::SkipBlockComment() {
  int depth = 1;
  Pos += 2;
  while (Pos < Original.size() && depth > 0) {
    if (Text[Pos] == '/' && At(Pos + 1) == '*') {
      ++depth;
      Pos += 2;
    } else if (Text[Pos] == '*' && At(Pos + 1) == '/') {
      --depth;
      Pos += 2;
    } else {
      ++Pos;
    }
  }
  // An unclosed comment swallows the rest of the text, padding included.
  if (depth > 0) Pos = Text.size();
}

// Resolves \n, \r, \t and \xHH; any other escaped byte stands for itself, so \" adds a quote
// without closing. The digits of "\x41" give 4*16 + 1 = 65. An unclosed string runs to the end and
// queues the unclosed-string message.
void TScanner::ScanString() {
  const std::size_t end = Original.size();
  std::size_t j = Pos + 1;
  bool closed = false;
  while (j < end) {
    const char c = Text[j];
    if (c == '"') {
      closed = true;
      ++j;
      break;
    }
    if (c != '\\') {
      Token += c;
      ++j;
      continue;
    }
    if (j + 1 >= end) {  // a backslash that ends the text stays
      Token += c;
      ++j;
      continue;
    }
    const char e = Text[j + 1];
    switch (e) {
      case 'n': Token += '\n'; break;
      case 'r': Token += '\r'; break;
      case 't': Token += '\t'; break;
      case 'x':
        // A bad hex digit drops the escape and its two digits; too few bytes left keep a bare x.
        if (j + 3 < end) {
          const int high = HexDigit(Text[j + 2]);
          const int low = HexDigit(Text[j + 3]);
          if (high >= 0 && low >= 0) Token += static_cast<char>(high * 16 + low);
          j += 4;
          continue;
        }
        Token += e;
        break;
      default: Token += e; break;
    }
    j += 2;
  }
  // An unclosed string leaves Pos at the end of the text, before the padding.
  Pos = closed ? j : end;
  if (!closed) PendingMessage = kUnclosedStringMessage;
  Finish(true);
}

void TScanner::ScanOperator() {
  Token += Text[Pos++];
  for (;;) {
    const char c = Token.back();
    const char n = At(Pos);
    bool join = false;
    if (n == '=' && Token.size() == 1 && IsOneOf(c, "=!><+-*/&^|%#")) {
      join = true;
    } else if (n == c && Token.size() == 1 && IsOneOf(c, "!&|?<>")) {
      join = true;
    } else if (n == '=' && Token.size() == 2 && (Token == "<<" || Token == ">>" || (Token[0] == '=' && Token[1] != '='))) {
      join = true;
    } else if (Token == "=" && IsOneOf(n, "+-*/&^|%") && At(Pos + 1) == '=') {
      join = true;
    }
    if (!join) break;
    Token += Text[Pos++];
  }
}

// '.' is no separator, so "1.5" is one word; a "-" or "+" ends it, which ContinueNumber repairs
// for exponents.
void TScanner::ScanWord() {
  while (IsWordChar(At(Pos))) Token += Text[Pos++];
  ContinueNumber();
}

// 1.5e-3 and 2E+8 are one token: an exponent's sign and digits join a number
// (not a hexadecimal one).
void TScanner::ContinueNumber() {
  if (!(IsDigit(Token[0]) || Token[0] == '.')) return;
  const char last = Token.back();
  if (last != 'e' && last != 'E') return;
  // In "0x1e" the e is a hex digit, so "0x1e-2" stays a subtraction.
  if (Token.find_first_of("xX") != std::string::npos) return;
  const char n = At(Pos);
  if ((n == '+' || n == '-') && IsDigit(At(Pos + 1))) {
    Token += Text[Pos++];
    while (IsWordChar(At(Pos))) Token += Text[Pos++];
  }
}

// Lets Finish tell a builtin call "f (" from the plain name "f".
char TScanner::NextNonBlank() const {
  for (std::size_t i = Pos; i < Text.size(); ++i)
    if (!IsBlank(Text[i])) return Text[i];
  return '\0';
}

// Strings are never looked up. A word of the form "@...@..." is looked up from its second "@" and
// keeps that class even without a call; a builtin looked up whole and not followed by "(" becomes
// a name. Other words starting with a digit or "." are names if they hold "@", integers when
// hexadecimal, reals with ".", "e", "E" or beyond the integer range, and integers otherwise.
void TScanner::Finish(bool isString) {
  const TTokenEntry* entry = nullptr;
  if (!isString) {
    std::string_view lookup = Token;
    bool whole = true;
    if (Token[0] == '@') {
      const std::size_t second = Token.find('@', 1);
      if (second != std::string::npos) {
        lookup = std::string_view(Token).substr(second);
        whole = false;
      }
    }
    entry = Find(lookup);
    if (entry && entry->Class == kClassBuiltin && whole && NextNonBlank() != '(') entry = nullptr;
  }
  if (!entry) {
    if (isString) {
      entry = &Vocabulary.Entry(kClassString);
    } else if (IsDigit(Token[0]) || Token[0] == '.') {
      if (Token.find('@') != std::string::npos) {
        entry = &Vocabulary.Entry(kClassName);
      } else if (Token.size() >= 2 && Token[0] == '0' && (Token[1] == 'x' || Token[1] == 'X')) {
        entry = &Vocabulary.Entry(kClassInteger);
      } else if (Token.find_first_of(".eE") != std::string::npos || BeyondInteger(Token)) {
        entry = &Vocabulary.Entry(kClassReal);
      } else {
        entry = &Vocabulary.Entry(kClassInteger);
      }
    } else {
      entry = &Vocabulary.Entry(kClassName);
    }
  }
  // String contents never count as brackets, and surplus closings never take the depth below 0.
  if (!isString) {
    const TTokenClass c = entry->Class;
    if (c == kClassOpenParen || c == kClassOpenBracket || c == kClassOpenBrace) ++Depth;
    if ((c == kClassCloseParen || c == kClassCloseBracket || c == kClassCloseBrace) && Depth > 0) --Depth;
  }
  // Copied once into its place; the scan's own text keeps its memory.
  TToken& made = Tokens.emplace_back();
  made.Text.assign(Token);
  made.Entry = entry;
  Positions.push_back(static_cast<int>(Start) + 1);
  Token.clear();
  if (!PendingMessage.empty()) {
    const int index = static_cast<int>(Tokens.size()) - 1;
    // The message belongs to this token and spans its bytes, e.g. a whole unclosed string.
    Messages.push_back({index, static_cast<int>(Pos - Start), std::move(PendingMessage)});
    PendingMessage.clear();
  }
}

// No piece ever reaches the maximum count, so one call scans to the end and answers false.
void TScanner::Scan() {
  while (ScanPiece(std::numeric_limits<std::size_t>::max())) {
  }
}

// Strings are finished inside ScanString and comments make no token, so a piece can end only after
// an operator or word; a ";" inside brackets never ends one. The next call resumes at Pos.
bool TScanner::ScanPiece(std::size_t leastTokens) {
  const std::size_t first = Tokens.size();
  while (Pos < Text.size()) {
    const char c = Text[Pos];
    if (IsBlank(c)) {
      ++Pos;
      continue;
    }
    Start = Pos;
    if (c == '/' && At(Pos + 1) == '*') {
      SkipBlockComment();
      continue;
    }
    // The newline itself is skipped as a blank next round.
    if (c == '/' && At(Pos + 1) == '/') {
      while (Pos < Text.size() && Text[Pos] != '\n') ++Pos;
      continue;
    }
    if (c == '"') {
      ScanString();
      continue;
    }
    if (TLexer::IsSeparator(static_cast<unsigned char>(c))) {
      ScanOperator();
    } else {
      ScanWord();
    }
    Finish(false);
    if (Tokens.size() - first >= leastTokens && Depth == 0 && Tokens.back().Text == ";") return true;
  }
  return false;
}

// Braces are left out: they neither hold their own "?" counts nor bound ranges.
bool IsOpen(TTokenClass c) { return c == kClassOpenParen || c == kClassOpenBracket; }
bool IsClose(TTokenClass c) { return c == kClassCloseParen || c == kClassCloseBracket; }

// Prefix or infix signs, calls, ranges against conditional colons, "??" "?".
void ResolveOperatorsAndCalls(TTokenList& tokens, std::vector<int>& positions, std::size_t first) {
  const TVocabulary& vocabulary = TVocabulary::Get();
  std::vector<int> questions(1, 0);
  for (std::size_t k = first; k < tokens.size(); ++k) {
    const bool hasNext = k + 1 < tokens.size();
    // A print prefix directly before "?" swaps with it, positions too, so the "?" is counted at
    // this index.
    if (tokens[k].Class() == kClassPrefixPrint && hasNext && tokens[k + 1].Class() == kClassQuestion) {
      std::swap(tokens[k], tokens[k + 1]);
      std::swap(positions[k], positions[k + 1]);
    }
    TToken& token = tokens[k];
    const TTokenClass c = token.Class();
    const bool parenNext = hasNext && tokens[k + 1].Class() == kClassOpenParen;
    if (IsOpen(c)) {
      questions.push_back(0);
    } else if (IsClose(c)) {
      // The outermost level is never popped, so surplus closings do not empty the stack.
      if (questions.size() > 1) questions.pop_back();
    } else if (c == kClassQuestion) {
      ++questions.back();
    } else if (c == kClassColon) {
      if (questions.back() > 0) {
        --questions.back();
      } else {
        token.Entry = &vocabulary.Entry(kClassRange);
      }
    } else if (c == kClassPlus || c == kClassPrefixPlus || c == kClassMinus || c == kClassPrefixMinus) {
      const bool infix = k > first && (IsOperandClass(tokens[k - 1].Class()) || IsClose(tokens[k - 1].Class()));
      const bool plus = c == kClassPlus || c == kClassPrefixPlus;
      token.Entry = &vocabulary.Entry(infix ? (plus ? kClassPlus : kClassMinus) : (plus ? kClassPrefixPlus : kClassPrefixMinus));
    } else if (c == kClassName && parenNext) {
      token.Entry = &vocabulary.Entry(kClassCallName);
      const std::size_t at = token.Text.find('@');
      if (at != std::string::npos && at > 0) {
        if (const TTokenEntry* found = vocabulary.Find(std::string_view(token.Text).substr(at))) token.Entry = found;
      }
    } else if ((c == kClassCallName || c == kClassBuiltin || c == kClassPartFunction) && !parenNext) {
      const bool bracketNext = hasNext && tokens[k + 1].Class() == kClassOpenBracket;
      token.Entry = &vocabulary.Entry(bracketNext ? kClassArrayName : kClassName);
    }
  }
}

// Whether a token can start the operand after a range colon; when not, the right side is filled
// in.
bool CanBeginOperand(TTokenClass c) {
  switch (c) {
    case kClassName: case kClassArrayName: case kClassCallName: case kClassBuiltin: case kClassPartFunction:
    case kClassInteger: case kClassReal: case kClassString:
    case kClassPrefixPlus: case kClassPrefixMinus: case kClassPrefixNot: case kClassPrefixBitNot: case kClassPrefixPrint:
    case kClassOpenParen: case kClassHash:
      return true;
    default:
      return false;
  }
}

// A range ":" stays only inside square brackets; a missing side reads as the
// empty text (s[:5], s[2:]).
void ResolveRanges(TTokenList& tokens, std::vector<int>& positions, std::size_t first,
                   std::vector<TLexMessage>& messages) {
  auto insertAt = [&](std::size_t index, int position) {
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index), TToken{std::string(), &TVocabulary::Get().Entry(kClassString)});
    positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(index), position);
    for (TLexMessage& message : messages)
      if (message.TokenIndex >= static_cast<int>(index)) ++message.TokenIndex;
  };
  const TVocabulary& vocabulary = TVocabulary::Get();
  for (std::size_t k = first; k < tokens.size(); ++k) {
    if (tokens[k].Class() != kClassRange) continue;
    int level = 0;
    std::size_t j = k;
    bool inBracket = false;
    while (j > first) {
      --j;
      const TTokenClass c = tokens[j].Class();
      if (IsClose(c)) {
        ++level;
      } else if (IsOpen(c)) {
        if (level == 0) {
          inBracket = c == kClassOpenBracket;
          break;
        }
        --level;
      }
    }
    if (!inBracket) {
      tokens[k].Entry = &vocabulary.Entry(kClassColon);
      continue;
    }
    // A bracket was found before k, so k - 1 exists.
    const TTokenClass before = tokens[k - 1].Class();
    if (!(IsOperandClass(before) || IsClose(before))) {
      insertAt(k, positions[k]);
      // Keeps k on the colon.
      ++k;
    }
    if (k + 1 >= tokens.size() || !CanBeginOperand(tokens[k + 1].Class())) {
      insertAt(k + 1, positions[k]);
      // Skips the inserted filler.
      ++k;
    }
  }
}

}  // namespace

namespace {

// Every character is asked about, so the answers are a table.
constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> table{};
  for (const char* c = " \"?;:+-*/%#,!=<>&|^~()[]{}"; *c; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}();

}  // namespace

bool TLexer::IsSeparator(unsigned char c) { return kSeparators[c]; }

// Appends after the tokens already listed; places is padded to their count first so each new
// position lands at its token's index, and only the new tokens are resolved.
std::vector<TLexMessage> TLexer::Split(std::string_view text, TTokenList& tokens, std::vector<int>* positions) {
  std::vector<TLexMessage> messages;
  std::vector<int> local;
  std::vector<int>& places = positions ? *positions : local;
  // Inserted tokens shift the positions, so both lists must line up from here.
  places.resize(tokens.size());
  const std::size_t first = tokens.size();
  TScanner(text, tokens, places, messages).Scan();
  ResolveOperatorsAndCalls(tokens, places, first);
  ResolveRanges(tokens, places, first, messages);
  return messages;
}

// The lists are declared before scanner so they exist when it takes references to them.
struct TLexerPieces::TState {
  explicit TState(std::string_view text) : scanner(text, tokens, positions, messages) {}
  TTokenList tokens;
  std::vector<int> positions;
  std::vector<TLexMessage> messages;
  TScanner scanner;
  bool textLeft = true;
};

TLexerPieces::TLexerPieces(std::string_view text) : state(std::make_unique<TState>(text)) {}

TLexerPieces::~TLexerPieces() = default;

bool TLexerPieces::Next(std::size_t leastTokens) {
  TState& s = *state;
  // first grows by the last piece's size before the lists are cleared, so First counts every
  // earlier token, while positions stay those of the whole text.
  first += s.tokens.size();
  // The lists keep their memory from piece to piece.
  s.tokens.clear();
  s.positions.clear();
  s.messages.clear();
  if (!s.textLeft) return false;
  // ScanPiece answers false once the text is spent; what it scanned is still resolved below.
  s.textLeft = s.scanner.ScanPiece(std::max<std::size_t>(leastTokens, 1));
  ResolveOperatorsAndCalls(s.tokens, s.positions, 0);
  ResolveRanges(s.tokens, s.positions, 0, s.messages);
  // A last piece of only blanks and comments gives no tokens and false.
  return !s.tokens.empty();
}

const TTokenList& TLexerPieces::Tokens() const { return state->tokens; }
const std::vector<int>& TLexerPieces::Positions() const { return state->positions; }
const std::vector<TLexMessage>& TLexerPieces::Messages() const { return state->messages; }

// An index outside the list gives an empty string; otherwise the text is quoted with a space on
// each side.
std::string TProgF::QuotedToken(const TTokenList& tokens, int index) {
  if (index < 0 || index >= static_cast<int>(tokens.size())) return {};
  return " \"" + tokens[static_cast<std::size_t>(index)].Text + "\" ";
}

// An empty text means the part's own source, whose messages become compile errors; other text gets
// warnings that also carry the token length. Answers 0 for the own source, otherwise the text's
// size plus 3.
int TProgF::Tokenize(TObj* part, TTokenList& tokens, std::vector<int>* positions, std::string_view text) {
  const bool ownSource = text.empty();
  const std::string_view source = ownSource ? std::string_view(part->Source) : text;
  const std::vector<TLexMessage> messages = TLexer::Split(source, tokens, positions);
  for (const TLexMessage& message : messages) {
    if (ownSource) {
      AddCompileError(part, message.TokenIndex, message.Message);
    } else {
      AddRecordPartWarning(part, std::string(text), message.TokenIndex, message.Message, message.TokenLength);
    }
  }
  return text.empty() ? 0 : static_cast<int>(text.size()) + 3;
}
