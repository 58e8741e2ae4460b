// Linear equations written among the statements, such as 2*x + 3*y = 12: the
// test that tells them from assignments, and their compile into a statement
// that pushes every coefficient, subscript and the right-hand side for the
// solver, plus the equation record that names the unknowns.

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Code.h"
#include "model/EquationData.h"
#include "script/Prog.h"
#include "model/ValData.h"

namespace {

constexpr int kMaxSubscripts = 4;

bool IsOpening(TTokenClass c) { return c == kClassOpenParen || c == kClassOpenBracket; }
bool IsClosing(TTokenClass c) { return c == kClassCloseParen || c == kClassCloseBracket; }
// Follows the bracket nesting over one token for the walks that look at the
// top level only: whether the token is a bracket or stands inside brackets.
bool PassedOverInBrackets(TTokenClass c, int& depth) {
  if (IsOpening(c)) {
    ++depth;
    return true;
  }
  if (IsClosing(c)) {
    if (depth > 0) --depth;
    return true;
  }
  return depth > 0;
}
bool IsPlainAssign(const TToken& token) { return token.Class() == kClassAssign && token.Entry->Opcode == kOpAssign; }

// A failure of the equation walk: its text and the token it names.
struct TEquationFailure {
  std::string Text;
  int Token = 0;
};

}  // namespace

bool TProgF::IsEquationStatement(const TTokenList& tokens, int index) {
  int depth = 0;
  bool arithmetic = false;
  for (int i = index; i < static_cast<int>(tokens.size()); ++i) {
    const TToken& token = tokens[i];
    const TTokenClass c = token.Class();
    if (c == kClassSemicolon || c == kClassOpenBrace || c == kClassCloseBrace || c == kClassElse) return false;
    if (PassedOverInBrackets(c, depth)) continue;
    if (IsPlainAssign(token)) return arithmetic;
    switch (c) {
      case kClassAssign:  // "#="
      case kClassCompound:
      case kClassComma:
      case kClassIf:
      case kClassQuestion:
        return false;
      case kClassPrefixPlus:
      case kClassPrefixMinus:
      case kClassPlus:
      case kClassMinus:
      case kClassMultiply:
      case kClassDivide:
        arithmetic = true;
        break;
      default:
        break;
    }
  }
  return false;
}

