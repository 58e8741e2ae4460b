/*
 * Tests how the board configuration is written and read through a scratch virtual file. Some tests
 * write a configuration with WriteBoardConfigTo and read it back with ReadBoardConfigFrom. Others
 * use TConfigImage to build the stored bytes item by item, so that one item, block word, date,
 * button layout or count can be set and the reader's rule for it checked. The fixture's Read
 * helper feeds an image through the one fixture stream, and the last two arguments of every read
 * give the board size used when the configuration is reset to standard. Tests that write call
 * stream.Clear and Seek(0) themselves, since the stream is reused across the turns of a loop.
 */
#include "board/BoardConfig.h"

#include <gtest/gtest.h>

#include "board/ConfigImage.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

class TBoardConfigTest : public ::testing::Test {
 protected:
  TFileM fileM{64};
  // Declared after fileM so the file manager is built first and its scratch file exists when the
  // stream named "config" is opened on it.
  TVFile stream{fileM.ScratchFile(), "config"};

  // Callers that check only the configuration pass no result pointer; the read result is then
  // dropped.
  BoardConfig Read(const TConfigImage& image, TConfigReadResult* result = nullptr) {
    PutBytes(stream, image.Bytes());
    BoardConfig config;
    // 1920 by 1080 is the size that ReplacedConfigurationIsReadOverTheStandardDefaults expects to
    // see as the board size after a reset.
    TConfigReadResult r = ReadBoardConfigFrom(stream, config, 1920, 1080);
    if (result) *result = std::move(r);
    return config;
  }
};

