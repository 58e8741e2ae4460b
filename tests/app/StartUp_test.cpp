#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FakeWindowView.h"
#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "board/TmExeDM.h"
#include "core/Bmp.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "platform/Settings.h"
#include "platform/ShortcutFile.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "script/run/SimMain.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

// A process start with its own home and settings, in a window on a 1920 x 1080
// screen.
class StartUp : public ::testing::Test {
 protected:
  StartUp() {
    SaveEnv("HOME");
    SaveEnv("XDG_CONFIG_HOME");
    setenv("HOME", home.Path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path + "/config").c_str(), 1);
  }
  ~StartUp() override {
    view.reset();
    modules.reset();
    for (auto& [name, value] : savedEnv) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void SaveEnv(const char* name) {
    const char* v = getenv(name);
    savedEnv.emplace_back(name, v ? std::make_optional<std::string>(v) : std::nullopt);
  }

  // Makes the modules and runs the start timer until the start-up has run.
  TMainForRunF& Start(const std::string& commandLine) {
    view.reset();
    modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), commandLine);
    TMainForRunF& form = *MainForRunF;
    view.emplace(form);
    form.View = &*view;
    for (int tick = 0; tick < 3; ++tick) form.StartTimerTimer();
    EXPECT_FALSE(form.StartTimerEnabled);
    return form;
  }

  // A board of 640 x 480 with two pages: a JPEG board for a ".jpeg" name,
  // else a native one.
  std::string SaveBoard(const std::string& name) {
    TFileM fileM{64};
    TObj root(nullptr, "board", 1, -1);
    TwoPages(root, 640, 480);
    const std::string path = home.File(name);
    if (name.ends_with(".jpeg")) {
      EXPECT_EQ(root.SaveAsJpeg(path), 0);
      return path;
    }
    StoreTree(root);
    EXPECT_EQ(root.GetPFile()->SaveNative(path, false), 0);
    return path;
  }

  // The root as a board of width x height with a second page "second".
  static void TwoPages(TObj& root, int width, int height) {
    root.Width = width;
    root.Height = height;
    root.InsertPage(1, "second", -1);
    root.RebuildPageIds();
  }

  // The part-record tree of the root into its container, as a save writes it.
  static void StoreTree(TObj& root) {
    TVFile stream(root.GetPFile(), "/");
    stream.Clear();
    stream.WriteInt(root.NumberObjects(0));
    root.WriteTree(stream);
  }

  // A program with a board appended: a stand-in program (an ELF file to the
  // reader) followed by the board, flagged as a player when asked.
  std::string MakeSelfRunning(const std::string& name, bool player) {
    const std::string program = home.File("program");
    std::string elf = "\x7f" "ELF";
    elf.resize(5000, '\0');
    std::ofstream(program, std::ios::binary) << elf;
    TFileM fileM{64};
    TObj root(nullptr, "packaged", 1, -1);
    TwoPages(root, 500, 400);
    StoreTree(root);
    if (player) root.GetPFile()->Header[ContainerFormat::kFlagsField + 3] |= 0x08;
    const std::string path = home.File(name);
    EXPECT_EQ(root.GetPFile()->SaveExe(path, program), 0);
    return path;
  }

  // A settings file that quits without saving and saves into /srv/boards.
  std::string SaveSettings(const std::string& name) {
    modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "****");
    TmExeDM->ResetBoardConfig(true, -1);
    TmExeDM->AutoSaveMode = 3;
    TmExeDM->SaveFolder = "/srv/boards";
    const std::string path = home.File(name);
    EXPECT_TRUE(TmExeDM->SaveSettingsFile(path));
    modules.reset();
    return path;
  }

  TTempDir home;
  TRecordingDesktop desktop;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv;
  std::unique_ptr<TGlobalModules> modules;
  std::optional<TFakeWindowView> view;
};

}  // namespace

