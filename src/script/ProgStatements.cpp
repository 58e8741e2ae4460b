// The statement walk: statement boundaries, plain blocks, if/else blocks with
// their hidden condition variables, and the frame of words around each body.

#include <memory>
#include <string>
#include <vector>

#include "core/TextRules.h"
#include "model/Obj.h"
#include "script/Code.h"
#include "script/Prog.h"
#include "model/ValData.h"

namespace {

constexpr std::int32_t kPlainBlock = -2;
constexpr std::int32_t kBottom = -1;
// A statement's length must fit the length field of its word 1.
constexpr std::size_t kMaxStatementWords = kLengthMask;

bool Is(const TTokenList& tokens, int i, TTokenClass c) {
  return i >= 0 && i < static_cast<int>(tokens.size()) && tokens[i].Class() == c;
}

// The text that names an if condition's hidden variable: the tokens from "("
// to ")" joined without blanks, string literals written back in quotes.
std::string ConditionText(const TTokenList& tokens, int open, int close) {
  std::string text;
  for (int i = open; i <= close; ++i) {
    if (tokens[i].Class() == kClassString) text += "\"" + EscapeText(tokens[i].Text) + "\"";
    else text += tokens[i].Text;
  }
  return text;
}

// The ")" that closes the "(" at `open`, -1 when none does.
int MatchingParen(const TTokenList& tokens, int open) {
  int depth = 0;
  for (int i = open; i < static_cast<int>(tokens.size()); ++i) {
    if (tokens[i].Class() == kClassOpenParen) ++depth;
    else if (tokens[i].Class() == kClassCloseParen && --depth == 0) return i;
  }
  return -1;
}

// The variable-list index of the hidden variable of a condition, created as
// a one-element integer variable when the part has none yet.
int IfVariable(TObj* part, const std::string& text) {
  for (std::size_t k = 0; k < part->Variables.size(); ++k) {
    const TVariableEntry& entry = part->Variables[k];
    if (entry.Value && KeyRelation(entry.Key) == kRelationOwn && EqualNoCase(entry.Name, text))
      return static_cast<int>(2 * k);
  }
  TVariableEntry entry;
  entry.Name = text;
  entry.Key = kIfVariableKey;
  entry.Value = std::make_unique<TValData>(part);
  entry.Value->SetDimensionCount(1);
  entry.Value->ChangeType(kValueInteger);
  part->Variables.push_back(std::move(entry));
  return static_cast<int>(2 * (part->Variables.size() - 1));
}

}  // namespace

int TProgF::CompileStatement(TObj* part, TTokenList& tokens, std::vector<int>& reads, int first,
                             const std::vector<std::int32_t>* prefix) {
  std::vector<std::int32_t>& code = part->Code;
  const std::size_t start = code.size();
  code.push_back(kOpBegin);
  code.push_back(0);
  if (prefix) code.insert(code.end(), prefix->begin(), prefix->end());

  const std::size_t bodyStart = code.size();
  TTokenList postfix;
  const int used = ToPostfix(part, tokens, postfix, first);
  if (!ErrorFlag) {
    const int values = GenerateCode(postfix, part, code, reads);
    if (ErrorFlag) {
      // A body that broke off is dropped: the statement keeps its frame only.
      code.resize(bodyStart);
      reads.clear();
    } else if (values > 0) {
      code.push_back(kOpDrop);
      code.push_back(values);
    } else if (values < 0) {
      AddCompileError(part, 0, "不明なエラーが発生しました。");
    }
  }
  if (code.size() - start + 2 > kMaxStatementWords) {
    // Longer than word 1 can say: keep the frame only.
    AddCompileError(part, first, "計算が複雑すぎます。");
    code.resize(bodyStart);
    reads.clear();
  }
  code.push_back(kOpEnd);
  code.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) | kEndTokenBit));
  code[start + 1] = static_cast<std::int32_t>(code.size() - start);
  return used;
}

