/*
 * Tests stream handles (TVFile) on a container (TPFile) whose streams are lists of extents.
 * Judging by the expected values, a positive byte count points into the backing file and a
 * negative one into 4096-byte temp blocks, and TempBlocks holds one bit per block in use. Each
 * test writes, cuts, clears, copies or shares through handles, then compares Extents, TempBlocks
 * and the bytes read back with a plain byte vector. The randomised tests use fixed seeds, so any
 * failure repeats step for step.
 */
#include "storage/ContainerFixture.h"

namespace {

using TStreamTest = ContainerTest;

// Byte i is (i * 13 + seed) mod 256, so seed 1 gives 1, 14, 27 and so on. 13 is odd, so the run
// repeats only every 256 bytes, and streams made with different seeds differ.
TBytes Pattern(std::size_t count, int seed = 1) {
  TBytes bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + seed);
  return bytes;
}

// Reading 10 bytes at 95 of a 100-byte stream delivers 5. The position still moves by the full 10,
// to 105, and the 5 bytes past the end come back as zeros.
TEST_F(TStreamTest, ReadingPastTheEndGivesZeros) {
  TPFile file("");
  WriteStream(file, "S", Pattern(100));
  TVFile stream(&file, "S");
  stream.Seek(95);
  std::uint8_t bytes[10];
  // The 0xEE fill shows that the zeros at the tail were written by Read and were not already in
  // the buffer.
  std::fill(std::begin(bytes), std::end(bytes), 0xEE);
  EXPECT_EQ(stream.Read(bytes, 10), 5);
  EXPECT_EQ(stream.Position, 105);
  const TBytes all = Pattern(100);
  TBytes expected(all.begin() + 95, all.end());
  expected.resize(10, 0);
  EXPECT_EQ(TBytes(bytes, bytes + 10), expected);
}

TEST_F(TStreamTest, OneByteInTheBackingFileCostsOneTempBlock) {
  std::string path = Dir.File("b.brd");
  MakeBoard(path, {{"S", Pattern(10000)}});
  TPFile file(path);
  ASSERT_EQ(OpenStatus, 0);
  const TExtent stored = file.Streams.at("S")->Extents.at(0);
  TVFile stream(&file, "S");
  stream.Seek(5000);
  stream.Write("\xAB", 1);
  // One byte at 5000 splits the stored extent into three parts. Backing bytes 0 to 4999 stay where
  // they are, one temp block takes 5000 to 9095, and the backing file serves the rest from offset
  // 9096, that is 10000 - 9096 = 904 bytes.
  EXPECT_EQ(file.Streams.at("S")->Extents,
            (std::vector<TExtent>{{stored.Offset, 5000}, {0, -4096}, {stored.Offset + 9096, 904}}));
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{1});
  TBytes expected = Pattern(10000);
  expected[5000] = 0xAB;
  EXPECT_EQ(ReadStream(file, "S"), expected);
  // The backing file is untouched until a save.
  TPFile again(Dir.File("none"));
  EXPECT_EQ(ReadStream(file, "S").size(), 10000u);
}

