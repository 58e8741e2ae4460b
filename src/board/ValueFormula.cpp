/*
 * Turns typed formula text into tokens and reads their structure. PlaceTokens pairs each lexer
 * token with its span in the source, and both SplitFormula and NormalizeFormula build on those
 * spans. SplitFormula keeps each token with the text before it. NormalizeFormula rewrites the
 * source into one expression by swapping separators, closing open "?" and joining loose operands.
 * RewriteFormulaNames edits the token texts of a split formula. ReadFormulaShape then reads those
 * tokens for the target, the assignment, a counting loop and the derived code strings.
 */
#include "board/ValueFormula.h"

#include <algorithm>

#include "core/TextRules.h"
#include "script/Lexer.h"

namespace {

bool IsNameClass(TTokenClass c) { return c == kClassName || c == kClassArrayName || c == kClassCallName; }
bool IsNumberClass(TTokenClass c) { return c == kClassInteger || c == kClassReal; }
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Call names do not count, so "f(" never gets a separator between f and its parenthesis.
bool EndsOperand(const TFormulaToken& t) {
  return t.Class == kClassName || t.Class == kClassArrayName || IsNumberClass(t.Class) || t.Class == kClassString ||
         t.Text == ")" || t.Text == "]";
}

// Unlike BeginsValue, prefix operators, "if" and open-paren tokens start an operand here.
bool BeginsOperand(const TFormulaToken& t) {
  switch (t.Class) {
    case kClassName: case kClassArrayName: case kClassCallName: case kClassBuiltin: case kClassPartFunction:
    case kClassInteger: case kClassReal: case kClassString: case kClassOpenParen:
    case kClassPrefixNot: case kClassPrefixBitNot: case kClassPrefixPlus: case kClassPrefixMinus: case kClassIf:
      return true;
    default:
      return false;
  }
}

// A value can follow a ";" that then only separates two expressions.
bool BeginsValue(const TFormulaToken& t) {
  // Prefix operators and "if" are left out, so "; -x" and "; if" keep their ";".
  return IsNameClass(t.Class) || t.Class == kClassBuiltin || t.Class == kClassPartFunction || IsNumberClass(t.Class) ||
         t.Class == kClassString || t.Text == "(";
}

bool Opens(const std::string& text) { return text == "(" || text == "["; }
bool Closes(const std::string& text) { return text == ")" || text == "]"; }

// One token's place in the source: [Start, End).
struct TPlace {
  std::size_t Start = 0;
  std::size_t End = 0;
  TFormulaToken Token;
};

// The lexer reports 1-based positions. Tokens at position 0 or past the text get no place.
std::vector<TPlace> PlaceTokens(const std::string& text) {
  TTokenList tokens;
  std::vector<int> positions;
  TLexer::Split(text, tokens, &positions);
  std::vector<TPlace> places;
  places.reserve(tokens.size());
  for (std::size_t k = 0; k < tokens.size() && k < positions.size(); ++k) {
    if (positions[k] < 1) continue;
    const std::size_t start = static_cast<std::size_t>(positions[k]) - 1;
    if (start >= text.size()) continue;
    TPlace place{start, start, {tokens[k].Text, tokens[k].Class(), {}}};
    // A string token's text is its decoded content, so its end is found by scanning to the closing
    // quote, skipping each backslash and the character after it. A source "a\"b" starting at 0
    // ends at 6.
    if (place.Token.Class == kClassString) {
      // A string the lexer made up (an empty side of a range) has no place.
      if (text[start] != '"') continue;
      std::size_t j = start + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      // An unterminated string runs to the end of the text.
      place.End = std::min(text.size(), j + 1);
    } else {
      place.End = std::min(text.size(), start + place.Token.Text.size());
    }
    places.push_back(std::move(place));
  }
  // Sorting by start restores source order; the stable sort keeps the lexer's order for equal
  // starts.
  std::stable_sort(places.begin(), places.end(), [](const TPlace& a, const TPlace& b) { return a.Start < b.Start; });
  return places;
}

// The "?" left open before token i: walking back on the level where the
// search starts, a ":" answers none and a "?" itself.
int OpenQuestionBefore(const std::vector<TPlace>& p, int i) {
  int level = 0;
  for (int j = i - 1; j >= 0; --j) {
    const std::string& t = p[static_cast<std::size_t>(j)].Token.Text;
    if (Closes(t)) {
      ++level;
    } else if (Opens(t)) {
      // A "?" outside the enclosing bracket is not considered.
      if (level == 0) return -1;
      --level;
    } else if (level == 0 && t == ":") {
      return -1;
    } else if (level == 0 && t == "?") {
      return j;
    }
  }
  return -1;
}

// Whether a ":" completes the "?" from token i on, on the same level.
bool ColonFollows(const std::vector<TPlace>& p, const std::vector<std::string>& texts, std::size_t i) {
  int level = 0;
  for (std::size_t j = i; j < p.size(); ++j) {
    const std::string& t = texts[j];
    if (Opens(t)) {
      ++level;
    } else if (Closes(t)) {
      // Leaving the group without a ":" means none follows.
      if (level == 0) return false;
      --level;
    } else if (level == 0) {
      if (t == ":") return true;
      // A new "?", an "if" or a ";" on the level begins something else, so the open "?" has no
      // ":".
      if (t == "?" || t == "if" || t == ";") return false;
    }
  }
  return false;
}

// Inserts before at most two trailing control characters (the line break).
void InsertBeforeLineEnd(std::string& out, const std::string& text) {
  std::size_t at = out.size();
  // If out ends "c ? 1\r\n", the text goes before the "\r\n"; control characters further back stay
  // before the insertion.
  for (int k = 0; k < 2 && at > 0 && static_cast<unsigned char>(out[at - 1]) < 32; ++k) --at;
  out.insert(at, text);
}

}  // namespace

