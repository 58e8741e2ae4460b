/*
 * Tests how TTmExeDM saves and loads settings files and the configuration stored in a board file.
 * Each test gets a fresh temporary folder as the test window's data folder, plus a recording
 * desktop that collects any message boxes. A test writes settings through the manager or
 * hand-builds the bytes, then reads them back and compares BoardConfig snapshots and the recorded
 * boxes. As the tests build it, a settings file is a four-byte little-endian tag length, the tag,
 * then the configuration bytes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/ConfigImage.h"
#include "board/TestWindow.h"
#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary. If the file cannot be opened, the stream fails and the result is
// empty.
TBytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file. If the path cannot be opened, nothing is written.
void PutFile(const std::string& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a settings file: the tag record, then the configuration.
TBytes SettingsBytes(const std::string& tag, const TBytes& config) {
  TBytes out;
  // The length is written low byte first. For the 16-character tag "TmConfigData 1.0" this gives
  // 16,0,0,0, so the tag fills bytes 4–19 and the configuration starts at byte 20.
  const auto n = static_cast<std::uint32_t>(tag.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
  out.insert(out.end(), tag.begin(), tag.end());
  out.insert(out.end(), config.begin(), config.end());
  return out;
}

class TSettingsFileTest : public ::testing::Test {
 protected:
  TSettingsFileTest() {
    // mkdtemp replaces the trailing XXXXXX in this writable buffer, so every test gets its own
    // folder.
    std::string pattern = fs::temp_directory_path().string() + "/tarmola_configXXXXXX";
    Folder = mkdtemp(pattern.data());
    // StandardSettingsPath resolves under this data folder, as the standard-files test checks.
    main.DataFolder = Folder;
    // ResetBoardConfig(true, 1) is expected to give a 1280×800 board, which matches this work
    // area.
    desktop.workArea = {0, 0, 1280, 800};
  }
  ~TSettingsFileTest() override {
    // The error_code overload keeps cleanup from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }
  std::string File(const std::string& name) const { return Folder + "/" + name; }
  // Views dm as its BoardConfig, so copies and == compare only the configuration.
  const BoardConfig& Config() const { return dm; }

  std::string Folder;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TTestWindow main;
  // host is built from main, so main must be declared first. The data-folder test sets it back as
  // the engine host.
  TTestEngineHost host{main};
  TTmExeDM dm;
};

// A full save followed by a full load round-trips everything except the window rectangle, which
// the file does not carry.
TEST_F(TSettingsFileTest, SavedFileLoadsBackWithoutTheWindowPlace) {
  dm.ResetBoardConfig(true, -1);
  dm.ToolBarPosition = 3;
  dm.NamePrefix = "授業";
  dm.BoardSizeWidth = 1234;
  dm.WindowRect = {1, 2, 3, 4};
  dm.KeyStrings = {{15, "save"}};
  const std::string path = File("mine.tms");
  ASSERT_TRUE(dm.SaveSettingsFile(path));
  EXPECT_EQ(main.SettingsPath, path);
  // Saving blanks the rectangle only while it writes, then puts it back.
  EXPECT_EQ(dm.WindowRect, (TConfigRect{1, 2, 3, 4}));  // restored after writing
  const TBytes bytes = FileBytes(path);
  ASSERT_GT(bytes.size(), 20u);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 20), "TmConfigData 1.0");

  BoardConfig saved = Config();
  // A full load must clear the rectangle to empty, even though it was set to {9,9,9,9} just before
  // loading.
  saved.WindowRect = {};
  dm.ResetBoardConfig(false, 0);
  dm.WindowRect = {9, 9, 9, 9};
  dm.LoadSettingsFile(path, true);
  EXPECT_TRUE(Config() == saved);
  EXPECT_EQ(main.SettingsPath, path);
  EXPECT_TRUE(desktop.boxes().empty());
}

// With full set to false, loading takes fields such as the toolbar position but keeps the board
// size, monitor choices and window rectangle.
TEST_F(TSettingsFileTest, LoadingWithoutFullKeepsTheBoardsSizeAndPlace) {
  dm.ResetBoardConfig(true, -1);
  dm.BoardSizeWidth = 640;
  dm.BoardSizeHeight = 480;
  dm.MonitorSizeChoice = 2;
  dm.OutputMonitor = 2;
  dm.ToolBarPosition = 5;
  ASSERT_TRUE(dm.SaveSettingsFile(File("a.tms")));
  dm.BoardSizeWidth = 1000;
  dm.BoardSizeHeight = 700;
  dm.MonitorSizeChoice = 1;
  dm.OutputMonitor = 0;
  dm.WindowRect = {5, 6, 7, 8};
  dm.ToolBarPosition = 0;
  dm.LoadSettingsFile(File("a.tms"), false);
  EXPECT_EQ(dm.ToolBarPosition, 5);
  EXPECT_EQ(dm.BoardSizeWidth, 1000);
  EXPECT_EQ(dm.BoardSizeHeight, 700);
  EXPECT_EQ(dm.MonitorSizeChoice, 1);
  EXPECT_EQ(dm.OutputMonitor, 0);
  EXPECT_EQ(dm.WindowRect, (TConfigRect{5, 6, 7, 8}));
}

// The standard file lives in the 設定 subfolder once that folder exists, and in the data folder
// itself otherwise. The index picks the file name.
TEST_F(TSettingsFileTest, StandardFilesLieInTheSettingsFolderWhenItExists) {
  EXPECT_EQ(TTmExeDM::StandardSettingsPath(0), Folder + "/標準設定.tms");
  fs::create_directory(File("設定"));
  EXPECT_EQ(TTmExeDM::StandardSettingsPath(0), Folder + "/設定/標準設定.tms");
  EXPECT_EQ(TTmExeDM::StandardSettingsPath(1), Folder + "/設定/簡単操作モード 道具の自動切替なし.tms");
  EXPECT_EQ(TTmExeDM::StandardSettingsPath(2), Folder + "/設定/ヒント表示あり.tms");

  dm.ResetBoardConfig(true, -1);
  // "*2" names standard file 2, and an empty path names standard file 0.
  ASSERT_TRUE(dm.SaveSettingsFile("*2"));
  EXPECT_TRUE(fs::exists(File("設定/ヒント表示あり.tms")));
  // A missing file means the standard one.
  dm.ToolBarPosition = 1;
  ASSERT_TRUE(dm.SaveSettingsFile(""));
  dm.ToolBarPosition = 7;
  // Loading a file that does not exist falls back to standard file 0. That is why the toolbar
  // position comes back as 1 and SettingsPath points at the standard file.
  dm.LoadSettingsFile(File("missing.tms"), true);
  EXPECT_EQ(dm.ToolBarPosition, 1);
  EXPECT_EQ(main.SettingsPath, Folder + "/設定/標準設定.tms");
}

// Each reset kind brings its own defaults and makes its standard file current. Kind -1 leaves
// SettingsPath alone. Every reset also rebuilds the text template part.
TEST_F(TSettingsFileTest, ResetKindsChooseTheirDefaultsAndSettingsFile) {
  dm.ResetBoardConfig(true, 1);
  EXPECT_EQ(dm.ToolBarPosition, 4);
  EXPECT_EQ(dm.ArrowDragPaging, 0);
  EXPECT_EQ(dm.BoardSizeWidth, 1280);
  EXPECT_EQ(dm.BoardSizeHeight, 800);
  EXPECT_EQ(main.SettingsPath, TTmExeDM::StandardSettingsPath(1));
  dm.ResetBoardConfig(false, 2);
  EXPECT_EQ(dm.HintMode, 4);
  EXPECT_EQ(dm.ToolBarPosition, 11);
  EXPECT_EQ(main.SettingsPath, TTmExeDM::StandardSettingsPath(2));
  main.SettingsPath = "kept.tms";
  dm.ResetBoardConfig(false, -1);
  EXPECT_EQ(main.SettingsPath, "kept.tms");
  ASSERT_TRUE(dm.TextTemplatePart);
  EXPECT_EQ(dm.TextTemplatePart->Name, "Text");
  EXPECT_EQ(dm.TextTemplatePart->Kind, kKindText);
  EXPECT_EQ(dm.TextTemplatePart->Text, "TEXT");
}

// None of these files may change the configuration, give a start mode other than 0, or raise a
// message box.
TEST_F(TSettingsFileTest, FilesThatAreNoSettingsChangeNothing) {
  TConfigImage image;
  image.ToolBarPosition = 2;
  const TBytes config = image.Bytes();
  auto withFirstWord = [&](std::uint32_t word) {
    TBytes bytes = SettingsBytes("TmConfigData 1.0", config);
    // Overwrites the length word, low byte first, so only the tag length differs from a valid
    // file.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    return bytes;
  };
  TBytes shortTag = withFirstWord(99);
  // A length of 99 claims a tag that runs past the end of this 60-byte file.
  shortTag.resize(60);
  const std::pair<const char*, TBytes> cases[] = {
      {"first word 100", withFirstWord(100)},
      {"first word 0x7FFFFFFF", withFirstWord(0x7FFFFFFF)},
      {"first word -1", withFirstWord(0xFFFFFFFF)},
      {"first word INT_MIN", withFirstWord(0x80000000)},
      {"tag longer than the file", shortTag},
      {"another tag", SettingsBytes("OtherData 1.0", config)},
      {"empty file", {}},
      {"three bytes", {1, 2, 3}},
  };
  dm.ResetBoardConfig(true, -1);
  for (const auto& [what, bytes] : cases) {
    const std::string path = File("x.tms");
    PutFile(path, bytes);
    const BoardConfig before = Config();
    dm.LoadSettingsFile(path, true);
    EXPECT_TRUE(Config() == before) << what;
    EXPECT_EQ(dm.ReadStartMode(path), 0) << what;
  }
  EXPECT_TRUE(desktop.boxes().empty());
}

// With a valid tag, impossible counts make the load fail as a whole. Each file raises one error
// box naming the path.
TEST_F(TSettingsFileTest, DamagedSettingsFileSaysSoAndChangesNothing) {
  dm.ResetBoardConfig(true, -1);
  // A distinctive stream, so the test can see that a failed load does not overwrite it.
  dm.TextTemplateStream = {4, 5};
  const BoardConfig before = Config();
  const char* damages[] = {"text count", "key count"};
  for (const char* damage : damages) {
    TConfigImage image;
    image.ToolBarPosition = 2;
    image.TemplateEffect = {1};
    if (damage == std::string("text count")) image.TemplateTextCount = 0x7FFFFFFF;
    else image.KeyStringCount = 0x7FFFFFFF;
    const std::string path = File("bad.tms");
    PutFile(path, SettingsBytes("TmConfigData 1.0", image.Bytes()));
    dm.LoadSettingsFile(path, true);
    EXPECT_TRUE(Config() == before) << damage;
    EXPECT_EQ(dm.TextTemplateStream, (TBytes{4, 5})) << damage;
  }
  ASSERT_EQ(desktop.boxes().size(), 2u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Error);
  EXPECT_NE(desktop.boxes()[0].text.find(File("bad.tms")), std::string::npos);
}

TEST_F(TSettingsFileTest, UnreadablePathSaysSo) {
  // A folder under a .tms name cannot be read as a file, which yields exactly one box carrying the
  // text checked below.
  fs::create_directory(File("folder.tms"));
  const BoardConfig before = Config();
  dm.LoadSettingsFile(File("folder.tms"), true);
  EXPECT_TRUE(Config() == before);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("ﾌｧｲﾙが読めません。"), std::string::npos);
}

TEST_F(TSettingsFileTest, StartModeIsChangedInPlace) {
  dm.ResetBoardConfig(true, 0);
  dm.StartMode = 0;
  dm.BackdropMode = 3;
  dm.WindowMode = 2;
  ASSERT_TRUE(dm.SaveSettingsFile(""));
  const std::string path = TTmExeDM::StandardSettingsPath(0);
  const TBytes before = FileBytes(path);
  EXPECT_EQ(dm.ReadStartMode(""), 0);
  // An empty path means standard file 0, which is edited in place rather than rewritten.
  dm.WriteStartMode("", 1);
  const TBytes after = FileBytes(path);
  ASSERT_EQ(after.size(), before.size());
  // The first configuration word follows the 20-byte tag record; its bits
  // 16-23 are its third byte.
  for (std::size_t i = 0; i < after.size(); ++i) {
    // The configuration begins at byte 20. The start mode sits in bits 16–23 of its first
    // little-endian word, which is byte 20 + 2 = 22.
    if (i == 22) EXPECT_EQ(after[i], 1);
    else EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_EQ(dm.ReadStartMode(path), 1);
  // A missing file reads the start mode from the standard file, which now holds 1.
  EXPECT_EQ(dm.ReadStartMode(File("none.tms")), 1);  // the standard file
}

TEST_F(TSettingsFileTest, FailedSaveLeavesTheOldFileAndNoTempFile) {
  const std::string path = File("keep.tms");
  PutFile(path, {1, 2, 3});
  // A folder in the file's place makes the final rename fail.
  fs::create_directory(File("busy.tms"));
  PutFile(File("busy.tms/inner"), {7});
  // A non-empty folder in the target's place makes the save fail. The next save fails because its
  // folder does not exist. Together they make two boxes.
  EXPECT_FALSE(dm.SaveSettingsFile(File("busy.tms")));
  EXPECT_FALSE(dm.SaveSettingsFile(File("no/such/folder.tms")));
  ASSERT_EQ(desktop.boxes().size(), 2u);
  EXPECT_NE(desktop.boxes()[0].text.find("ﾌｧｲﾙに書けません。"), std::string::npos);
  EXPECT_EQ(FileBytes(File("busy.tms/inner")), TBytes{7});
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(Folder)) {
    (void)entry;
    ++entries;
  }
  // Only two entries remain, so a failed save leaves no temporary file behind.
  EXPECT_EQ(entries, 2);  // keep.tms and busy.tms only
  EXPECT_EQ(FileBytes(path), (TBytes{1, 2, 3}));
}

// An empty board configuration is filled from the standard settings file and written into the
// board file. After that, the board's own copy is what loads.
TEST_F(TSettingsFileTest, BoardWithoutConfigurationGetsOneFromTheSettingsFile) {
  dm.ResetBoardConfig(true, 0);
  dm.ToolBarPosition = 6;
  dm.StartTool = 9;
  ASSERT_TRUE(dm.SaveSettingsFile(""));
  dm.ResetBoardConfig(true, 0);

  TPFile* scratch = fileM.ScratchFile();
  TVFile board(scratch, "TmExeConfig.dat");
  board.Clear();
  dm.LoadBoardConfig(board);
  EXPECT_GT(board.Size(), 1000);
  EXPECT_EQ(dm.ToolBarPosition, 6);
  // Start tool 9 maps to Pen3, one below the Pen4 that 10 gives in the next test. Current tool,
  // previous tool and last pen slot all follow it.
  EXPECT_EQ(dm.CurrentTool, ToolButtonCode::Pen3);
  EXPECT_EQ(dm.PreviousTool, ToolButtonCode::Pen3);
  EXPECT_EQ(dm.LastPenSlot, ToolButtonCode::Pen3);

  // The stored configuration now wins over the settings file.
  dm.ToolBarPosition = 1;
  ASSERT_TRUE(dm.SaveSettingsFile(""));
  // The board file already holds a configuration, so it keeps toolbar position 6 rather than the 1
  // just saved to the settings file.
  dm.LoadBoardConfig(board);
  EXPECT_EQ(dm.ToolBarPosition, 6);
}

// Word 380 of the block holds the start tool. Values 2 and 11 fall outside the tools and give
// Pen0.
TEST_F(TSettingsFileTest, StartToolOutsideTheToolsIsThePen) {
  using Tool = ToolButtonCode;
  const std::pair<std::int32_t, Tool> cases[] = {
      {2, Tool::Pen0}, {11, Tool::Pen0}, {3, Tool::Scissors}, {5, Tool::Eraser}, {10, Tool::Pen4}};
  for (const auto& [start, tool] : cases) {
    TConfigImage image;
    image.SetBlockWord(80, 20110831);
    image.SetBlockWord(380, start);
    TVFile board(fileM.ScratchFile(), "TmExeConfig.dat");
    PutBytes(board, image.Bytes());
    dm.LoadBoardConfig(board);
    EXPECT_EQ(dm.CurrentTool, tool) << start;
    // The last pen slot follows the start tool only when that tool is a pen. Otherwise it is Pen0.
    EXPECT_EQ(dm.LastPenSlot, IsPenSlot(tool) ? tool : Tool::Pen0) << start;
  }
}

// A negative key-string count stops reading partway through. Fields read before it stay, no key
// strings are kept, and one error box appears.
TEST_F(TSettingsFileTest, DamagedBoardConfigurationKeepsWhatWasReadAndSaysSo) {
  TConfigImage image;
  image.ToolBarPosition = 13;
  image.KeyStringCount = -3;
  image.Folders[0] = "Board";
  TVFile board(fileM.ScratchFile(), "TmExeConfig.dat");
  PutBytes(board, image.Bytes());
  dm.LoadBoardConfig(board);
  EXPECT_EQ(dm.ToolBarPosition, 13);
  EXPECT_EQ(dm.NamePrefix, "Board");
  EXPECT_TRUE(dm.KeyStrings.empty());
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Error);
}

TEST_F(TSettingsFileTest, TemplateStreamsTravelWithTheConfiguration) {
  dm.ResetBoardConfig(true, -1);
  // The template part holds them; the configuration takes them from it.
  dm.TextTemplateStream = {1, 2, 3, 4};
  dm.TextTemplateEffect = {5};
  // Moves the streams into the template part. Clearing the field afterwards shows that
  // WriteBoardConfig takes them from the part.
  dm.LoadTextTemplateStreams(true, true);
  dm.TextTemplateStream.clear();
  TVFile board(fileM.ScratchFile(), "cfg");
  board.Clear();
  dm.WriteBoardConfig(board);
  dm.ResetBoardConfig(true, -1);
  EXPECT_TRUE(dm.TextTemplateStream.empty());
  // Writing left the position at the end, so the file must be rewound before reading.
  board.Seek(0);
  EXPECT_TRUE(dm.ReadBoardConfig(board));
  EXPECT_EQ(dm.TextTemplateStream, (TBytes{1, 2, 3, 4}));
  EXPECT_EQ(dm.TextTemplateEffect, (TBytes{5}));
}

TEST_F(TSettingsFileTest, WithoutADataFolderTheStandardFilesLieBesideTheProgramsSettings) {
  // The variable is saved so later tests see the environment unchanged.
  const char* old = getenv("XDG_CONFIG_HOME");
  const std::string kept = old ? old : "";
  const std::string config = File("config");
  fs::create_directories(config + "/tarmola");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The engine of no window knows no data folder.
  SetEngineHost(nullptr);
  const std::string standard = TTmExeDM::StandardSettingsPath(0);
  const bool saved = dm.SaveSettingsFile("");
  // The host and the environment are restored before any expectation, so they are back in place
  // however the checks turn out.
  SetEngineHost(&host);
  if (old)
    setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(standard, config + "/tarmola/標準設定.tms");
  EXPECT_TRUE(saved);
  EXPECT_TRUE(fs::exists(standard));
}

}  // namespace