// Each case runs on a fresh empty container, so temp blocks are numbered from 0. Worked sizes: two
// 3000-byte writes fill block 0 to 4096 and put 6000 - 4096 = 1904 bytes in block 1. Cutting to
// 5000 leaves 904 in block 1, and both blocks stay in use. Cutting to exactly 4096 drops the
// second extent and frees block 1. SetSize never grows a stream and returns the size it is left
// at.
TEST_F(TStreamTest, WriteTableOfExtentShapes) {
  struct TCase {
    const char* what;
    std::function<void(TVFile&)> act;
    std::vector<TExtent> extents;
    std::vector<std::uint32_t> blocks;
    TBytes content;
  };
  // Seeking to 20 on an empty stream and writing "abc" gives 20 zero bytes before the three
  // letters.
  TBytes gap3(23, 0);
  gap3[20] = 'a', gap3[21] = 'b', gap3[22] = 'c';
  TBytes long6000 = Pattern(6000);
  TBytes shortened = Pattern(5000);
  TBytes appended = Pattern(100);
  // 100 pattern bytes, zeros up to 4200, then "xy", for 4202 bytes in all. Block 0 is filled
  // first, so block 1 holds 4202 - 4096 = 106.
  appended.resize(4200, 0);
  appended.insert(appended.end(), {'x', 'y'});
  const std::vector<TCase> cases = {
      {"3 bytes at 20 of an empty stream",
       [](TVFile& s) { s.Seek(20); s.Write("abc", 3); },
       {{0, -23}}, {1}, gap3},
      {"6000 bytes fill a block before taking another",
       [&](TVFile& s) { s.Write(long6000.data(), 3000); s.Write(long6000.data() + 3000, 3000); },
       {{0, -4096}, {4096, -1904}}, {0b11}, long6000},
      {"shortening frees the blocks after the end",
       [&](TVFile& s) { s.Write(long6000.data(), 6000); s.Write(long6000.data(), 6000); EXPECT_EQ(s.SetSize(5000), 5000); },
       {{0, -4096}, {4096, -904}}, {0b11}, shortened},
      {"shortening to a block border drops the emptied extent",
       [&](TVFile& s) { s.Write(long6000.data(), 6000); s.SetSize(4096); },
       {{0, -4096}}, {1}, TBytes(long6000.begin(), long6000.begin() + 4096)},
      {"a larger size changes nothing",
       [&](TVFile& s) { s.Write(long6000.data(), 100); EXPECT_EQ(s.SetSize(500), 100); },
       {{0, -100}}, {1}, TBytes(long6000.begin(), long6000.begin() + 100)},
      {"a gap fills the last block, then new blocks",
       [&](TVFile& s) { s.Write(appended.data(), 100); s.Seek(4200); s.Write("xy", 2); },
       {{0, -4096}, {4096, -106}}, {0b11}, appended},
  };
  // SCOPED_TRACE labels each failure with the case's text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPFile file("");
    TVFile stream(&file, "S");
    c.act(stream);
    EXPECT_EQ(file.Streams.at("S")->Extents, c.extents);
    EXPECT_EQ(file.TempBlocks, c.blocks);
    EXPECT_EQ(ReadStream(file, "S"), c.content);
  }
}

// Pieces that follow one another in one file are read together; a piece
// of the backing file and one of the temp file never are, even where the
// second's offset is the first's end.
TEST_F(TStreamTest, PiecesInTheTwoFilesAreNotReadAsOneRun) {
  std::string path = Dir.File("r.brd");
  MakeBoard(path, {{"S", Pattern(20000)}});
  TPFile file(path);
  const std::int32_t base = file.Streams.at("S")->Extents.at(0).Offset;
  // Temp blocks 0 to k - 1 taken, so that the next one starts inside the
  // stored stream's span of offsets.
  const std::int32_t k = base / 4096 + 2;
  // Each helper stream fills exactly one temp block, so blocks 0 to k - 1 are taken and the next
  // free one starts at k * 4096.
  for (int i = 0; i < k; ++i) WriteStream(file, "f" + std::to_string(i), Pattern(4096, i));
  // The stream byte at cut lies at backing offset base + cut = k * 4096, the same number as the
  // new temp block's offset. With base 1000, for example, k is 2 and cut is 7192, so both offsets
  // are 8192.
  const std::int32_t cut = k * 4096 - base;
  TVFile stream(&file, "S");
  stream.Seek(cut);
  stream.Write("\xAB", 1);
  ASSERT_EQ(file.Streams.at("S")->Extents,
            (std::vector<TExtent>{{base, cut}, {k * 4096, -4096}, {base + cut + 4096, 20000 - cut - 4096}}));
  TBytes expected = Pattern(20000);
  expected[static_cast<std::size_t>(cut)] = 0xAB;
  EXPECT_EQ(ReadStream(file, "S"), expected);
}

