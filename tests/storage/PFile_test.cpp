/*
 * Checks how a container behaves when it opens, loads, renames, deletes, purges, allocates temp
 * blocks and shares files, using images that the fixture builds and writes to disk. Each test
 * builds bytes with BuildImage or MakeBoard, writes them with PutFileBytes, constructs a TPFile
 * and then inspects OpenStatus, the public fields and the message boxes recorded on Desktop. The
 * statuses seen here are 0 for a file that opened, 1 for a missing file or a live-sharing marker,
 * 3 for a new or refused container, and 4 for a board that another process holds. Stream handles
 * (TVFile) are shown to outlive renames and the container itself.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/ContainerFixture.h"

namespace {

using namespace ContainerFormat;

// Collects the stream names in the order Streams iterates; the expected lists below are sorted, so
// they take that order to be by name.
std::vector<std::string> Names(const TPFile& file) {
  std::vector<std::string> names;
  for (const auto& [name, list] : file.Streams) names.push_back(name);
  return names;
}

// An empty path gives a fresh container with no file: status 3, data version 1000, the default
// header words and no message box at all.
TEST_F(ContainerTest, NewContainerIsEmptyWithStatus3AndDefaultHeader) {
  TPFile file("");
  EXPECT_EQ(OpenStatus, 3);
  EXPECT_EQ(file.DataVersion, 1000);
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_TRUE(file.Streams.empty());
  EXPECT_EQ(GetU32(file.Header.data() + kFlagsField), 0u);
  EXPECT_EQ(GetU32(file.Header.data() + kColorField), 0x00FFFFFFu);
  EXPECT_EQ(GetU32(file.Header.data() + kSettings3Field), 0x804D0000u);
  EXPECT_TRUE(MessageTexts().empty());
}

// A nonexistent path gives status 1, leaves FileName empty and adds exactly one message that names
// the path.
TEST_F(ContainerTest, MissingFileGivesStatus1WithMessage) {
  std::string path = Dir.File("none.brd");
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 1);
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ﾌｧｲﾙ " + path + " が開けません。\rﾌｧｲﾙが見つかりません。"});
}

// Every damaged header or directory gives an empty container with status 3
// and a message; the sound rows load. (Extents past the file's end are a file
// cut short: ShortFileOpensWhatItHolds.)
struct TDirectoryCase {
  const char* what;
  std::vector<TImageEntry> entries;
  std::optional<std::int32_t> count;  // default: the number of entries
  const char* tag;
  // Whether the image should load with status 0, or be refused with status 3 and one message box.
  bool opens;
  // The number of streams expected after loading; it is 0 for every refused case.
  std::size_t streams;
};

// Each case writes an image with 8192 data bytes and opens it. A refused image must add exactly
// one box, leave FileName empty and zero the whole header. The cases set limits: a 300-byte name
// loads and a 301-byte one does not, a list size of 12 is refused because it is not a multiple of
// 8, and a count of 2 over one row is refused. An empty extent loads even at 0x7FFFFFF0.
TEST_F(ContainerTest, DirectoryChecksEveryCountLengthAndExtent) {
  // These two names sit on either side of the name-length limit.
  const std::string n300(300, 'a'), n301(301, 'a');
  // The image holds 8192 data bytes at 4096; its directory follows them.
  const std::vector<TDirectoryCase> cases = {
      {"sound", {{"A!0", {}, {{4096, 100}}}, {"B!0", {}, {{4196, 8000}}}}, std::nullopt, "Brisolune 021000", true, 2},
      {"name of 300 bytes", {{n300, {}, {{4096, 1}}}}, std::nullopt, "Brisolune 021000", true, 1},
      {"name of 301 bytes", {{n301, {}, {{4096, 1}}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"name length 301 stated", {{"A!0", 301, {{4096, 1}}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"name length 0", {{"", {}, {{4096, 1}}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"name beyond directory", {{"A!0", 200, {}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"list size not a multiple of 8", {{"A!0", {}, {{4096, 1}}, 12}}, std::nullopt, "Brisolune 021000", false, 0},
      {"negative list size", {{"A!0", {}, {{4096, 1}}, -8}}, std::nullopt, "Brisolune 021000", false, 0},
      {"list size beyond directory", {{"A!0", {}, {{4096, 1}}, 800}}, std::nullopt, "Brisolune 021000", false, 0},
      {"negative count", {{"A!0", {}, {{4096, 1}}}}, -5, "Brisolune 021000", false, 0},
      {"count that cannot fit", {{"A!0", {}, {{4096, 1}}}}, 1000000000, "Brisolune 021000", false, 0},
      {"count above entries", {{"A!0", {}, {{4096, 1}}}}, 2, "Brisolune 021000", false, 0},
      {"negative extent length", {{"A!0", {}, {{4096, 0xFFFFFFF0}}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"wrapping extent", {{"A!0", {}, {{0xFFFFF000, 0x2000}}}}, std::nullopt, "Brisolune 021000", false, 0},
      {"empty extent anywhere", {{"A!0", {}, {{0x7FFFFFF0, 0}}}}, std::nullopt, "Brisolune 021000", true, 1},
      {"no tag", {{"A!0", {}, {{4096, 1}}}}, std::nullopt, "Board 021000xxxx", false, 0},
      {"newer version", {{"A!0", {}, {{4096, 1}}}}, std::nullopt, "Brisolune 021001", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Dir.File("case.brd");
    PutFileBytes(path, BuildImage(c.entries, c.tag, c.count, 8192));
    // The box count is taken before each case, so a case can be checked to add at most one box.
    std::size_t before = Desktop.boxes().size();
    TPFile file(path);
    EXPECT_EQ(OpenStatus, c.opens ? 0 : 3);
    EXPECT_EQ(file.FileName.empty(), !c.opens);
    EXPECT_EQ(file.Streams.size(), c.streams);
    EXPECT_EQ(Desktop.boxes().size(), before + (c.opens ? 0 : 1));
    if (!c.opens) {
      // rfind with position 0 checks only that the text begins with the path and the read-error
      // line; more text may follow.
      EXPECT_EQ(Desktop.boxes().back().text.rfind(path + "\r読み込みｴﾗｰが発生しました。", 0), 0u);
      // A refused image must not leave any header word it read behind.
      EXPECT_TRUE(std::all_of(file.Header.begin(), file.Header.end(), [](std::uint8_t b) { return b == 0; }));
    }
  }
}

// Version 1001 is one above what the reader accepts, and the message quotes that number.
TEST_F(ContainerTest, VersionMessagesNameTheCause) {
  std::string path = Dir.File("v.brd");
  PutFileBytes(path, BuildImage({}, "Brisolune 021001"));
  { TPFile file(path); }
  ASSERT_EQ(Desktop.boxes().size(), 1u);
  EXPECT_EQ(Desktop.boxes()[0].text, path +
                                         "\r読み込みｴﾗｰが発生しました。\r\r新しいﾊﾞｰｼﾞｮﾝ Ver. 1001 で作成されたﾌｧｲﾙです。\r"
                                         "最新バージョンのｱﾌﾟﾘｹｰｼｮﾝをご使用下さい。");
  // Version 0 with an unknown tag is accepted, its settings words reset.
  TBytes image = BuildImage({}, "Brisolune ?????x");
  // The colour word is set away from its default so the test can show that loading resets it.
  PutU32(image.data() + kColorField, 0x123456);
  PutFileBytes(path, image);
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 0);
  // The unknown tag reads as data version 0, and it opens without adding a second box.
  EXPECT_EQ(file.DataVersion, 0);
  EXPECT_EQ(GetU32(file.Header.data() + kColorField), 0x00FFFFFFu);
  EXPECT_EQ(Desktop.boxes().size(), 1u);
}

TEST_F(ContainerTest, ShortFileAndDirectoryOutsideTheFileAreRefused) {
  std::string path = Dir.File("short.brd");
  // 100 bytes is too short for a header, so the open is refused.
  PutFileBytes(path, TBytes(100, 'B'));
  { TPFile file(path); EXPECT_EQ(OpenStatus, 3); }
  TBytes image = BuildImage({{"A!0", {}, {{4096, 1}}}}, "Brisolune 021000", std::nullopt, 10);
  // A directory that starts before the file (offset -4) is refused, and so is one that starts one
  // byte past the end.
  PutI32(image.data() + kDirSizeField, 20);
  PutI32(image.data() + kDirOffsetField, -4);
  PutFileBytes(path, image);
  { TPFile file(path); EXPECT_EQ(OpenStatus, 3); }
  PutI32(image.data() + kDirOffsetField, static_cast<std::int32_t>(image.size()) + 1);
  PutFileBytes(path, image);
  { TPFile file(path); EXPECT_EQ(OpenStatus, 3); EXPECT_TRUE(file.Streams.empty()); }
}

// A file that lost its end (a copy cut short, a disk that filled): the
// streams and bytes it still holds open, the user is told once, and the file
// is never saved over.
TEST_F(ContainerTest, AFileCutShortOpensWhatItHolds) {
  const std::string path = Dir.File("cut.brd");
  const TShadow streams = {{"A!0", TBytes(5000, 'a')}, {"B!0", TBytes(3000, 'b')}, {"DrawData.0", TBytes(700, 'd')}};
  // The board is saved normally first, so whole holds the layout of a full save.
  MakeBoard(path, streams);
  const TBytes whole = FileBytes(path);
  // A full save writes its directory first: the stream stored last loses a byte.
  TShadow lastByteCut = streams;
  {
    // The stream whose last extent ends exactly at the file's end is the one that loses a byte
    // when the first case drops the final byte.
    TPFile file(path);
    for (const auto& [name, list] : file.Streams)
      if (!list->Extents.empty() &&
          static_cast<std::size_t>(list->Extents.back().Offset + list->Extents.back().Length) == whole.size())
        lastByteCut[name].pop_back();
  }
  // This guards the first case: if no stream ended at the file's end, cutting a byte would not
  // change what loads.
  ASSERT_NE(lastByteCut, streams);
  // The directory after its data, as an in-place save leaves it.
  const TBytes directoryLast = BuildImage({{"A!0", {}, {{4096, 100}}}, {"B!0", {}, {{4196, 200}}}}, "Brisolune 021000",
                                          std::nullopt, 300);
  TBytes sizeTooLarge = BuildImage({{"A!0", {}, {{4096, 10}}}}, "Brisolune 021000", std::nullopt, 10);
  // A directory size of 1<<30 runs past the end, yet A!0's 10 bytes still load.
  PutI32(sizeTooLarge.data() + kDirSizeField, 1 << 30);
  // The second extent runs past the end and the third lies wholly beyond it. A!0 is expected to
  // hold every byte from 4096 to the file's end.
  const TBytes extentPastEnd = BuildImage({{"A!0", {}, {{4096, 4}, {4100, 100000}, {200000, 5}}}}, "Brisolune 021000",
                                          std::nullopt, 10);
  struct TCase {
    const char* what;
    TBytes bytes;
    TShadow expected;
  } cases[] = {
      {"last byte of a full save", TBytes(whole.begin(), whole.end() - 1), lastByteCut},
      {"last byte of the directory", TBytes(directoryLast.begin(), directoryLast.end() - 1),
       {{"A!0", TBytes(directoryLast.begin() + 4096, directoryLast.begin() + 4196)}}},
      {"directory size past the end", sizeTooLarge,
       {{"A!0", TBytes(sizeTooLarge.begin() + 4096, sizeTooLarge.begin() + 4106)}}},
      {"extents past the end", extentPastEnd, {{"A!0", TBytes(extentPastEnd.begin() + 4096, extentPastEnd.end())}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    PutFileBytes(path, c.bytes);
    const std::size_t boxes = Desktop.boxes().size();
    {
      TPFile file(path);
      EXPECT_EQ(OpenStatus, 0);
      EXPECT_FALSE(file.FileName.empty());
      EXPECT_EQ(ReadAllStreams(file), c.expected);
      // The cut file still opens with status 0, but ReadFailed is set and a save-aside path is
      // chosen and quoted in the one message.
      EXPECT_TRUE(file.ReadFailed);
      EXPECT_FALSE(file.SaveAsidePath.empty());
      ASSERT_EQ(Desktop.boxes().size(), boxes + 1);
      const std::string& text = Desktop.boxes().back().text;
      EXPECT_EQ(text.rfind(path + "\r読み込みｴﾗｰが発生しました。\r\rﾌｧｲﾙの終わりが欠けています。", 0), 0u) << text;
      EXPECT_NE(text.find(file.SaveAsidePath), std::string::npos) << text;
    }
    // After the container closes, the file must be byte for byte what was written: a cut file is
    // never saved over.
    EXPECT_EQ(FileBytes(path), c.bytes);
  }
}

TEST_F(ContainerTest, LoadingDropsTemporaryNamesAndConvertsOldForms) {
  std::string path = Dir.File("names.brd");
  // The explicit length 12 keeps the embedded NUL bytes in the string.
  const std::string utf16 = std::string("P\0a\0r\0t\0!\0" "0\0", 12);
  // Names starting with ':' or '*' are dropped on load. The UTF-16 name, given a stated length of
  // -12, loads as Part!0.
  PutFileBytes(path, BuildImage({{":keep", {}, {{4096, 4}}},
                                 {"*scratch", {}, {{4096, 4}}},
                                 {utf16, -12, {{4096, 4}}},
                                 {"Zero", {}, {{0x1234, 0}}}},
                                "Brisolune 021000", std::nullopt, 16));
  TPFile file(path);
  ASSERT_EQ(OpenStatus, 0);
  EXPECT_EQ(Names(file), (std::vector<std::string>{"Part!0", "Zero"}));
  // An empty extent's offset is reset to 0.
  EXPECT_EQ(file.Streams.at("Zero")->Extents, (std::vector<TExtent>{{0, 0}}));

  const std::string oldPath = Dir.File("old.brd");
  // Data version 790: "Part;x;y" is "Part!xy"; 800 keeps it. 970 names are Shift-JIS.
  PutFileBytes(oldPath, BuildImage({{"Part;x;y", {}, {{4096, 4}}}}, "Brisolune 020790", std::nullopt, 16));
  { TPFile old(oldPath); EXPECT_EQ(Names(old), std::vector<std::string>{"Part!xy"}); EXPECT_EQ(old.DataVersion, 790); }
  PutFileBytes(oldPath, BuildImage({{"Part;x;y", {}, {{4096, 4}}}}, "Brisolune 020800", std::nullopt, 16));
  { TPFile old(oldPath); EXPECT_EQ(Names(old), std::vector<std::string>{"Part;x;y"}); }
  // Version 970 names are read as Shift-JIS bytes and come back converted.
  PutFileBytes(oldPath, BuildImage({{"\x95\x94\x95\x69!0", {}, {{4096, 4}}}}, "Brisolune 020970", std::nullopt, 16));
  { TPFile old(oldPath); EXPECT_EQ(Names(old), std::vector<std::string>{"部品!0"}); }
}

// Only names that begin with from followed by '!' or '/' move, so AB!0 and A.x stay. Each stream
// is renamed once: in "into its own child", A/B!0 becomes A/B/B!0 and is not renamed again. Moving
// onto an existing part replaces B!0 but keeps B!7, which A has no stream for.
TEST_F(ContainerTest, RenameObjectStreamsMovesThePartAndItsChildrenOnly) {
  struct TCase {
    const char* what;
    std::vector<std::string> before;
    const char* from;
    const char* to;
    // Each stream afterwards, with the stream whose data it holds.
    std::vector<std::pair<std::string, std::string>> after;
  };
  const std::vector<TCase> cases = {
      {"part with data",
       {"A!0", "A!1", "A/C!0", "AB!0", "A.x"},
       "A",
       "B",
       {{"A.x", "A.x"}, {"AB!0", "AB!0"}, {"B!0", "A!0"}, {"B!1", "A!1"}, {"B/C!0", "A/C!0"}}},
      {"part without type data",
       {"A!1", "A/C!0", "A/C/D!0"},
       "A",
       "B",
       {{"B!1", "A!1"}, {"B/C!0", "A/C!0"}, {"B/C/D!0", "A/C/D!0"}}},
      {"children only", {"A/C!0"}, "A", "Q", {{"Q/C!0", "A/C!0"}}},
      {"into its own child", {"A!0", "A/B!0"}, "A", "A/B", {{"A/B!0", "A!0"}, {"A/B/B!0", "A/B!0"}}},
      {"over an existing part", {"A!0", "B!0", "B!7"}, "A", "B", {{"B!0", "A!0"}, {"B!7", "B!7"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TPFile file("");
    // Each stream holds its own name as bytes, so after the rename the data shows which stream it
    // came from.
    for (const std::string& name : c.before) WriteStream(file, name, TBytes(name.begin(), name.end()));
    file.RenameObjectStreams(c.from, c.to);
    std::vector<std::string> expected;
    for (const auto& [name, origin] : c.after) {
      expected.push_back(name);
      EXPECT_EQ(ReadStream(file, name), TBytes(origin.begin(), origin.end())) << name;
    }
    // Comparing the full name list shows that no old name was left behind.
    EXPECT_EQ(Names(file), expected);
  }
}

TEST_F(ContainerTest, DeleteObjectStreamsActsWithoutTypeDataStream) {
  TPFile file("");
  // 5000 bytes take two temp blocks, so the four streams use blocks 0 to 7.
  for (const char* name : {"A!1", "A/C!0", "AB!0", "B!0"}) WriteStream(file, name, TBytes(5000, 1));
  // With false only the part's own "A!" streams go and the child A/C!0 stays; with true the
  // children go as well. The call returns false once nothing matches.
  EXPECT_TRUE(file.DeleteObjectStreams("A", false));
  EXPECT_EQ(Names(file), (std::vector<std::string>{"A/C!0", "AB!0", "B!0"}));
  EXPECT_TRUE(file.DeleteObjectStreams("A", true));
  EXPECT_EQ(Names(file), (std::vector<std::string>{"AB!0", "B!0"}));
  EXPECT_FALSE(file.DeleteObjectStreams("A", true));
  // The deleted streams' temp blocks are free again: two streams of 2 blocks remain.
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0b11110000});
}

TEST_F(ContainerTest, TempBlocksAreTakenLowestFirstAndTrailingZeroWordsDropped) {
  TPFile file("");
  // Bit i of word i/32 marks block i, so forty allocations fill word 0 and the low 8 bits of word
  // 1.
  for (int i = 0; i < 40; ++i) EXPECT_EQ(file.AllocTempBlock(), i);
  EXPECT_EQ(file.TempBlocks, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0xFFu}));
  file.FreeTempBlock(3);
  file.FreeTempBlock(35);
  EXPECT_EQ(file.AllocTempBlock(), 3);
  // Block 3 was just taken, so 35 is the only free block left.
  EXPECT_EQ(file.AllocTempBlock(1), 35);
  // Freeing blocks 32 to 39 zeroes word 1, and that trailing zero word is dropped.
  for (int i = 32; i < 40; ++i) file.FreeTempBlock(i);
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{0xFFFFFFFFu});
  EXPECT_EQ(file.AllocTempBlock(), 32);
}

// Counts the commit and reopen calls made on the root and reports a page count of five.
struct TFakeRoot : TPFileRoot {
  int Pages = 5;
  int Commits = 0;
  int Reopens = 0;
  int PageCount() const override { return Pages; }
  void CommitImageEdits() override { ++Commits; }
  void ReopenStreams() override { ++Reopens; }
};

// Purging empties the matching streams but keeps their entries; DropEmptyStreams then removes
// every empty stream and calls CommitImageEdits and ReopenStreams once each. With five pages,
// DrawData.4 stays while DrawData.7 and DrawData.-1 are emptied. A!3i is emptied, but A!3xi and
// A!i are not.
TEST_F(ContainerTest, PurgeEmptiesTemporaryFrameAndStaleDrawingStreams) {
  TPFile file("");
  TFakeRoot root;
  file.Root = &root;
  const std::vector<std::pair<std::string, bool>> names = {
      {"A!3i", true},        {"A!3xi", false},      {"A!i", false},           {"DrawData.7", true},
      {"DrawData.4", false}, {"DrawData.-1", true}, {"BtnImgDrawData.0", false}, {"X*tmp", true},
      {"Q?", true},          {"A!0", false}};
  for (const auto& [name, purged] : names) WriteStream(file, name, TBytes(10, 7));
  file.PurgeTemporaryStreams();
  for (const auto& [name, purged] : names) EXPECT_EQ(ReadStream(file, name).empty(), purged) << name;
  EXPECT_EQ(file.Streams.size(), names.size());
  file.DropEmptyStreams();
  EXPECT_EQ(Names(file), (std::vector<std::string>{"A!0", "A!3xi", "A!i", "BtnImgDrawData.0", "DrawData.4"}));
  EXPECT_EQ(root.Commits, 1);
  EXPECT_EQ(root.Reopens, 1);
}

TEST_F(ContainerTest, RenameOverAStreamFreesItAndLeavesItsHandlesHarmless) {
  TPFile file("");
  WriteStream(file, "A", TBytes(100, 'a'));
  // A needs one temp block and B needs several.
  WriteStream(file, "B", TBytes(9000, 'b'));
  TVFile onB(&file, "B");
  TVFile onA(&file, "A");
  file.RenameStream("A", "B");
  EXPECT_EQ(Names(file), std::vector<std::string>{"B"});
  // Only bit 0 stays set: B's blocks are freed and A's single block now backs B.
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{1});
  EXPECT_EQ(onB.Size(), 0);
  std::uint8_t byte = 9;
  // A handle whose stream was replaced reports size 0, fails a read with -1 after zeroing the
  // byte, and ignores writes, so no block is taken.
  EXPECT_EQ(onB.Read(&byte, 1), -1);
  EXPECT_EQ(byte, 0);
  onB.Write("x", 1);
  EXPECT_EQ(file.TempBlocks, std::vector<std::uint32_t>{1});
  // The moved stream's handle goes on under the new name.
  EXPECT_TRUE(onA.IsNamed("B"));
  EXPECT_EQ(onA.Size(), 100);
}

// Once the container is gone, Size returns 0 and Read returns -1. Write and Clear must simply
// return.
TEST_F(ContainerTest, HandlesOutlivingTheirContainerReadNothing) {
  auto file = std::make_unique<TPFile>("");
  WriteStream(*file, "A", TBytes(10, 1));
  TVFile stream(file.get(), "A");
  file.reset();
  std::uint8_t bytes[4];
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_EQ(stream.Read(bytes, 4), -1);
  stream.Write(bytes, 4);
  stream.Clear();
}

// A child process holds the board open for writing until told to let go.
class THolder {
 public:
  // The child opens the board, reports 'y' on the ready pipe if it opened with status 0, and then
  // blocks on Release until the destructor writes to it.
  explicit THolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(Release), 0);
    Child = fork();
    if (Child == 0) {
      TPFile file(path);
      char c = OpenStatus == 0 ? 'y' : 'n';
      (void)!write(ready[1], &c, 1);
      (void)!read(Release[0], &c, 1);
      _exit(0);
    }
    char c = 0;
    // Waiting for the child's answer ensures that it holds the board before the test goes on.
    EXPECT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    close(ready[0]);
    close(ready[1]);
  }
  // Writing to Release lets the child exit; waitpid reaps it, so the board is free once the holder
  // goes out of scope.
  ~THolder() {
    (void)!write(Release[1], "x", 1);
    int status;
    waitpid(Child, &status, 0);
    close(Release[0]);
    close(Release[1]);
  }

 private:
  pid_t Child;
  int Release[2];
};

// While another process holds the board, the open gets status 4 and one in-use message. If the
// share marker file exists, the open gets status 1 instead, records the marker path and adds no
// further box. Saving over the held path returns -1. After the holder is released, the board opens
// with its original data.
TEST_F(ContainerTest, SecondInstanceFindsTheBoardInUse) {
  std::string path = Dir.File("shared.brd");
  MakeBoard(path, {{"A!0", TBytes(10, 1)}});
  {
    THolder other(path);
    {
      TPFile file(path);
      EXPECT_EQ(OpenStatus, 4);
      EXPECT_TRUE(file.FileName.empty());
      EXPECT_EQ(MessageTexts(),
                std::vector<std::string>{"ﾌｧｲﾙ " + path + " が開けません。\rこのﾌｧｲﾙは、他のｱﾌﾟﾘｹｰｼｮﾝが使用中です。"});
    }
    // With the share marker of live sharing beside it: status 1, no message.
    PutFileBytes(Dir.File("shared.tmn"), {});
    {
      TPFile file(path);
      EXPECT_EQ(OpenStatus, 1);
      EXPECT_EQ(OpenShareMarkerPath, Dir.File("shared.tmn"));
      EXPECT_EQ(Desktop.boxes().size(), 1u);
    }
    // Saving over the board the other instance holds is refused.
    TPFile other2("");
    WriteStream(other2, "B!0", TBytes(3, 3));
    EXPECT_EQ(other2.SaveNative(path, false), -1);
  }
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadStream(file, "A!0"), TBytes(10, 1));
}

TEST_F(ContainerTest, ReadOnlyBoardOpensButRefusesSavingOverItself) {
  // Run as an unprivileged user: root may write any file.
  std::string path = Dir.File("ro.brd");
  MakeBoard(path, {{"A!0", TBytes(10, 1)}});
  // The folder is opened to everyone so an unprivileged child can still reach the file.
  chmod(Dir.Path.c_str(), 0755);
  chmod(path.c_str(), 0444);
  TBytes before = FileBytes(path);
  pid_t child = fork();
  if (child == 0) {
    // Exit codes 10 to 14 tell the parent which check failed in the child.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    TRecordingDesktop desktop;
    TPFile file(path);
    if (OpenStatus != 0 || !file.ReadOnly || !file.OpenedReadOnly) _exit(11);
    WriteStream(file, "A!0", TBytes(3, 3));
    // Saving over a board opened read-only returns -2 and shows a single Information box.
    if (file.SaveNative(path, true) != -2) _exit(12);
    if (desktop.boxes().size() != 1 || desktop.boxes()[0].kind != TMessageKind::Information) _exit(13);
    if (desktop.boxes()[0].text != "ﾌｧｲﾙ " + path + "\rは読み込み専用で開かれているため書き込み出来ません。\r別名で保存下さい。")
      _exit(14);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The file must be unchanged whatever happened in the child.
  EXPECT_EQ(FileBytes(path), before);
}

struct stat StatOf(int handle) {
  // The struct starts zeroed, so if fstat fails every field reads as 0.
  struct stat st {};
  fstat(handle, &st);
  return st;
}

// A container's temp file may be one an earlier container of the process
// left, but never with a byte in it, never one another open container holds,
// and it reads back what is written into it.
TEST_F(ContainerTest, ANewContainersTempFileHoldsNoByteOfAnEarlierOne) {
  struct TCase {
    const char* What;
    bool Write;
    bool WriteBack;
  };
  const TCase cases[] = {{"nothing written", false, false},
                         {"written, left in the cache", true, false},
                         {"written back to the temp file", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    {
      TPFile earlier("");
      if (c.Write) WriteStream(earlier, "A!0", TBytes(200000, 7));
      if (c.WriteBack) {
        // With true, DropPages writes the cached pages back to the temp file, so it then has a
        // nonzero size.
        ASSERT_EQ(FileM->DropPages(earlier.TempHandle, true), 0);
        ASSERT_GT(StatOf(earlier.TempHandle).st_size, 0);
      }
    }
    TPFile next(""), beside("");
    // The next container's temp file must be empty, and it must differ (by inode) from the one a
    // container opened at the same time uses.
    EXPECT_EQ(StatOf(next.TempHandle).st_size, 0);
    EXPECT_NE(StatOf(next.TempHandle).st_ino, StatOf(beside.TempHandle).st_ino);
    const TBytes bytes(9000, 3);
    WriteStream(next, "B!0", bytes);
    ASSERT_EQ(FileM->DropPages(next.TempHandle, true), 0);
    EXPECT_EQ(ReadStream(next, "B!0"), bytes);
    // beside never wrote B!0, so its copy must stay empty even though both containers are live.
    EXPECT_EQ(ReadStream(beside, "B!0"), TBytes{});
    EXPECT_EQ(FileM->TakeReadError(next.TempHandle), 0);
  }
}

// A child forked after a container closed shares that container's temp file
// with its parent: it makes its own, and what it writes never reaches a
// container the parent opens next.
TEST_F(ContainerTest, AForkedChildNeverTakesItsParentsTempFile) {
  // Records the inode of the closed container's temp file, which a later container in this process
  // may take again.
  ino_t kept = 0;
  {
    TPFile earlier("");
    kept = StatOf(earlier.TempHandle).st_ino;
  }
  const pid_t child = fork();
  if (child == 0) {
    TPFile own("");
    WriteStream(own, "A!0", TBytes(100000, 9));
    if (FileM->DropPages(own.TempHandle, true) != 0) _exit(2);
    // Exit status 1 means the child reused the parent's temp file.
    _exit(StatOf(own.TempHandle).st_ino == kept ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  TPFile next("");
  // Whatever the child wrote must not show up in the parent's next container.
  EXPECT_EQ(StatOf(next.TempHandle).st_size, 0);
}

// The temp files go to the folder of the TMPDIR in force when the container
// opens, made again when it was removed meanwhile.
TEST_F(ContainerTest, TempFilesFollowTmpdirAndTheirFolderIsMadeAgain) {
  const char* saved = getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  TTempDir first, second;
  // Each user gets its own folder under TMPDIR, and both containers in a pass report that folder
  // as TempFileName.
  const std::string own = "/tarmola-" + std::to_string(getuid());
  for (const TTempDir* base : {&first, &second}) {
    setenv("TMPDIR", base->Path.c_str(), 1);
    TPFile a(""), b("");
    EXPECT_EQ(a.TempFileName, base->Path + own);
    EXPECT_EQ(b.TempFileName, base->Path + own);
  }
  {
    TPFile holding("");
    // The folder is removed while a container still has its file open; the next container must
    // make the folder again and still get a handle.
    std::filesystem::remove_all(second.Path + own);
    TPFile next("");
    EXPECT_GE(next.TempHandle, 0);
    EXPECT_EQ(next.TempFileName, second.Path + own);
    EXPECT_TRUE(std::filesystem::is_directory(second.Path + own));
  }
  // Restores TMPDIR, or unsets it if it was not set before.
  if (saved) setenv("TMPDIR", savedValue.c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
