/*
 * Tests that CreateUniqueFile creates a file under a name no other file holds, numbering the name
 * as " (n)" before the extension when it is taken. Dated file names are also checked to put the
 * save time before the extension. The cases cover numbering, where the number goes for dotted
 * folders, hidden files and double extensions, failure on a missing folder, and several processes
 * racing for one name.
 */
#include "platform/UniqueFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/CalendarDate.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(UniqueFile, ATakenNameGetsTheNextFreeNumberAndNothingIsOverwritten) {
  TTempDir dir;
  const std::string path = dir.File("Tm 12月12日16時28分42秒.jpeg");
  std::ofstream(path) << "first board";
  std::ofstream(dir.File("Tm 12月12日16時28分42秒 (2).jpeg")) << "second board";
  // Both the plain name and " (2)" are taken, so the first free number is 3; the file is created
  // empty so that the name is held.
  const std::string third = CreateUniqueFile(path);
  EXPECT_EQ(third, dir.File("Tm 12月12日16時28分42秒 (3).jpeg"));
  EXPECT_TRUE(fs::is_regular_file(third));
  EXPECT_EQ(fs::file_size(third), 0u);
  EXPECT_EQ(Contents(path), "first board");
  EXPECT_EQ(Contents(dir.File("Tm 12月12日16時28分42秒 (2).jpeg")), "second board");
  // A free name is taken as it is.
  EXPECT_EQ(CreateUniqueFile(dir.File("new.bhn")), dir.File("new.bhn"));
}

TEST(UniqueFile, TheNumberGoesBeforeTheExtensionOfTheFileNameOnly) {
  TTempDir dir;
  // The folder's name has a dot, to show that a dot outside the file name is not taken as an
  // extension.
  fs::create_directories(dir.File("a.b"));
  struct TCase {
    const char* name;
    const char* second;
  } cases[] = {
      {"a.b/plain", "a.b/plain (2)"},
      {"a.b/.hidden", "a.b/.hidden (2)"},
      {"a.b/x.tar.gz", "a.b/x.tar (2).gz"},
  };
  // The first call takes the free name; the second finds it taken and must get the numbered one.
  for (const TCase& c : cases) {
    ASSERT_EQ(CreateUniqueFile(dir.File(c.name)), dir.File(c.name));
    EXPECT_EQ(CreateUniqueFile(dir.File(c.name)), dir.File(c.second)) << c.name;
  }
}

TEST(UniqueFile, AMissingFolderGivesNoName) {
  TTempDir dir;
  // No file can be created in a folder that does not exist, so the result is empty, and the same
  // holds for an empty path.
  EXPECT_EQ(CreateUniqueFile(dir.File("gone/board.jpeg")), "");
  EXPECT_EQ(CreateUniqueFile(""), "");
}

// Processes that save in the same second each get a name of their own.
TEST(UniqueFile, ProcessesTakingTheSameNameAtOnceGetDifferentNames) {
  TTempDir dir;
  const std::string path = dir.File("Board 1月30日23時59分59秒.jpeg");
  constexpr int kProcesses = 8;
  pid_t children[kProcesses];
  // Each child takes a name and writes its own pid into it; _exit ends the child without running
  // the atexit handlers or static destructors it inherited from the parent.
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string mine = CreateUniqueFile(path);
      // The temporary stream is flushed and closed at the end of this statement, before _exit
      // runs.
      if (!mine.empty()) std::ofstream(mine) << getpid();
      _exit(mine.empty() ? 1 : 0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::set<std::string> writers;
  // Eight distinct contents can only come from eight files, each written by one child; two
  // children sharing a name would leave fewer.
  for (const auto& entry : fs::directory_iterator(dir.Path)) writers.insert(Contents(entry.path().string()));
  EXPECT_EQ(writers.size(), static_cast<std::size_t>(kProcesses));
}

TEST(UniqueFile, DatedNamesCarryTheTimeBeforeTheExtension) {
  // The year stays out of the name.
  const std::tm when = Date(1900, 12, 12, 0, 9, 5, 7);
  // Hour, minute and second are zero-padded to two digits.
  EXPECT_EQ(SaveTimeText(when), "12月12日09時05分07秒");
  EXPECT_EQ(DatedFileName("/b/lesson.jpeg", when), "/b/lesson 12月12日09時05分07秒.jpeg");
  // The dot is in the folder name, so the file has no extension and the time goes at the end.
  EXPECT_EQ(DatedFileName("/b.d/lesson", when), "/b.d/lesson 12月12日09時05分07秒");
}

}  // namespace