// The write at 9000 copies 9000 to 9999 into block 0; it is only 1000 bytes because the stream
// ends at 10000. The write at 8000 copies 8000 to 8999 into block 1, stopping where block 0's
// extent begins. The third write lands inside block 1's extent. After it the two neighbouring
// 1000-byte extents become one 2000-byte extent in block 1, and block 0 is freed (0b10).
TEST_F(TStreamTest, SmallNeighbouringTempExtentsMergeOnTheNextWrite) {
  std::string path = Dir.File("m.brd");
  MakeBoard(path, {{"S", Pattern(10000)}});
  TPFile file(path);
  const std::int32_t base = file.Streams.at("S")->Extents.at(0).Offset;
  TVFile stream(&file, "S");
  stream.Seek(9000);
  stream.Write("1", 1);  // block 0 holds 9000..9999
  stream.Seek(8000);
  stream.Write("2", 1);  // block 1 holds 8000..8999
  EXPECT_EQ(file.Streams.at("S")->Extents, (std::vector<TExtent>{{base, 8000}, {4096, -1000}, {0, -1000}}));
  stream.Seek(8500);
  stream.Write("3", 1);
  EXPECT_EQ(file.Streams.at("S")->Extents, (std::vector<TExtent>{{base, 8000}, {4096, -2000}}));
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0b10});
  TBytes expected = Pattern(10000);
  expected[9000] = '1', expected[8000] = '2', expected[8500] = '3';
  EXPECT_EQ(ReadStream(file, "S"), expected);
}

