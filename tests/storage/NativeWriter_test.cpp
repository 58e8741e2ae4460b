#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <bit>
#include <filesystem>
#include <fstream>

#include "storage/ContainerFixture.h"
#include "storage/MemoryStream.h"

namespace {

// A file left beside the board by a save (its name followed by a suffix).
bool LeftBeside(const std::string& path) {
  const std::filesystem::path p(path);
  for (const auto& entry : std::filesystem::directory_iterator(p.parent_path()))
    if (entry.path().filename().string().rfind(p.filename().string() + ".", 0) == 0) return true;
  return false;
}

using namespace ContainerFormat;
using TWriterTest = ContainerTest;

TShadow SampleStreams(std::uint32_t seed, int count = 12) {
  std::mt19937 rng(seed);
  TShadow streams;
  for (int i = 0; i < count; ++i)
    streams["P" + std::to_string(i) + "!0"] = RandomBytes(rng, rng() % 30000);
  return streams;
}

TEST_F(TWriterTest, FullSaveOverItsOwnFileRebindsEveryStreamToOneExtent) {
  std::string path = Dir.File("own.brd");
  TShadow model = SampleStreams(1);
  MakeBoard(path, model);
  TPFile file(path);
  ASSERT_EQ(OpenStatus, 0);
  TVFile kept(&file, "P3!0");
  WriteStream(file, "P1!0", TBytes(9000, 'n'));
  model["P1!0"] = TBytes(9000, 'n');
  WriteStream(file, ":aside", TBytes(5000, 'k'));

  // A file of the user's that shares the board's name stays as it is.
  std::ofstream(Dir.File("own.tmp")) << "notes";
  ASSERT_EQ(file.SaveNative(path, false), 0);
  EXPECT_EQ(file.FileName, path);
  EXPECT_FALSE(LeftBeside(path));
  EXPECT_EQ(FileBytes(Dir.File("own.tmp")), TBytes({'n', 'o', 't', 'e', 's'}));
  for (const auto& [name, list] : file.Streams) {
    if (name[0] != ':') {
      EXPECT_EQ(list->Extents.size(), 1u) << name;
    }
  }
  // Only the stream kept aside still holds temp blocks (two).
  ASSERT_EQ(file.TempBlocks.size(), 1u);
  EXPECT_EQ(std::popcount(file.TempBlocks[0]), 2);
  EXPECT_EQ(ReadStream(file, ":aside"), TBytes(5000, 'k'));
  EXPECT_EQ(kept.Size(), static_cast<std::int32_t>(model["P3!0"].size()));
  TShadow now = ReadAllStreams(file);
  now.erase(":aside");
  EXPECT_EQ(now, model);

  // Changes after the save go to the temp file again and save again.
  WriteStream(file, "P2!0", TBytes(10, 'z'));
  model["P2!0"] = TBytes(10, 'z');
  ASSERT_EQ(file.SaveNative(path, false), 0);
  TPFile reopened(Dir.File("own.brd"));
  EXPECT_EQ(OpenStatus, 4) << "this instance holds its board";
  file.Streams.erase(":aside");
  EXPECT_EQ(ReadAllStreams(file), model);
}

// Unchanged streams go file to file, changed ones through the cache, side
// by side in the same pages of the new file; saved again from there.
TEST_F(TWriterTest, SaveAsMixesUnchangedAndChangedStreams) {
  const std::string path = Dir.File("from.brd"), other = Dir.File("to.brd");
  TShadow model = SampleStreams(7, 40);
  MakeBoard(path, model);
  auto file = std::make_unique<TPFile>(path);
  ASSERT_EQ(OpenStatus, 0);
  std::mt19937 rng(11);
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 5; ++k) {
      const std::string name = "P" + std::to_string(rng() % 40) + "!0";
      model[name] = RandomBytes(rng, rng() % 70000);
      WriteStream(*file, name, model[name]);
    }
    ASSERT_EQ(file->SaveNative(other, true), 0) << round;
    EXPECT_EQ(ReadAllStreams(*file), model) << round;
  }
  file.reset();
  TPFile reopened(other);
  ASSERT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(reopened), model);
}