// A configuration in which every field holds something other than its
// default, within what the stored form can carry.
BoardConfig UnusualConfig() {
  BoardConfig c;
  c.WindowMode = 4;
  c.StartMode = 1;
  c.BackdropMode = 3;
  c.ToolBarPosition = 14;
  c.ToolButtonSize = 13;
  for (int i = 0; i < kPenSlotCount; ++i) {
    c.PenKind[i] = static_cast<std::uint8_t>(1 + i);
    // Slot 0 gets 9, and i % 8 keeps every other slot's size below 8; for example, slot 9 gets 1.
    c.PenSize[i] = i == 0 ? 9 : i % 8;
    c.PenColor[i] = 0x102030 * (i + 1);
    // The second byte holds an area size from 0 to 8 and the low three bits hold option bits; for
    // example, i = 3 gives 3 << 8 | 3 = 0x303.
    c.PenOptions[i] = (i % 9) << 8 | (i & 7);
  }
  c.OptionFlags = 0x5A5A;
  c.MailQuality = 7;
  c.ReservedByte = 99;
  c.PresenceReserved = 0xBEEF;
  c.MailTo = "to@example.org";
  c.MailReplyTo = "reply@example.org";
  c.MailText = "本文\r\nline 2";
  // Packs 640 into the high 16 bits and 480 into the low 16 bits of one word.
  c.InfoWindowSize = 640 * 65536 + 480;
  c.InfoWindowSplit = 120;
  c.ToolDisplay = 5;
  c.GridLevel = 4;
  for (int row = 0; row < kGridRowCount; ++row) {
    // Only rows 0 to 3 keep a spacing of their own, because in the stored form the spacing words
    // of later rows carry rows 13 to 15 (see OldBlocksReadWithTheirDefaults).
    const bool spacingStored = row < 4;
    // Row 2, for example, becomes {15, 0x112235, 0xFF000002, 26}; the cast lets a colour word
    // above INT32_MAX sit in a signed field.
    c.GridStyles[row] = {spacingStored ? 7 * row + 1 : 0, 0x112233 + row, static_cast<std::int32_t>(0xFF000000u) + row,
                         (row * 13) & 0xFF};
  }
  c.ConnectorsOnGrid = 0;
  c.ButtonCount = 3;
  c.ButtonCodes = {};
  c.ButtonCodes[0] = 78;
  c.ButtonCodes[1] = 0;
  c.ButtonCodes[2] = 42;
  c.ButtonCodes[50] = 1234;  // past the count: kept as it is
  c.EraserClearMode = 2;
  c.ReservedInterval = 3500;
  c.ArrowDragPaging = 0;
  c.ReservedSetting = 3;
  c.ToolTransparency = 200;
  c.CameraDefaults = {1, -2, 3, 4};
  c.MailFileType = 5;
  c.ReservedWords = {-7, 8};
  c.MailGifTransparent = 1;
  c.MailPngTransparent = 0;
  c.ExportFps = 25;
  c.ExportLoopCount = 3;
  c.BoardSizeWidth = 1600;
  c.BoardSizeHeight = 900;
  c.ReservedBytes = {1, 2, 3, 4};
  c.HideRunErrors = 1;
  c.ShowCalcErrors = 0;
  c.NoSpaceKeyPaging = 1;
  c.AddConnectorInTable = 0;
  c.ShortCalcButtons = 1;
  c.HideCursorWhileOperating = 0;
  c.AutoHideCursor = 0;
  c.PinchZoom = 1;
  c.PreferWintab = 0;
  c.HighResolutionDrawing = 0;
  c.UseStylus = 0;
  c.PenByPressure = 0;
  c.PasswordOn = 1;
  c.Password = "abc123";
  c.HintMode = 5;
  c.HintFontIndex = 15;
  c.HintDelay = 4000;
  c.JpegQualityOn = 0;
  c.JpegQualityStep = 6;
  c.GridOn = 1;
  c.RecordSound = 0;
  c.RecordPointer = 1;
  c.MonitorSizeChoice = 2;
  c.OutputMonitor = 3;
  c.WindowRect = {10, 20, 810, 620};
  c.AutoSaveMode = 3;
  c.NamePrefix = "授業";
  c.SaveFolder = "../save";
  c.OpenFolder = "";
  c.RecordFolder = "./rec";
  c.LinkName = "教室1";
  c.KeyStringsOn = 1;
  // The entry with code -1 and an empty text checks that such an entry is stored and read back as
  // it is.
  c.KeyStrings = {{14, "new"}, {78, "キャプチャ"}, {-1, ""}};
  c.AutoStartNetServer = 0;
  c.AutoStartNetConnect = 1;
  // 65535 is the top of the port range, so the largest port must also survive the round trip.
  c.SharePorts = {1, 2, 3, 65535};
  c.UpdatePause = 30;
  c.SoundFormat = 0x1234;
  c.PageListRect = {1, 2, 3, 4};
  c.PageListState = 256 + 3;
  c.RemotePort = 8080;
  c.NetOptionBits = 0x769;
  c.DispLinkInList = 0;
  c.CreateShareMarker = 1;
  c.SendBackImage = 0;
  c.AutoReconnect = 0;
  c.SendBackImageInterval = 250;
  c.TimeoutCheckSeconds = 45;
  c.StartTool = 9;
  c.WheelMode = 2;
  c.SlideShowSettings = 0x10005;
  c.ViewFraction = {100, 200, 30000, 40000};
  // Words and bits no field owns.
  c.SettingsBlock[0] = 0xAB;
  c.SettingsBlock[12] = 0x34;  // bits 0-23 of offset 12
  // These offsets cover block bytes up to index 839, the last byte of the 840-byte block that
  // WrittenLayoutPlacesTheBlockAndItsDate places after the items.
  c.SettingsBlock[300] = 0x55;
  c.SettingsBlock[320] = 0x81;  // bits of offset 320 other than 5 and 6
  c.SettingsBlock[344] = 0x66;
  c.SettingsBlock[384] = 0x18;  // bits of offset 384 other than 0, 1, 2, 5
  c.SettingsBlock[440] = 0x77;
  c.SettingsBlock[839] = 0x88;
  return c;
}

TEST_F(TBoardConfigTest, EveryFieldReadsBackAsWritten) {
  // Each turn copies the configuration, so the width change below touches only that copy.
  for (BoardConfig written : {BoardConfig(), UnusualConfig()}) {
    written.BoardSizeWidth = 1600;  // a width of 0 would mark the block for replacement
    const TBytes text{1, 2, 3}, effect{9, 8, 7, 6};
    // Without Clear, the second turn's bytes would be added after the first turn's bytes.
    stream.Clear();
    WriteBoardConfigTo(stream, written, text, effect);
    // Rewinds the stream so the read starts at the first item that was written.
    stream.Seek(0);
    BoardConfig read;
    read.ButtonCodes.fill(-5);  // nothing of the reader's starting state may survive
    read.KeyStrings = {{1, "x"}};
    // The 1 by 1 reset size must not show up anywhere, because no reset is expected; if it did,
    // BoardSizeWidth would be 1 and the == check would fail.
    const TConfigReadResult result = ReadBoardConfigFrom(stream, read, 1, 1);
    EXPECT_FALSE(result.Damaged);
    EXPECT_FALSE(result.ResetToStandard);
    EXPECT_EQ(result.TemplateText, text);
    EXPECT_EQ(result.TemplateEffect, effect);
    // The reader must consume exactly the written bytes, templates included, and leave nothing
    // behind.
    EXPECT_EQ(stream.Position, stream.Size());
    EXPECT_TRUE(read == written);
    // Field by field, for a readable failure.
    EXPECT_EQ(read.GridStyles, written.GridStyles);
    EXPECT_EQ(read.PenKind, written.PenKind);
    EXPECT_EQ(read.PenSize, written.PenSize);
    EXPECT_EQ(read.PenLegacyCode, written.PenLegacyCode);
    EXPECT_EQ(read.SettingsBlock, written.SettingsBlock);
    EXPECT_EQ(read.KeyStrings, written.KeyStrings);
    EXPECT_EQ(read.ButtonCodes, written.ButtonCodes);
  }
}