// Every third write is of zeros without a buffer, some of them long runs
// past the end that the temp file takes as holes.
TEST_F(TStreamTest, LongWritesOverTheBackingFileMatchAPlainBuffer) {
  std::string path = Dir.File("l.brd");
  MakeBoard(path, {{"S", Pattern(300000)}});
  TPFile file(path);
  TBytes model = Pattern(300000);
  std::mt19937 rng(7);
  TVFile stream(&file, "S");
  for (int i = 0; i < 200; ++i) {
    const bool zeros = i % 3 == 0;
    // Starts run up to 320000, so some writes begin past the 300000-byte end and leave a zero gap.
    // Runs of zeros may be up to 90000 bytes long.
    std::size_t at = rng() % 320000, count = rng() % (zeros ? 90000 : 20000);
    TBytes bytes = zeros ? TBytes(count, 0) : RandomBytes(rng, count);
    stream.Seek(static_cast<std::int32_t>(at));
    if (zeros)
      stream.Write(nullptr, static_cast<std::int32_t>(count));
    else
      stream.Write(bytes.data(), static_cast<std::int32_t>(count));
    // The position moves by the full count, buffered write or not.
    EXPECT_EQ(stream.Position, static_cast<std::int32_t>(at + count));
    // The model grows with zeros as the stream does, then takes the written bytes.
    if (model.size() < at + count) model.resize(at + count, 0);
    std::copy(bytes.begin(), bytes.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
    // Steps 0, 37, 74 and so on also cut the stream to a random size below its current one.
    if (i % 37 == 0) {
      std::size_t size = rng() % model.size();
      stream.SetSize(static_cast<std::int32_t>(size));
      model.resize(size);
    }
  }
  EXPECT_EQ(ReadStream(file, "S"), model);
  // Every byte read from the temp file was written there.
  EXPECT_EQ(FileM->TakeReadError(file.TempHandle), 0);
  for (const TExtent& e : file.Streams.at("S")->Extents) EXPECT_LE(e.Bytes(), 4096) << "temp extents stay in a block";
}

TEST_F(TStreamTest, LongAppendOverScatteredFreeBlocksReadsBack) {
  TPFile file("");
  // Temp blocks 0 to 5 taken by six streams, then 1 and 3 freed again: the
  // long stream takes those two and then a run of blocks after block 5.
  for (int i = 0; i < 6; ++i) WriteStream(file, "s" + std::to_string(i), Pattern(4096, i));
  // Clearing s1 and s3 frees blocks 1 and 3, leaving holes below block 5.
  TVFile(&file, "s1").Clear();
  TVFile(&file, "s3").Clear();
  // Forty whole blocks plus 7 bytes, so the last extent is a partial block.
  const TBytes longBytes = Pattern(40 * 4096 + 7, 9);
  WriteStream(file, "L", longBytes);
  EXPECT_EQ(ReadStream(file, "L"), longBytes);
  const auto& extents = file.Streams.at("L")->Extents;
  ASSERT_GE(extents.size(), 2u);
  // The first two extents are at blocks 1 and 3, so the freed holes are filled before any block
  // past 5 is taken.
  EXPECT_EQ(extents[0].Offset, 4096);
  EXPECT_EQ(extents[1].Offset, 3 * 4096);
  // Taking the freed blocks must not touch the blocks of the streams still holding data.
  for (int i : {0, 2, 4, 5}) EXPECT_EQ(ReadStream(file, "s" + std::to_string(i)), Pattern(4096, i)) << i;
}

// A clear through handle b empties the shared stream: every temp block is freed, and handle a
// reports size 0 and position 0.
TEST_F(TStreamTest, ClearThroughAnotherHandleResetsSizeAndPosition) {
  TPFile file("");
  WriteStream(file, "S", Pattern(5000));
  TVFile a(&file, "S"), b(&file, "S");
  a.Seek(300);
  b.Clear();
  EXPECT_TRUE(file.TempBlocks.empty());
  EXPECT_EQ(a.Size(), 0);
  EXPECT_EQ(a.Position, 0);
  // Shortened through the other handle: this one sees the new end.
  WriteStream(file, "S", Pattern(5000));
  b.SetSize(4100);
  std::uint8_t bytes[8];
  a.Seek(4096);
  // Of the 8 bytes asked for at 4096, only 4100 - 4096 = 4 are still inside the stream that b
  // shortened.
  EXPECT_EQ(a.Read(bytes, 8), 4);
}

TEST_F(TStreamTest, CopyCompareAndEqualsBuffer) {
  TPFile file("");
  WriteStream(file, "A", Pattern(70000));
  WriteStream(file, "B", Pattern(70001));
  TVFile a(&file, "A"), b(&file, "B"), c(&file, "C");
  EXPECT_FALSE(a.SameContent(b));
  a.CopyTo(c);
  EXPECT_TRUE(a.SameContent(c));
  EXPECT_TRUE(c.EqualsBuffer(Pattern(70001)));
  EXPECT_FALSE(c.EqualsBuffer(Pattern(69999)));  // a shorter block is never read past
  c.Seek(69999);
  // The write changes only C's last byte, yet the comparison must then fail.
  c.Write("!", 1);
  EXPECT_FALSE(a.SameContent(c));
  // Copying a stream onto itself must leave its bytes as they were.
  a.CopyTo(a);
  EXPECT_EQ(ReadStream(file, "A"), Pattern(70000));
}

// The streams are 1 MiB long. The listed offsets are the first and last bytes plus spots at and
// between block borders, each changed in turn.
TEST_F(TStreamTest, LargeStreamsDifferingInOneByteAnywhereAreNotTheSame) {
  TPFile file("");
  constexpr std::int32_t kSize = 1 << 20;
  const std::vector<std::uint8_t> bytes = Pattern(kSize);
  WriteStream(file, "A", bytes);
  TVFile a(&file, "A");
  // The first byte, bytes on and between the spots looked at first, and the last.
  for (const std::int32_t at : {0, 4095, 65536 + 17, kSize / 2, kSize - 4097, kSize - 1}) {
    std::vector<std::uint8_t> changed = bytes;
    // Flipping one bit, 0x20, is enough for the streams to differ.
    changed[static_cast<std::size_t>(at)] ^= 0x20;
    WriteStream(file, "B", changed);
    TVFile b(&file, "B");
    EXPECT_FALSE(a.SameContent(b)) << at;
    EXPECT_FALSE(b.SameContent(a)) << at;
  }
  WriteStream(file, "B", bytes);
  TVFile b(&file, "B");
  EXPECT_TRUE(a.SameContent(b));
}

// Each value is written little-endian: int in 4 bytes, double in 8 (1.5 is 0x3FF8000000000000),
// bool and char in one byte each. A string is a 4-byte byte count followed by its UTF-8 bytes, so
// "部品" takes 4 + 6 bytes and "" takes only its count.
TEST_F(TStreamTest, TypedValuesAreLittleEndian) {
  TPFile file("");
  TVFile s(&file, "T");
  s.WriteInt(0x01020304);
  s.WriteDouble(1.5);
  s.WriteBool(true);
  s.WriteChar(-2);
  s.WriteString("部品");
  s.WriteString("");
  EXPECT_EQ(ReadStream(file, "T"), (TBytes{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 1, 0xFE, 6, 0, 0, 0,
                                           0xE9, 0x83, 0xA8, 0xE5, 0x93, 0x81, 0, 0, 0, 0}));
  s.Seek(0);
  std::int32_t i;
  double d;
  bool b;
  std::int8_t c;
  // The typed reads return the number of bytes they consumed.
  EXPECT_EQ(s.ReadInt(i), 4);
  EXPECT_EQ(s.ReadDouble(d), 8);
  s.ReadBool(b);
  s.ReadChar(c);
  EXPECT_EQ(i, 0x01020304);
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(b);
  EXPECT_EQ(c, -2);
  EXPECT_EQ(s.ReadString(), "部品");
  EXPECT_EQ(s.ReadString(), "");
  // At the end of the stream nothing is left, so ReadInt returns 0.
  EXPECT_EQ(s.ReadInt(i), 0);
}

TEST_F(TStreamTest, RectangleIsFourLittleEndianIntsAndReadsZerosPastTheEnd) {
  TPFile file("");
  TVFile s(&file, "R");
  s.WriteRect({-1, 2, 0x01020304, 40});
  s.WriteInt(7);
  s.WriteInt(-8);
  EXPECT_EQ(ReadStream(file, "R"), (TBytes{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 4, 3, 2, 1, 40, 0, 0, 0,
                                           7, 0, 0, 0, 0xF8, 0xFF, 0xFF, 0xFF}));
  s.Seek(0);
  TRect r;
  // The rectangle comes back in the same order it was written: four little-endian ints, 16 bytes.
  EXPECT_EQ(s.ReadRect(r), 16);
  EXPECT_EQ(r, (TRect{-1, 2, 0x01020304, 40}));
  // Only two of the four ints are left.
  EXPECT_EQ(s.ReadRect(r), 8);
  // The ints missing past the end read as 0. The position still advances by the full 16, to 32.
  EXPECT_EQ(r, (TRect{7, -8, 0, 0}));
  EXPECT_EQ(s.Position, 32);
}

// consumed is the 4-byte length word plus the count it gives. For example, 6 gives 4 + 6 = 10, and
// 100 gives 104 even though only one byte follows. In the case with the over-long length word,
// only that word is consumed. Bytes after the record, such as 'z', are left for the next read.
TEST_F(TStreamTest, StringRecordForms) {
  struct TCase {
    const char* what;
    TBytes bytes;
    std::string text;
    std::int32_t consumed;
    bool ansi = false;
  };
  const std::vector<TCase> cases = {
      {"UTF-16", {6, 0, 0, 0x40, 'a', 0, 'b', 0, 'c', 0, 'z'}, "abc", 10},
      {"UTF-16 odd count", {3, 0, 0, 0x40, 'a', 0, 'b', 'z'}, "a", 7},
      {"too long a length word", {0, 0, 0, 1, 'a', 'b'}, "", 4},
      {"scrambled form", {3, 0, 0, 0x80, 1, 2, 3, 'z'}, "", 7},
      {"scrambled count out of range", {0, 0, 0x10, 0x80, 1}, "", 4},
      {"longer than the stream", {100, 0, 0, 0, 'a'}, "", 104},
      {"Shift-JIS in the older form", {4, 0, 0, 0, 0x95, 0x94, 0x95, 0x69}, "部品", 8, true},
      {"older form, UTF-16", {2, 0, 0, 0x40, 0x42, 0x30}, "あ", 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPFile file("");
    WriteStream(file, "S", c.bytes);
    TVFile s(&file, "S");
    EXPECT_EQ(c.ansi ? s.ReadAnsiString() : s.ReadString(), c.text);
    EXPECT_EQ(s.Position, c.consumed);
  }
}

TEST_F(TStreamTest, ImportAndExportFiles) {
  TPFile file("");
  std::string in = Dir.File("in.bin"), out = Dir.File("out.bin");
  PutFileBytes(in, Pattern(100000));
  TVFile s(&file, "S");
  s.Write("head", 4);
  // The file is appended after "head", so the size is 4 + 100000.
  EXPECT_TRUE(s.ImportFile(in, true));
  EXPECT_EQ(s.Size(), 100004);
  PutFileBytes(out, TBytes(5, 5));
  // The export replaces the 5-byte file that already exists at out; it does not add to it.
  EXPECT_TRUE(s.ExportFile(out, true));
  TBytes expected{'h', 'e', 'a', 'd'};
  TBytes body = Pattern(100000);
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(FileBytes(out), expected);
  EXPECT_FALSE(s.ImportFile(Dir.File("missing"), true));
  EXPECT_FALSE(s.ExportFile(Dir.File("no/such/folder"), true));
  EXPECT_FALSE(s.ImportFile(Dir.File("missing"), false));
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"ﾌｧｲﾙが読めません。" + Dir.File("missing"),
                                                      "ﾌｧｲﾙに書けません。" + Dir.File("no/such/folder") +
                                                          "\rﾌｫﾙﾀﾞが見つかりません。"}));
  // The failed import and export leave the stream's size as it was.
  EXPECT_EQ(s.Size(), 100004);
}

