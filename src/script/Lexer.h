#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/Vocabulary.h"

// One token: its text as written (a string literal's text without quotes and
// with its escapes resolved) and its entry of the token table.
struct TToken {
  std::string Text;
  const TTokenEntry* Entry = nullptr;

  TTokenClass Class() const { return Entry->Class; }
};
using TTokenList = std::vector<TToken>;

// A message of the lexer: the token it concerns, that token's byte length.
struct TLexMessage {
  int TokenIndex = 0;
  int TokenLength = 0;
  std::string Message;
};

// Splits statement text into tokens: scanning with the joining and number
// rules, classification by the token table, then the passes that tell prefix
// from infix signs, calls from names and ranges from conditional colons.
class TLexer {
 public:
  // Appends the tokens of `text` (and the 1-based byte position where each
  // starts, when `positions` is given). Returns the messages found.
  static std::vector<TLexMessage> Split(std::string_view text, TTokenList& tokens, std::vector<int>* positions);

  static bool IsSeparator(unsigned char c);
};

// The message for a string literal that the text ends inside.
extern const char* const kUnclosedStringMessage;
