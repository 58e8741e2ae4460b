/*
 * Tests for packaging a board container as an executable. SaveExe copies a template program, which
 * is the running program when no path is given, then places the marker text and the board after
 * it, padding so that the marker block stays inside one 16 KB block. Opening such a file finds the
 * first marker past the program's own ELF bytes and reads the board that follows, read-only. Also
 * covered: saving a package from a package, carrying header flags and ExeState, a missing
 * template, programs without a board, and ElfImageEnd on a hand-built ELF file.
 */
#include "storage/ExeLayout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/PosixFile.h"
#include "storage/ContainerFixture.h"

namespace {

using namespace ContainerFormat;

// Collects every offset where the marker and its trailing zero byte occur; advancing by one past
// each match also finds overlapping ones.
std::vector<std::size_t> MarkerPositions(const TBytes& bytes) {
  const std::string text = ExeMarkerText() + std::string(1, '\0');
  std::vector<std::size_t> found;
  for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), text.begin(), text.end())) != bytes.end(); ++it)
    found.push_back(static_cast<std::size_t>(it - bytes.begin()));
  return found;
}

class ExeLayoutTest : public ContainerTest {
 protected:
  std::mt19937 Rng{8};

  // Three streams: the root, a tagged stream of 40000 random bytes and one single-byte stream.
  TShadow Board(const std::string& tag) {
    return {{"/", RandomBytes(Rng, 3000)}, {tag + "!0", RandomBytes(Rng, 40000)}, {"DrawData.1", {200}}};
  }
  // Builds a fresh container from the streams, stores flags in the header field and returns
  // SaveExe's status, which is 0 on success and 1 when the template is missing.
  int Save(const TShadow& streams, const std::string& path, const std::string& program,
           std::uint32_t flags = 0) {
    TPFile file("");
    for (const auto& [name, bytes] : streams) WriteStream(file, name, bytes);
    PutU32(file.Header.data() + kFlagsField, flags);
    return file.SaveExe(path, program);
  }
};

TEST_F(ExeLayoutTest, MarkerTextAndOwnProgram) {
  // Put together here too: the whole text in this program would be found.
  EXPECT_EQ(ExeMarkerText(), std::string(4, '*') + " <<< Brisolune 0200J0 >>> " + std::string(4, '*'));
  // The program never holds the marker itself, or a packaged copy would be cut
  // inside the program and open no board.
  const TBytes self = FileBytes(ProgramFilePath());
  ASSERT_GT(self.size(), 1000u);
  // A marker inside the program would make every package of it open at the wrong place.
  EXPECT_TRUE(MarkerPositions(self).empty());
}