TEST_F(TBoardConfigTest, UnusualConfigDiffersFromDefaultsInEveryGroup) {
  // Guards the round trip above against fields the filler forgot.
  const BoardConfig d, u = UnusualConfig();
  EXPECT_NE(d.GridStyles, u.GridStyles);
  EXPECT_NE(d.WindowMode, u.WindowMode);
  EXPECT_NE(d.SharePorts, u.SharePorts);
  EXPECT_NE(d.ViewFraction, u.ViewFraction);
  EXPECT_NE(d.SettingsBlock, u.SettingsBlock);
}

TEST_F(TBoardConfigTest, WrittenLayoutPlacesTheBlockAndItsDate) {
  BoardConfig config;
  stream.Clear();
  WriteBoardConfigTo(stream, config, {}, {});
  // The block's own bytes also hold the ten template-free items before it, so offsets below 116
  // address those items.
  const TBytes bytes = StreamBytes(stream);
  // Items 1-10 with empty strings take 116 bytes; the block follows.
  constexpr int kBlockAt = 116;
  // Assembles a little-endian 32-bit word; the bytes 04 00 00 01 give 0x01000004.
  auto word = [&](int at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
  };
  // The block date written is 20110831, the newest date that OldBlocksReadWithTheirDefaults
  // distinguishes.
  EXPECT_EQ(word(kBlockAt + 80), 20110831u);
  // The low four bits of block word 8 are the marker 7.
  // BlockWithoutItsMarkerGivesTheDefaultsOfItsWords shows that the reader takes this word's fields
  // only when the marker is present.
  EXPECT_EQ(word(kBlockAt + 8) & 0xF, 7u);
  EXPECT_EQ(word(kBlockAt + 8) >> 12 & 0xFF, 2u);  // 1000 ms / 500
  EXPECT_EQ(word(8), 0x01000004u);                  // tool button size with its marker
  // 0x70000 sets bits 16, 17 and 18. ReadingRulesOfSingleItems shows that clearing bit 17 skips
  // the mail text and clearing bit 18 drops the reserved byte.
  EXPECT_EQ(word(104), 0x70000u);                   // presence word
  // Row 9's transparency word carries row 14's transparency (32).
  EXPECT_EQ(word(kBlockAt + 84 + 16 * 9), 32u);
  // Row 1's transparency word carries ConnectorsOnGrid in bit 16.
  EXPECT_EQ(word(kBlockAt + 84 + 16 + 12), 128u | 0x10000u);
  // Count word of the layout.
  EXPECT_EQ(word(kBlockAt + 840 + 16 + 396), 0x5B00000Eu);
}