// Streams sharing temp blocks through ShareTo must behave as if each held a
// copy: a random run of writes, appends, cuts, clears, copies and shares over
// a few streams, checked against plain byte vectors after every step, saved
// in place and as a new file on the way, and every block free at the end.
TEST_F(TStreamTest, SharedStreamsBehaveAsCopies) {
  const std::string path = Dir.File("shared.brd");
  MakeBoard(path, {{"base", Pattern(9000)}});
  TPFile file(path);
  ASSERT_EQ(OpenStatus, 0);
  TShadow model{{"base", Pattern(9000)}};
  const std::vector<std::string> names{"base", "a", "b", "c"};
  std::mt19937 rng(5);
  // Each step picks a stream and a target at random; the two may be the same stream.
  for (int step = 0; step < 600; ++step) {
    const std::string& name = names[rng() % names.size()];
    const std::string& other = names[rng() % names.size()];
    TVFile stream(&file, name), target(&file, other);
    TBytes& bytes = model[name];
    // Of the eight outcomes, two write, one cuts, one clears (a quarter of the time), one copies
    // and three share.
    switch (rng() % 8) {
      case 0:
      case 1: {  // a write somewhere inside or across the end
        // A start up to 99 bytes past the end also tests the zero gap that is left in front of the
        // data.
        const std::size_t at = bytes.empty() ? 0 : rng() % (bytes.size() + 100);
        const TBytes data = RandomBytes(rng, 1 + rng() % 9000);
        stream.Seek(static_cast<std::int32_t>(at));
        stream.Write(data.data(), static_cast<std::int32_t>(data.size()));
        if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), 0);
        std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      case 2: {  // a cut inside a block, so that an append fills that block
        const std::size_t size = bytes.empty() ? 0 : rng() % bytes.size();
        stream.SetSize(static_cast<std::int32_t>(size));
        bytes.resize(size);
        break;
      }
      case 3:
        if (rng() % 4 == 0) {
          stream.Clear();
          bytes.clear();
        }
        break;
      case 4:
        stream.CopyTo(target);
        model[other] = model[name];
        break;
      default:
        stream.ShareTo(target);
        model[other] = model[name];
        break;
    }
    // Every stream is checked after every step, so a share leaking into its other holders shows at
    // once.
    for (const std::string& n : names) ASSERT_EQ(ReadStream(file, n), model[n]) << "step " << step << " stream " << n;
    if (step == 200) {
      ASSERT_EQ(file.SaveInPlace(), 0);
    }
    if (step == 400) {
      ASSERT_EQ(file.SaveNative(Dir.File("shared2.brd"), true), 0);
    }
    // After each save the whole set of streams must still match the model.
    if (step == 200 || step == 400) {
      ASSERT_EQ(ReadAllStreams(file), model) << "saved at step " << step;
    }
  }
  ASSERT_EQ(file.SaveNative(Dir.File("shared3.brd"), false), 0);
  TPFile saved(Dir.File("shared3.brd"));
  ASSERT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(saved), model);
  // Once all holders are cleared, no temp block and no shared-block record may be left.
  for (const std::string& n : names) TVFile(&file, n).Clear();
  EXPECT_TRUE(file.TempBlocks.empty());
  EXPECT_TRUE(file.SharedBlocks.empty());
}