TEST_F(StartUp, GlobalModulesAreCreatedInOrder) {
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "");
  const std::vector<std::string> expected{"TMainForRunF", "TSimMainF", "TFileM",    "TProgF",    "TWaveM",       "TPrintF",
                                          "TExecDM",      "TProgressF", "TTmExeDM", "TCursorDM", "TCommToBLinkF"};
  EXPECT_EQ(modules->CreationOrder, expected);
  // The main window exists before the others and waits for the engine.
  ASSERT_NE(MainForRunF, nullptr);
  EXPECT_TRUE(MainForRunF->StartTimerEnabled);
  EXPECT_EQ(MainForRunF->PaintState, 2);
}

TEST_F(StartUp, GlobalModulesRegisterThePartKinds) {
  // As in a fresh process, no kind is known before the modules exist.
  for (int kind = 0; kind < 128; ++kind) RegisterTypeDataFactory(kind, nullptr);
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "");
  for (int kind : {kKindImage, kKindPen, kKindPaint, kKindFigure, kKindRecord, kKindText, kKindImageCompressed,
                   kKindSound, kKindMidi, kKindTable, kKindExe, kKindIllustration, kKindTool, kKindShape}) {
    TObj part(nullptr, "p", kind, 0);
    EXPECT_NE(part.TypeData, nullptr) << kind;
  }
}

TEST_F(StartUp, StartsOnTheThirdTickAfterTheEngineExists) {
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "****");
  TMainForRunF& form = *MainForRunF;
  form.StartTimerTimer();
  form.StartTimerTimer();
  EXPECT_EQ(form.BoardRoot, nullptr);
  form.StartTimerTimer();
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.PaintState, 0);
  form.StartTimerTimer();  // disabled now: nothing more
  EXPECT_EQ(form.StartTicks, 3);
}

TEST_F(StartUp, NewBoardWithoutArguments) {
  TMainForRunF& form = Start("****");
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->Width, 1920);
  EXPECT_EQ(form.BoardRoot->Height, 1080);
  EXPECT_EQ(form.BoardRoot->DefaultPageTime, 1000);
  EXPECT_EQ(form.DocumentPath, "");
  EXPECT_EQ(form.ShownBoard, form.BoardRoot.get());
  EXPECT_EQ(form.ApplicationTitle, "新規作成 - タルモラ");
  EXPECT_EQ(form.Caption, "ﾌｧｲﾙ名なし (0/1) ");
  ASSERT_NE(TmExeDM->FrontImage, nullptr);
  EXPECT_EQ(TmExeDM->FrontImage->Width, form.ClientW);
  EXPECT_EQ(TmExeDM->FrontImage->Height, form.ClientH);
  EXPECT_EQ(TmExeDM->BoardPart, form.BoardRoot.get());
  EXPECT_TRUE(SimMainF->RunStarted) << "the board runs";
  EXPECT_EQ(MessagePumpGuardCount(), 0);
}

TEST_F(StartUp, StarArgumentsGiveSizeAndName) {
  struct TCase {
    const char* line;
    int width, height;
    const char* name;
  } cases[] = {
      {"***** 800 600 Foo", 800, 600, "Foo"},
      {"***** 800 600 Two Words", 800, 600, "TwoWords"},  // part names hold no blanks
      {"***** 0 600 Named", 1920, 1080, "Named"},  // no size: the monitor's, but the name holds
      {"***** 20000 99999999999 Big", 10000, 10000, "Big"},
      {"***** -5 -5 Neg", 1920, 1080, "Neg"},
      {"***** 1 1 Dot", 1, 1, "Dot"},
  };
  for (const TCase& c : cases) {
    TMainForRunF& form = Start(c.line);
    ASSERT_NE(form.BoardRoot, nullptr) << c.line;
    EXPECT_EQ(form.BoardRoot->Width, c.width) << c.line;
    EXPECT_EQ(form.BoardRoot->Height, c.height) << c.line;
    EXPECT_EQ(form.BoardRoot->Name, c.name) << c.line;
    EXPECT_TRUE(form.FiveStarStart);
    EXPECT_EQ(form.DocumentPath, "");
    view.reset();
    modules.reset();
  }
}