TEST_F(TWriterTest, FullSaveLayoutHeaderDirectoryThenData) {
  TPFile file("");
  WriteStream(file, "B", TBytes(3, 'b'));
  WriteStream(file, "A", TBytes(2, 'a'));
  WriteStream(file, "T*", TBytes(7, 't'));
  std::string path = Dir.File("layout.brd");
  ASSERT_EQ(file.SaveNative(path, false), 0);
  TBytes bytes = FileBytes(path);
  // Directory: 3 entries of name + 16 bytes after the count.
  const std::int32_t dirSize = 4 + (1 + 16) * 2 + (2 + 16);
  ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4096 + dirSize + 5));
  EXPECT_EQ(std::string(bytes.begin() + kTagOffset, bytes.begin() + kTagOffset + 16), "Brisolune 021000");
  EXPECT_EQ(GetI32(bytes.data() + kDirOffsetField), 4096);
  EXPECT_EQ(GetI32(bytes.data() + kDirSizeField), dirSize);
  TBytes dir;
  AppendI32(dir, 3);
  AppendDirectoryEntry(dir, "A", {{4096 + dirSize, 2}});
  AppendDirectoryEntry(dir, "B", {{4096 + dirSize + 2, 3}});
  AppendDirectoryEntry(dir, "T*", {{4096 + dirSize + 5, 0}});
  EXPECT_EQ(TBytes(bytes.begin() + 4096, bytes.begin() + 4096 + dirSize), dir);
  EXPECT_EQ(std::string(bytes.end() - 5, bytes.end()), "aabbb");
  // Without adopt the container stays as it was.
  EXPECT_TRUE(file.FileName.empty());
  EXPECT_EQ(ReadStream(file, "T*"), TBytes(7, 't'));
}

TEST_F(TWriterTest, FailedSaveKeepsTheOldBindingAndSaysSo) {
  std::string path = Dir.File("keep.brd");
  TShadow model = SampleStreams(2);
  MakeBoard(path, model);
  TPFile file(path);
  WriteStream(file, "P0!0", TBytes(100, 1));
  model["P0!0"] = TBytes(100, 1);
  EXPECT_EQ(file.SaveNative(Dir.File("no/such/dir.brd"), true), -1);
  // The folder is what refused: the message names it and says why.
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"ﾌｫﾙﾀﾞ " + Dir.File("no/such") +
                                                     " に ﾌｧｲﾙ dir.brd を保存出来ません。\rﾌｫﾙﾀﾞが見つかりません。"});
  EXPECT_EQ(file.FileName, path);
  EXPECT_EQ(ReadAllStreams(file), model);
}

TEST_F(TWriterTest, MemoryImageLeavesOutIconStreamsAndReadsBack) {
  TPFile file("");
  TShadow model = SampleStreams(3, 5);
  for (const auto& [name, bytes] : model) WriteStream(file, name, bytes);
  for (const char* name : {"P1!Icon", "BtnImgDrawData.0", "IconSysColorData.0"}) WriteStream(file, name, TBytes(10, 1));
  WriteStream(file, "Q*", TBytes(10, 1));
  model["Q*"] = {};
  TMemoryStream image;
  EXPECT_EQ(file.SaveToStream(image), 0);
  EXPECT_TRUE(file.Streams.count("P1!Icon"));
  auto copy = TPFile::CreateFromStream(image.Bytes());
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(copy->ReadOnly, 1);
  EXPECT_EQ(ReadAllStreams(*copy), model);

  TBytes damaged(image.Bytes().begin(), image.Bytes().end());
  PutI32(damaged.data() + 4096, 1 << 28);
  auto refused = TPFile::CreateFromStream(damaged);
  EXPECT_EQ(OpenStatus, 3);
  EXPECT_EQ(refused->ReadOnly, 0);
  EXPECT_TRUE(refused->Streams.empty());
}

// The block numbers of the backing-file extents of every stream.
std::vector<std::int32_t> BackingBlocks(const TPFile& file) {
  std::vector<std::int32_t> blocks;
  for (const auto& [name, list] : file.Streams)
    for (const TExtent& e : list->Extents)
      if (e.Length > 0)
        for (std::int32_t b = e.Offset / 4096; b <= (e.Offset + e.Length - 1) / 4096; ++b) blocks.push_back(b);
  return blocks;
}