TEST_F(TBoardConfigTest, OldBlocksReadWithTheirDefaults) {
  // Records, for each block date, which grid rows and sharing words the reader is expected to take
  // from the block, and which start tool comes out.
  struct TCase {
    std::int32_t date;
    bool gridRows12, row13, rows14and15;
    bool sharingFromBlock;
    std::int32_t startTool;
  };
  // Each later date adds stored items: rows 12 and 13 with the sharing words, then rows 14 and 15,
  // then the start tool.
  const TCase cases[] = {
      {20100512, false, false, false, false, 5},
      {20110811, true, true, false, true, 5},
      {20110825, true, true, true, true, 5},
      {20110831, true, true, true, true, 8},
  };
  const BoardConfig defaults;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.date);
    TConfigImage image;
    image.SetBlockWord(80, c.date);
    // Marker 7, eraser clear mode 1, and 4 in bits 12 to 19, which is expected back as 4 × 500 =
    // 2000 ms.
    image.SetBlockWord(8, 7 | 1 << 4 | 4 << 12 | 0 << 21);
    image.SetBlockWord(24, 77);
    // Fills rows 0 to 12 with distinct values, so any row read from the wrong words shows up.
    for (int row = 0; row < 13; ++row) image.SetGridRow(row, 100 + row, 0x010101 * row, 0x020202 * row, 10 + row);
    image.SetGridRow(1, 101, 0x010101, 0x020202, 11);  // bit 16 clear: connectors off with the grid
    image.SetBlockWord(320, 0x20);                     // sharing service off, connect on
    image.SetBlockWord(324, 1111);
    // Block word 380 = 8 is expected as the start tool only for the 20110831 block; older dates
    // give 5.
    image.SetBlockWord(380, 8);
    // A timeout word of 0 is below 1 and is expected as 3 seconds for the dates that take sharing
    // from the block.
    image.SetBlockWord(392, 0);
    const BoardConfig read = Read(image);

    // These fields come from block words 8 and 24 and from row 1's bit 16, and are expected the
    // same for every date.
    EXPECT_EQ(read.EraserClearMode, 1);
    EXPECT_EQ(read.ReservedInterval, 2000);
    EXPECT_EQ(read.ArrowDragPaging, 0);
    EXPECT_EQ(read.ToolTransparency, 77);
    EXPECT_EQ(read.StartTool, c.startTool);
    EXPECT_EQ(read.ConnectorsOnGrid, 0);
    for (int row = 0; row < 12; ++row) {
      // From 20110811 on, the spacing words of rows 4 to 12 hold rows 13 to 15. Row 13 takes 104,
      // 105, 106 from rows 4 to 6; row 14 takes rows 7 to 9; row 15 takes rows 10 to 12.
      if (row >= 4 && c.gridRows12) continue;  // spacings carry rows 13-15
      EXPECT_EQ(read.GridStyles[row], (TGridRow{100 + row, 0x010101 * row, 0x020202 * row, 10 + row})) << row;
    }
    if (c.gridRows12) {
      // Row 12 gets spacing 0 and its own colours, and its transparency 22 is 10 + 12.
      EXPECT_EQ(read.GridStyles[12], (TGridRow{0, 0x010101 * 12, 0x020202 * 12, 22}));
      EXPECT_EQ(read.GridStyles[4].Spacing, 0);
    } else {
      EXPECT_EQ(read.GridStyles[12], defaults.GridStyles[12]);
    }
    EXPECT_EQ(read.GridStyles[13], c.row13 ? (TGridRow{0, 104, 105, 106}) : defaults.GridStyles[13]);
    EXPECT_EQ(read.GridStyles[14], c.rows14and15 ? (TGridRow{0, 107, 108, 109}) : defaults.GridStyles[14]);
    EXPECT_EQ(read.GridStyles[15], c.rows14and15 ? (TGridRow{0, 110, 111, 112}) : defaults.GridStyles[15]);
    if (c.sharingFromBlock) {
      EXPECT_EQ(read.AutoStartNetServer, 0);
      EXPECT_EQ(read.AutoStartNetConnect, 1);
      EXPECT_EQ(read.SharePorts[0], 1111);
      EXPECT_EQ(read.TimeoutCheckSeconds, 3);  // below 1
    } else {
      // The oldest date takes no sharing words, so the timeout stays at its default of 10 seconds
      // and the net option bits at 0.
      EXPECT_EQ(read.AutoStartNetServer, 0);
      EXPECT_EQ(read.AutoStartNetConnect, 0);
      EXPECT_EQ(read.SharePorts, defaults.SharePorts);
      EXPECT_EQ(read.TimeoutCheckSeconds, 10);
      EXPECT_EQ(read.NetOptionBits, 0);
    }
  }
}

// 20090101 is none of the known dates, so the stored rows are ignored (row 0's spacing 999 does
// not show). The grid is rebuilt from GridLevel instead: level 5 gives spacing 30, row 1 gets ten
// times that, and connectors go back on.
TEST_F(TBoardConfigTest, BlockOfAnotherOldDateTakesTheGridOfItsLevel) {
  TConfigImage image;
  image.SetBlockWord(80, 20090101);
  image.GridLevel = 5;
  image.SetGridRow(0, 999, 1, 2, 3);
  const BoardConfig read = Read(image);
  EXPECT_EQ(read.GridStyles[0].Spacing, 30);
  EXPECT_EQ(read.GridStyles[1].Spacing, 300);
  EXPECT_EQ(read.GridStyles[0].Color1, 0x0000FF);
  EXPECT_EQ(read.ConnectorsOnGrid, 1);
}

