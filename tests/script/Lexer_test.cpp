/*
 * Exercises TLexer::Split, which turns script text into classed tokens, optionally fills one byte
 * position per token, and returns messages that point at tokens by index. It also exercises
 * TLexerPieces, which lexes a text in pieces. Lex reduces tokens to text and class pairs so whole
 * token lists can be compared with one EXPECT_EQ. The piece test joins every piece's tokens,
 * positions and messages and checks that the result equals one Split of the whole text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "script/Lexer.h"

namespace {

using TExpected = std::vector<std::pair<std::string, int>>;

// Passing nullptr as the positions argument means no positions are collected, and Split's returned
// messages are dropped, so only text and class are compared.
TExpected Lex(const std::string& text) {
  TTokenList tokens;
  TLexer::Split(text, tokens, nullptr);
  TExpected out;
  for (const TToken& token : tokens) out.emplace_back(token.Text, token.Class());
  return out;
}

struct TCase {
  const char* Text;
  TExpected Tokens;
};

TEST(Lexer, TokenTable) {
  const TCase cases[] = {
      {"a<<=2", {{"a", kClassName}, {"<<=", kClassCompound}, {"2", kClassInteger}}},
      {"a<=b", {{"a", kClassName}, {"<=", kClassLessEqual}, {"b", kClassName}}},
      {"a=-b", {{"a", kClassName}, {"=", kClassAssign}, {"-", kClassPrefixMinus}, {"b", kClassName}}},
      {"a-b", {{"a", kClassName}, {"-", kClassMinus}, {"b", kClassName}}},
      {"x=+=1", {{"x", kClassName}, {"=+=", kClassCompound}, {"1", kClassInteger}}},
      {"x=+1", {{"x", kClassName}, {"=", kClassAssign}, {"+", kClassPrefixPlus}, {"1", kClassInteger}}},
      {"x=^=y", {{"x", kClassName}, {"=^=", kClassCompound}, {"y", kClassName}}},
      {"a==b!=c", {{"a", kClassName}, {"==", kClassEqual}, {"b", kClassName}, {"!=", kClassNotEqual}, {"c", kClassName}}},
      {"a!!b", {{"a", kClassName}, {"!!", kClassConcat}, {"b", kClassName}}},
      {"a++b", {{"a", kClassName}, {"+", kClassPlus}, {"+", kClassPrefixPlus}, {"b", kClassName}}},
      {"x#=1", {{"x", kClassName}, {"#=", kClassAssign}, {"1", kClassInteger}}},
      {"1.5E-3", {{"1.5E-3", kClassReal}}},
      {"2E+8", {{"2E+8", kClassReal}}},
      {"1e5", {{"1e5", kClassReal}}},
      {".5", {{".5", kClassReal}}},
      {"0x1e+5", {{"0x1e", kClassInteger}, {"+", kClassPlus}, {"5", kClassInteger}}},
      {"12 0x1F", {{"12", kClassInteger}, {"0x1F", kClassInteger}}},
      {"2147483647 2147483648", {{"2147483647", kClassInteger}, {"2147483648", kClassReal}}},
      {"1@x", {{"1@x", kClassName}}},
      {"Sin (x)", {{"Sin", kClassBuiltin}, {"(", kClassOpenParen}, {"x", kClassName}, {")", kClassCloseParen}}},
      {"Sin[2]", {{"Sin", kClassName}, {"[", kClassOpenBracket}, {"2", kClassInteger}, {"]", kClassCloseBracket}}},
      {"Sin", {{"Sin", kClassName}}},
      {"f(1)", {{"f", kClassCallName}, {"(", kClassOpenParen}, {"1", kClassInteger}, {")", kClassCloseParen}}},
      {"child@Set(1)", {{"child@Set", kClassPartFunction}, {"(", kClassOpenParen}, {"1", kClassInteger}, {")", kClassCloseParen}}},
      {"@sib@Set", {{"@sib@Set", kClassName}}},
      {"@x", {{"@x", kClassName}}},
      {"\"a\\x41\\q\\xZZb\"", {{"aAqb", kClassString}}},
      {"\"if\"", {{"if", kClassString}}},
      {"\"\\n\\t\\\"\\\\\"", {{"\n\t\"\\", kClassString}}},
      {"a/* x /* y */ z */b", {{"a", kClassName}, {"b", kClassName}}},
      {"a /* /* */ b", {{"a", kClassName}}},
      {"a // c\nb", {{"a", kClassName}, {"b", kClassName}}},
      {"x ? a : b", {{"x", kClassName}, {"?", kClassQuestion}, {"a", kClassName}, {":", kClassColon}, {"b", kClassName}}},
      {"s[2:5]", {{"s", kClassName}, {"[", kClassOpenBracket}, {"2", kClassInteger}, {":", kClassRange}, {"5", kClassInteger}, {"]", kClassCloseBracket}}},
      {"s[:5]", {{"s", kClassName}, {"[", kClassOpenBracket}, {"", kClassString}, {":", kClassRange}, {"5", kClassInteger}, {"]", kClassCloseBracket}}},
      {"s[2:]", {{"s", kClassName}, {"[", kClassOpenBracket}, {"2", kClassInteger}, {":", kClassRange}, {"", kClassString}, {"]", kClassCloseBracket}}},
      {"a:b", {{"a", kClassName}, {":", kClassColon}, {"b", kClassName}}},
      {"c ??? a : b", {{"c", kClassName}, {"?", kClassQuestion}, {"??", kClassPrefixPrint}, {"a", kClassName}, {":", kClassColon}, {"b", kClassName}}},
      {"", {}},
      {"   \n\t ", {}},
  };
  // Streaming the input text after the check makes a failing case name its input.
  for (const TCase& c : cases) EXPECT_EQ(Lex(c.Text), c.Tokens) << c.Text;
}

