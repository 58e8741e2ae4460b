// The two steps that turn one statement's tokens into code words: a
// shunting-yard conversion to postfix order, with marker rows for call
// arguments, subscripts, conditional expressions and "#", and the generator
// that binds names, picks overloads and checks assignment targets.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "model/ValData.h"

namespace {

// More open "(" than this is reported, and that "(" is not pushed, so its ")" later mismatches;
// the one-message rule hides that second message.
constexpr int kMaxOpenParens = 1024;
// GenerateCode fails once a step that can push leaves more than this many pending rows.
constexpr std::size_t kMaxPendingValues = 255;
// GenerateCode reports at this base plus the postfix row index, where ToPostfix passes a token
// index.
constexpr int kRowMessageBase = 1000000;
// Bit 28 of a compile-stack position: its push registered a read.
constexpr std::int32_t kReadBit = 0x10000000;
// The low 28 bits hold the code index of the word that pushed the value; masking drops kReadBit.
constexpr std::int32_t kPositionMask = 0x0FFFFFFF;

// A "(" right after one of these classes holds call arguments, so commas inside it separate values
// instead of acting as operators.
bool IsCallClass(TTokenClass c) { return c == kClassCallName || c == kClassBuiltin || c == kClassPartFunction; }
// Relies on the prefix classes lying in one contiguous range of the enumeration.
bool IsPrefixClass(TTokenClass c) { return c >= kClassPrefixPlus && c <= kClassPrefixPrint; }

// False when i is the last token, so a name at the end of the list is never treated as followed by
// a bracket.
bool NextIs(const TTokenList& tokens, int i, TTokenClass c) {
  return i + 1 < static_cast<int>(tokens.size()) && tokens[i + 1].Class() == c;
}

// A row of the conversion's operator stack.
struct TStackRow {
  // The text written to the output when the row is popped.
  std::string Text;
  // Supplies the class and the precedence that the popping loops compare.
  const TTokenEntry* Entry;
  // Index into tokens, copied into PostfixTokenIndexes when the row leaves.
  int Source;
};

// "(" rows and "[" rows; a "?" row carries the "(" entry but the text "?".
bool IsBracketRow(const TStackRow& row) {
  // The text check is needed because "?" rows share the "(" entry, so a real "(" row must keep the
  // text "(".
  return (row.Entry->Class == kClassOpenParen && row.Text == "(") || row.Entry->Class == kClassOpenBracket;
}
bool IsQuestionRow(const TStackRow& row) { return row.Entry->Class == kClassOpenParen && row.Text == "?"; }

// Strips spaces only, at both ends: "  ab " gives "ab", and all spaces gives "".
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The value of an integer literal: its decimal value, or when that is 0, the
// value read with C conventions ("0x" hexadecimal), kept to 32 bits.
std::int32_t IntegerLiteralValue(const std::string& text) {
  // A leading sign is skipped for the digit scan; the sign is applied only on the decimal path.
  std::size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  // Empty text or a lone sign is not decimal and goes to strtoull.
  bool decimal = i < text.size();
  std::int64_t value = 0;
  for (std::size_t k = i; k < text.size() && decimal; ++k) {
    if (text[k] < '0' || text[k] > '9') decimal = false;
    else if (value <= 0x7FFFFFFF) value = value * 10 + (text[k] - '0');
  }
  // "0", "00" and any text with a non-digit, such as "0x1F", fall through; "-5" returns -5 here
  // and "99999999999" is capped at 2147483647.
  if (decimal && value != 0) {
    if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
    return static_cast<std::int32_t>(text[0] == '-' ? -value : value);
  }
  // Base 0 lets strtoull accept "0x" hex and leading-zero octal; only the low 32 bits are kept, so
  // "0xFFFFFFFF" ends as -1.
  const unsigned long long read = std::strtoull(text.c_str(), nullptr, 0);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(read));
}

}  // namespace