TEST_F(TBoardConfigTest, BlockWithoutItsMarkerGivesTheDefaultsOfItsWords) {
  TConfigImage image;
  image.SetBlockWord(80, 20110831);
  // The low nibble is 6, not the marker 7. Eraser mode, interval, transparency, arrow paging,
  // reserved setting and pen options therefore all come out at their defaults, even though words
  // 24 and 40 hold values.
  image.SetBlockWord(8, 6 | 2 << 4);
  image.SetBlockWord(24, 40);
  image.SetBlockWord(40, 0x0301);
  const BoardConfig read = Read(image);
  EXPECT_EQ(read.ToolTransparency, 128);
  EXPECT_EQ(read.ArrowDragPaging, 1);
  EXPECT_EQ(read.EraserClearMode, 0);
  EXPECT_EQ(read.ReservedInterval, 1000);
  EXPECT_EQ(read.ReservedSetting, 2);
  EXPECT_EQ(read.PenOptions[0], 0);
}

TEST_F(TBoardConfigTest, ReadingRulesOfSingleItems) {
  struct TCase {
    const char* what;
    void (*set)(TConfigImage&);
    bool (*check)(const BoardConfig&);
  };
  // Each case changes one item of a default image and checks one rule. Without the 0x01000000
  // marker, button sizes 3, 6 and 9 are expected as 7, 8 and 9, while with the marker 3 stays 3.
  // Hint words below 0 or 1000 give a 600 ms delay, and 2999 gives delay 2 with the font index
  // capped at 15. Monitor halves of 0xFFFF read as 0.
  const TCase cases[] = {
      {"window mode 1 is full screen", [](TConfigImage& i) { i.First = 0x00010201; },
       [](const BoardConfig& c) { return c.WindowMode == 2 && c.BackdropMode == 2 && c.StartMode == 1; }},
      {"button size 3 without marker", [](TConfigImage& i) { i.ButtonSize = 3; },
       [](const BoardConfig& c) { return c.ToolButtonSize == 7; }},
      {"button size 6 without marker is capped", [](TConfigImage& i) { i.ButtonSize = 6; },
       [](const BoardConfig& c) { return c.ToolButtonSize == 8; }},
      {"button size 9 without marker", [](TConfigImage& i) { i.ButtonSize = 9; },
       [](const BoardConfig& c) { return c.ToolButtonSize == 9; }},
      {"button size 3 with marker", [](TConfigImage& i) { i.ButtonSize = 0x01000003; },
       [](const BoardConfig& c) { return c.ToolButtonSize == 3; }},
      {"presence bit 18 clear", [](TConfigImage& i) { i.Presence = 0x30000; i.Options = 0x55071400; },
       [](const BoardConfig& c) { return c.ReservedByte == 10 && c.MailQuality == 7; }},
      {"presence bit 17 clear skips the mail text", [](TConfigImage& i) { i.Presence = 0x50000; i.MailTo = "x"; },
       [](const BoardConfig& c) { return c.MailText.empty() && c.MailTo == "x"; }},
      {"hint word below 1000", [](TConfigImage& i) { i.HintWord = 7; },
       [](const BoardConfig& c) { return c.HintDelay == 600 && c.HintFontIndex == 7; }},
      {"negative hint word", [](TConfigImage& i) { i.HintWord = -5005; },
       [](const BoardConfig& c) { return c.HintDelay == 600 && c.HintFontIndex == 0; }},
      {"hint font index past the table", [](TConfigImage& i) { i.HintWord = 2999; },
       [](const BoardConfig& c) { return c.HintDelay == 2 && c.HintFontIndex == 15; }},
      {"monitor words 0xFFFF", [](TConfigImage& i) { i.Monitors = 0xFFFFFFFF; },
       [](const BoardConfig& c) { return c.MonitorSizeChoice == 0 && c.OutputMonitor == 0; }},
      {"monitor words", [](TConfigImage& i) { i.Monitors = 0x00030002; },
       [](const BoardConfig& c) { return c.MonitorSizeChoice == 2 && c.OutputMonitor == 3; }},
      {"auto-save mode outside 0-3", [](TConfigImage& i) { i.AutoSaveMode = 4; },
       [](const BoardConfig& c) { return c.AutoSaveMode == 0; }},
      {"extension skipped", [](TConfigImage& i) {
         i.ExtensionLength = 3;
         // The check word must be the length XORed with 0x55A70001, so the reader accepts the
         // 3-byte extension, skips it, and reads folder 0 as NamePrefix.
         i.ExtensionCheck = 3 ^ 0x55A70001;
         i.Extension = {1, 2, 3};
         i.Folders[0] = "after";
       },
       [](const BoardConfig& c) { return c.NamePrefix == "after"; }},
      {"net option bit 1 starts with a new board", [](TConfigImage& i) {
         // The newest date is needed so block word 376 is read. Net option bit 1 turns the start
         // mode into 1, a new board.
         i.SetBlockWord(80, 20110831);
         i.SetBlockWord(376, 2);
       },
       [](const BoardConfig& c) { return c.StartMode == 1 && c.NetOptionBits == 2; }},
      {"empty view fraction", [](TConfigImage& i) {
         // Equal words at 452 and 460 make an empty span, which is expected to read as the full
         // fraction 0 to 65536.
         i.SetBlockWord(452, 500);
         i.SetBlockWord(460, 500);
       },
       [](const BoardConfig& c) { return c.ViewFraction == std::array<std::int32_t, 4>{0, 0, 65536, 65536}; }},
      {"eraser mode 3 reads as 2", [](TConfigImage& i) { i.SetBlockWord(8, 7 | 3 << 4); },
       [](const BoardConfig& c) { return c.EraserClearMode == 2; }},
      {"tool transparency outside 1-255", [](TConfigImage& i) {
         // Only the marker is set, so word 24 = 256 falls outside 1 to 255 and is expected as 128.
         i.SetBlockWord(8, 7);
         i.SetBlockWord(24, 256);
       },
       [](const BoardConfig& c) { return c.ToolTransparency == 128; }},
  };
  for (const TCase& c : cases) {
    // Each case starts from a fresh default image, so changes from earlier cases do not carry
    // over.
    TConfigImage image;
    c.set(image);
    EXPECT_TRUE(c.check(Read(image))) << c.what;
  }
}