TEST_F(StartUp, OpensTheBoardNamedOnTheCommandLine) {
  const std::string path = SaveBoard("lesson.bhn");
  TMainForRunF& form = Start("\"" + path + "\"");
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->PageCount(), 2);
  EXPECT_EQ(form.BoardRoot->Width, 640);
  EXPECT_EQ(form.DocumentPath, path);
  EXPECT_EQ(form.ApplicationTitle, "lesson.bhn - タルモラ");
  EXPECT_EQ(form.Caption, "lesson.bhn (0/2) ");
  // An editable board of 640 x 480 starts with that client size.
  EXPECT_EQ(form.ClientW, 640);
  EXPECT_EQ(form.ClientH, 480);
  // The window is centred on the work area of its screen.
  const int w = 640 + TFakeWindowView::kFrameW, h = 480 + TFakeWindowView::kFrameH;
  EXPECT_EQ(view->Bounds(), (TRect{(1920 - w) / 2, (1040 - h) / 2, (1920 - w) / 2 + w, (1040 - h) / 2 + h}));
  EXPECT_EQ(view->Caption, "lesson.bhn (0/2) ");
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(StartUp, DamagedBoardGivesANewBoardNamedAfterIt) {
  const std::string path = home.File("broken.jpeg");
  std::ofstream(path) << "this is no board";
  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->Name, "broken");
  EXPECT_EQ(form.DocumentPath, "");
  EXPECT_EQ(form.PaintState, 0);
}

TEST_F(StartUp, LastSavedBoardOrANewOne) {
  const std::string path = SaveBoard("last.bhn");
  ASSERT_TRUE(WriteSetting("LastSaveFileName", path));
  TMainForRunF& form = Start("");
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.DocumentPath, path);
  EXPECT_EQ(form.BoardRoot->PageCount(), 2);
  view.reset();
  modules.reset();

  ASSERT_TRUE(WriteSetting("LastSaveFileName", home.File("gone.bhn")));
  TMainForRunF& again = Start("");
  ASSERT_NE(again.BoardRoot, nullptr);
  EXPECT_EQ(again.DocumentPath, "");
  EXPECT_EQ(again.BoardRoot->PageCount(), 1);
}

TEST_F(StartUp, SettingsFolderNamedSettingsGivesItsParentAsDataFolder) {
  std::filesystem::create_directories(home.File("data/設定"));
  const std::string tms = home.File("data/設定/my.tms");
  std::ofstream(tms) << "";
  TMainForRunF& form = Start(tms);
  EXPECT_EQ(form.SettingsPath, tms);
  EXPECT_EQ(form.DataFolder, home.File("data"));
}

TEST_F(StartUp, LowColourDepthAsks) {
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "****");
  TMainForRunF& form = *MainForRunF;
  EXPECT_TRUE(form.CheckColourDepth(24));
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(form.FloorPixel, 0x02000000u);

  desktop.Press("いいえ(&N)");
  EXPECT_TRUE(form.CheckColourDepth(16));
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(form.FloorPixel, 0x05000000u);
  EXPECT_EQ(form.AlphaThreshold, 4);

  form.ScreenDepth = 16;
  desktop.Press("はい(&Y)");
  for (int tick = 0; tick < 3; ++tick) form.StartTimerTimer();
  EXPECT_TRUE(form.QuitRequested);
  EXPECT_EQ(form.PaintState, 2);
}

TEST_F(StartUp, ShortcutToASettingsFileActsAsTheSettingsFile) {
  std::filesystem::create_directories(home.File("data/設定"));
  const std::string tms = home.File("data/設定/my.tms");
  std::ofstream(tms) << "";
  TShortcutFile link;
  link.Path = tms;
  ASSERT_TRUE(CreateShortcutFile(link, home.File("settings.desktop"), false));
  TMainForRunF& form = Start(home.File("settings.desktop"));
  EXPECT_EQ(form.SettingsPath, tms);
  EXPECT_EQ(form.DataFolder, home.File("data"));
  EXPECT_EQ(form.DocumentPath, "");
}

TEST_F(StartUp, ShortcutToABoardOpensTheBoard) {
  const std::string path = SaveBoard("linked.bhn");
  TShortcutFile link;
  link.Path = path;
  ASSERT_TRUE(CreateShortcutFile(link, home.File("board.desktop"), false));
  TMainForRunF& form = Start(home.File("board.desktop"));
  EXPECT_EQ(form.DocumentPath, path);
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->PageCount(), 2);
}

