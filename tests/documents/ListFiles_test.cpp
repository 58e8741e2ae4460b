/*
 * Tests the file list of boards and settings files. An entry is text of four lines: a sort key,
 * the path, the change time in Japanese and the size with thousands separators, and EntryPath and
 * EntryShortDate read parts of it back. Other tests cover how entries fill cells and pages, how a
 * folder is gathered and filtered, how the settings file and folder fall back, how typed answers
 * become free file names, how long labels are cut to a pixel width and which tile menu entries are
 * on.
 */
#include "documents/ListFiles.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/CalendarDate.h"
#include "support/TempDir.h"

namespace {

// A file of size bytes changed at the local time given.
void MakeFile(const std::string& path, std::size_t size, int year, int month, int day, int hour, int minute) {
  // Writes size bytes, then sets both access and change time; tm_isdst of -1 lets mktime decide
  // whether daylight saving applies to that local time.
  std::ofstream(path) << std::string(size, 'x');
  std::tm t = Date(year, month, day, 0, hour, minute, 0);
  t.tm_isdst = -1;
  const timespec when{std::mktime(&t), 0};
  const timespec times[2] = {when, when};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(ListFiles, AnEntryHoldsKeyPathDateAndSize) {
  // The fourth argument of Date matches the weekday with Sunday as 0, as the expected 木, 土 and 月
  // show; the key is the date and time, and 1234567 is shown as 1,234,567.
  EXPECT_EQ(MakeListEntry("/d/a.jpeg", Date(2026, 3, 5, 4, 14, 7, 9), 1234567),
            "2026/03/05 14:07:09\n/d/a.jpeg\n更新日時 2026年03月05日(木)14:07:09\nﾌｧｲﾙｻｲｽﾞ 1,234,567 ﾊﾞｲﾄ\n");
  EXPECT_NE(MakeListEntry("/d/c.jpeg", Date(2026, 1, 1, 4, 0, 0, 0), 20).find("ﾌｧｲﾙｻｲｽﾞ 20 ﾊﾞｲﾄ"), std::string::npos);
  EXPECT_NE(MakeListEntry("/d/c.jpeg", Date(2026, 1, 1, 4, 0, 0, 0), 1000).find("ﾌｧｲﾙｻｲｽﾞ 1,000 ﾊﾞｲﾄ"),
            std::string::npos);
  // A key given as the last argument replaces the date key; hour 9 is shown without a leading
  // zero, while month, day, minute and second keep two digits.
  EXPECT_EQ(MakeListEntry("/d/b.tms", Date(2026, 12, 12, 6, 9, 5, 30), 0, "9999/12/31"),
            "9999/12/31\n/d/b.tms\n更新日時 2026年12月12日(土)9:05:30\nﾌｧｲﾙｻｲｽﾞ 0 ﾊﾞｲﾄ\n");
}

TEST(ListFiles, TheShortDateDropsYearSecondsAndALeadingZero) {
  struct TCase {
    std::tm when;
    const char* expected;
  };
  const TCase cases[] = {{Date(2026, 3, 5, 4, 14, 7, 9), "3月05日(木)14:07"},
                         {Date(2026, 12, 12, 6, 9, 5, 30), "12月12日(土)9:05"},
                         {Date(2027, 2, 1, 1, 0, 0, 0), "2月01日(月)0:00"}};
  for (const TCase& c : cases) EXPECT_EQ(EntryShortDate(MakeListEntry("/x.jpeg", c.when, 1)), c.expected);
  // Text without a date line, or with a date line that does not read as a date, gives an empty
  // string.
  EXPECT_EQ(EntryShortDate("no date"), "");
  EXPECT_EQ(EntryShortDate("k\n/p\n更新日時 ab\n"), "");
}

TEST(ListFiles, CellsAndPages) {
  // The expected counts are one cell for none and otherwise half the count rounded up: 3 and 4
  // give 2, 5 gives 3.
  EXPECT_EQ(SettingsCellCount(0), 1);
  EXPECT_EQ(SettingsCellCount(3), 2);
  EXPECT_EQ(SettingsCellCount(4), 2);
  EXPECT_EQ(SettingsCellCount(5), 3);
  EXPECT_EQ(ListPageCount(0, 1), 1);
  EXPECT_EQ(ListPageCount(8, 1), 1);
  EXPECT_EQ(ListPageCount(10, 1), 2);
  EXPECT_EQ(ListPageCount(7, 2), 1);
  const TCellPlace place = CellPlace(13);
  EXPECT_EQ(place.Page, 1);
  EXPECT_EQ(place.Column, 1);
  EXPECT_EQ(place.Row, 1);
}

TEST(ListFiles, FoldersAreListedOldestFirstWithoutHiddenOrStandardFiles) {
  TTempDir dir;
  // Boards come back oldest by change time first, and the upper-case .JPEG counts; the hidden
  // file, the PNG and the folder named like a board do not.
  MakeFile(dir.File("old.jpeg"), 10, 2025, 1, 2, 8, 0);
  MakeFile(dir.File("new.JPEG"), 20, 2026, 5, 6, 9, 30);
  MakeFile(dir.File("mid.jpeg"), 30, 2025, 7, 1, 10, 0);
  MakeFile(dir.File(".hidden.jpeg"), 1, 2026, 1, 1, 0, 0);
  MakeFile(dir.File("picture.png"), 1, 2026, 1, 1, 0, 0);
  std::filesystem::create_directory(dir.File("folder.jpeg"));
  // 標準設定.tms is left out of the settings list; the two 2020 files come after a.tms although they
  // are older.
  MakeFile(dir.File("標準設定.tms"), 1, 2026, 1, 1, 0, 0);
  MakeFile(dir.File("a.tms"), 1, 2026, 1, 1, 0, 0);
  MakeFile(dir.File("ヒント表示あり.tms"), 1, 2020, 1, 1, 0, 0);
  MakeFile(dir.File("簡単操作モード 道具の自動切替なし.tms"), 1, 2020, 1, 1, 0, 0);

  const std::vector<std::string> boards = CollectListEntries(dir.Path, ".jpeg");
  ASSERT_EQ(boards.size(), 3u);
  EXPECT_EQ(EntryPath(boards[0]), dir.File("old.jpeg"));
  EXPECT_EQ(EntryPath(boards[1]), dir.File("mid.jpeg"));
  EXPECT_EQ(EntryPath(boards[2]), dir.File("new.JPEG"));
  EXPECT_NE(boards[2].find("ﾌｧｲﾙｻｲｽﾞ 20 ﾊﾞｲﾄ"), std::string::npos);

  const std::vector<std::string> settings = CollectListEntries(dir.Path, ".tms");
  ASSERT_EQ(settings.size(), 3u);
  EXPECT_EQ(EntryPath(settings[0]), dir.File("a.tms"));
  EXPECT_EQ(EntryPath(settings[1]), dir.File("簡単操作モード 道具の自動切替なし.tms"));
  EXPECT_EQ(EntryPath(settings[2]), dir.File("ヒント表示あり.tms"));

  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(CollectListEntries(dir.File("missing"), ".jpeg").empty());
}

TEST(ListFiles, SettingsFolderFallsBack) {
  TTempDir dir;
  // An empty name falls back to 設定/標準設定.tms under the folder given, whether or not it exists; a
  // settings folder that does not exist falls back to the folder given, and an existing one is
  // used for a file elsewhere.
  EXPECT_EQ(ListSettingsFile("", dir.Path), dir.Path + "/設定/標準設定.tms");
  EXPECT_EQ(ListSettingsFolder(dir.Path + "/設定/標準設定.tms", dir.Path), dir.Path);
  std::filesystem::create_directory(dir.File("設定"));
  EXPECT_EQ(ListSettingsFolder(dir.Path + "/other/x.tms", dir.Path), dir.Path + "/設定");
  MakeFile(dir.File("mine.tms"), 1, 2026, 1, 1, 0, 0);
  EXPECT_EQ(ListSettingsFile(dir.File("mine.tms"), dir.Path), dir.File("mine.tms"));
}

TEST(ListFiles, RenameAnswersBecomeFileNames) {
  struct TCase {
    const char* answer;
    const char* expected;
  };
  // Characters that file systems refuse are dropped, blanks around the name and a trailing dot
  // removed, and a name that ends up empty or only dots becomes "_".
  const TCase cases[] = {{"a:b", "ab"}, {"...", "_"}, {"  授業 ", "授業"}, {"x/y\\z", "xyz"},
                         {"a?b*c<d>e|f\"g", "abcdefg"}, {"", "_"}, {"ab.", "ab"}};
  for (const TCase& c : cases) EXPECT_EQ(CleanFileName(c.answer), c.expected) << c.answer;
}

TEST(ListFiles, ATakenNameGetsTheFirstFreeNumber) {
  TTempDir dir;
  std::ofstream(dir.File("ab.jpeg")) << "1";
  std::ofstream(dir.File("ab_0.jpeg")) << "2";
  // ab.jpeg and ab_0.jpeg are taken, so the first free number is 1; a free name gets no number.
  EXPECT_EQ(FreeFileName(dir.Path + "/", "ab", ".jpeg"), dir.File("ab_1.jpeg"));
  EXPECT_EQ(FreeFileName(dir.Path + "/", "cd", ".jpeg"), dir.File("cd.jpeg"));
}

TEST(ListFiles, LongLabelsLoseHalfThenOneCharacterAtATime) {
  // Each character 40 pixels wide; ".." 10.
  const auto measure = [](const std::string& text) {
    int width = 0;
    for (const std::string& c : Utf8Characters(text)) width += c == "." ? 5 : 40;
    return width;
  };
  const std::string name(20, 'a');  // 800 pixels
  const std::string shown = ShortenLabel(name, 239, measure);
  EXPECT_LE(measure(shown), 239);
  EXPECT_EQ(shown, "aaaaa..");
  EXPECT_EQ(ShortenLabel("abc", 239, measure), "abc");
  // Multi-byte characters are never cut apart.
  const std::string kana = "あいうえおかきくけこさしすせそたちつてと";
  const std::string cut = ShortenLabel(kana, 239, measure);
  EXPECT_EQ(cut, "あいうえお..");
}

TEST(ListFiles, TheMenuEntriesFollowTheTile) {
  struct TCase {
    bool tile;
    int w, h;
    const char* text;
    const char* name;
    TTileMenuState expected;
  };
  // Flags are Open, OpenNewWindow, Delete, Rename and Shortcut. Text without a path line turns off
  // Delete and Rename, the settings tile allows only Open, a .tms path in 設定 allows all, and a
  // narrow tile or no tile allows none.
  const TCase cases[] = {
      {true, 255, 195, "k\n/d/a.jpeg\n更新日時\n", "a", {true, true, true, true, true}},
      {true, 255, 195, "no second line", "a", {true, true, false, false, true}},
      {true, 255, 48, "?", "新しいボード", {true, true, false, false, true}},
      {true, 255, 48, "?", "設定の変更", {true, false, false, false, false}},
      {true, 255, 48, "/d/設定/x.tms", "x", {true, true, true, true, true}},
      {true, 100, 48, "?", "x", {}},
      {false, 255, 195, "k\n/d/a.jpeg\n", "a", {}},
  };
  for (const TCase& c : cases) {
    const TTileMenuState s = TileMenuState(c.tile, c.w, c.h, c.text, c.name);
    EXPECT_EQ(s.Open, c.expected.Open) << c.name;
    EXPECT_EQ(s.OpenNewWindow, c.expected.OpenNewWindow) << c.name;
    EXPECT_EQ(s.Delete, c.expected.Delete) << c.name;
    EXPECT_EQ(s.Rename, c.expected.Rename) << c.name;
    EXPECT_EQ(s.Shortcut, c.expected.Shortcut) << c.name;
  }
}

}  // namespace
