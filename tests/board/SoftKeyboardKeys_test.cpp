// The on-screen keyboard's editing rules, its key grid and its placement
// beside the table it types into.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/SoftKeyboardKeys.h"

namespace {

// One typing case: the cell's text when the keyboard opens, the keys pressed in order, and the
// text expected at the end; the name labels a failure.
struct TTyping {
  const char* name;
  std::string before;
  std::vector<std::string> keys;
  std::string after;
};

// As the cases show, the first key since opening decides whether the old text goes: a first digit
// replaces "42" outright, while a first back key edits it to "4" and the next digit makes "43".
TEST(ApplySoftKey, KeysEditTheCellFromTheFirstKeySinceOpening) {
  const std::vector<TTyping> cases = {
      {"first digit replaces the old text", "42", {"7"}, "7"},
      {"back as first key edits the old text", "42", {"≪", "3"}, "43"},
      {"back removes a whole kana", "あい", {"≪", "≪"}, ""},
      {"back on an empty cell", "", {"≪"}, ""},
      {"voiced mark turns ka into ga", "", {"か", "〝"}, "が"},
      {"voiced mark turns ho into bo", "", {"ほ", "〝"}, "ぼ"},
      {"semi-voiced mark turns ha into pa", "", {"は", "°"}, "ぱ"},
      {"voiced mark leaves a", "", {"あ", "〝"}, "あ"},
      {"semi-voiced mark leaves ka", "", {"か", "°"}, "か"},
      {"a voiced kana is not voiced again", "", {"か", "〝", "〝"}, "が"},
      {"minus then point", "9", {"-", "1", "-", "5"}, "-1.5"},
      {"minus after a blank text", "", {" ", "-"}, " -"},
      {"ideographic space is typed", "", {"あ", "\u3000"}, "あ\u3000"},
  };
  // Each case starts again from its own text with the first-key flag set, so only the first key of
  // each case is told it is first.
  for (const TTyping& c : cases) {
    std::string text = c.before;
    bool first = true;
    for (const std::string& key : c.keys) {
      text = ApplySoftKey(text, key, first);
      first = false;
    }
    EXPECT_EQ(text, c.after) << c.name;
  }
}

TEST(SoftKeyIndexAt, TheGridOfBothKeyboards) {
  const TSoftKeyboardLayout& pad = NumericPadLayout();
  // A 36 x 48 pad makes three columns and four rows of 12-pixel keys, numbered along rows: (112,
  // 236) is column 12 / 12 = 1, row 36 / 12 = 3, so index 3 * 3 + 1 = 10.
  const TRect padBounds{100, 200, 100 + 36, 200 + 48};  // keys of 12 pixels
  EXPECT_EQ(SoftKeyIndexAt(pad, padBounds, 100, 200), 0);
  EXPECT_EQ(SoftKeyIndexAt(pad, padBounds, 135, 200), 2);
  EXPECT_EQ(SoftKeyIndexAt(pad, padBounds, 112, 236), 10);
  EXPECT_EQ(pad.Typed[10], "0");
  EXPECT_EQ(pad.Shown[10], "０");
  EXPECT_EQ(pad.Typed[11], "-");
  // The right edge at 136 is already outside, like 99 left of the pad, so the bounds are half-open
  // and a miss gives -1.
  EXPECT_EQ(SoftKeyIndexAt(pad, padBounds, 136, 200), -1);
  EXPECT_EQ(SoftKeyIndexAt(pad, padBounds, 99, 210), -1);
  const TSoftKeyboardLayout& kana = KanaLayout();
  // Eleven columns and five rows of 20-pixel keys; (205, 5) is the last column of the top row, and
  // a y of 4 * 20 + 19 = 99 is still the bottom row.
  const TRect kanaBounds{0, 0, 11 * 20, 5 * 20};
  EXPECT_EQ(kana.Shown[SoftKeyIndexAt(kana, kanaBounds, 10 * 20 + 5, 5)], "あ");
  EXPECT_EQ(kana.Shown[SoftKeyIndexAt(kana, kanaBounds, 3 * 20 + 5, 3 * 20 + 5)], "〝");
  EXPECT_EQ(kana.Shown[SoftKeyIndexAt(kana, kanaBounds, 3 * 20 + 5, 4 * 20 + 19)], "°");
  EXPECT_EQ(kana.Shown[SoftKeyIndexAt(kana, kanaBounds, 5, 4 * 20 + 5)], "≪");
}

struct TPlacement {
  const char* name;
  TRect part;
  TRect expected;
};

TEST(PlaceSoftKeyboard, BesideTheTableWhereThereIsRoom) {
  // A 60 x 40 keyboard with keys of 12 on a 400 x 300 picture.
  const std::vector<TPlacement> cases = {
      {"wide table: below, shifted by a key", {50, 50, 200, 100}, {62, 100, 122, 140}},
      {"wide table near the bottom: above", {50, 220, 200, 270}, {62, 180, 122, 220}},
      {"wide table filling the height: at the bottom", {50, 20, 400, 280}, {62, 260, 122, 300}},
      {"wide table at the right edge: clamped", {380, 50, 500, 100}, {340, 100, 400, 140}},
      {"tall table: to its right", {50, 50, 100, 200}, {100, 62, 160, 102}},
      {"tall table near the right edge: to its left", {300, 50, 360, 200}, {240, 62, 300, 102}},
      {"tall table filling the width: at the right edge", {30, 0, 380, 400}, {340, 12, 400, 52}},
      {"tall table at the bottom: clamped", {50, 280, 100, 400}, {100, 260, 160, 300}},
  };
  // Traced from the cases: a table wider than tall gets the keyboard below it, moved right by one
  // key (50 + 12 = 62). When 270 + 40 passes 300 it goes above instead (220 - 40 = 180). When
  // neither fits it sits at the bottom (260). A left of 392 would overrun 400, so it is pulled
  // back to 340. A taller table gets it to the right, moved down one key (62). When 360 + 60
  // passes 400 it goes to the left (240). When neither side fits it goes to the right edge. A top
  // of 292 + 40 would pass 300, so it is pulled up to 260.
  for (const TPlacement& c : cases) EXPECT_EQ(PlaceSoftKeyboard(c.part, 60, 40, 12, 400, 300), c.expected) << c.name;
}

}  // namespace