TEST_F(StartUp, OpensAJpegBoardNamedOnTheCommandLine) {
  const std::string path = SaveBoard("lesson.jpeg");
  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->PageCount(), 2);
  EXPECT_EQ(form.BoardRoot->Width, 640);
  EXPECT_EQ(form.DocumentPath, path);
  EXPECT_EQ(form.ApplicationTitle, "lesson - タルモラ");
  EXPECT_EQ(form.Caption, "lesson (0/2) ");
  EXPECT_EQ(TmExeDM->BoardPart, form.BoardRoot.get());
  EXPECT_TRUE(SimMainF->RunStarted);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(StartUp, ASettingsFileBesideABoardAppliesToThatBoardInEitherOrder) {
  const std::string board = SaveBoard("my lesson.jpeg");
  const std::string settings = SaveSettings("quit.tms");
  const std::string quoted = "\"" + board + "\"";
  for (const std::string& line : {settings + " " + quoted, quoted + " " + settings, board + " " + settings}) {
    TMainForRunF& form = Start(line);
    ASSERT_NE(form.BoardRoot, nullptr) << line;
    EXPECT_EQ(form.BoardRoot->PageCount(), 2) << line;
    EXPECT_EQ(form.DocumentPath, board) << line;
    EXPECT_EQ(form.SettingsPath, settings) << line;
    EXPECT_EQ(form.DataFolder, home.Path) << line;
    EXPECT_EQ(TmExeDM->AutoSaveMode, 3) << line;
    EXPECT_EQ(TmExeDM->SaveFolder, "/srv/boards") << line;
    // The board keeps its own size.
    EXPECT_EQ(TmExeDM->BoardSizeWidth, 640) << line;
    EXPECT_EQ(form.BoardRoot->Width, 640) << line;
    view.reset();
    modules.reset();
  }
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(StartUp, ASettingsFileAloneMakesANewBoardWithThoseSettings) {
  const std::string settings = SaveSettings("quit.tms");
  TMainForRunF& form = Start(settings);
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.DocumentPath, "");
  EXPECT_EQ(form.BoardRoot->PageCount(), 1);
  EXPECT_EQ(TmExeDM->AutoSaveMode, 3);
  EXPECT_EQ(TmExeDM->SaveFolder, "/srv/boards");
}

TEST_F(StartUp, ADamagedBoardStartsANewBoardNamedAfterIt) {
  const std::string good = SaveBoard("good.jpeg");
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4000u);
  std::string flipped = bytes;
  for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 17);
  struct TCase {
    const char* file;
    std::string content;
    const char* stem;
    // The reader's message, when it can tell what is wrong.
    const char* message;
  } cases[] = {
      {"text.jpeg", "this is no board", "text", nullptr},
      {"cut.jpeg", bytes.substr(0, bytes.size() / 2), "cut", nullptr},
      {"flipped.jpeg", flipped, "flipped", nullptr},
      {"empty.bhn", "", "empty", nullptr},
      {"noise.bhn", noise, "noise", "読み込みｴﾗｰが発生しました。"},
  };
  for (const TCase& c : cases) {
    const std::string path = home.File(c.file);
    std::ofstream(path, std::ios::binary) << c.content;
    const std::size_t boxes = desktop.boxes().size();
    TMainForRunF& form = Start(path);
    ASSERT_NE(form.BoardRoot, nullptr) << c.file;
    EXPECT_EQ(form.BoardRoot->Name, c.stem) << c.file;
    EXPECT_EQ(form.BoardRoot->PageCount(), 1) << c.file;
    // Saving asks for a name instead of writing over the damaged file.
    EXPECT_EQ(form.DocumentPath, "") << c.file;
    EXPECT_EQ(form.PaintState, 0) << c.file;
    EXPECT_TRUE(SimMainF->RunStarted) << c.file;
    if (c.message) {
      ASSERT_EQ(desktop.boxes().size(), boxes + 1) << c.file;
      EXPECT_NE(desktop.boxes().back().text.find(c.message), std::string::npos) << c.file;
    }
    view.reset();
    modules.reset();
  }
}