TEST(Lexer, PositionsAreOneBasedBytesAndInsertedTokensRepeatTheirNeighbour) {
  TTokenList tokens;
  std::vector<int> positions;
  // "あ" is three bytes in UTF-8, so "=" sits at byte 5, "s" at 7 and "[" at 8. The empty token
  // inserted before ":" takes the colon's position 9, so 9 appears twice, followed by "5" at 10
  // and "]" at 11.
  TLexer::Split("あ = s[:5]", tokens, &positions);
  // The eight tokens include the inserted empty string.
  ASSERT_EQ(tokens.size(), 8u);
  EXPECT_EQ(positions, (std::vector<int>{1, 5, 7, 8, 9, 9, 10, 11}));
}

TEST(Lexer, UnclosedStringGivesItsTokenAndMessage) {
  TTokenList tokens;
  // The messages come back as Split's return value. TokenIndex 2 is the third token, the unclosed
  // string.
  const auto messages = TLexer::Split("a = \"abc", tokens, nullptr);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[2].Text, "abc");
  EXPECT_EQ(tokens[2].Class(), kClassString);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].TokenIndex, 2);
  EXPECT_EQ(messages[0].Message, "文字列が\"で閉じていません。");
  // The same string closed with a quote produces no message.
  EXPECT_TRUE(TLexer::Split("a = \"abc\"", tokens, nullptr).empty());
}

TEST(Lexer, MessageFollowsItsTokenPastInsertedLiterals) {
  TTokenList tokens;
  // The tokens are s, [, the inserted empty string, :, 1, ], = and x. The message must therefore
  // index 7, which counts the inserted token.
  const auto messages = TLexer::Split("s[:1] = \"x", tokens, nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(tokens[static_cast<std::size_t>(messages[0].TokenIndex)].Text, "x");
}

TEST(Lexer, TrailingBackslashAndShortHexEscapeStay) {
  // A backslash at the end of the text stays in the string as a backslash. "\x" followed by only
  // one hex digit is not decoded and leaves "x4".
  EXPECT_EQ(Lex("\"a\\"), (TExpected{{"a\\", kClassString}}));
  EXPECT_EQ(Lex("\"\\x4"), (TExpected{{"x4", kClassString}}));
}

TEST(Lexer, JapaneseCharactersAreWordCharacters) {
  EXPECT_EQ(Lex("速さ=距離/時間"), (TExpected{{"速さ", kClassName}, {"=", kClassAssign}, {"距離", kClassName}, {"/", kClassDivide}, {"時間", kClassName}}));
}

}  // namespace

namespace {

// A text read a piece at a time gives the tokens, positions and messages of
// the whole text read at once, however small the pieces; a piece ends only
// after a ";" outside brackets.
TEST(LexerPieces, PiecesGiveWhatTheWholeTextGives) {
  // The semicolons sit inside parentheses, brackets, strings and comments, to test where a piece
  // may end. The last text is empty, so Next must yield no piece at all.
  const char* texts[] = {
      "a/b/@x=1;#5;a/b/@y=-2.5;\r\n",
      "f(a;b);x=[1;2];y=3;",
      "s=\"a;b\";t=\"unclosed;",
      "/* ; */ a=1; // ; b=2\r\nc=3;",
      "x=s[:2];y=s[1:];",
      "",
  };
  for (const char* text : texts) {
    // Each text is run with three values of least. Only with 1 is every piece but the last
    // required to end at ";".
    for (std::size_t least : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
      SCOPED_TRACE(std::string(text) + " / " + std::to_string(least));
      TTokenList whole;
      std::vector<int> positions;
      const std::vector<TLexMessage> messages = TLexer::Split(text, whole, &positions);
      TLexerPieces pieces(text);
      TExpected got;
      std::vector<int> gotPositions;
      std::vector<int> gotMessages;
      // First() must equal the number of tokens gathered so far, which makes it the whole-text
      // index of the piece's first token.
      while (pieces.Next(least)) {
        EXPECT_EQ(pieces.First(), got.size());
        const TTokenList& tokens = pieces.Tokens();
        ASSERT_FALSE(tokens.empty());
        // The check is skipped for the last piece, which may end without ";".
        if (least == 1 && got.size() + tokens.size() < whole.size()) {
          EXPECT_EQ(tokens.back().Text, ";");
        }
        for (const TToken& token : tokens) got.emplace_back(token.Text, token.Class());
        gotPositions.insert(gotPositions.end(), pieces.Positions().begin(), pieces.Positions().end());
        // Message indices are relative to their piece, so adding First() turns them into
        // whole-text indices comparable with Split's.
        for (const TLexMessage& message : pieces.Messages())
          gotMessages.push_back(static_cast<int>(pieces.First()) + message.TokenIndex);
      }
      TExpected expected;
      for (const TToken& token : whole) expected.emplace_back(token.Text, token.Class());
      EXPECT_EQ(got, expected);
      EXPECT_EQ(gotPositions, positions);
      std::vector<int> expectedMessages;
      for (const TLexMessage& message : messages) expectedMessages.push_back(message.TokenIndex);
      EXPECT_EQ(gotMessages, expectedMessages);
    }
  }
}

}  // namespace
