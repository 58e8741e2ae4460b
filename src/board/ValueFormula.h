#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "script/Values.h"
#include "script/Vocabulary.h"

// The text work of turning a typed formula into statements: the formula is
// cut into the language's tokens, made one expression, its names pointed at
// the parent's variables, and read for what it assigns and whether it counts.

// One token of a formula with the text between the previous token and it.
struct TFormulaToken {
  std::string Text;
  TTokenClass Class = kClassNone0;
  std::string Gap;
};

struct TFormulaTokens {
  std::vector<TFormulaToken> Tokens;
  // The text after the last token.
  std::string Tail;
};

// The tokens of the text, each with its gap; a string token's text is its
// content (escapes decoded), its place ends after its closing quote.
TFormulaTokens SplitFormula(const std::string& text);

// Several lines and loose operands made one expression: separators between
// operands, ";" and "," swapped where an expression goes on or a statement
// begins, and an open "?" closed with :"" at a line's end.
std::string NormalizeFormula(const std::string& text);

// Names pointed at the parent's variables ("@@" + name), names of another
// part's variable given an "@" in front (referenced(part name) is told of the
// part), "@" dropped from words that are no readable system variable, and
// string constants written back with their escapes.
void RewriteFormulaNames(TFormulaTokens& formula, const std::function<void(const std::string&)>& referenced);

// What a rewritten formula assigns and how.
struct TFormulaShape {
  // The variable the formula assigns or shows, "" when none.
  std::string Target;
  // Index of the assignment token, -1 without one.
  int Assignment = -1;
  // "x = 1, 10": the target counts from the first value to the second.
  bool Loop = false;
  int IfCount = 0;
  // The tokens joined; the same with the assignment made a comparison; the
  // text up to the assignment with an empty string assigned.
  std::string Code;
  std::string Condition;
  std::string Clearing;
  // A target set to a constant with "=" or "#=": no variable or call stands
  // at or after the assignment.
  bool ConstantInit = false;
};
TFormulaShape ReadFormulaShape(const TFormulaTokens& formula);

bool IsAssignmentClass(TTokenClass c);

// A copy without blanks and control characters at either end.
inline std::string Trimmed(std::string_view text) { return std::string(TrimText(text)); }