TEST_F(TBoardConfigTest, ButtonLayouts) {
  const BoardConfig defaults;
  struct TCase {
    const char* what;
    std::uint32_t countWord;
    std::vector<std::int32_t> codes;
    std::int32_t count;               // expected, -1 for the default layout
    std::vector<std::int32_t> expect;  // expected first codes
  };
  // High byte 0x5A marks the older code set, which is translated (29 to 74, 22 to 26, 26 to 23),
  // and 0x5B marks the current set. A zero count is kept only with 0x5B. A count above 32, or a
  // counted code of 79 or below 0, gives the whole default layout. Codes past the count are not
  // checked.
  const TCase cases[] = {
      {"older codes translated", 0x5A000003, {29, 22, 26}, 3, {74, 26, 23}},
      {"older layout without buttons", 0x5A000000, {5}, -1, {}},
      {"current layout may be empty", 0x5B000000, {5}, 0, {5}},
      {"unmarked empty layout", 0x00000000, {5}, -1, {}},
      {"unmarked layout", 0x12000002, {5, 6}, 2, {5, 6}},
      {"count above 32", 0x5B000021, {1}, -1, {}},
      {"counted code 79", 0x5B000002, {1, 79}, -1, {}},
      {"counted negative code", 0x5B000002, {-1, 3}, -1, {}},
      {"uncounted code 200 stays", 0x5B000001, {78, 200}, 1, {78, 200}},
  };
  for (const TCase& c : cases) {
    TConfigImage image;
    image.CountWord = c.countWord;
    std::copy(c.codes.begin(), c.codes.end(), image.Codes.begin());
    const BoardConfig read = Read(image);
    // A count of -1 means both the count and every code must equal the default layout.
    if (c.count < 0) {
      EXPECT_EQ(read.ButtonCount, defaults.ButtonCount) << c.what;
      EXPECT_EQ(read.ButtonCodes, defaults.ButtonCodes) << c.what;
    } else {
      EXPECT_EQ(read.ButtonCount, c.count) << c.what;
      EXPECT_TRUE(std::equal(c.expect.begin(), c.expect.end(), read.ButtonCodes.begin())) << c.what;
    }
  }
}

TEST_F(TBoardConfigTest, LegacyPenCodes) {
  TConfigImage image;
  image.SetBlockWord(80, 20110831);
  image.SetBlockWord(8, 7);
  // Slot: eraser 9 (clamped to 7), 3, 7 with the pressure bit, 8, 24, 99.
  const std::int32_t codes[] = {9, 3, 7, 8, 24, 99, 13, 11, 20, 14};
  for (int i = 0; i < 10; ++i) image.Pens[i].first = codes[i];
  image.SetBlockWord(40 + 4 * 2, 1);  // pressure bit of slot 2 (tool code 7)
  const BoardConfig read = Read(image);
  // Each pair is the expected kind and size. Code 3 gives kind 1 and size 5, code 7 with the
  // pressure bit gives kind 4 and size 1, and code 99 gives 0, 0.
  const std::pair<int, int> expect[] = {{1, 7}, {1, 5}, {4, 1}, {2, 4}, {8, 0}, {0, 0}, {6, 7}, {7, 0}, {5, 1}, {1, 1}};
  EXPECT_EQ(read.PenSize[0], 7);
  for (int i = 1; i < 10; ++i) {
    EXPECT_EQ(read.PenKind[i], expect[i].first) << i;
    EXPECT_EQ(read.PenSize[i], expect[i].second) << i;
  }
}