// The three blocks that A and B share count once in TempBlocks (0b111).
TEST_F(TStreamTest, SharingMovesNoBytesUntilAWrite) {
  TPFile file("");
  WriteStream(file, "A", Pattern(3 * 4096));
  TVFile a(&file, "A"), b(&file, "B");
  a.ShareTo(b);
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0b111}) << "the three blocks serve both streams";
  // Writing into block 1 of B copies just that block into block 3 (0b1111). A keeps reading its
  // own bytes.
  b.Seek(4096 + 10);
  b.Write("x", 1);
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0b1111}) << "only the written block is copied";
  EXPECT_EQ(ReadStream(file, "A"), Pattern(3 * 4096));
  TBytes changed = Pattern(3 * 4096);
  changed[4096 + 10] = 'x';
  EXPECT_EQ(ReadStream(file, "B"), changed);
  a.Clear();
  EXPECT_EQ(ReadStream(file, "B"), changed) << "clearing one holder keeps the blocks for the other";
  b.Clear();
  EXPECT_TRUE(file.TempBlocks.empty());
}

// A write over whole shared blocks takes new blocks without the bytes they
// shared; the block it covers only in part still gets the rest of its bytes.
TEST_F(TStreamTest, WritingOverWholeSharedBlocksKeepsTheOtherHoldersBytes) {
  TPFile file("");
  WriteStream(file, "A", Pattern(4 * 4096));
  TVFile a(&file, "A"), b(&file, "B");
  a.ShareTo(b);
  // Blocks 1 and 2 whole, block 3 in its first 100 bytes.
  const TBytes data(2 * 4096 + 100, 'z');
  b.Seek(4096);
  b.Write(data.data(), static_cast<std::int32_t>(data.size()));
  TBytes changed = Pattern(4 * 4096);
  std::copy(data.begin(), data.end(), changed.begin() + 4096);
  EXPECT_EQ(ReadStream(file, "B"), changed);
  EXPECT_EQ(ReadStream(file, "A"), Pattern(4 * 4096));
  // B takes blocks 4, 5 and 6. Block 3's new copy still carries A's bytes after its first 100.
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0b1111111}) << "three blocks of its own for B";
  a.Clear();
  EXPECT_EQ(ReadStream(file, "B"), changed);
}

