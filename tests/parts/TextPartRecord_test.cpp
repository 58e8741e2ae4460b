// The "!0" record of text parts.

#include "parts/TextPartRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/ScratchStreams.h"

namespace {

void Int(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The record up to the mask, as the layout fixes it: RTF "{x}", vertical,
// spacing word 0xFFFE0003, auto-size 0, grey 1, reserved 7, 50 points,
// colour 0x123456, bold, upright, right-aligned and underlined.
std::vector<std::uint8_t> Head(std::int32_t rtfLength, const std::string& rtf) {
  std::vector<std::uint8_t> b;
  Int(b, static_cast<std::uint32_t>(rtfLength));
  b.insert(b.end(), rtf.begin(), rtf.end());
  b.push_back(1);
  Int(b, 0xFFFE0003);
  b.insert(b.end(), {0, 1, 7});
  Int(b, 50);
  Int(b, 0x123456);
  b.insert(b.end(), {1, 0});
  Int(b, 2 | 0x100);
  return b;
}

// A frame record: background word, part name, colour, kind, width, four
// margins, two colours, shadow distance and colour.
void Record(std::vector<std::uint8_t>& b, std::uint32_t seed) {
  Int(b, 0xFF000002 + seed);
  const std::string name = "Bg" + std::to_string(seed);
  Int(b, static_cast<std::uint32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  for (std::uint32_t i = 0; i < 11; ++i) Int(b, seed * 100 + i);
}

TEST(TextPartRecord, ReadsTheFieldsAndWritesTheSameBytes) {
  for (const int mask : {0, 1, 2, 3}) {
    std::vector<std::uint8_t> bytes = Head(3, "{x}");
    Int(bytes, static_cast<std::uint32_t>(mask));
    if (mask & 1) Record(bytes, 1);
    if (mask & 2) Record(bytes, 2);
    if (mask & 1) Int(bytes, 11);
    if (mask & 2) Int(bytes, 22);

    TScratchStreams streams;
    TTextPartSettings s;
    ReadTextPartRecord(streams.New(bytes), s);
    EXPECT_EQ(s.RtfBytes, "{x}");
    EXPECT_EQ(s.Vertical, 1);
    EXPECT_EQ(s.LineSpacing, 3);
    EXPECT_EQ(s.CharSpacing, -2);
    EXPECT_EQ(s.AutoSize, 0);
    EXPECT_EQ(s.GrayEditorBackground, 1);
    EXPECT_EQ(s.Reserved, 7);
    EXPECT_EQ(s.FontSize, 50);
    EXPECT_EQ(s.TextColor, 0x123456);
    EXPECT_EQ(s.Bold, 1);
    EXPECT_EQ(s.Italic, 0);
    EXPECT_EQ(s.Alignment, 2);
    EXPECT_EQ(s.Underline, 1);
    EXPECT_EQ(s.StrikeOut, 0);
    ASSERT_EQ(s.Page0Decoration != nullptr, (mask & 1) != 0);
    ASSERT_EQ(s.OtherPagesDecoration != nullptr, (mask & 2) != 0);
    if (s.Page0Decoration) {
      EXPECT_EQ(s.Page0Decoration->Background, 0xFF000003u);
      EXPECT_EQ(s.Page0Decoration->BackgroundPartName, "Bg1");
      EXPECT_EQ(s.Page0Decoration->BackgroundColor, 100u);
      EXPECT_EQ(s.Page0Decoration->FrameType, 101);
      EXPECT_EQ(s.Page0Decoration->MarginBottom, 106);
      EXPECT_EQ(s.Page0Decoration->ShadowColor, 110u);
      EXPECT_EQ(s.Page0Decoration->CornerRadius, 11);
    }
    if (s.OtherPagesDecoration) {
      EXPECT_EQ(s.OtherPagesDecoration->CornerRadius, 22);
    }

    TVFile& written = streams.New();
    WriteTextPartRecord(written, s);
    EXPECT_EQ(TScratchStreams::Bytes(written), bytes) << "mask " << mask;
  }
}

TEST(TextPartRecord, RtfLengthsOutsideTheRangeReadAsNone) {
  struct TCase {
    const char* what;
    std::int32_t length;
    bool damaged;
  } cases[] = {
      {"zero", 0, false},
      {"negative", -4, false},
      {"beyond the limit", kMaxRtfLength + 1, false},
      {"beyond the stream", 500, true},
  };
  for (const TCase& c : cases) {
    // The fields follow the length directly.
    std::vector<std::uint8_t> bytes = Head(c.length, "");
    Int(bytes, 0);
    TScratchStreams streams;
    TTextPartSettings s;
    ReadTextPartRecord(streams.New(bytes), s);
    EXPECT_TRUE(s.RtfBytes.empty()) << c.what;
    // A damaged record gives the defaults for everything.
    EXPECT_EQ(s.Vertical, c.damaged ? 0 : 1) << c.what;
    EXPECT_EQ(s.AutoSize, c.damaged ? 1 : 0) << c.what;
    EXPECT_EQ(s.TextColor, c.damaged ? 0 : 0x123456) << c.what;
  }
}

TEST(TextPartRecord, AShortStreamKeepsTheDefaultsOfWhatIsMissing) {
  std::vector<std::uint8_t> bytes = Head(0, "");
  bytes.resize(9);  // length, vertical, spacing word
  TScratchStreams streams;
  TTextPartSettings s;
  ReadTextPartRecord(streams.New(bytes), s);
  EXPECT_EQ(s.Vertical, 1);
  EXPECT_EQ(s.LineSpacing, 3);
  EXPECT_EQ(s.AutoSize, 1);
  EXPECT_EQ(s.FontSize, 50);
  EXPECT_EQ(s.GrayEditorBackground, 1);

  // A record whose name is longer than the stream: the name is skipped and
  // the rest keeps its defaults.
  std::vector<std::uint8_t> cut = Head(0, "");
  Int(cut, 1);
  Int(cut, 0xFF000001);
  Int(cut, 1000);
  TTextPartSettings t;
  ReadTextPartRecord(streams.New(cut), t);
  ASSERT_NE(t.Page0Decoration, nullptr);
  EXPECT_EQ(t.Page0Decoration->Background, 0xFF000001u);
  EXPECT_EQ(t.Page0Decoration->BackgroundPartName, "");
  EXPECT_EQ(t.Page0Decoration->FrameWidth, 3);
}

}  // namespace