TEST_F(TBoardConfigTest, LegacyCodesWrittenForKindsAndSizes) {
  BoardConfig c;
  struct TCase {
    std::uint8_t kind;
    std::int32_t size;
    std::int32_t code;
  };
  // The reverse mapping: each kind and size pair yields one legacy code; for example, kind 6 gives
  // code 10 at size 3 but 13 at size 4.
  const TCase cases[] = {{1, 0, 0}, {1, 3, 15}, {3, 7, 6}, {2, 3, 9}, {10, 7, 7}, {6, 3, 10},
                         {6, 4, 13}, {7, 5, 11}, {0, 2, 14}, {8, 0, 14}};
  for (const TCase& t : cases) {
    c.PenKind[1] = t.kind;
    c.PenSize[1] = t.size;
    EXPECT_EQ(c.LegacyCodeOfPenSlot(1), t.code) << int(t.kind) << "/" << t.size;
  }
  c.PenKind[1] = 9;
  c.PenLegacyCode[1] = 23;
  EXPECT_EQ(c.LegacyCodeOfPenSlot(1), 23);  // no code of its own: keeps the stored one
  // Slot 0's legacy code is its size.
  c.PenSize[0] = 6;
  EXPECT_EQ(c.LegacyCodeOfPenSlot(0), 6);
}

TEST_F(TBoardConfigTest, StoredSizesAreClampedToTheirTables) {
  TConfigImage image;
  image.SetBlockWord(80, 20110831);
  image.SetBlockWord(8, 7);
  // Slot words from block offset 400 carry bit 31, the size in bits 8 to 15 and the kind in the
  // low byte; sizes past a table are clamped to its last index.
  image.SetBlockWord(400, 0x80000000u | 50 << 8 | 1);   // eraser size 50
  // Kind 0 here is expected to read as kind 1.
  image.SetBlockWord(404, 0x80000000u | 255 << 8 | 0);  // pen size 255, kind 0
  image.SetBlockWord(408, 0x80000000u | 9 << 8 | 2);
  // Slot 1's options word holds area size 255 in its second byte, which is clamped to 8.
  image.SetBlockWord(44, 0xFF01);  // area size 255
  const BoardConfig read = Read(image);
  EXPECT_EQ(read.PenSize[0], kEraserSizeCount - 1);
  EXPECT_EQ(read.PenSize[1], kPenSizeCount - 1);
  EXPECT_EQ(read.PenKind[1], 1);
  EXPECT_EQ(read.PenSize[2], kPenSizeCount - 1);
  EXPECT_EQ(read.PenOptions[1], 0x0801);  // area sizes run 1-8 (0 none)
}

TEST_F(TBoardConfigTest, ReplacedConfigurationIsReadOverTheStandardDefaults) {
  for (int variant = 0; variant < 2; ++variant) {
    TConfigImage image;
    image.ToolBarPosition = 2;
    // Either a zero reserved word or a zero export word is enough to mark the stored configuration
    // for replacement.
    if (variant == 0) image.Reserved[0] = 0;
    else image.Export[2] = 0;
    image.Folders[0] = "After";
    image.AutoSaveMode = 2;
    TConfigReadResult result;
    const BoardConfig read = Read(image, &result);
    // Standard defaults replace the block's items (tool bar position 11, board size from the
    // read's 1920 by 1080, reserved word -100), while later items such as NamePrefix and
    // AutoSaveMode are still read.
    EXPECT_TRUE(result.ResetToStandard);
    EXPECT_EQ(read.ToolBarPosition, 11);
    EXPECT_EQ(read.BoardSizeWidth, 1920);
    EXPECT_EQ(read.BoardSizeHeight, 1080);
    EXPECT_EQ(read.ReservedWords[0], -100);
    EXPECT_EQ(read.NamePrefix, "After");
    EXPECT_EQ(read.AutoSaveMode, 2);
  }
}

