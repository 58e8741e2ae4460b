/*
 * Tests moving a file to the trash, renaming without replacing, and renewing a file's modification
 * time. The fixture points XDG_DATA_HOME at one temporary folder and keeps the files to be trashed
 * in another. Each test's trash therefore lands in Data.Path/Trash, with the moved files under
 * files/ and their records under info/.
 */
#include "platform/Trash.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class Trash : public ::testing::Test {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TTempDir Data;
  TTempDir Files;
  // Members are built in declaration order, so Data already has its Path when OwnData points
  // XDG_DATA_HOME at it.
  TScopedEnv OwnData{"XDG_DATA_HOME", Data.Path};
};

TEST_F(Trash, AFileGoesToTheTrashWithARecordOfWhereItWas) {
  const std::string path = Files.File("授業 1.jpeg");
  std::ofstream(path) << "board";
  std::string why;
  ASSERT_TRUE(MoveToTrash(path, why)) << why;
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Read(Data.Path + "/Trash/files/授業 1.jpeg"), "board");
  const std::string info = Read(Data.Path + "/Trash/info/授業 1.jpeg.trashinfo");
  // rfind from position 0 can only match at the start, so this checks that the record opens with
  // the header followed at once by the Path key.
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
  // The path is stored percent-escaped byte by byte, with the space written as %20.
  EXPECT_NE(info.find("%E6%8E%88%E6%A5%AD%201.jpeg\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

  // A second file of the same name keeps the first.
  std::ofstream(path) << "again";
  ASSERT_TRUE(MoveToTrash(path, why)) << why;
  EXPECT_EQ(Read(Data.Path + "/Trash/files/授業 1.jpeg"), "board");
  // The clash is settled by a number placed before the extension, and the record takes the same
  // new name.
  EXPECT_EQ(Read(Data.Path + "/Trash/files/授業 1.1.jpeg"), "again");
  EXPECT_TRUE(fs::exists(Data.Path + "/Trash/info/授業 1.1.jpeg.trashinfo"));
}

TEST_F(Trash, AMissingFileIsReportedAndLeavesNoRecord) {
  std::string why;
  EXPECT_FALSE(MoveToTrash(Files.File("none.jpeg"), why));
  EXPECT_FALSE(why.empty());
  // A failed move must leave no trashinfo record behind.
  EXPECT_FALSE(fs::exists(Data.Path + "/Trash/info/none.jpeg.trashinfo"));
}

TEST_F(Trash, RenamingNeverReplacesAFile) {
  std::ofstream(Files.File("a.jpeg")) << "a";
  std::ofstream(Files.File("b.jpeg")) << "b";
  EXPECT_FALSE(RenameNoReplace(Files.File("a.jpeg"), Files.File("b.jpeg")));
  EXPECT_EQ(Read(Files.File("b.jpeg")), "b");
  EXPECT_TRUE(RenameNoReplace(Files.File("a.jpeg"), Files.File("c.jpeg")));
  EXPECT_EQ(Read(Files.File("c.jpeg")), "a");
  EXPECT_FALSE(fs::exists(Files.File("a.jpeg")));
}

TEST_F(Trash, TouchingRenewsTheDate) {
  const std::string path = Files.File("old.jpeg");
  std::ofstream(path) << "x";
  const timespec old[2] = {{1000000, 0}, {1000000, 0}};
  // Sets both the access and the modification time to 1000000 seconds after the epoch; flags 0
  // follows symlinks.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  ASSERT_TRUE(TouchFile(path));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // A time more than a day after the old one shows that TouchFile wrote a fresh time.
  EXPECT_GT(st.st_mtime, 1000000 + 86400);
}

}  // namespace