void TProgF::CompileStatements(TObj* part, TTokenList& tokens) {
  const TVocabulary& vocabulary = TVocabulary::Get();
  const int count = static_cast<int>(tokens.size());
  // Bottom -1; -2 a plain block; an if block's hidden variable, with
  // kElseBranchBit once its else branch began.
  std::vector<std::int32_t> blocks{kBottom};
  std::vector<int> reads;

  // After a statement or "}": an if block ends unless "else" follows.
  auto endIfBlock = [&](int next) {
    if (blocks.back() >= 0 && !Is(tokens, next, kClassElse)) blocks.pop_back();
  };

  int i = 0;
  while (i < count) {
    const TTokenClass c = tokens[i].Class();
    if (c == kClassOpenBrace) {
      blocks.push_back(kPlainBlock);
      ++i;
      continue;
    }
    if (c == kClassCloseBrace) {
      if (blocks.size() == 1 || blocks.back() >= 0) AddCompileError(part, i, "{} の数が一致していません。");
      else blocks.pop_back();
      ++i;
      endIfBlock(i);
      continue;
    }
    if (c == kClassIf) {
      const int open = i + 1;
      const int close = Is(tokens, open, kClassOpenParen) && open < count - 1 ? MatchingParen(tokens, open) : -1;
      if (close < 0 || close == count - 1) {
        AddCompileError(part, open, "if()内の式が正しくありません。");
        ++i;
        continue;
      }
      const int v = IfVariable(part, ConditionText(tokens, open, close));
      blocks.push_back(v);

      // The condition compiles as a statement of its own, ended at the ")".
      TToken setAside = tokens[close + 1];
      tokens[close + 1] = TToken{";", &vocabulary.Entry(kClassSemicolon)};
      const std::size_t position = part->Code.size();
      reads.clear();
      CompileStatement(part, tokens, reads, open, nullptr);
      std::vector<std::int32_t>& code = part->Code;
      code.resize(code.size() - 2);
      code.push_back(kOpStoreIfCondition);
      code.push_back(v);
      code.push_back(kOpEnd);
      code.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(open) | kEndTokenBit));
      code[position + 1] += 2;
      RegisterTriggers(reads, part, static_cast<int>(position));
      tokens[close + 1] = std::move(setAside);

      if (!Is(tokens, close + 1, kClassOpenBrace)) AddCompileError(part, close, "if()の後には、{文} が必要です。");
      i = close + 1;
      continue;
    }
    if (c == kClassElse) {
      if (blocks.back() >= 0) {
        blocks.back() |= static_cast<std::int32_t>(kElseBranchBit);
        if (!Is(tokens, i + 1, kClassOpenBrace)) AddCompileError(part, i, "else の後には、{文} が必要です。");
      } else {
        AddCompileError(part, i, "else に対応するifが見つかりません。");
      }
      ++i;
      continue;
    }

    // A statement: inside if/else blocks it carries their conditions and
    // reruns when one of them changes.
    std::vector<std::int32_t> prefix;
    reads.clear();
    for (std::int32_t block : blocks) {
      if (block < 0) continue;
      prefix.push_back(block);
      reads.push_back(block & 0xFFFF);
    }
    if (!prefix.empty()) {
      prefix.insert(prefix.begin(), {kOpConditionPrefix, static_cast<std::int32_t>(prefix.size())});
    }
    const std::vector<std::int32_t>* withPrefix = prefix.empty() ? nullptr : &prefix;
    const std::size_t position = part->Code.size();
    const int used = IsEquationStatement(tokens, i) ? CompileEquation(part, tokens, reads, i, withPrefix, true)
                                                    : CompileStatement(part, tokens, reads, i, withPrefix);
    RegisterTriggers(reads, part, static_cast<int>(position));
    i += used > 0 ? used : 1;
    endIfBlock(i);
  }
  if (blocks.size() > 1) AddCompileError(part, count - 1, "{} の数が一致していません。");
}
