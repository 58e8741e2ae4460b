// The button catalogue's ids and the conversions statements and button
// parts write pen slots with.

#include "ui/panels/ButtonCatalogue.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace {

using C = ToolButtonCode;

// The loop takes None's number as the bound, so it visits each code below None. Every such code
// must have a caption. Codes that carry an id must not share it with another code, and the id must
// look up that same code again.
TEST(ButtonCatalogue, EveryIdNamesItsOwnCodeWhateverItsCase) {
  EXPECT_EQ(ButtonIdCount(), 77);
  std::set<std::string> ids;
  for (int number = 0; number < CodeNumber(C::None); ++number) {
    const auto code = static_cast<C>(number);
    const std::string id = ButtonIdOfCode(code);
    EXPECT_FALSE(ButtonCaption(code).empty()) << number;
    // Codes without an id, such as Undo, get only the caption check.
    if (id.empty()) continue;
    EXPECT_TRUE(ids.insert(id).second) << id;
    EXPECT_EQ(ButtonCodeOfId(id), code) << id;
  }
  // Each lookup here gives the code named, whatever the case or spelling of the id.
  EXPECT_EQ(ButtonCodeOfId("REC"), C::Record);
  EXPECT_EQ(ButtonCodeOfId("PageNo"), C::PageNumber);
  EXPECT_EQ(ButtonCodeOfId("editconnctor"), C::EditConnector);
  // Undo and redo are reached by no id.
  EXPECT_EQ(ButtonCodeOfId("undo"), C::None);
  // An empty id gives None, just as an unknown one does.
  EXPECT_EQ(ButtonCodeOfId(""), C::None);
  EXPECT_EQ(ButtonIdOfCode(C::Undo), "");
  EXPECT_EQ(ButtonCaption(C::Pen2), "ペン 2 ボタン");
  EXPECT_EQ(ButtonCaption(C::None), "");
}

// The optional sign must be followed at once by digits, so "- 5" reads as 0. Reading stops at the
// first non-digit, and text with no digits gives 0. Numbers outside 32 bits are held at INT32_MAX
// or INT32_MIN.
TEST(ButtonCatalogue, AValueIsTheIntegerItStartsWith) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {{"12", 12},      {"-3", -3},  {"6 3", 6},           {"abc", 0}, {"", 0},
               {"+7x", 7},      {"- 5", 0},  {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
}

// Index 32 gives 0x0000AA and 4 gives 0x000055. Indexes below 0 read as 0 (black), and indexes
// above 63 read as 63 (white).
TEST(ButtonCatalogue, PaletteColoursComeFromTheIndexBitsAndGoBack) {
  const struct {
    std::int32_t index;
    std::int32_t colour;
  } cases[] = {{0, 0x000000},  {63, 0xFFFFFF}, {32, 0x0000AA}, {8, 0x550000},
               {3, 0x00FF00},  {4, 0x000055},  // blue level 1 below 32
               {-1, 0x000000}, {64, 0xFFFFFF}, {INT32_MIN, 0x000000}};  // held to 0-63
  for (const auto& c : cases) EXPECT_EQ(PaletteColor(c.index), c.colour) << c.index;
  // PaletteIndex must undo PaletteColor for each of the 64 indexes.
  for (std::int32_t index = 0; index < 64; ++index) EXPECT_EQ(PaletteIndex(PaletteColor(index)), index);
}

TEST(ButtonCatalogue, PenTypesAndKindsGoBothWays) {
  const struct {
    std::int32_t type;
    TPenKind kind;
    std::int32_t size;
  } cases[] = {{0, TPenKind::Pen, 1},           {1, TPenKind::Marker, 1},        {2, TPenKind::Drop, 1},
               {3, TPenKind::StraightMarker, 4}, {4, TPenKind::StraightLine, 4}, {5, TPenKind::HidingPen, 7},
               {6, TPenKind::SilhouettePen, 0}, {7, TPenKind::FigurePen, 1},     {8, TPenKind::Bucket, 0},
               {9, TPenKind::TextPen, 0},       {10, TPenKind::SilhouettePen, 0}};
  for (const auto& c : cases) {
    TPenKind kind{};
    ASSERT_TRUE(PenKindOfScriptType(c.type, kind)) << c.type;
    EXPECT_EQ(kind, c.kind) << c.type;
    EXPECT_EQ(DefaultSizeOfPenKind(kind), c.size) << c.type;
    // Types 6 and 10 both give SilhouettePen, so going back from that kind can only give 6, and
    // type 10 skips this check.
    if (c.type != 10) {
      EXPECT_EQ(ScriptTypeOfPenKind(KindNumber(kind)), c.type);
    }
  }
  // A type outside 0-10 is refused and leaves the kind it was given as it was.
  TPenKind kind = TPenKind::Marker;
  EXPECT_FALSE(PenKindOfScriptType(11, kind));
  EXPECT_FALSE(PenKindOfScriptType(-1, kind));
  EXPECT_EQ(kind, TPenKind::Marker);
  // Kind numbers give type 0 both at 0 and at 200.
  EXPECT_EQ(ScriptTypeOfPenKind(0), 0);
  EXPECT_EQ(ScriptTypeOfPenKind(200), 0);
}

}  // namespace