TEST_F(ExeLayoutTest, ExecutableBoardOfOwnProgramRoundTrips) {
  const TShadow streams = Board("A");
  const TBytes program = FileBytes(ProgramFilePath());
  // With the Windows extension and as a program named without one.
  for (const std::string name : {"board.exe", "board"}) {
    SCOPED_TRACE(name);
    const std::string path = Dir.File(name);
    // An empty template path makes SaveExe copy the running program, as the prefix check below
    // shows.
    ASSERT_EQ(Save(streams, path, ""), 0);
    const TBytes bytes = FileBytes(path);
    ASSERT_GT(bytes.size(), program.size());
    EXPECT_TRUE(std::equal(program.begin(), program.end(), bytes.begin()));
    const std::vector<std::size_t> markers = MarkerPositions(bytes);
    ASSERT_EQ(markers.size(), 1u);
    // The 64-byte marker block starts and ends in the same 16384-byte block.
    EXPECT_EQ(markers[0] / 16384, (markers[0] + 63) / 16384);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    TPFile file(path);
    EXPECT_EQ(OpenStatus, 0);
    EXPECT_TRUE(file.IsExe);
    EXPECT_TRUE(file.OpenedReadOnly);
    EXPECT_EQ(ReadAllStreams(file), streams);
  }
  EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(ExeLayoutTest, PackagedBoardSavingItselfCarriesOnlyTheNewBoard) {
  const std::string first = Dir.File("first.exe"), second = Dir.File("second.exe");
  const TShadow oldBoard = Board("Old"), newBoard = Board("New");
  ASSERT_EQ(Save(oldBoard, first, ""), 0);
  // The running package is the template of the next one.
  ASSERT_EQ(Save(newBoard, second, first), 0);
  const TBytes bytes = FileBytes(second);
  EXPECT_EQ(MarkerPositions(bytes).size(), 1u);
  // `second` should be about `first`'s size, since it is one program plus one board; a carried old
  // board would add roughly another board's stream bytes.
  EXPECT_LT(bytes.size(), FileBytes(first).size() + 45000);
  TPFile file(second);
  EXPECT_EQ(ReadAllStreams(file), newBoard);

  // Saving a package over the file it was opened from.
  {
    TPFile package(first);
    WriteStream(package, "Old!0", {1, 2});
    // Here the template, the source and the destination are all the same file.
    ASSERT_EQ(package.SaveExe(first, first), 0);
  }
  TPFile reopened(first);
  TShadow changed = oldBoard;
  changed["Old!0"] = {1, 2};
  EXPECT_EQ(ReadAllStreams(reopened), changed);
}

TEST_F(ExeLayoutTest, StateAndPlayOnlyFlagAreCarried) {
  const std::string path = Dir.File("play.exe");
  {
    TPFile file("");
    WriteStream(file, "A!0", {1});
    PutU32(file.Header.data() + kFlagsField, 0x08000000);
    // Marks each of the 24 ExeState bytes with a distinct value, so a dropped or shifted byte
    // shows.
    for (int i = 0; i < 24; ++i) file.ExeState[i] = static_cast<std::uint8_t>(i + 1);
    ASSERT_EQ(file.SaveExe(path, ""), 0);
  }
  TPFile file(path);
  EXPECT_EQ(GetU32(file.Header.data() + kFlagsField), 0x08000000u);
  // No icon is patched: its offset stays 0; the rest is carried.
  EXPECT_EQ(GetU32(file.ExeState.data()), 0u);
  for (int i = 4; i < 24; ++i) EXPECT_EQ(file.ExeState[i], i + 1);
}

TEST_F(ExeLayoutTest, MarkerBlockNeverStraddlesA16KbBoundary) {
  struct TCase {
    std::size_t templateSize;
    std::size_t marker;
  };
  // Per the expected values, a template of 16354 bytes would make the block cross 16384, so 64
  // zero bytes come first and the marker sits at 16418. A template of 16320 ends exactly at the
  // border and still takes 64 zero bytes. Templates of 16319 and 16284 take none.
  for (const TCase& c : std::vector<TCase>{{16384 - 30, 16384 - 30 + 64},
                                           {16384 - 100, 16384 - 100},
                                           {16384 - 64, 16384},
                                           {16384 - 65, 16384 - 65},
                                           {0, 0}}) {
    SCOPED_TRACE(c.templateSize);
    const std::string program = Dir.File("template"), path = Dir.File("t.exe");
    // The marker text itself opens with '*', so the single expected match also shows that the
    // template's '*' bytes do not make it match early.
    PutFileBytes(program, TBytes(c.templateSize, 0x2A));  // '*' everywhere
    ASSERT_EQ(Save({{"A!0", {5}}}, path, program), 0);
    const TBytes bytes = FileBytes(path);
    EXPECT_EQ(MarkerPositions(bytes), std::vector<std::size_t>{c.marker});
    // Any padding between the template and the marker must be zeros.
    EXPECT_TRUE(std::all_of(bytes.begin() + c.templateSize, bytes.begin() + c.marker,
                            [](std::uint8_t b) { return b == 0; }));
    TPFile file(path);
    EXPECT_EQ(ReadStream(file, "A!0"), TBytes{5});
  }
}

TEST_F(ExeLayoutTest, FirstMarkerWinsAndAMissingOneFails) {
  const std::string a = Dir.File("a.exe"), b = Dir.File("b.exe"), program = Dir.File("prog");
  PutFileBytes(program, RandomBytes(Rng, 70000));
  ASSERT_EQ(Save({{"A!0", {1}}}, a, program), 0);
  ASSERT_EQ(Save({{"B!0", {2}}}, b, program), 0);
  TBytes both = FileBytes(a);
  const TBytes second = FileBytes(b);
  // Appends b's marker and board after a's, so the file holds two boards.
  both.insert(both.end(), second.begin() + MarkerPositions(second)[0], second.end());
  const std::string twice = Dir.File("twice.bak");
  PutFileBytes(twice, both);
  {
    TPFile file(twice);
    EXPECT_EQ(ReadStream(file, "A!0"), TBytes{1});
    EXPECT_FALSE(file.Exists("B!0"));
  }
  // A program without a board, by extension or as an ELF file.
  for (const std::string& path : {program, ProgramFilePath()}) {
    const std::string copy = Dir.File(path == program ? "plain.exe" : "plain");
    PutFileBytes(copy, FileBytes(path));
    TPFile file(copy);
    // Opening reports status 3 and clears FileName, with no message shown.
    EXPECT_EQ(OpenStatus, 3);
    EXPECT_TRUE(file.FileName.empty());
  }
  EXPECT_TRUE(MessageTexts().empty());

  const std::string missing = Dir.File("none");
  // A missing template gives status 1 and one message naming the path, and no output file is left
  // behind.
  EXPECT_EQ(Save({{"A!0", {1}}}, Dir.File("c.exe"), missing), 1);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"EXEﾌｧｲﾙ作成が出来ません。\r" + missing + "が見つかりません。"});
  EXPECT_FALSE(std::filesystem::exists(Dir.File("c.exe")));
}