// A file that is no settings file at all is passed over, as a missing one is.
TEST_F(StartUp, ANonSettingsFileBesideABoardChangesNothing) {
  const std::string board = SaveBoard("lesson.jpeg");
  const std::string good = SaveSettings("quit.tms");
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 40u);
  std::string hugeCount = bytes;
  // The count of the tag record: far more than the file holds.
  hugeCount[0] = hugeCount[1] = hugeCount[2] = '\xff';
  hugeCount[3] = '\x7f';
  struct TCase {
    const char* file;
    std::string content;
  } cases[] = {
      {"count.tms", hugeCount},
      {"text.tms", "no settings here"},
      {"empty.tms", ""},
  };
  for (const TCase& c : cases) {
    const std::string path = home.File(c.file);
    std::ofstream(path, std::ios::binary) << c.content;
    const std::size_t boxes = desktop.boxes().size();
    TMainForRunF& form = Start(path + " " + board);
    ASSERT_NE(form.BoardRoot, nullptr) << c.file;
    EXPECT_EQ(form.BoardRoot->PageCount(), 2) << c.file;
    EXPECT_EQ(form.DocumentPath, board) << c.file;
    EXPECT_EQ(TmExeDM->AutoSaveMode, 0) << c.file;
    EXPECT_EQ(TmExeDM->SaveFolder, ".\\") << c.file;
    EXPECT_EQ(desktop.boxes().size(), boxes) << c.file;
    EXPECT_TRUE(SimMainF->RunStarted) << c.file;
    view.reset();
    modules.reset();
  }
}

TEST_F(StartUp, AProgramWithABoardAppendedOpensItWhateverItsName) {
  for (const bool player : {false, true}) {
    SCOPED_TRACE(player);
    const std::string lesson = MakeSelfRunning(player ? "player" : "lesson", player);
    modules = std::make_unique<TGlobalModules>(lesson, "");
    TMainForRunF& form = *MainForRunF;
    view.emplace(form);
    form.View = &*view;
    for (int tick = 0; tick < 3; ++tick) form.StartTimerTimer();
    ASSERT_NE(form.BoardRoot, nullptr);
    EXPECT_EQ(form.BoardRoot->Name, "packaged");
    EXPECT_EQ(form.BoardRoot->PageCount(), 2);
    EXPECT_EQ(form.EditorMode, !player);
    EXPECT_EQ(form.PlayOnly, player);
    EXPECT_EQ(form.RunTimeExe, !player);
    // Its own file is a program: saving asks for a name.
    EXPECT_EQ(form.DocumentPath, "");
    EXPECT_TRUE(SimMainF->RunStarted);
    view.reset();
    modules.reset();
  }
  // The editing program itself, without a board, makes a new one.
  TMainForRunF& plain = Start("");
  ASSERT_NE(plain.BoardRoot, nullptr);
  EXPECT_EQ(plain.BoardRoot->PageCount(), 1);
  EXPECT_TRUE(plain.EditorMode);
}

