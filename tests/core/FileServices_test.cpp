/*
 * Exercises the file helpers on real files in a temporary folder: little-endian typed readers on
 * raw descriptors, the length-prefixed string record, whole-file copies with and without progress
 * reporting, path identity, and stripping the user's folder prefix. The fixture writes inputs,
 * opens descriptors that it closes after each test, and lists the folder, so a test can check both
 * the bytes that arrive and that no stray file remains. A handle of -1 means no file: the readers
 * then report the full size and give zeros.
 */
#include "core/FileServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Progress.h"
#include "support/FakeClock.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class FileServices : public testing::Test {
 protected:
  void TearDown() override {
    for (int fd : open_) ::close(fd);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }

  int Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    open_.push_back(fd);
    return fd;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Sorted, so a listing compares equal whatever order the directory yields.
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TTempDir temp_;
  // Initialised from temp_, which works because temp_ is declared first and so is constructed
  // first.
  const fs::path dir_ = temp_.Path;
  std::vector<int> open_;
};

std::vector<uint8_t> Le32(uint32_t v) {
  // Lowest byte first, as the readers expect.
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST_F(FileServices, TypedReadersAreLittleEndianAndZeroWithoutFile) {
  // The bytes hold -2, then 1.5f and -1.5 in IEEE little-endian form, then one byte 0xAB, with two
  // bytes left over for a short read.
  const std::vector<uint8_t> bytes = Cat({Le32(0xFFFFFFFE), {0x00, 0x00, 0xC0, 0x3F},
                                          {0, 0, 0, 0, 0, 0, 0xF8, 0xBF}, {0xAB}, {0x01, 0x02}});
  const int fd = Open(Write("typed", bytes));
  int32_t i = 0;
  float f = 0;
  double d = 0;
  uint8_t b = 0;
  EXPECT_EQ(ReadInt32FromHandle(fd, i), 4);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(ReadFloatFromHandle(fd, f), 4);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(ReadDoubleFromHandle(fd, d), 8);
  EXPECT_EQ(d, -1.5);
  EXPECT_EQ(ReadByteFromHandle(fd, b), 1);
  EXPECT_EQ(b, 0xAB);
  // A short read returns the bytes it got and zeroes the rest, so 01 02 read as 0x0201.
  EXPECT_EQ(ReadInt32FromHandle(fd, i), 2) << "short read at the end";
  EXPECT_EQ(i, 0x0201);
  EXPECT_EQ(ReadByteFromHandle(fd, b), 0);
  EXPECT_EQ(b, 0);

  i = 7;
  d = 7;
  // Without a file the readers report the full size and leave zeros.
  EXPECT_EQ(ReadInt32FromHandle(-1, i), 4);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(ReadDoubleFromHandle(-1, d), 8);
  EXPECT_EQ(d, 0.0);
  char buffer[3] = {1, 2, 3};
  EXPECT_EQ(ReadFromHandleOrZero(-1, buffer, 3), 3);
  EXPECT_EQ(buffer[2], 0);
}

TEST_F(FileServices, StringRecordLengthRules) {
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
    int answer;
    int32_t after;  // the int32 that follows, or -1 when the file has ended
  };
  const std::vector<uint8_t> next = Le32(0x11223344);
  // The length word's 0x8000 bit marks UTF-16, and its low bits count bytes, so 0x8006 is six
  // bytes, three characters; bits above the low 16 are ignored. Otherwise the text is Shift-JIS
  // converted to UTF-8, and a bad byte gives the replacement character. Lengths of 70000 and
  // negative lengths read no text, while a length past the end uses up the rest of the file, which
  // is why those cases find no int32 after it.
  const std::vector<TCase> cases = {
      {"Shift-JIS", Cat({Le32(4), {0x93, 0xFA, 0x96, 0x7B}, next}), "日本", 4, 0x11223344},
      {"half-width katakana", Cat({Le32(2), {0xBA, 0xC8}, next}), "ｺﾈ", 2, 0x11223344},
      {"UTF-16, 0x8006: three characters",
       Cat({Le32(0x8006), {0x41, 0x00, 0xE5, 0x65, 0x2C, 0x67}, next}), "A日本", 6, 0x11223344},
      {"UTF-16, high bits ignored", Cat({Le32(0xABCD8002), {0x42, 0x00}, next}), "B", 2, 0x11223344},
      {"UTF-16, empty", Cat({Le32(0x8000), next}), "", 0, 0x11223344},
      {"zero length", Cat({Le32(0), next}), "", 0, 0x11223344},
      {"70000: no text bytes follow", Cat({Le32(70000), next}), "", 0, 0x11223344},
      {"negative", Cat({Le32(0xFFFF0001u & 0xFFFF7FFF), next}), "", 0, 0x11223344},
      {"beyond the file", Cat({Le32(100), {'a', 'b', 'c'}}), "", 0, -1},
      {"UTF-16 beyond the file", Cat({Le32(0x8010), {0x41, 0x00}}), "", 0, -1},
      {"length cut short", {0x05, 0x00}, "", 0, -1},
      {"invalid Shift-JIS byte", Cat({Le32(2), {0x41, 0xA0}, next}), "A\xEF\xBF\xBD", 2, 0x11223344},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = Open(Write("string", c.bytes));
    // The text starts non-empty, so every case also checks that the old text is replaced.
    std::string text = "old";
    EXPECT_EQ(ReadStringFromHandle(fd, text), c.answer);
    EXPECT_EQ(text, c.text);
    int32_t after = -1;
    if (ReadInt32FromHandle(fd, after) != 4) after = -1;
    EXPECT_EQ(after, c.after);
  }
  std::string text = "old";
  EXPECT_EQ(ReadStringFromHandle(-1, text), 0);
  EXPECT_EQ(text, "");
}