TEST_F(TWriterTest, SaveInPlaceMovesChangedBlocksAndWritesTheDirectoryLast) {
  std::string path = Dir.File("inplace.brd");
  TShadow model = SampleStreams(4, 30);
  MakeBoard(path, model);
  TBytes old = FileBytes(path);
  auto owned = std::make_unique<TPFile>(path);
  TPFile& file = *owned;
  TVFile s(&file, "P5!0");
  s.Seek(10);
  s.Write("changed", 7);
  std::copy_n("changed", 7, model["P5!0"].begin() + 10);
  WriteStream(file, "New!0", TBytes(10000, 'N'));
  model["New!0"] = TBytes(10000, 'N');

  EXPECT_EQ(file.SaveInPlace(), 0);
  EXPECT_TRUE(file.TempBlocks.empty());
  std::vector<std::int32_t> blocks = BackingBlocks(file);
  std::int32_t dirOffset = GetI32(file.Header.data() + kDirOffsetField);
  std::int32_t oldEnd = static_cast<std::int32_t>(old.size());
  for (std::int32_t b : blocks) EXPECT_GT(b, 0);
  // Moved data went to blocks beyond the old file (the old directory and
  // data stay readable until the header changes); nothing into blocks 1-16.
  EXPECT_GE(dirOffset, oldEnd);
  EXPECT_EQ(dirOffset % 4096, 0);
  EXPECT_EQ(dirOffset / 4096, *std::max_element(blocks.begin(), blocks.end()) + 1);
  TBytes now = FileBytes(path);
  EXPECT_TRUE(std::equal(old.begin() + 4096, old.end(), now.begin() + 4096)) << "old bytes are never overwritten";
  EXPECT_EQ(ReadAllStreams(file), model);

  // A second in-place save may reuse the space of the first one's directory.
  WriteStream(file, "P6!0", TBytes(5000, 'x'));
  model["P6!0"] = TBytes(5000, 'x');
  EXPECT_EQ(file.SaveInPlace(), 0);
  const std::int32_t end = file.TruncateAt;
  owned.reset();
  EXPECT_EQ(FileBytes(path).size(), static_cast<std::size_t>(end)) << "cut at the directory's end on closing";
  TPFile reopened(path);
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(reopened), model);
}

TEST_F(TWriterTest, SaveInPlaceAsksForAFullSaveWhenLiveDataFillLessThanAQuarter) {
  std::string path = Dir.File("sparse.brd");
  MakeBoard(path, {{"Big!0", TBytes(400000, 'b')}, {"Small!0", TBytes(100, 's')}});
  TPFile file(path);
  TVFile big(&file, "Big!0");
  big.SetSize(10);
  EXPECT_EQ(file.SaveInPlace(), 4);
  EXPECT_EQ(file.SaveNative(path, true), 0);
  EXPECT_LT(FileBytes(path).size(), 4096u + 200u);
}

TEST_F(TWriterTest, NewContainerSavesNatively) {
  auto owned = std::make_unique<TPFile>("");
  TPFile& file = *owned;
  WriteStream(file, "A!0", TBytes(5, 5));
  std::string path = Dir.File("new.brd");
  ASSERT_EQ(file.SaveNative(path, true), 0);
  EXPECT_EQ(file.FileName, path);
  WriteStream(file, "A!0", TBytes(6, 6));
  EXPECT_EQ(file.SaveInPlace(), 4) << "6 live bytes in a file of 17 blocks";
  owned.reset();
  TPFile reopened(path);
  EXPECT_EQ(ReadStream(reopened, "A!0"), TBytes(6, 6));
}