TEST_F(StartUp, APictureFileBecomesTheBoardsBackground) {
  TImg picture(300, 200);
  picture.Fill(0xFF2060A0);
  // A block, so that JPEG keeps its colour.
  for (int y = 8; y < 24; ++y)
    for (int x = 16; x < 32; ++x) picture.Pixels[y * 300 + x] = 0xFFFF0000;
  struct TCase {
    const char* file;
    bool written;
  } cases[] = {{"photo.png", SavePngFile(picture, home.File("photo.png"), false)},
               {"photo.jpg", SaveImageAsJpegFile(picture, home.File("photo.jpg"), 100)},
               {"photo.bmp", false}};
  {
    const std::vector<std::uint8_t> bmp = EncodeBmp(picture.Pixels, 300, 200, 300);
    std::ofstream(home.File("photo.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    cases[2].written = true;
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(c.written);
    TMainForRunF& form = Start(home.File(c.file));
    ASSERT_NE(form.BoardRoot, nullptr);
    EXPECT_EQ(form.BoardRoot->Kind, kKindImage);
    EXPECT_EQ(form.BoardRoot->Name, "photo");
    EXPECT_EQ(form.BoardRoot->Width, 300);
    EXPECT_EQ(form.BoardRoot->Height, 200);
    auto* image = dynamic_cast<TImageObjData*>(form.BoardRoot->TypeData.get());
    ASSERT_NE(image, nullptr);
    // JPEG shifts colours a little.
    const auto near = [](std::uint32_t a, std::uint32_t b) {
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 24) return false;
      return true;
    };
    EXPECT_TRUE(near(image->GetPixel(100, 100), 0xFF2060A0)) << std::hex << image->GetPixel(100, 100);
    EXPECT_TRUE(near(image->GetPixel(24, 16), 0xFFFF0000)) << std::hex << image->GetPixel(24, 16);
    // Saving never writes the board over the picture.
    EXPECT_EQ(form.DocumentPath, "");
    view.reset();
    modules.reset();
  }

  // Too large a picture, or one that cannot be read, gives a new board.
  TImg wide(8193, 2);
  wide.Fill(0xFF000000);
  ASSERT_TRUE(SavePngFile(wide, home.File("wide.png"), false));
  std::ofstream(home.File("bad.png"), std::ios::binary) << "not a picture";
  for (const char* file : {"wide.png", "bad.png"}) {
    TMainForRunF& form = Start(home.File(file));
    ASSERT_NE(form.BoardRoot, nullptr) << file;
    EXPECT_EQ(form.BoardRoot->Width, 1920) << file;
    view.reset();
    modules.reset();
  }
}

TEST_F(StartUp, ABoardWhoseRootIsNoImagePartIsConverted) {
  const std::string path = home.File("part.bhn");
  {
    TFileM fileM{64};
    TObj root(nullptr, "note", kKindText, -1);
    root.Width = 640;
    root.Height = 480;
    StoreTree(root);
    ASSERT_EQ(root.GetPFile()->SaveNative(path, false), 0);
  }
  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot, nullptr);
  EXPECT_EQ(form.BoardRoot->Name, "note");
  EXPECT_EQ(form.BoardRoot->Kind, kKindImage);
  EXPECT_NE(dynamic_cast<TImageObjData*>(form.BoardRoot->TypeData.get()), nullptr);
}

TEST_F(StartUp, ABoardWithoutStoredFlagsTakesThemFromItsConfiguration) {
  const std::string board = SaveBoard("flags.bhn");
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "****");
  TmExeDM->ResetBoardConfig(true, -1);
  TmExeDM->HideRunErrors = 1;
  TmExeDM->NoSpaceKeyPaging = 1;
  TmExeDM->HintMode = 3;
  TmExeDM->Password = "合言葉";
  TmExeDM->HintFontIndex = 4;
  const std::string settings = home.File("flags.tms");
  ASSERT_TRUE(TmExeDM->SaveSettingsFile(settings));
  modules.reset();

  TMainForRunF& form = Start(board + " " + settings);
  ASSERT_NE(form.BoardRoot, nullptr);
  const std::uint8_t* header = form.BoardRoot->GetPFile()->Header.data();
  const std::uint32_t flags = ContainerFormat::GetU32(header + ContainerFormat::kFlagsField);
  EXPECT_EQ(flags & (1u << 30 | 1u << 31 | 1u << 18 | 1u << 24), 1u << 30 | 1u << 18);
  EXPECT_EQ(ContainerFormat::GetU32(header + ContainerFormat::kSettings3Field) >> 20 & 0xF, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + ContainerFormat::kPasswordField)),
            "\x8d\x87\x8c\xbe\x97\x74");  // 合言葉 in the system code page
  EXPECT_EQ(header[ContainerFormat::kHintFontSizeField], 13);
  // The window took the switches too.
  EXPECT_TRUE(form.HideRunErrorsCopy);
  EXPECT_TRUE(form.NoSpaceKeyPagingCopy);
  EXPECT_EQ(form.HintLevel, 3);
}
