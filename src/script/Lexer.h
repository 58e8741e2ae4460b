#pragma once

#include <memory>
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

// Splits a long text a piece at a time, each piece ending after a ";"
// outside brackets, so that a text of a million statements never holds all
// its tokens at once. Each piece is resolved as Split resolves a text.
class TLexerPieces {
 public:
  explicit TLexerPieces(std::string_view text);
  ~TLexerPieces();
  TLexerPieces(const TLexerPieces&) = delete;
  TLexerPieces& operator=(const TLexerPieces&) = delete;

  // The next piece, of at least leastTokens tokens where the text allows;
  // false when no token is left.
  bool Next(std::size_t leastTokens);
  // The piece's tokens, their 1-based byte positions in the whole text, and
  // the messages found in it (token indices within the piece).
  const TTokenList& Tokens() const;
  const std::vector<int>& Positions() const;
  const std::vector<TLexMessage>& Messages() const;
  // How many tokens came before the piece.
  std::size_t First() const { return first; }

 private:
  struct TState;
  std::unique_ptr<TState> state;
  std::size_t first = 0;
};

// The message for a string literal that the text ends inside.
extern const char* const kUnclosedStringMessage;
