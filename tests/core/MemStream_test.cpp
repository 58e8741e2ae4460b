/*
 * Tests TMemStream, a growable byte buffer with a read/write position. Typed values are written
 * and read little-endian at fixed widths. Reads past either end give zeros and still advance the
 * position. Writes past the end zero-fill the gap, and bytes before the start are dropped. String
 * records begin with a four-byte length word whose high byte selects how the rest is read.
 */
#include "core/MemStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Narrows each int to a byte, so lists can be written as plain ints.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(MemStream, TypedValuesAreLittleEndianWithExplicitWidths) {
  TMemStream stream;
  stream.WriteInt(0x01020304);
  stream.WriteBool(true);
  // -2 occupies four bytes (FE FF FF FF), which is why ReadLong fills an int32_t below.
  stream.WriteLong(-2);
  // 1.5 as an IEEE double is 3FF8 followed by six zero bytes; stored low byte first, it ends F8
  // 3F.
  stream.WriteDouble(1.5);
  EXPECT_EQ(stream.Bytes(), Bytes({4, 3, 2, 1, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));

  stream.Seek(0);
  int32_t i = 0, l = 0;
  bool b = false;
  double d = 0;
  EXPECT_EQ(stream.ReadInt(i), 4);
  stream.ReadBool(b);
  stream.ReadLong(l);
  EXPECT_EQ(stream.ReadDouble(d), 8);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_TRUE(b);
  EXPECT_EQ(l, -2);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(stream.Position, stream.Size());
}

TEST(MemStream, ReadingPastTheEndGivesZerosAndAdvances) {
  TMemStream stream(Bytes({1, 2, 3, 4, 5}));
  stream.Seek(3);
  uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
  // Returns the full count asked for even though only two bytes remained, so the position goes
  // from 3 to 9.
  EXPECT_EQ(stream.Read(buffer, 6), 6);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 6), Bytes({4, 5, 0, 0, 0, 0}));
  EXPECT_EQ(stream.Position, 9);
  int32_t value = 7;
  stream.ReadInt(value);
  EXPECT_EQ(value, 0);

  // A position before the start reads zeros for the missing part.
  stream.Seek(-2);
  // Bytes -2 and -1 read as zero, then 1 and 2 follow, giving 0x02010000 little-endian.
  stream.ReadInt(value);
  EXPECT_EQ(value, 0x02010000);
}

TEST(MemStream, WritingPastTheEndFillsTheGapWithZeros) {
  TMemStream stream;
  stream.Seek(3);
  stream.WriteBool(true);
  EXPECT_EQ(stream.Bytes(), Bytes({0, 0, 0, 1}));
  stream.Seek(-1);
  stream.WriteInt(0x0A0B0C0D);  // the byte before the start is dropped
  EXPECT_EQ(stream.Bytes(), Bytes({0x0C, 0x0B, 0x0A, 1}));
}

TEST(MemStream, StringRecordsOfEveryForm) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string text;
    int32_t consumed;
  } cases[] = {
      {"empty", Bytes({0, 0, 0, 0, 'x'}), "", 4},
      {"UTF-8", Bytes({3, 0, 0, 0, 'a', 'b', 'c', 'x'}), "abc", 7},
      {"UTF-16", Bytes({4, 0, 0, 0x40, 0x42, 0x30, 'b', 0, 'x'}), "あb", 8},
      {"UTF-16 surrogate pair", Bytes({4, 0, 0, 0x40, 0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80", 8},
      {"UTF-16 lone surrogate", Bytes({2, 0, 0, 0x40, 0x3D, 0xD8}), "\xEF\xBF\xBD", 6},
      {"length word 0x01000000", Bytes({0, 0, 0, 1, 'a', 'b'}), "", 4},
      {"scrambled form is passed over", Bytes({2, 0, 0, 0x80, 0x11, 0x22, 'x'}), "", 6},
      {"scrambled count too large", Bytes({0, 0, 0x10, 0x80, 'x'}), "", 4},
  };
  // A zero high byte means a UTF-8 byte count; 0x40 means UTF-16, where the count is in bytes, so
  // 4 covers two units.
  for (const auto& c : cases) {
    TMemStream stream(c.bytes);
    EXPECT_EQ(stream.ReadString(), c.text) << c.what;
    EXPECT_EQ(stream.Position, c.consumed) << c.what;
  }
}

TEST(MemStream, DamagedLengthReadsOnlyWhatIsThere) {
  // 16 MB announced, two bytes present.
  TMemStream stream(Bytes({0xFF, 0xFF, 0xFF, 0x00, 'h', 'i'}));
  EXPECT_EQ(stream.ReadString(), "hi");
  // The position advances by the announced length, not by what was read, so the next record lies
  // past the end and reads empty.
  EXPECT_EQ(stream.Position, 4 + 0xFFFFFF);
  EXPECT_EQ(stream.ReadString(), "");
}

TEST(MemStream, WrittenStringReadsBack) {
  TMemStream stream;
  stream.WriteString("ページ 1");
  stream.WriteString("");
  stream.Seek(0);
  EXPECT_EQ(stream.ReadString(), "ページ 1");
  EXPECT_EQ(stream.ReadString(), "");
  EXPECT_EQ(stream.Position, stream.Size());
}

}  // namespace