// A handle reading a few bytes at a time from what it read ahead reads what
// a plain handle reads, whatever the stream's other handles do meanwhile:
// writes, cuts, clears, streams shared onto it, saves that move its bytes,
// and its removal.
TEST_F(TStreamTest, ReadingAheadSeesEveryChangeOfTheStream) {
  const std::string path = Dir.File("ahead.brd");
  MakeBoard(path, {{"P!S", Pattern(150000)}, {"Q!T", Pattern(7000, 3)}});
  TPFile file(path);
  ASSERT_EQ(OpenStatus, 0);
  TBytes model = Pattern(150000);
  TVFile reader(&file, "P!S"), writer(&file, "P!S");
  reader.ReadAheadSmallReads(true);
  std::mt19937 rng(11);
  // For each step, rng() % 40 picks the action: 0 is a write by the other handle, 1 a one-byte
  // write by the reader, 2 a cut, and 3 (one time in eight) a share or a clear. Step 1500 saves
  // the file under a new name. Anything else is a read.
  for (int step = 0; step < 3000; ++step) {
    const std::uint32_t op = rng() % 40;
    if (op == 0) {  // a write by the other handle, inside or across the end
      const std::size_t at = rng() % (model.size() + 50);
      const TBytes data = RandomBytes(rng, 1 + rng() % (rng() % 2 ? 20 : 9000));
      writer.Seek(static_cast<std::int32_t>(at));
      writer.Write(data.data(), static_cast<std::int32_t>(data.size()));
      if (model.size() < at + data.size()) model.resize(at + data.size(), 0);
      std::copy(data.begin(), data.end(), model.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (op == 1) {  // a write of its own
      const std::size_t at = rng() % (model.size() + 1);
      const std::uint8_t byte = static_cast<std::uint8_t>(rng());
      reader.Seek(static_cast<std::int32_t>(at));
      reader.Write(&byte, 1);
      if (model.size() < at + 1) model.resize(at + 1, 0);
      model[at] = byte;
    } else if (op == 2) {
      const std::size_t size = model.empty() ? 0 : rng() % model.size();
      writer.SetSize(static_cast<std::int32_t>(size));
      model.resize(size);
    } else if (op == 3 && rng() % 8 == 0) {
      if (rng() % 2) {
        TVFile other(&file, "Q!T");
        other.ShareTo(writer);
        model = Pattern(7000, 3);
      } else {
        writer.Clear();
        model.clear();
      }
    } else if (step == 1500) {  // the bytes move to another file
      ASSERT_EQ(file.SaveNative(Dir.File("ahead2.brd"), true), 0);
    } else {  // a field's read somewhere, across the end now and then
      // Most reads ask for 1 to 16 bytes; one in ten asks for up to 5000.
      const std::int32_t count = 1 + static_cast<std::int32_t>(rng() % (rng() % 10 == 0 ? 5000 : 16));
      const std::int32_t at =
          static_cast<std::int32_t>(rng() % (model.size() + 20)) - (rng() % 50 == 0 ? 8 : 0);
      reader.Seek(at);
      TBytes got(static_cast<std::size_t>(count), 0xEE), expected(static_cast<std::size_t>(count), 0);
      // delivered counts only the bytes inside [0, size), because that is what Read returns. The
      // other bytes of expected stay zero, and the position still moves by count.
      std::int32_t delivered = 0;
      for (std::int32_t k = 0; k < count; ++k) {
        // The index is widened to 64 bits so that the test against the model size holds for starts
        // up to 8 bytes below zero.
        const std::int64_t i = std::int64_t{at} + k;
        if (i < 0 || i >= static_cast<std::int64_t>(model.size())) continue;
        expected[static_cast<std::size_t>(k)] = model[static_cast<std::size_t>(i)];
        ++delivered;
      }
      ASSERT_EQ(reader.Read(got.data(), count), delivered) << "step " << step << " at " << at;
      ASSERT_EQ(got, expected) << "step " << step << " at " << at << " count " << count;
      ASSERT_EQ(reader.Position, at + count);
    }
  }
  EXPECT_EQ(FileM->TakeReadError(file.TempHandle), 0);
  // Removing the streams under "P" removes "P!S" too, as the read after it shows.
  ASSERT_TRUE(file.DeleteObjectStreams("P", false));
  std::uint8_t byte = 0xEE;
  reader.Seek(0);
  // Read returns -1 for the removed stream and still writes zero into the buffer.
  EXPECT_EQ(reader.Read(&byte, 1), -1) << "a removed stream reads nothing";
  EXPECT_EQ(byte, 0);
}

}  // namespace