int TProgF::CompileEquation(TObj* part, TTokenList& tokens, std::vector<int>& reads, int first,
                            const std::vector<std::int32_t>* prefix, bool makeRecord) {
  // After an error the statements keep their frames only.
  if (ErrorFlag) return CompileStatement(part, tokens, reads, first, prefix);
  const TVocabulary& vocabulary = TVocabulary::Get();
  const TToken semicolon{";", &vocabulary.Entry(kClassSemicolon)};
  std::vector<std::int32_t>& code = part->Code;
  const int count = static_cast<int>(tokens.size());

  TEquationData* equation = nullptr;
  std::int32_t equationIndex = -1;
  if (makeRecord) {
    part->Equations.push_back(std::make_unique<TEquationData>(part));
    equation = part->Equations.back().get();
    equationIndex = static_cast<std::int32_t>(part->Equations.size() - 1);
  }
  const std::size_t start = code.size();
  if (equation) equation->Statement = static_cast<std::int32_t>(start);
  code.push_back(kOpBegin);
  code.push_back(0);
  if (prefix) code.insert(code.end(), prefix->begin(), prefix->end());
  const std::size_t bodyStart = code.size();

  // Compiles tokens [from, end) as one expression, tokens[end] standing in
  // for the ";" meanwhile; the number of values it leaves.
  auto compileExpression = [&](int from, int end) -> int {
    if (ErrorFlag) return 0;
    TToken setAside = tokens[end];
    tokens[end] = semicolon;
    TTokenList postfix;
    ToPostfix(part, tokens, postfix, from);
    const int values = ErrorFlag ? 0 : GenerateCode(postfix, part, code, reads);
    tokens[end] = std::move(setAside);
    return values;
  };

  int valueCount = 0;
  int termStart = first;
  int sign = 1;
  if (first < count && tokens[first].Class() == kClassPrefixMinus) {
    sign = -1;
    termStart = first + 1;
  } else if (first < count && tokens[first].Class() == kClassPrefixPlus) {
    termStart = first + 1;
  }
  int variableStart = termStart;
  bool coefficient = false;
  int depth = 0;
  int last = count - 1;
  TEquationFailure failure;
  bool finished = false;

  // Reads the variable of the term in [from, end): its subscripts go into the
  // code, the variable becomes an unknown of the equation.
  auto readTermVariable = [&](int from, int end) -> std::string {
    if (from >= end) return "*変数 が見つかりません";
    const TToken& token = tokens[from];
    int subscripts = 0;
    if (token.Class() == kClassArrayName) {
      int j = from + 1;
      while (j < end && tokens[j].Class() == kClassOpenBracket) {
        int level = 0;
        int close = -1;
        for (int k = j; k < end && close < 0; ++k) {
          if (tokens[k].Class() == kClassOpenBracket) ++level;
          else if (tokens[k].Class() == kClassCloseBracket && --level == 0) close = k;
        }
        if (close < 0) return "[ に対応する ] がありません";
        if (subscripts == kMaxSubscripts || compileExpression(j + 1, close) != 1) return "[]のエラー";
        ++subscripts;
        ++valueCount;
        j = close + 1;
      }
      if (j != end) return "[]のエラー";
    } else if (token.Class() != kClassName || from + 1 != end) {
      return "*変数 が見つかりません";
    }
    const int v = FindVariable(part, token.Text);
    if (v < 0) return "*変数 が見つかりません";
    TVariableEntry& entry = part->Variables[v / 2];
    if (KeyRelation(entry.Key) != kRelationOwn || KeyAttributeId(entry.Key) != 0 || !entry.Value)
      return "方程式の変数には、他の部品の変数やｼｽﾃﾑ変数は使用出来ません";
    TValData& variable = *entry.Value;
    if (!(variable.Flags & kVarDeclared)) {
      if (variable.Type != kValueReal) variable.ChangeType(kValueReal);
      // An undeclared name written without subscripts is a plain number.
      if (subscripts == 0) {
        variable.SetDimensionCount(0);
        variable.OpenLast = false;
      }
      variable.Flags |= kVarDeclared;
    } else if (variable.Type != kValueReal) {
      return "方程式の変数がdouble型でありません";
    }
    if (variable.Flags & kVarAssigned) return "方程式の変数が既に代入で使用されています";
    if (subscripts != variable.DimCount) return "方程式の変数が配列です。変数名[0]等を使用下さい";
    variable.Flags |= kVarUnknown;
    if (equation) {
      equation->Terms.push_back(static_cast<std::uint32_t>(v));
      variable.Equations.push_back(equationIndex);
    }
    return "";
  };

  for (int i = termStart; i < count && failure.Text.empty() && !finished; ++i) {
    last = i;
    const TToken& token = tokens[i];
    const TTokenClass c = token.Class();
    if (c == kClassSemicolon || (c == kClassComma && depth == 0)) {
      failure = {"式が途中で終了しています", termStart};
      break;
    }
    if (PassedOverInBrackets(c, depth)) continue;

    if (c == kClassMultiply) {
      if (coefficient || compileExpression(termStart, i) != 1) {
        failure = {"係数が見つかりません", termStart};
        break;
      }
      if (sign < 0) code.push_back(kOpNegate);
      ++valueCount;
      coefficient = true;
      variableStart = i + 1;
      continue;
    }
    if (IsPlainAssign(token) || c == kClassPlus || c == kClassMinus) {
      if (!coefficient) {
        code.push_back(kOpInteger);
        code.push_back(sign);
        ++valueCount;
      }
      std::string problem = readTermVariable(variableStart, i);
      if (!problem.empty()) {
        failure = {problem, termStart};
        break;
      }
      if (!IsPlainAssign(token)) {
        sign = c == kClassMinus ? -1 : 1;
        termStart = variableStart = i + 1;
        coefficient = false;
        continue;
      }
      // The right-hand side runs to ";", "else" or a "," outside brackets.
      int end = i + 1;
      for (int level = 0; end < count; ++end) {
        const TTokenClass e = tokens[end].Class();
        if (e == kClassSemicolon || e == kClassIf || e == kClassElse || e == kClassOpenBrace ||
            e == kClassCloseBrace)
          break;
        if (IsOpening(e)) ++level;
        else if (IsClosing(e) && level > 0) --level;
        else if (e == kClassComma && level == 0) break;
      }
      int values = 0;
      if (end < count && tokens[end].Class() == kClassComma) {
        values = compileExpression(i + 1, end);
      } else {
        TTokenList postfix;
        ToPostfix(part, tokens, postfix, i + 1);
        if (!ErrorFlag) values = GenerateCode(postfix, part, code, reads);
      }
      if (values != 1) {
        failure = {"式が途中で終了しています", termStart};
        break;
      }
      ++valueCount;
      code.push_back(kOpStoreCoefficients);
      code.push_back(equationIndex);
      // Tokens used: through the ";" (or up to "{", "}"), like a statement.
      last = end < count && (tokens[end].Class() == kClassOpenBrace || tokens[end].Class() == kClassCloseBrace)
                 ? end - 1
                 : end;
      finished = true;
      break;
    }
    if (c == kClassName || c == kClassArrayName || c == kClassInteger || c == kClassReal) continue;
    failure = {"\"" + token.Text + "\"が方程式の文法に一致しません。", termStart};
  }
  if (!finished && failure.Text.empty()) failure = {"式が途中で終了しています", termStart};

  if (equation) {
    equation->Coefficients.assign(static_cast<std::size_t>(valueCount), 0.0);
  }
  if (!failure.Text.empty()) {
    // A statement that cannot hand its values to the solver keeps no body,
    // and no record of an equation stays behind that nothing would fill.
    code.resize(bodyStart);
    reads.clear();
    if (equation) {
      for (std::uint32_t term : equation->Terms) {
        TValData& unknown = *part->Variables[term / 2].Value;
        std::erase(unknown.Equations, equationIndex);
        if (unknown.Equations.empty()) unknown.Flags &= static_cast<std::uint8_t>(~kVarUnknown);
      }
      part->Equations.pop_back();
      equation = nullptr;
    }
    AddCompileError(part, failure.Token < first ? first : failure.Token, "方程式エラー " + failure.Text);
  }
  code.push_back(kOpEnd);
  code.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) | kEndTokenBit));
  code[start + 1] = static_cast<std::int32_t>(code.size() - start) | static_cast<std::int32_t>(kEquationOrIfBit);
  if (last >= count) last = count - 1;
  return last + 1 - first;
}
