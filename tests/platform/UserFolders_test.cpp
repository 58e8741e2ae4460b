// The user's folders from user-dirs.dirs.
#include "platform/UserFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

TEST(UserFolders, TheKeysLineNamesTheFolder) {
  using namespace std::string_literals;
  // The key is fixed; each case varies the file's text around it.
  const std::string key = "XDG_DOCUMENTS_DIR";
  struct TCase {
    std::string Text, Folder;
  } cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/u/Docs"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\r\n", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DOCUMENTS_DIRX=\"/x\"\n XDG_DOCUMENTS_DIR=\"/y\"\n", ""},  // another key; not at the line start
      {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"\"\n", ""},
      {"XDG_DOCUMENTS_DIR=\"/unclosed\n", ""},
      {"XDG_DOCUMENTS_DIR=/unquoted\n", ""},
      {"XDG_DOCUMENTS_DIR=\"/a\0b\"\n"s, ""},  // would be cut short at the zero
      {"XDG_DOCUMENTS_DIR=\"/a\tb\"\n", ""},
      {"XDG_DOCUMENTS_DIR", ""},
      {"", ""},
  };
  // Home is given as /home/u and replaces $HOME. The value must be double-quoted, absolute after
  // that expansion, non-empty and free of control characters. The key must also start its line
  // exactly, or the result is empty.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FolderFromUserDirs(c.Text, key, "/home/u"), c.Folder);
  }
}

class UserFolderFiles : public testing::Test {
 protected:
  void SetUp() override {
    // Remembers the values these variables had, if they were set, so that TearDown can put them
    // back.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* value = getenv(name)) Old.emplace_back(name, std::string(value));
    setenv("HOME", "/home/u", 1);
    setenv("XDG_CONFIG_HOME", dir.Path.c_str(), 1);
  }
  void TearDown() override {
    // Unsetting first means a variable that was unset before the test ends up unset again.
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : Old) setenv(name.c_str(), value.c_str(), 1);
  }
  TTempDir dir;
  std::vector<std::pair<std::string, std::string>> Old;
};

TEST_F(UserFolderFiles, FoldersComeFromTheFileOrTheHomeFolder) {
  // With no user-dirs.dirs in XDG_CONFIG_HOME, the folder falls back to Documents under HOME.
  EXPECT_EQ(UserDocumentsFolder(), "/home/u/Documents");
  std::ofstream(dir.File("user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n";
  // The trailing slash in the file's value is dropped.
  EXPECT_EQ(UserDocumentsFolder(), "/home/u/Papers");
  // A key the file lacks still falls back to its default folder.
  EXPECT_EQ(UserDesktopFolder(), "/home/u/Desktop");
}

// The file is read only as far as a real one could reach: a line past that
// is not seen, and a file that never ends is no different.
TEST_F(UserFolderFiles, OnlyTheFilesBeginningIsRead) {
  // kMaxUserDirsBytes of filler pushes the key's line just past the read limit.
  std::ofstream(dir.File("user-dirs.dirs")) << std::string(kMaxUserDirsBytes, 'x')
                                            << "\nXDG_DOCUMENTS_DIR=\"/far\"\n";
  EXPECT_EQ(UserDocumentsFolder(), "/home/u/Documents");
  std::remove(dir.File("user-dirs.dirs").c_str());
  // /dev/zero never ends, so the read must stop at the limit for this call to return at all.
  ASSERT_EQ(symlink("/dev/zero", dir.File("user-dirs.dirs").c_str()), 0);
  EXPECT_EQ(UserDocumentsFolder(), "/home/u/Documents");
}

}  // namespace