// Converts tokens from first up to the statement's end into postfix order and returns how many
// tokens it took: a ";", if or else is taken, a brace is left for the caller. Each postfix token
// gets its source token index at the same position in PostfixTokenIndexes.
int TProgF::ToPostfix(TObj* part, const TTokenList& tokens, TTokenList& postfix, int first) {
  const TVocabulary& vocabulary = TVocabulary::Get();
  const TTokenEntry& openParen = vocabulary.Entry(kClassOpenParen);
  const TTokenEntry& openBracket = vocabulary.Entry(kClassOpenBracket);
  const TTokenEntry& colon = vocabulary.Entry(kClassColon);
  const TTokenEntry& name = vocabulary.Entry(kClassName);

  // postfix and PostfixTokenIndexes are rebuilt together and must stay the same length.
  postfix.clear();
  PostfixTokenIndexes.clear();
  std::vector<TStackRow> stack;
  std::vector<bool> callLevels;  // one per open "(": whether it holds call arguments
  // One message per statement: what follows a mismatched bracket is its echo.
  bool reported = false;
  auto report = [&](int token, const char* message) {
    if (reported) return;
    reported = true;
    AddCompileError(part, token, message);
  };

  // The only place that writes postfix, so both output vectors grow in step.
  auto output = [&](std::string text, const TTokenEntry* entry, int source) {
    postfix.push_back(TToken{std::move(text), entry});
    PostfixTokenIndexes.push_back(source);
  };
  // A "?" row leaves as the ")" row that closes its conditional expression.
  auto moveTop = [&] {
    TStackRow row = std::move(stack.back());
    stack.pop_back();
    // The ")" goes out with the colon entry; GenerateCode tells it apart from a real ":" by its
    // text.
    if (IsQuestionRow(row)) output(")", &colon, row.Source);
    else output(std::move(row.Text), row.Entry, row.Source);
  };
  // Index of the innermost "(" or "[" row, -1 when none is open.
  auto innermostBracket = [&]() -> int {
    for (int k = static_cast<int>(stack.size()) - 1; k >= 0; --k)
      if (IsBracketRow(stack[k])) return k;
    return -1;
  };

  const int count = static_cast<int>(tokens.size());
  // With no terminator, every token from first on is used.
  int used = count - first;
  int endToken = count - 1;  // where messages about brackets left open point
  // Messages about brackets left open point at the terminator, or at the last token when there is
  // none.
  for (int i = first; i < count; ++i) {
    const TToken& token = tokens[i];
    const TTokenClass c = token.Class();
    if (c == kClassSemicolon || c == kClassIf || c == kClassElse) {
      used = i + 1 - first;
      endToken = i;
      break;
    }
    // A brace ends the statement but is not counted in used.
    if (c == kClassOpenBrace || c == kClassCloseBrace) {
      used = i - first;
      endToken = i;
      break;
    }
    switch (c) {
      case kClassName:
        output(token.Text, token.Entry, i);
        break;
      case kClassArrayName:
        // An array name with subscripts outputs a "[" marker now and waits on the stack, so
        // "a[i][j]" becomes "[" i j a and GenerateCode counts the values above the marker as
        // subscripts.
        if (NextIs(tokens, i, kClassOpenBracket)) {
          stack.push_back({token.Text, token.Entry, i});
          output("[", &openBracket, i);
        } else {
          output(token.Text, &name, i);  // no subscripts follow: a plain read
        }
        break;
      case kClassCallName:
      case kClassBuiltin:
      case kClassPartFunction:
        // The "(" marker goes out before the arguments; the name row stays on the stack and leaves
        // through moveTop after them.
        if (NextIs(tokens, i, kClassOpenParen)) {
          stack.push_back({token.Text, token.Entry, i});
          output("(", &openParen, i);
        } else {
          output(token.Text, &name, i);
        }
        break;
      case kClassOpenParen:
        if (static_cast<int>(callLevels.size()) >= kMaxOpenParens) {
          report(i, "'('の数が多すぎます。");
          break;
        }
        // The i > first guard keeps a "(" that opens the statement from looking at a token before
        // first.
        callLevels.push_back(i > first && IsCallClass(tokens[i - 1].Class()));
        stack.push_back({"(", token.Entry, i});
        break;
      case kClassCloseParen: {
        // The innermost bracket must be a "(": a "?" row is not a bracket, so a conditional inside
        // parentheses is closed by moveTop when its ")" arrives.
        const int open = innermostBracket();
        if (callLevels.empty() || open < 0 || stack[open].Entry->Class != kClassOpenParen) {
          // When a "[" is innermost, the message is about that "[" rather than about a missing
          // "(".
          report(i, open >= 0 && !callLevels.empty() ? "対応する']'がありません。" : "対応する'('がありません。");
          break;
        }
        callLevels.pop_back();
        while (static_cast<int>(stack.size()) - 1 > open) moveTop();
        // The "(" row itself is dropped without output; only the name cases output markers.
        stack.pop_back();
        break;
      }
      case kClassOpenBracket:
        // The "[" row only bounds the popping at its "]"; the marker was already output by the
        // array name.
        stack.push_back({"[", token.Entry, i});
        break;
      case kClassCloseBracket: {
        const int open = innermostBracket();
        if (open < 0 || stack[open].Entry->Class != kClassOpenBracket) {
          report(i, open >= 0 ? "対応する')'がありません。" : "対応する'['がありません。");
          break;
        }
        while (static_cast<int>(stack.size()) - 1 > open) moveTop();
        stack.pop_back();
        // The next subscript of the same element keeps its array name waiting.
        if (!NextIs(tokens, i, kClassOpenBracket) && !stack.empty() && stack.back().Entry->Class == kClassArrayName)
          moveTop();
        break;
      }
      // The empty-text copy opens a span and the popped row, with the token's own text, closes it;
      // GenerateCode records no reads inside that span when the text is non-empty.
      case kClassHash:
        stack.push_back({token.Text, token.Entry, i});
        output("", token.Entry, i);
        break;
      case kClassQuestion:
        while (!stack.empty() && stack.back().Entry->Precedence < 15) moveTop();
        output(token.Text, token.Entry, i);
        // The "?" row uses the "(" entry with the text "?", which IsQuestionRow checks.
        stack.push_back({"?", &openParen, i});
        break;
      case kClassColon: {
        while (!stack.empty() && !IsQuestionRow(stack.back()) && !IsBracketRow(stack.back())) moveTop();
        if (stack.empty() || !IsQuestionRow(stack.back())) {
          report(i, "'：'に対応する'？'がありません。");
          break;
        }
        stack.pop_back();
        // A ")" row with the colon entry takes the "?" row's place, and the ":" is output now so
        // that the first branch ends before it.
        stack.push_back({")", &colon, i});
        output(token.Text, token.Entry, i);
        break;
      }
      case kClassComma: {
        const int open = innermostBracket();
        // Inside call arguments a comma only flushes the argument's operators and outputs nothing,
        // so the arguments are consecutive values; anywhere else it falls through as a binary
        // operator.
        if (open >= 0 && stack[open].Entry->Class == kClassOpenParen && !callLevels.empty() && callLevels.back()) {
          while (static_cast<int>(stack.size()) - 1 > open) moveTop();
          break;
        }
        [[fallthrough]];
      }
      case kClassAssign:
      case kClassCompound:
      case kClassPlus:
      case kClassConcat:
      case kClassMinus:
      case kClassMultiply:
      case kClassDivide:
      case kClassRemainder:
      case kClassAnd:
      case kClassOr:
      case kClassShiftLeft:
      case kClassShiftRight:
      case kClassEqual:
      case kClassNotEqual:
      case kClassGreater:
      case kClassLess:
      case kClassGreaterEqual:
      case kClassLessEqual:
      case kClassRange: {
        const int p = token.Entry->Precedence;
        const bool assignment = c == kClassAssign || c == kClassCompound;
        if (!stack.empty()) {
          const int top = stack.back().Entry->Precedence;
          // Assignments group from the right, everything else from the left.
          if (!(assignment && top >= p) && !(p < top)) {
            while (!stack.empty() && stack.back().Entry->Precedence <= p) moveTop();
          }
        }
        stack.push_back({token.Text, token.Entry, i});
        break;
      }
      default:
        // Prefix operators are pushed without popping anything; literals, type words and other
        // tokens go straight to the output.
        if (IsPrefixClass(c)) stack.push_back({token.Text, token.Entry, i});
        else output(token.Text, token.Entry, i);
        break;
    }
  }

  while (!stack.empty()) {
    // Brackets still open are reported at endToken and dropped; a "?" row still open leaves as ")"
    // through moveTop.
    if (IsBracketRow(stack.back())) {
      report(endToken, stack.back().Entry->Class == kClassOpenParen ? "対応する')'がありません。"
                                                                      : "対応する']'がありません。");
      stack.pop_back();
    } else {
      moveTop();
    }
  }
  return used;
}