bool IsAssignmentClass(TTokenClass c) { return c == kClassAssign || c == kClassCompound; }

TFormulaTokens SplitFormula(const std::string& text) {
  TFormulaTokens formula;
  std::size_t end = 0;
  for (TPlace& place : PlaceTokens(text)) {
    // Gap is the source between the furthest end seen so far and this token's start. Overlapping
    // spans therefore give an empty gap.
    place.Token.Gap = place.Start > end ? text.substr(end, place.Start - end) : std::string();
    end = std::max(end, place.End);
    formula.Tokens.push_back(std::move(place.Token));
  }
  formula.Tail = end < text.size() ? text.substr(end) : std::string();
  return formula;
}

std::string NormalizeFormula(const std::string& text) {
  const std::vector<TPlace> p = PlaceTokens(text);
  const std::size_t n = p.size();
  if (n == 0) return text;
  // Piece i is token i plus the text up to the next token. The first piece also takes any leading
  // text, and the last piece the trailing text.
  auto pieceStart = [&](std::size_t i) { return i == 0 ? std::size_t{0} : p[i].Start; };
  auto pieceEnd = [&](std::size_t i) { return i + 1 < n ? p[i + 1].Start : text.size(); };
  std::vector<std::string> texts(n);
  // texts starts as each token's source text. Only the current entry is changed in the loop, so
  // ColonFollows sees the original source for every later token.
  for (std::size_t i = 0; i < n; ++i) texts[i] = text.substr(p[i].Start, p[i].End - p[i].Start);
  std::vector<bool> completed(n, false);

  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    const TFormulaToken& token = p[i].Token;
    // A ";" before a value continues the expression as ","; a "," before "if", "{" or "}" ends a
    // statement as ";".
    if (texts[i] == ";" && i + 1 < n && BeginsValue(p[i + 1].Token)) texts[i] = ",";
    if (texts[i] == "," && i + 1 < n) {
      const std::string& next = p[i + 1].Token.Text;
      if (next == "if" || next == "{" || next == "}") texts[i] = ";";
    }
    // The line break is looked for in the previous piece, because that piece holds the gap before
    // this token.
    const bool brokenBefore =
        i > 0 && HasLineBreak(text.substr(pieceStart(i - 1), pieceEnd(i - 1) - pieceStart(i - 1)));
    // At a statement end not joined by ",", the nearest open "?" is closed at most once. A :"" is
    // placed before the line end when no ":" follows on its level. For "c ? 1", a line break, then
    // "d", the output has :"" after the 1, then the break, then ",d".
    if ((brokenBefore || texts[i] == ";") && texts[i] != "," && (i == 0 || texts[i - 1] != ",")) {
      const int question = OpenQuestionBefore(p, static_cast<int>(i));
      if (question >= 0 && !completed[static_cast<std::size_t>(question)]) {
        completed[static_cast<std::size_t>(question)] = true;
        if (!ColonFollows(p, texts, i)) InsertBeforeLineEnd(out, ":\"\"");
      }
    }
    // Two adjacent operands are joined: after a line break by "," (or ";" before "if"), and on one
    // line by "!!".
    if (i > 0 && EndsOperand(p[i - 1].Token) && BeginsOperand(token))
      out += brokenBefore ? (token.Text == "if" ? ";" : ",") : "!!";
    const std::size_t start = pieceStart(i);
    out += text.substr(start, p[i].Start - start);
    out += texts[i];
    // The min keeps the length at zero when a token's span reaches past the next token's start.
    out += text.substr(p[i].End, pieceEnd(i) - std::min(pieceEnd(i), p[i].End));
  }
  return out;
}