TEST_F(TBoardConfigTest, HostileCountsStopTheReadWithoutAllocating) {
  struct TCase {
    const char* what;
    void (*set)(TConfigImage&);
  };
  const TCase cases[] = {
      {"template text count 0x7FFFFFFF", [](TConfigImage& i) { i.TemplateTextCount = 0x7FFFFFFF; }},
      {"negative template text count", [](TConfigImage& i) { i.TemplateTextCount = -8; }},
      {"template count past the end", [](TConfigImage& i) { i.TemplateTextCount = 100000; }},
      {"key string count 0x7FFFFFFF", [](TConfigImage& i) { i.KeyStringCount = 0x7FFFFFFF; }},
      {"negative key string count", [](TConfigImage& i) { i.KeyStringCount = -1; }},
      {"extension past the end", [](TConfigImage& i) {
         // The check word matches, so the length is accepted and runs past the end of the stream.
         i.ExtensionLength = 0xFFFFFF;
         i.ExtensionCheck = 0xFFFFFF ^ 0x55A70001;
       }},
  };
  for (const TCase& c : cases) {
    TConfigImage image;
    image.ToolBarPosition = 9;
    image.Folders[0] = "never read";
    c.set(image);
    TConfigReadResult result;
    BoardConfig read;
    read.NamePrefix = "kept";
    PutBytes(stream, image.Bytes());
    // The read must stop and report damage, without growing the template or key string buffers to
    // the stated counts.
    result = ReadBoardConfigFrom(stream, read, 1, 1);
    EXPECT_TRUE(result.Damaged) << c.what;
    // ToolBarPosition 9 comes from an item before the bad count, so it shows that reading got that
    // far.
    EXPECT_EQ(read.ToolBarPosition, 9) << c.what;  // what came before is read
    if (std::string(c.what).find("key") == std::string::npos) {
      EXPECT_EQ(read.NamePrefix, "kept") << c.what;
    }
    EXPECT_TRUE(result.TemplateText.empty()) << c.what;
  }
}

TEST_F(TBoardConfigTest, KeyStringsAndTemplateStreams) {
  TConfigImage image;
  image.TemplateText = {1, 2, 3};
  image.KeyStringsOn = 1;
  // Two key strings, one with an empty text, and a template text with no effect stream.
  image.KeyStrings = {{20, "印刷"}, {0, ""}};
  TConfigReadResult result;
  const BoardConfig read = Read(image, &result);
  EXPECT_FALSE(result.Damaged);
  EXPECT_TRUE(result.HasTemplateText);
  EXPECT_FALSE(result.HasTemplateEffect);
  EXPECT_EQ(result.TemplateText, (TBytes{1, 2, 3}));
  ASSERT_EQ(read.KeyStrings.size(), 2u);
  EXPECT_EQ(read.KeyStrings[0], (TKeyString{20, "印刷"}));
}

TEST_F(TBoardConfigTest, ShortStreamReadsZerosWithoutDamage) {
  // Boards of the first versions end early; missing bytes count as zero.
  TConfigImage image;
  TBytes bytes = image.Bytes();
  // Cutting the image to 1000 bytes leaves the later items missing; they read as zeros, which
  // triggers the reset with the given 800 by 600 size.
  bytes.resize(1000);
  PutBytes(stream, bytes);
  BoardConfig read;
  const TConfigReadResult result = ReadBoardConfigFrom(stream, read, 800, 600);
  EXPECT_FALSE(result.Damaged);
  EXPECT_TRUE(result.ResetToStandard);
  EXPECT_EQ(read.BoardSizeWidth, 800);
}

TEST_F(TBoardConfigTest, DefaultGridLevels) {
  BoardConfig c;
  // Examples: level 1 gives 2, levels 2 and 3 give 10, 4 gives 20 and 7 gives 50. Levels -9 and
  // INT32_MIN give 0, and INT32_MAX gives INT32_MAX / 10 without overflow.
  const std::pair<int, int> levels[] = {{-1, 10},  {0, 0},   {1, 2},         {2, 10},
                                        {3, 10},   {4, 20},  {7, 50},        {-9, 0},
                                        {INT32_MAX, INT32_MAX / 10},  // a hostile stored level
                                        {INT32_MIN, 0}};
  for (const auto& [level, spacing] : levels) {
    // Cleared before every call, so each turn shows that SetDefaultGrid turns connectors on again.
    c.ConnectorsOnGrid = 0;
    c.SetDefaultGrid(level);
    EXPECT_EQ(c.GridStyles[0].Spacing, spacing) << level;
    EXPECT_EQ(c.GridStyles[1].Spacing, 10 * spacing) << level;
    EXPECT_EQ(c.GridStyles[3].Spacing, spacing) << level;
    EXPECT_EQ(c.ConnectorsOnGrid, 1);
  }
  // Row 11's second colour after the last call, which used level INT32_MIN.
  EXPECT_EQ(static_cast<std::uint32_t>(c.GridStyles[11].Color2), 0xFF00FF00u);
}

}  // namespace