TEST_F(FileServices, StringRecordOfTheLargestShiftJisLength) {
  // 65536 is still read as text, unlike 70000 above.
  std::vector<uint8_t> bytes = Le32(65536);
  bytes.resize(bytes.size() + 65536, 'x');
  const int fd = Open(Write("big", bytes));
  std::string text;
  EXPECT_EQ(ReadStringFromHandle(fd, text), 65536);
  EXPECT_EQ(text, std::string(65536, 'x'));
}

TEST_F(FileServices, CopyCFileToHandleCopiesBlocksAndReportsWriteFailure) {
  // A byte pattern longer than one 262144-byte block, so the copy takes more than one block.
  std::vector<uint8_t> bytes(262144 + 1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::FILE* in = std::fopen(Write("src", bytes).c_str(), "rb");
  ASSERT_NE(in, nullptr);
  const int out = ::open(Path("dst").c_str(), O_WRONLY | O_CREAT, 0644);
  EXPECT_TRUE(CopyCFileToHandle(in, out));
  ::close(out);
  EXPECT_EQ(Read(Path("dst")), std::string(bytes.begin(), bytes.end()));

  // The same stream is read again; writing to a read-only descriptor must report failure.
  std::rewind(in);
  const int readOnly = Open(Path("dst"));
  EXPECT_FALSE(CopyCFileToHandle(in, readOnly));
  std::fclose(in);
}

TEST_F(FileServices, CopyFileWithProgressReplacesTheTargetWhole) {
  std::vector<uint8_t> bytes(600000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 251);
  const std::string source = Write("source", bytes);
  Write("target", {'o', 'l', 'd'});
  EXPECT_TRUE(CopyFileWithProgress(source, Path("target")));
  EXPECT_EQ(Read(Path("target")), std::string(bytes.begin(), bytes.end()));
  // The listing shows the target replaced and no further file left beside it.
  EXPECT_EQ(Names(), (std::vector<std::string>{"source", "target"}));
}

TEST_F(FileServices, CopyFileWithProgressOfAnEmptySource) {
  const std::string source = Write("empty", {});
  EXPECT_TRUE(CopyFileWithProgress(source, Path("copy")));
  ASSERT_TRUE(fs::exists(Path("copy")));
  EXPECT_EQ(fs::file_size(Path("copy")), 0u);
}

TEST_F(FileServices, CopyFileWithProgressFailuresLeaveNoTarget) {
  EXPECT_FALSE(CopyFileWithProgress(Path("missing"), Path("copy")));
  fs::create_directory(Path("folder"));  // opens, but reading fails
  EXPECT_FALSE(CopyFileWithProgress(Path("folder"), Path("copy")));
  // After both failures no copy exists.
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder"}));
  // A target that cannot be created.
  const std::string source = Write("source", {1, 2, 3});
  // The target's folder does not exist, so the target cannot be created.
  EXPECT_FALSE(CopyFileWithProgress(source, Path("nofolder/copy")));
}

TEST_F(FileServices, CopyFileWithProgressFailureKeepsTheOldTarget) {
  Write("target", {'o', 'l', 'd'});
  fs::create_directory(Path("folder"));
  EXPECT_FALSE(CopyFileWithProgress(Path("folder"), Path("target")));
  // A failed copy keeps the old target's bytes and adds no file.
  EXPECT_EQ(Read(Path("target")), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder", "target"}));
}

TEST_F(FileServices, CopyFileWithProgressReportsPercentWhileTheWindowShows) {
  TFakeClock clock;
  TRecordingDesktop desktop;
  SetProgressTitle("複写", false);
  UpdateProgress("", -1);  // shows at once
  ASSERT_TRUE(IsProgressShown());
  // Two full blocks and 10 bytes, so three blocks are copied.
  const std::string source = Write("source", std::vector<uint8_t>(262144 * 2 + 10, 9));
  EXPECT_TRUE(CopyFileWithProgress(source, Path("copy")));
  EXPECT_EQ(ProgressF().LabelText(), "ﾌｧｲﾙ複写中");
  // Blocks start at 0, 262144 and 524288 bytes of 524298: the last report is 99.
  EXPECT_EQ(ProgressF().BarPosition(), 99);
}

// Equal paths count as the same without asking the file system, while a dot segment and a symbolic
// link resolve to the same file; letter case matters here, and an empty path never matches.
TEST_F(FileServices, IsSameFilePath) {
  const std::string file = Write("file", {1});
  Write("other", {1});
  fs::create_symlink(file, Path("link"));
  EXPECT_TRUE(IsSameFilePath(file, file));
  EXPECT_TRUE(IsSameFilePath(file, (dir_ / "." / "file").string()));
  EXPECT_TRUE(IsSameFilePath(file, Path("link")));
  EXPECT_FALSE(IsSameFilePath(file, Path("other")));
  EXPECT_FALSE(IsSameFilePath(file, Path("FILE")));
  EXPECT_FALSE(IsSameFilePath("", file));
  EXPECT_FALSE(IsSameFilePath(file, ""));
  EXPECT_FALSE(IsSameFilePath("", ""));
  EXPECT_TRUE(IsSameFilePath(Path("gone"), Path("gone"))) << "equal paths need no file";
}

// Sets an environment variable for the test's duration.
class TScopedEnv {
 public:
  // Saves any previous value before overwriting it, so the destructor can put it back or, when
  // there was none, remove the variable.
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Kept as a pointer, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(FileServices, StripUserFolderPrefix) {
  TScopedEnv home("HOME", "/home/Hanako");
  // The config folder points at the test folder, so user-dirs.dirs is read from there and is
  // missing at first.
  TScopedEnv config("XDG_CONFIG_HOME", dir_.string());
  // Without user-dirs.dirs: ~/Documents, so the prefix is the home folder.
  EXPECT_EQ(StripUserFolderPrefix("/home/Hanako/Documents/a.jpg"), "Documents/a.jpg");
  EXPECT_EQ(StripUserFolderPrefix("/HOME/hanako/b.jpg"), "b.jpg") << "ASCII case is ignored";
  // A prefix only strips at a folder boundary, so a home folder name with extra letters keeps its
  // full path.
  EXPECT_EQ(StripUserFolderPrefix("/home/Hanakox/c.jpg"), "/home/Hanakox/c.jpg");
  EXPECT_EQ(StripUserFolderPrefix("/tmp/d.jpg"), "/tmp/d.jpg");

  // With $HOME expanded, the documents folder lies at $HOME/文書/私の, and the stripped prefix becomes
  // its parent, so the folder's own name stays in the result.
  std::ofstream(Path("user-dirs.dirs")) << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/文書/私の\"\n";
  EXPECT_EQ(StripUserFolderPrefix("/home/Hanako/文書/私の/e.jpg"), "私の/e.jpg");
}

}  // namespace
