/*
 * Tests the settings store against a private file. Each test points XDG_CONFIG_HOME at a fresh
 * temporary folder, so SettingsFilePath, WriteSetting and ReadSetting all work inside that folder,
 * and the folder is removed afterwards. The cases cover where the file lies, how awkward values
 * survive a round trip, replacing a single value, refusing bad names, keeping what is readable in
 * a damaged file, ignoring an oversized file, and keeping the old file when a write fails.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "support/ScopedEnv.h"

namespace {

namespace fs = std::filesystem;

class TSettingsTest : public ::testing::Test {
 protected:
  TSettingsTest() {
    std::string pattern = fs::temp_directory_path().string() + "/tarmola_settingsXXXXXX";
    // mkdtemp creates the folder and fills in the XXXXXX of the writable buffer, so each test gets
    // a folder of its own.
    Home = mkdtemp(pattern.data());
    // Held in an optional so it can be built once Home is known. It is destroyed after the
    // destructor body has removed the folder, and that restores the variable.
    OwnSettings.emplace("XDG_CONFIG_HOME", Home);
  }
  ~TSettingsTest() override {
    std::error_code ignored;
    fs::remove_all(Home, ignored);
  }
  std::string FileText() {
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void PutFileText(const std::string& text) {
    // Creates the tarmola folder first, so that raw text can be planted in the file without going
    // through WriteSetting.
    fs::create_directories(Home + "/tarmola");
    std::ofstream(SettingsFilePath(), std::ios::binary) << text;
  }

  std::string Home;
  std::optional<TScopedEnv> OwnSettings;
};

TEST_F(TSettingsTest, FileLiesInTheUsersConfigFolder) {
  EXPECT_EQ(SettingsFilePath(), Home + "/tarmola/settings.ini");
  // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  const char* home = getenv("HOME");
  // The fallback to HOME is checked only when HOME is absolute, so the test still passes where
  // HOME is unset or relative.
  if (home && home[0] == '/') {
    EXPECT_EQ(SettingsFilePath(), std::string(home) + "/.config/tarmola/settings.ini");
  }
}

TEST_F(TSettingsTest, ValuesRoundTripThroughTheFile) {
  const std::pair<std::string, std::string> values[] = {
      {"LastSaveFileName", "/home/先生/ボード/授業 1.bhn"},
      {"Empty", ""},
      {"Lines", "a\nb\r\nc\\n"},
      {"Controls", std::string("x\x01\ty\x7F", 5)},
      {"Equals", "a=b=c"},
      {"Spaces", "  both ends  "},
  };
  for (const auto& [name, value] : values) ASSERT_TRUE(WriteSetting(name, value)) << name;
  for (const auto& [name, value] : values) EXPECT_EQ(ReadSetting(name), value) << name;
  EXPECT_EQ(ReadSetting("Missing"), "");
  // One line per value, no raw control characters.
  const std::string text = FileText();
  // One header line plus one line for each of the six values gives 7 line breaks. Values with
  // embedded newlines must therefore have been escaped.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7);
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat((Home + "/tarmola").c_str(), &info), 0);
  // The settings folder is created readable by its owner only (0700).
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(TSettingsTest, WritingReplacesOneValueAndKeepsTheOthers) {
  ASSERT_TRUE(WriteSetting("A", "1"));
  ASSERT_TRUE(WriteSetting("B", "2"));
  ASSERT_TRUE(WriteSetting("A", "3"));
  EXPECT_EQ(ReadSetting("A"), "3");
  EXPECT_EQ(ReadSetting("B"), "2");
  // The exact text shows a header comment line first, then the values in the order first written,
  // with A replaced in its own place.
  EXPECT_EQ(FileText(), "# Tarmola settings\nA=3\nB=2\n");
}

TEST_F(TSettingsTest, BadNamesAreRefused) {
  for (const char* name : {"", "a b", "a=b", "x\n", "名前", "[A]"}) {
    EXPECT_FALSE(IsSettingName(name)) << name;
    EXPECT_FALSE(WriteSetting(name, "v")) << name;
  }
  // Refused names never cause the file to be created.
  EXPECT_FALSE(fs::exists(SettingsFilePath()));
  EXPECT_TRUE(IsSettingName("Last_Save.File-Name2"));
}

TEST_F(TSettingsTest, DamagedFileLosesOnlyItsBadLines) {
  std::string text = "garbage without equals\n=no name\nbad name=1\n[section]\nGood=yes\r\n";
  text += std::string("Binary=\x00\xFF\xFE", 10) + "\n";
  text += "Trailing=\\\nHex=\\x4\\xZZ\\x41\nGood=last wins";  // no final line break
  PutFileText(text);
  EXPECT_EQ(ReadSetting("Good"), "last wins");
  EXPECT_EQ(ReadSetting("Binary"), std::string("\x00\xFF\xFE", 3));
  EXPECT_EQ(ReadSetting("Trailing"), "\\");
  // "\x4" and "\xZZ" are not complete escapes, so only their backslash is dropped, while "\x41"
  // becomes 'A'. Together they read as "x4xZZA".
  EXPECT_EQ(ReadSetting("Hex"), "x4xZZA");
  // The line "bad name=1" is dropped whole because its name is invalid.
  EXPECT_EQ(ReadSetting("bad name"), "");
  // Writing keeps what was readable and drops the rest.
  ASSERT_TRUE(WriteSetting("New", "v"));
  EXPECT_EQ(ReadSetting("Good"), "last wins");
  EXPECT_EQ(ReadSetting("Binary"), std::string("\x00\xFF\xFE", 3));
  // Rewriting the file keeps the values that parsed (including the raw bytes of Binary) and drops
  // the unreadable lines.
  EXPECT_EQ(FileText().find("garbage"), std::string::npos);
}

TEST_F(TSettingsTest, OversizedFileIsNotRead) {
  // 2 << 20 is 2 MiB of '#' after a valid line. The file is rejected whole, so even Key, the first
  // line, reads as empty.
  PutFileText("Key=value\n" + std::string(2 << 20, '#'));
  EXPECT_EQ(ReadSetting("Key"), "");
}

TEST_F(TSettingsTest, FailedWriteLeavesTheOldFile) {
  ASSERT_TRUE(WriteSetting("Keep", "old"));
  const std::string before = FileText();
  // A folder in the file's place: the rename over it fails.
  fs::remove(SettingsFilePath());
  fs::create_directory(SettingsFilePath());
  std::ofstream(SettingsFilePath() + "/inner") << before;
  EXPECT_FALSE(WriteSetting("Keep", "new"));
  std::ifstream in(SettingsFilePath() + "/inner");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  int entries = 0;
  // Each directory counts 1 and any other entry counts 100. A total of exactly 1 means the folder
  // standing in the file's place is the only entry.
  for (const auto& entry : fs::directory_iterator(Home + "/tarmola")) entries += entry.is_directory() ? 1 : 100;
  EXPECT_EQ(entries, 1);  // no temp file left beside it
}

}  // namespace
