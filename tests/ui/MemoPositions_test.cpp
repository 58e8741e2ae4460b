// Positions in the statement memo: stored CR LF text against the edit's
// caret positions, line selections and the word the help looks up.

#include "ui/editors/MemoPositions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoPositions, LineEndsBecomeCrLfAndBadBytesAReplacementCharacter) {
  EXPECT_EQ(MemoTextOf("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
  EXPECT_EQ(MemoTextOf("x\xFFy"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(MemoTextOf(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(MemoPositions, CaretAndOffsetMapBothWays) {
  // "é" two bytes, one caret position; "𝑥" four bytes, two positions; the
  // CR of CR LF none.
  const std::string memo = "a\xC3\xA9\r\n\xF0\x9D\x91\xA5z";
  const struct {
    std::size_t Offset;
    int Caret;
  } places[] = {{0, 0}, {1, 1}, {3, 2}, {5, 3}, {9, 5}, {10, 6}};
  for (const auto& p : places) {
    EXPECT_EQ(CaretOfOffset(memo, p.Offset), p.Caret) << p.Offset;
    EXPECT_EQ(OffsetOfCaret(memo, p.Caret), p.Offset) << p.Caret;
  }
  // The CR itself maps to the break's position.
  EXPECT_EQ(CaretOfOffset(memo, 4), 2);
  EXPECT_EQ(OffsetOfCaret(memo, 99), memo.size());
}

TEST(MemoPositions, LineSelectionRunsToTheLineEnd) {
  const std::string memo = "a = 1;\r\nb = 2;\r\nccc = 345;\r\n";
  const struct {
    int Line, Column, Start, Length;
  } cases[] = {
      {3, 0, 14, 10}, {3, 1, 14, 10}, {3, 5, 18, 6}, {3, 99, 24, 0}, {1, 0, 0, 6}, {4, 0, 25, 0}, {5, 1, 0, -1}, {0, 1, 0, -1},
  };
  for (const auto& c : cases) {
    const TMemoSelection s = LineSelection(memo, c.Line, c.Column);
    EXPECT_EQ(s.Start, c.Start) << c.Line << "," << c.Column;
    EXPECT_EQ(s.Length, c.Length) << c.Line << "," << c.Column;
  }
}

TEST(MemoPositions, WordAtCaret) {
  const std::string memo = "y = @x + 1";
  const struct {
    int Caret, Length;
    const char* Word;
  } cases[] = {
      {4, 0, "@x"}, {5, 0, "@x"}, {6, 0, "+"}, {0, 0, "y"}, {1, 0, "="}, {10, 0, ""}, {3, 4, "@x"}, {0, 3, "y ="},
  };
  for (const auto& c : cases) EXPECT_EQ(WordAtCaret(memo, {c.Caret, c.Length}), c.Word) << c.Caret;
  // Caret positions after a line break count it once.
  EXPECT_EQ(WordAtCaret("a\r\nbc", {3, 0}), "bc");
}

}  // namespace