// Walks the postfix tokens once and keeps a row for each value that would be on the run-time
// stack, appending words to code and read variable ids to reads; neither vector is cleared first,
// so positions are absolute indexes into code. It returns the number of values left, or 0 once an
// error is reported.
int TProgF::GenerateCode(const TTokenList& postfix, TObj* part, std::vector<std::int32_t>& code,
                         std::vector<int>& reads) {
  // kAssignable rows come from a variable or element read and may be assignment targets; kMarker
  // rows stand for "(" and "[" markers.
  enum : int { kComputed = 0, kAssignable = 3, kLiteral = 6, kMarker = 7 };
  struct TRow {
    std::int32_t Position;  // word that pushed it (| kReadBit), -1 none
    // Postfix row index, used when reporting.
    int Token;
    int Kind;
  };
  // One open "?" expression; Depth is the row count after its condition was taken.
  struct TConditional {
    std::int32_t Slot;  // operand of the 45; of the 46 once the ":" came
    bool Colon;
    std::size_t Depth;
  };
  std::vector<TRow> rows;
  std::vector<TConditional> conditionals;
  // Set by a type word; it changes how top-level commas and the rows left at the end are treated.
  bool declaration = false;
  // Markers still on the stack; declaration commas count only when this is zero.
  int openMarkers = 0;
  int hashDepth = 0;

  auto fail = [&](int row, const std::string& message) { AddCompileError(part, kRowMessageBase + row, message); };
  auto emit = [&](std::int32_t word) { code.push_back(word); };
  // Rejects -1, used by computed and literal rows, and positions past the end of code.
  auto validPosition = [&](std::int32_t position) {
    return position >= 0 && (position & kPositionMask) < static_cast<std::int32_t>(code.size());
  };
  // Rows above the innermost marker: the values an operation may take. A
  // branch of an open conditional reaches no lower than the depth at its
  // "?": a value taken from below would leave the two paths unequal.
  auto valuesAboveMarker = [&]() -> std::size_t {
    // With rows [x, marker, a, b] and no open conditional this gives 2; with Depth 3 and four rows
    // it gives 1.
    const std::size_t floor = conditionals.empty() ? 0 : conditionals.back().Depth;
    std::size_t n = 0;
    for (auto it = rows.rbegin(); it != rows.rend() && it->Kind != kMarker && rows.size() - n > floor; ++it) ++n;
    return n;
  };
  auto hasMarker = [&] {
    const std::size_t n = valuesAboveMarker();
    // False when the count was stopped by the conditional floor or the stack bottom rather than by
    // a marker.
    return n < rows.size() && rows[rows.size() - 1 - n].Kind == kMarker;
  };
  // Removes n values and then the marker under them, if there is one, so a call with no arguments
  // drops only its marker.
  auto popArguments = [&](std::size_t n) {
    rows.resize(rows.size() - n);
    if (!rows.empty() && rows.back().Kind == kMarker) {
      rows.pop_back();
      --openMarkers;
    }
  };
  auto read = [&](int variable, std::int32_t& position) {
    // Inside a "#" span the read is not recorded and the position gets no read bit.
    if (hashDepth > 0) return;
    reads.push_back(variable);
    position |= kReadBit;
  };
  auto unread = [&](TRow& row) {
    if (!(row.Position & kReadBit)) return;
    // The word after the pushing word is the variable id, as both read paths emit it.
    const std::int32_t variable = code[(row.Position & kPositionMask) + 1];
    auto it = std::find(reads.rbegin(), reads.rend(), variable);
    // Only the last matching entry is removed; entries for one variable are equal, so earlier
    // reads of it stay counted.
    if (it != reads.rend()) reads.erase(std::next(it).base());
    row.Position &= ~kReadBit;
  };
  // Ids 2k and 2k+1 both reach entry k.
  auto entryOf = [&](int variable) -> TVariableEntry& { return part->Variables[variable / 2]; };

  // Called only while the compile-error flag is clear: a set flag is an error
  // of this statement.
  const int count = static_cast<int>(postfix.size());
  // The walk stops at the first reported error.
  for (int r = 0; r < count && !ErrorFlag; ++r) {
    const TToken& token = postfix[r];
    const TTokenClass c = token.Class();
    // Whether this step may have grown rows; only then is the size cap checked.
    bool pushed = true;
    switch (c) {
      case kClassName: {
        const int v = FindVariable(part, Trimmed(token.Text));
        if (v < 0) {
          fail(r, "変数が見つかりません。");
          break;
        }
        std::int32_t position = static_cast<std::int32_t>(code.size());
        read(v, position);
        emit(kOpVariable);
        emit(v);
        // The row keeps the position of the read, so an assignment can later rewrite that word.
        rows.push_back({position, r, kAssignable});
        break;
      }
      case kClassArrayName: {
        const int v = FindVariable(part, Trimmed(token.Text));
        if (v < 0) {
          fail(r, "変数 " + token.Text + " が見つかりません。");
          break;
        }
        const std::size_t subscripts = valuesAboveMarker();
        const TVariableEntry& entry = entryOf(v);
        // Attribute variables take at most three subscripts; other variables take their dimension
        // count plus one, with the count clamped to 0..4, so a 2-dimensional variable takes up to
        // 3.
        if (KeyAttributeId(entry.Key) != 0) {
          if (subscripts > 3) fail(r, "[]の数が多すぎます。");
        } else if (const TValData* variable = entry.Variable()) {
          const std::size_t dims = static_cast<std::size_t>(std::clamp<int>(variable->DimCount, 0, 4));
          if (subscripts > dims + 1)
            fail(r, dims > 0 ? "[]の数が多すぎます。" : "配列でない変数に[]を２回以上使用しています。");
        }
        if (ErrorFlag) break;
        // Consumes the subscripts and their "[" marker, leaving one element row.
        popArguments(subscripts);
        std::int32_t position = static_cast<std::int32_t>(code.size());
        read(v, position);
        emit(kOpElement);
        emit(v);
        emit(static_cast<std::int32_t>(subscripts));
        rows.push_back({position, r, kAssignable});
        break;
      }
      case kClassCallName: {
        const int v = FindVariable(part, Trimmed(token.Text));
        const int id = v < 0 ? 0 : KeyAttributeId(entryOf(v).Key);
        // Fails for an unknown name, an attribute id outside the allowed set, or a name without a
        // "(" marker under its values.
        if (v < 0 || (id != 0 && !(id < 30 || id == kSysPageAnimation || id == kSysError)) || !hasMarker()) {
          fail(r, "関数 " + token.Text + " が見つかりません。");
          break;
        }
        const std::size_t arguments = valuesAboveMarker();
        // The row is kComputed, so an attribute read this way can never be an assignment target.
        if (id != 0) {
          // An attribute written as a call reads as the attribute.
          if (arguments > 0) {
            fail(r, "引数の数が一致しません。");
            break;
          }
          popArguments(0);
          emit(kOpVariable);
          emit(v);
          rows.push_back({-1, r, kComputed});
          break;
        }
        std::vector<std::int32_t> parameters;
        // Argument k binds to the variable named "<name>_k": "f(a, b)" needs f_1 and f_2, whose
        // ids are emitted after the count.
        for (std::size_t k = 1; k <= arguments && !ErrorFlag; ++k) {
          const std::string parameter = Trimmed(token.Text) + "_" + std::to_string(k);
          const int p = FindVariable(part, parameter);
          if (p < 0) fail(r, "変数 " + parameter + " が見つかりません。");
          parameters.push_back(p);
        }
        if (ErrorFlag) break;
        popArguments(arguments);
        emit(kOpCallUser);
        emit(v);
        emit(static_cast<std::int32_t>(arguments));
        for (std::int32_t p : parameters) emit(p);
        rows.push_back({-1, r, kComputed});
        break;
      }
      case kClassBuiltin:
      case kClassPartFunction: {
        if (!hasMarker()) {
          fail(r, "関数 " + token.Text + " が見つかりません。");
          break;
        }
        const std::size_t arguments = valuesAboveMarker();
        // A repeat pick takes any number of arguments and emits the count after its opcode.
        const bool repeatPick = token.Entry->Opcode == kOpRepeatPick;
        const TTokenEntry* chosen = repeatPick ? token.Entry : nullptr;
        if (!repeatPick) {
          auto [from, to] = TVocabulary::Get().Overloads(*token.Entry);
          // The last overload in the range with a matching argument count wins.
          for (const TTokenEntry* e = from; e != to; ++e)
            if (e->ArgCount == static_cast<int>(arguments)) chosen = e;
        }
        if (!chosen) {
          fail(r, "引数の数が一致する " + token.Text + " 関数が見つかりません。");
          // Returns 0 at once instead of leaving the loop through the error flag.
          return 0;
        }
        std::int32_t reference = -1;
        if (c == kClassPartFunction) {
          // "@Set" acts on the own part; "P@Set", "@@Set", "@S@Set" on a bound one.
          const std::string& text = token.Text;
          // Only text that starts with "@" and has no other "@" is the own part; its reference
          // stays -1.
          const bool own = !text.empty() && text[0] == '@' && text.find('@', 1) == std::string::npos;
          if (!own) {
            // Any other form is looked up by its whole text, and the found variable id is emitted
            // as the reference.
            reference = FindVariable(part, text);
            if (reference < 0) {
              fail(r, "関数 " + text + " が見つかりません。");
              break;
            }
          }
        }
        popArguments(arguments);
        emit(chosen->Opcode);
        if (repeatPick) emit(static_cast<std::int32_t>(arguments));
        if (c == kClassPartFunction) emit(reference);
        rows.push_back({-1, r, kComputed});
        break;
      }
      case kClassInteger:
        emit(kOpInteger);
        // Integers are stored inline in the word that follows the opcode.
        emit(IntegerLiteralValue(token.Text));
        rows.push_back({-1, r, kLiteral});
        break;
      case kClassReal:
        // Every real literal adds a new constant, and the emitted word is its index; equal
        // literals are not shared.
        part->Constants.push_back(ParseNumberText(token.Text));
        emit(kOpReal);
        emit(static_cast<std::int32_t>(part->Constants.size() - 1));
        rows.push_back({-1, r, kLiteral});
        break;
      case kClassString:
        // Strings are pooled the same way, one new entry per literal.
        part->StringPool.push_back(token.Text);
        emit(kOpString);
        emit(static_cast<std::int32_t>(part->StringPool.size() - 1));
        rows.push_back({-1, r, kLiteral});
        break;
      case kClassInt:
      case kClassDouble:
      case kClassStringType:
        // Type words emit nothing and push no row.
        declaration = true;
        pushed = false;
        break;
      case kClassOpenParen:
      case kClassOpenBracket:
        rows.push_back({-1, r, kMarker});
        ++openMarkers;
        break;
      case kClassAssign:
      case kClassCompound: {
        pushed = false;
        const bool compound = c == kClassCompound;
        // Postfix "a b =" has the target second from the top and the value on top.
        if (valuesAboveMarker() < 2) {
          fail(r, "式の構文エラーです。");
          break;
        }
        TRow& target = rows[rows.size() - 2];
        if (target.Kind != kAssignable) {
          fail(r, compound ? "代入先が変数ではありません。"
                           : "代入先" + QuotedToken(postfix, target.Token) + "が変数ではありません。");
          break;
        }
        if (!validPosition(target.Position)) {
          fail(r, "式の構文エラーです。");
          break;
        }
        const std::int32_t at = target.Position & kPositionMask;
        const std::int32_t variable = code[at + 1];
        TVariableEntry& entry = entryOf(variable);
        std::int32_t word = code[at];
        // In a declaration, an element target becomes an array declaration.
        if (word == kOpElement && declaration) word = kOpDeclareArray;
        if (compound) {
          if (word != kOpVariable && word != kOpElement) {
            fail(r, word == kOpDeclareArray ? "式の構文エラーです。" : "代入先が変数ではありません。");
            break;
          }
          // The operator's own opcode goes first; then the target word is rewritten to its
          // compound form and the store word follows.
          emit(token.Entry->Opcode);
          code[at] = word == kOpVariable ? kOpCompoundTarget : kOpCompoundElementTarget;
          emit(word == kOpVariable ? kOpCompoundStore : kOpAssignElement);
        } else {
          const bool delayed = token.Entry->Opcode == kOpDelayedAssign;
          if (word != kOpVariable && word != kOpElement && word != kOpDeclareArray) {
            fail(r, "式の構文エラーです。");
            break;
          }
          // The delayed form is rejected when the variable has a nonzero attribute id.
          if (delayed && KeyAttributeId(entry.Key) != 0) {
            fail(r, "ｼｽﾃﾑ変数への#=での値のｾｯﾄは出来ません。");
            break;
          }
          if (word == kOpElement) {
            code[at] = kOpElementTarget;
            emit(delayed ? kOpDelayedAssignElement : kOpAssignElement);
          } else {
            code[at] = word == kOpVariable ? kOpTarget : kOpDeclareArrayTarget;
            emit(delayed ? kOpDelayedAssign : kOpAssign);
          }
        }
        // Own-relation variables also get the flag on their value; every target gets kKeyAssigned
        // in its key.
        if (KeyRelation(entry.Key) == kRelationOwn && entry.Value) entry.Value->Flags |= kVarAssigned;
        entry.Key |= kKeyAssigned;
        // A written target is not a read, so its recorded read is withdrawn.
        unread(target);
        // Pops the value, leaving the target row as the result: "a = b = c" ends with the single
        // row a.
        rows.pop_back();
        break;
      }
      case kClassHash:
        pushed = false;
        if (token.Text.empty()) ++hashDepth;
        else if (hashDepth > 0) --hashDepth;
        break;
      case kClassComma:
        // "int a, b" arrives as int a b ","; the comma leaves both rows on the stack and only
        // turns the last one into a declaration.
        if (declaration && openMarkers == 0) {
          pushed = false;
          if (rows.empty() || !validPosition(rows.back().Position)) {
            fail(r, "式の構文エラーです。");
            break;
          }
          // The declared variable's reference stays on the stack until the
          // statement's drop pair, which so takes every one of them.
          TRow& last = rows.back();
          std::int32_t& word = code[last.Position & kPositionMask];
          if (word == kOpElement) word = kOpDeclareArray;
          unread(last);
          break;
        }
        [[fallthrough]];
      default: {
        if (c == kClassQuestion) {
          pushed = false;
          if (valuesAboveMarker() < 1) {
            fail(r, "計算が出来ません。");
            break;
          }
          // The condition is taken, and the jump operand is a placeholder filled in at ":" or at
          // the closing ")".
          rows.pop_back();
          emit(kOpJumpIfFalse);
          emit(0);
          conditionals.push_back({static_cast<std::int32_t>(code.size() - 1), false, rows.size()});
          break;
        }
        // A real ":" has the text ":"; the ")" that ToPostfix writes for a closing "?" row shares
        // the colon class.
        if (c == kClassColon && token.Text == ":") {
          pushed = false;
          if (conditionals.empty() || conditionals.back().Colon) {
            fail(r, "計算が出来ません。");
            break;
          }
          TConditional& open = conditionals.back();
          if (rows.size() == open.Depth) {
            // "c ? : q": the missing branch is the empty text.
            emit(kOpString);
            emit(-1);
            rows.push_back({-1, r, kLiteral});
          }
          // The first branch must leave exactly one value above the depth recorded at "?".
          if (rows.size() != open.Depth + 1) {
            fail(r, "計算が出来ません。");
            break;
          }
          rows.pop_back();
          // The offset counts from the word after the operand to the start of the second branch:
          // with the operand at 10 and code size 15 it is 6, reaching index 17 past the new jump
          // pair.
          code[open.Slot] = static_cast<std::int32_t>(code.size()) + 2 - (open.Slot + 1);
          emit(kOpJump);
          emit(0);
          // From here the slot is the unconditional jump's operand, which the closing ")" fills
          // in.
          open.Slot = static_cast<std::int32_t>(code.size() - 1);
          open.Colon = true;
          break;
        }
        if (c == kClassColon) {  // the ")" row that closes a conditional
          if (conditionals.empty()) {
            fail(r, "式の構文エラーです。");
            break;
          }
          TConditional open = conditionals.back();
          conditionals.pop_back();
          // Each branch leaves exactly one value, so both paths meet at one depth.
          if (rows.size() > open.Depth + 1 || rows.size() < open.Depth ||
              (!open.Colon && rows.size() != open.Depth + 1)) {
            fail(r, open.Colon ? "計算が出来ません。" : "式の構文エラーです。");
            break;
          }
          // With no ":", "c ? p" gets a jump over an empty-text value that stands for the missing
          // branch.
          if (!open.Colon) {
            rows.pop_back();
            code[open.Slot] = static_cast<std::int32_t>(code.size()) + 2 - (open.Slot + 1);
            emit(kOpJump);
            emit(0);
            open.Slot = static_cast<std::int32_t>(code.size() - 1);
            emit(kOpString);
            emit(-1);
            rows.push_back({-1, r, kLiteral});
          } else if (rows.size() == open.Depth) {
            // "c ? p :": the missing branch is the empty text, as for "c ? : q".
            emit(kOpString);
            emit(-1);
            rows.push_back({-1, r, kLiteral});
          }
          // Jumps to the end of the expression: with the operand at 16 and code size 20 the offset
          // is 3.
          code[open.Slot] = static_cast<std::int32_t>(code.size()) - (open.Slot + 1);
          break;
        }
        // Prefix operators, the binary range from plus to less-or-equal, ranges, and commas that
        // are not declaration separators.
        const bool isOperator = IsPrefixClass(c) || (c >= kClassPlus && c <= kClassLessEqual) || c == kClassRange ||
                                c == kClassComma;
        if (!isOperator) {
          fail(r, "式の構文エラーです。");
          break;
        }
        const int arguments = token.Entry->ArgCount;
        if (arguments < 0 || valuesAboveMarker() < static_cast<std::size_t>(arguments)) {
          fail(r, "演算子 " + token.Text + " の計算が出来ません。");
          return 0;
        }
        // ArgCount rows become one computed row; an entry with opcode 0 emits no word.
        rows.resize(rows.size() - arguments);
        if (token.Entry->Opcode != 0) emit(token.Entry->Opcode);
        rows.push_back({-1, r, kComputed});
        break;
      }
    }
    if (pushed && !ErrorFlag && rows.size() > kMaxPendingValues) {
      fail(r, "計算が複雑すぎます。");
      return 0;
    }
  }
  if (ErrorFlag) return 0;

  // In a declaration every remaining row must be a variable reference; a literal or computed row
  // has position -1 and fails.
  if (declaration && openMarkers == 0) {
    for (TRow& row : rows) {
      if (!validPosition(row.Position)) {
        fail(row.Token, "式の構文エラーです。");
        return 0;
      }
      // What a declaration names is declared, not read.
      std::int32_t& word = code[row.Position & kPositionMask];
      if (word == kOpElement) word = kOpDeclareArray;
      if (word == kOpDeclareArray || word == kOpVariable) unread(row);
    }
  }
  // Each variable once, in the order first read.
  std::vector<int> unique;
  // Drops repeats and keeps the first-read order across all of reads, including entries already
  // present before this call: [3, 5, 3] becomes [3, 5].
  for (int v : reads)
    if (std::find(unique.begin(), unique.end(), v) == unique.end()) unique.push_back(v);
  reads.swap(unique);
  // The statement's values still on the stack, assignment targets included.
  return static_cast<int>(rows.size());
}