TEST_F(ExeLayoutTest, TheRunningProgramCarriesNoBoardAndAPackagedCopyDoes) {
  const std::string packaged = Dir.File("packaged");
  ASSERT_EQ(Save(Board("A"), packaged, ""), 0);
  EXPECT_FALSE(CarriesAppendedBoard(ProgramFilePath()));
  EXPECT_TRUE(CarriesAppendedBoard(packaged));
  // The marker lies past the program's own bytes, which end within the file.
  const long long size = static_cast<long long>(FileBytes(ProgramFilePath()).size());
  const int fd = open(ProgramFilePath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const long long end = ElfImageEnd(fd, size);
  close(fd);
  // The image end lies past the 64-byte ELF header and within the file.
  EXPECT_GT(end, 64);
  EXPECT_LE(end, size);
  EXPECT_GE(static_cast<long long>(MarkerPositions(FileBytes(packaged))[0]), end);
}

// A small ELF file: the header, one section of 300 bytes at 200 and the
// section table of two entries at 1000, so that its own bytes end at 1128.
// A marker text among the program's own bytes is no appended board; one past
// them is. Tables the file cannot hold make the whole file be looked at.
TEST_F(ExeLayoutTest, OnlyAMarkerPastTheProgramsOwnBytesMarksAnAppendedBoard) {
  const std::string text = ExeMarkerText() + std::string(1, '\0');
  // The header fields at 0x28, 0x3A and 0x3C are the ELF64 section table offset, entry size and
  // entry count. Entry 1 sets the type, offset and size of one section at 200 of 300 bytes. The
  // own bytes therefore end at the table's end, 1000 + 2 * 64 = 1128.
  auto program = [&](std::uint64_t sectionTable, bool appended) {
    TBytes bytes(appended ? 20000 + text.size() : 1200, 0);
    std::memcpy(bytes.data(), "\x7f" "ELF", 4);
    bytes[4] = 2;  // 64 bits
    bytes[5] = 1;  // little-endian
    PutLe64(bytes.data() + 0x28, sectionTable);
    PutLe16(bytes.data() + 0x3A, 64);
    PutLe16(bytes.data() + 0x3C, 2);
    if (sectionTable == 1000) {
      std::uint8_t* section = bytes.data() + 1000 + 64;
      PutLe32(section + 0x04, 1);
      PutLe64(section + 0x18, 200);
      PutLe64(section + 0x20, 300);
    }
    // This marker at 600 lies past the section (200 to 500) but inside the table's end of 1128, so
    // it does not count.
    std::memcpy(bytes.data() + 600, text.data(), text.size());
    if (appended) std::memcpy(bytes.data() + 20000, text.data(), text.size());
    return bytes;
  };
  struct TCase {
    const char* name;
    std::uint64_t sectionTable;
    bool appended;
    long long end;
    bool carries;
  } cases[] = {
      {"marker among its own bytes", 1000, false, 1128, false},
      {"and one past them", 1000, true, 1128, true},
      {"section table past the file", 1u << 30, false, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Dir.File("program");
    PutFileBytes(path, program(c.sectionTable, c.appended));
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const long long size = static_cast<long long>(FileBytes(path).size());
    EXPECT_EQ(ElfImageEnd(fd, size), c.end);
    if (c.appended) {
      // The search starts at the image end, so it skips 600 and finds the copy at 20000.
      EXPECT_EQ(FindExeMarker(fd, size, ElfImageEnd(fd, size)), 20000);
    }
    close(fd);
    EXPECT_EQ(CarriesAppendedBoard(path), c.carries);
  }
}

}  // namespace