// A child whose files may not grow more than room bytes past the old
// board's size.
int SaveWithLimitedFileSize(const std::string& path, bool inPlace, std::size_t room = 0) {
  pid_t child = fork();
  if (child == 0) {
    TRecordingDesktop desktop;
    TPFile file(path);
    WriteStream(file, "Grow!0", TBytes(300000, 'g'));
    file.FlushCache();
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(FileBytes(path).size() + room);
    // No signal is ignored here: the file service does that for the program.
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = inPlace ? file.SaveInPlace() : file.SaveNative(path, true);
    // One message, naming the board and why.
    bool told = desktop.boxes().size() == 1 &&
                desktop.boxes().back().text == "ﾌｧｲﾙ " + path + " への書き込みが出来ません。\rﾌｧｲﾙが大きすぎます。";
    _exit(result == 0 ? 0 : told ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TWriterTest, FullDiskFailsTheSaveAndKeepsTheOldFile) {
  std::string path = Dir.File("full.brd");
  MakeBoard(path, SampleStreams(5, 40));
  TBytes old = FileBytes(path);
  EXPECT_EQ(SaveWithLimitedFileSize(path, false), 1);
  EXPECT_EQ(FileBytes(path), old);
  EXPECT_FALSE(LeftBeside(path));
  EXPECT_EQ(SaveWithLimitedFileSize(path, true), 1);
  EXPECT_EQ(FileBytes(path), old);
  // Room for some of the new blocks: the file grows, then is cut back to
  // the old board, giving the space back.
  EXPECT_EQ(SaveWithLimitedFileSize(path, true, 100 * 1024), 1);
  EXPECT_EQ(FileBytes(path), old);
  TPFile file(path);
  EXPECT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(file), SampleStreams(5, 40));
}

// With a full disk the temp file refuses the pages of the edits: the save
// fails once, saying so, and a save after room was made writes every edited
// byte, the one-byte stream too (nothing reads back as zeros).
TEST_F(TWriterTest, SaveAfterTheTempFileRefusedItsPagesWritesTheEdits) {
  const std::string path = Dir.File("refused.brd");
  TShadow model = SampleStreams(3, 6);
  MakeBoard(path, model);
  std::mt19937 rng(7);
  model["One!0"] = {0x7F};
  model["Big!0"] = RandomBytes(rng, 1 << 20);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TRecordingDesktop desktop;
    TFileM service(4);  // few pages: the edits' pages must go to the temp file
    int code = 0;
    {
      std::unique_ptr<TPFile> file = service.OpenPFile(path);
      // No file may grow past 64 KB: the temp file refuses most pages, and
      // the board's new file could not be written either.
      const rlimit full{65536, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &full);
      WriteStream(*file, "One!0", model["One!0"]);
      TVFile big(file.get(), "Big!0");
      for (std::size_t at = 0; at < model["Big!0"].size(); at += 4096)
        big.Write(model["Big!0"].data() + at, 4096);
      const int first = file->SaveNative(path, true);
      const std::size_t boxes = desktop.boxes().size();
      const rlimit room{RLIM_INFINITY, RLIM_INFINITY};
      setrlimit(RLIMIT_FSIZE, &room);
      const int second = file->SaveNative(path, true);
      if (first == 0 || boxes != 1) code |= 1;
      if (second != 0 || desktop.boxes().size() != 1) code |= 2;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  TPFile file(path);
  EXPECT_EQ(ReadAllStreams(file), model);
  EXPECT_FALSE(LeftBeside(path));
}

// Streams written in turns through a small cache, so that their temp
// blocks interleave: the first one stops early and its blocks go to the temp
// file, and then a rewrite in its middle waits in the cache, as do the last
// blocks of the others. A save writes every stream byte for byte, the new
// file and a copy saved from it again.
TEST_F(TWriterTest, StreamsFromTheTempFileAndTheCacheAreSavedByteForByte) {
  const std::string path = Dir.File("turns.brd"), again = Dir.File("again.brd");
  TFileM small(8);
  const std::vector<std::string> names{"A!0", "B!0", "C!0"};
  TShadow model;
  {
    TPFile file("");
    std::mt19937 rng(11);
    std::vector<std::unique_ptr<TVFile>> streams;
    for (const std::string& name : names) streams.push_back(std::make_unique<TVFile>(&file, name));
    for (int round = 0; round < 150; ++round)
      for (std::size_t i = round < 20 ? 0 : 1; i < streams.size(); ++i) {
        const TBytes piece = RandomBytes(rng, 1 + rng() % 9000);
        streams[i]->Write(piece.data(), static_cast<std::int32_t>(piece.size()));
        model[names[i]].insert(model[names[i]].end(), piece.begin(), piece.end());
      }
    const TBytes middle = RandomBytes(rng, 20000);
    streams[0]->Seek(5001);
    streams[0]->Write(middle.data(), static_cast<std::int32_t>(middle.size()));
    std::copy(middle.begin(), middle.end(), model["A!0"].begin() + 5001);
    WriteStream(file, "One!0", {0x7F});
    model["One!0"] = {0x7F};
    streams.clear();
    ASSERT_EQ(file.SaveNative(path, false), 0);
  }
  for (const std::string& saved : {path, again}) {
    SCOPED_TRACE(saved);
    TPFile file(saved);
    ASSERT_EQ(OpenStatus, 0);
    for (const auto& [name, bytes] : model) EXPECT_EQ(ReadStream(file, name), bytes) << name;
    if (saved == path) {
      ASSERT_EQ(file.SaveNative(again, false), 0);
    }
  }
  EXPECT_TRUE(MessageTexts().empty());
}

// Streams of one-byte fillers named so that the directory of a board that
// holds model and them takes dirBytes (beyond what it takes already).
void AddDirectoryFillers(TShadow& model, std::int64_t dirBytes) {
  // An entry: its name's length, the name, the extent list's size, one extent.
  for (int i = 0; dirBytes > 0; ++i) {
    const std::int64_t entry = dirBytes <= 300 ? dirBytes : dirBytes - 300 >= 24 ? 300 : dirBytes - 24;
    const std::string number = std::to_string(i);
    model["F" + number + std::string(static_cast<std::size_t>(entry) - 19 - number.size(), 'x') + "!0"] = {
        static_cast<std::uint8_t>(i)};
    dirBytes -= entry;
  }
}

// A new board's streams are saved with their data lying alike in the pages
// of the temp file and the new file (the directory ends on a 4 KB border)
// or apart, with their last pages still waiting in the cache or written
// back, into the board's folder or onto another file system; a stream of
// the saved board is then changed in its middle and the board saved again,
// from its file and its temp file. Every byte reads back as written.
TEST_F(TWriterTest, StreamsAreSavedByteForByteHoweverTheirPagesLie) {
  std::string otherFolder = "/dev/shm/tarmola_writerXXXXXX";
  struct stat here {}, there {};
  const bool other = mkdtemp(otherFolder.data()) != nullptr;
  const std::unique_ptr<const std::string, void (*)(const std::string*)> removeOther(
      other ? &otherFolder : nullptr, [](const std::string* folder) { std::filesystem::remove_all(*folder); });
  const bool otherDevice = other && stat(Dir.Path.c_str(), &here) == 0 && stat(otherFolder.c_str(), &there) == 0 &&
                           here.st_dev != there.st_dev;
  std::vector<std::string> folders{Dir.Path};
  if (otherDevice) folders.push_back(otherFolder);
  int round = 0;
  for (const std::string& folder : folders)
    for (const std::int64_t apart : {0, 1, 1234})
      for (const bool written : {false, true}) {
        SCOPED_TRACE(folder + " apart " + std::to_string(apart) + (written ? " written back" : " waiting"));
        std::mt19937 rng(40 + ++round);
        TShadow model;
        model["A!0"] = RandomBytes(rng, 200 * 1024);
        model["B!0"] = RandomBytes(rng, 100 * 1024);
        model["C!0"] = RandomBytes(rng, 70000);
        std::int64_t dirBytes = 4;
        for (const auto& [name, bytes] : model) dirBytes += 16 + static_cast<std::int64_t>(name.size());
        AddDirectoryFillers(model, 4096 - dirBytes + apart);
        const auto changeMiddle = [&](TPFile& file, const std::string& name, std::size_t at, std::size_t count) {
          const TBytes middle = RandomBytes(rng, count);
          TVFile stream(&file, name);
          stream.Seek(static_cast<std::int32_t>(at));
          stream.Write(middle.data(), static_cast<std::int32_t>(count));
          std::copy(middle.begin(), middle.end(), model[name].begin() + static_cast<std::ptrdiff_t>(at));
        };
        const std::string path = folder + "/pages.brd", again = folder + "/again.brd";
        {
          TPFile file("");
          // A in 64 KB pieces (its last 8 KB in a cached page), B in 4 KB
          // pieces (all cached), C at once (its last page cached).
          for (const auto& [name, piece] : {std::pair{"A!0", 65536}, {"B!0", 4096}, {"C!0", 70000}}) {
            TVFile stream(&file, name);
            const TBytes& bytes = model[name];
            for (std::size_t at = 0; at < bytes.size(); at += piece)
              stream.Write(bytes.data() + at, static_cast<std::int32_t>(std::min<std::size_t>(piece, bytes.size() - at)));
          }
          for (const auto& [name, bytes] : model)
            if (name[0] == 'F') WriteStream(file, name, bytes);
          if (written) file.FlushCache();
          // Some of B's pages waiting again.
          changeMiddle(file, "B!0", 40000, 30000);
          ASSERT_EQ(file.SaveNative(path, false), 0);
        }
        {
          TPFile file(path);
          ASSERT_EQ(OpenStatus, 0);
          EXPECT_EQ(ReadAllStreams(file), model);
          changeMiddle(file, "A!0", 70001, 5000);
          ASSERT_EQ(file.SaveNative(again, false), 0);
        }
        TPFile saved(again);
        ASSERT_EQ(OpenStatus, 0);
        EXPECT_EQ(ReadAllStreams(saved), model);
      }
  EXPECT_TRUE(MessageTexts().empty());
}

// A save into a file the caller holds open, which was longer and had a page
// waiting in the cache: the page goes to the file before the save writes
// over it, and the file ends where the new board ends.
TEST_F(TWriterTest, SaveIntoAnOpenLongerFileLeavesTheNewBoardAlone) {
  const std::string path = Dir.File("longer.brd");
  PutFileBytes(path, TBytes(3 << 20, 0xEE));
  const TShadow model = SampleStreams(9);
  const int handle = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(handle, 0);
  const TBytes waiting(100, 0xDD);
  FileService.WriteCached(handle, waiting.data(), 70000, 100);
  {
    TPFile file("");
    for (const auto& [name, bytes] : model) WriteStream(file, name, bytes);
    ASSERT_EQ(file.SaveNative(path, false, 0, handle), 0);
  }
  // Whatever the cache still held of the file reaches it now.
  EXPECT_EQ(FileService.DropPages(handle, true), 0);
  FileService.ForgetHandle(handle);
  close(handle);
  EXPECT_LT(FileBytes(path).size(), std::size_t{1} << 20);
  TPFile reopened(path);
  ASSERT_EQ(OpenStatus, 0);
  EXPECT_EQ(ReadAllStreams(reopened), model);
}

// A killed save leaves its new file beside the board; once the board is
// open the file service's next tick removes it, and nothing else that lies
// there. The open itself leaves the folder unread.
TEST_F(TWriterTest, OpeningABoardRemovesWhatAKilledSaveLeftAtTheNextTick) {
  std::string path = Dir.File("left.brd");
  MakeBoard(path, SampleStreams(2));
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string stale = path + ".~tarmola-" + std::to_string(child) + "-k1LLed";
  PutFileBytes(stale, TBytes(5000, 1));
  PutFileBytes(path + ".backup", TBytes(10, 2));
  {
    TPFile file(path);
    ASSERT_FALSE(file.FileName.empty());
    EXPECT_TRUE(std::filesystem::exists(stale));
    EXPECT_TRUE(FileService.TimerWorkPending());
    FileService.FileTimerTimer();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_FALSE(FileService.TimerWorkPending());
  }
  EXPECT_TRUE(std::filesystem::exists(path + ".backup"));
}

// A program that ends before its first tick still removes them.
TEST(FileService, WhatKilledSavesLeftBesideAnOpenedBoardGoesWhenTheServiceEnds) {
  TRecordingDesktop desktop;
  TTempDir dir;
  const std::string path = dir.File("left.brd");
  std::string stale;
  {
    TFileM service;
    MakeBoard(path, SampleStreams(1));
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    stale = path + ".~tarmola-" + std::to_string(child) + "-k1LLed";
    PutFileBytes(stale, TBytes(10, 1));
    TPFile file(path);
    ASSERT_FALSE(file.FileName.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(stale));
}

}  // namespace