void RewriteFormulaNames(TFormulaTokens& formula, const std::function<void(const std::string&)>& referenced) {
  for (TFormulaToken& token : formula.Tokens) {
    // Decoded string contents are quoted again with their escapes restored.
    if (token.Class == kClassString) {
      token.Text = "\"" + EscapeText(token.Text) + "\"";
      continue;
    }
    if (!IsNameClass(token.Class) && token.Class != kClassPartFunction) continue;
    std::string& t = token.Text;
    const std::size_t at = t.find('@');
    // "x" becomes "@@x"; "P@x" reports "P" and becomes "@P@x"; "@@x" stays as it is.
    if (at == std::string::npos) {
      t = "@@" + t;
    } else if (at > 0) {
      referenced(t.substr(0, at));
      t = "@" + t;
    } else if (t.size() > 1 && t[1] == '@') {
      // The parent's variable already.
    } else if (t.find('@', 1) == std::string::npos &&
               TVocabulary::Get().SystemVariableId(std::string_view(t).substr(1), false) == 0) {
      t.erase(0, 1);
    }
  }
}

TFormulaShape ReadFormulaShape(const TFormulaTokens& formula) {
  TFormulaShape shape;
  const std::vector<TFormulaToken>& t = formula.Tokens;
  const int n = static_cast<int>(t.size());
  // The first token is the target only if it is a plain name. Any top-level token between it and
  // the assignment clears it. So "x + y = 1" has no target, while "a[1] = 2" keeps "a" because
  // bracketed tokens are skipped.
  if (n > 0 && t[0].Class == kClassName) {
    shape.Target = Trimmed(t[0].Text);
  }
  int square = 0;
  for (int k = 0; k < n; ++k) {
    const std::string& text = t[static_cast<std::size_t>(k)].Text;
    if (text == "[") { ++square; continue; }
    if (text == "]") { --square; continue; }
    // Braces, "if" and parentheses end the search, so no assignment is found after them.
    if (text == "{" || text == "}" || text == "if") break;
    if (square != 0) continue;
    if (text == "(" || text == ")") break;
    if (IsAssignmentClass(t[static_cast<std::size_t>(k)].Class)) {
      shape.Assignment = k;
      break;
    }
    if (k > 0) shape.Target.clear();
  }

  if (shape.Assignment >= 0) {
    int level = 0;
    bool counting = false;
    // k stops before the last token, so t[k + 1] always exists.
    for (int k = shape.Assignment; k < n - 1; ++k) {
      const TFormulaToken& token = t[static_cast<std::size_t>(k)];
      // A line break in a token's gap ends the scan, so a "," on a later line never makes a loop.
      if (HasLineBreak(token.Gap)) break;
      if (Opens(token.Text)) ++level;
      else if (Closes(token.Text)) --level;
      if (level != 0) continue;
      if (!counting) {
        // The first top-level "," that stays on the same line starts a loop, so "x = 1, 10" loops.
        // A second "," stops the scan with Loop kept. Another assignment before that, as in "x =
        // 1, y = 2", cancels the loop.
        if (token.Text == "," && !HasLineBreak(t[static_cast<std::size_t>(k + 1)].Gap)) counting = shape.Loop = true;
      } else if (token.Text == ",") {
        break;
      } else if (IsAssignmentClass(token.Class)) {
        shape.Loop = false;
        break;
      }
    }
  }
  shape.IfCount = static_cast<int>(std::count_if(t.begin(), t.end(), [](const TFormulaToken& x) { return x.Text == "if"; }));

  for (int k = 0; k < n; ++k) {
    const TFormulaToken& token = t[static_cast<std::size_t>(k)];
    shape.Code += token.Gap + token.Text;
    // For "x = 5", Code is "x = 5" and Condition is "x== 5", since the assignment's gap is
    // dropped. Clearing is "x =" followed by two quote marks.
    shape.Condition += k == shape.Assignment ? std::string("==") : token.Gap + token.Text;
    if (shape.Assignment >= 0 && k <= shape.Assignment) shape.Clearing += token.Gap + token.Text;
  }
  shape.Code += formula.Tail;
  shape.Condition += formula.Tail;
  if (shape.Assignment >= 0) {
    shape.Clearing += "\"\"";
    const std::string& op = t[static_cast<std::size_t>(shape.Assignment)].Text;
    // Array names and part functions do not count as variables here.
    shape.ConstantInit = !shape.Target.empty() && (op == "=" || op == "#=") &&
                         std::none_of(t.begin() + shape.Assignment, t.end(), [](const TFormulaToken& x) {
                           return x.Class == kClassName || x.Class == kClassCallName;
                         });
  }
  return shape;
}
