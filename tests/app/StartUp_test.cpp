#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ExitPanelAnswer.h"
#include "app/FakeSlideShowDesktop.h"
#include "app/FakeWindowView.h"
#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/BoardEnding.h"
#include "app/BoardSaving.h"
#include "app/SeeThroughWindow.h"
#include "app/SlideShowOverlay.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/WindowTitle.h"
#include "board/TmExeDM.h"
#include "core/Bmp.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Jpeg.h"
#include "core/Png.h"
#include "core/Messages.h"
#include "core/SmallServices.h"
#include "platform/Iconv.h"
#include "model/Obj.h"
#include "net/FreePort.h"
#include "net/HostRecord.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "parts/ImageObjData.h"
#include "storage/ContainerFormat.h"
#include "platform/Settings.h"
#include "platform/ShortcutFile.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "script/PrintF.h"
#include "script/run/SimMain.h"
#include "support/FakeClock.h"
#include "support/GifBuilder.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"
#include "support/PipeRescue.h"
#include "support/WaitUntil.h"
#include "ui/editors/HintEditF.h"
#include "ui/panels/InputDlg.h"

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
  // program: the executable's name ("tarmola" is the editing program itself).
  TMainForRunF& Start(const std::string& commandLine, const std::string& program = "tarmola-run") {
    view.reset();
    modules = std::make_unique<TGlobalModules>(home.File(program), commandLine);
    TMainForRunF& form = *MainForRunF;
    view.emplace(form);
    form.SetView(&*view);
    for (int tick = 0; tick < 3; ++tick) form.StartUp().StartTimerTimer();
    EXPECT_FALSE(form.StartUp().StartTimerEnabled());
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

  // The bytes of a file; empty for a folder or a file that is not there.
  static std::string Contents(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // A JPEG board "lesson" of two pages whose background is a photo-like
  // picture (stored as JPEG) and whose first page has a drawing; a native
  // board for any other extension.
  void SavePictureBoard(const std::string& path) {
    TFileM fileM{64};
    TObj root(nullptr, "lesson", kKindImage, -1);
    TwoPages(root, 640, 480);
    TImg picture(640, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        picture.Pixels[y * 640 + x] = 0xFF000000u | static_cast<std::uint32_t>((x * 7) & 0xFF) << 16 |
                                      static_cast<std::uint32_t>((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    root.TypeData->SetFrameImage(-1, &picture, nullptr);
    // Handwriting of every colour level, which codes into many runs.
    std::vector<std::uint8_t> drawing(640 * 480, 0);
    for (int y = 100; y < 140; ++y)
      for (int x = 100; x < 500; ++x) drawing[y * 640 + x] = static_cast<std::uint8_t>(0xC0 | ((x / 3 + y) & 0x3F));
    EncodeDrawData(*root.GetPFile(), 0, 640, 480, drawing.data());
    if (path.ends_with(".jpeg"))
      ASSERT_EQ(root.SaveAsJpeg(path), 0);
    else
      ASSERT_EQ(root.SaveBoard(path, false, -1), 0);
  }

  // A small picture of the kind whose header then claims width x height:
  // no reader should decode it to learn that it is too large.
  static std::string PictureClaiming(const char* kind, std::uint32_t width, std::uint32_t height) {
    TImg small(16, 16);
    small.Fill(0xFF336699);
    std::vector<std::uint8_t> bytes;
    if (std::string(kind) == "png") {
      EXPECT_TRUE(EncodePng(small.Pixels, 16, 16, 16, false, bytes));
      for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        bytes[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
      }
    } else {
      EXPECT_TRUE(EncodeJpeg(small.Pixels, 16, 16, 16, 90, bytes));
      for (std::size_t i = 2; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
          bytes[i + 5] = static_cast<std::uint8_t>(height >> 8), bytes[i + 6] = static_cast<std::uint8_t>(height);
          bytes[i + 7] = static_cast<std::uint8_t>(width >> 8), bytes[i + 8] = static_cast<std::uint8_t>(width);
          break;
        }
    }
    return std::string(bytes.begin(), bytes.end());
  }

  // The drawing of a page of a board file as its opener decodes it.
  static std::vector<std::uint8_t> PageDrawing(const std::string& path, int page) {
    std::optional<TFileM> own;
    if (!FileM) own.emplace(64);
    TPFile file(path);
    std::int32_t width = 0, height = 0;
    return DecodeDrawData(file, page, width, height);
  }

  // Random bytes over the middle of a stream of the JPEG board.
  static void DamageStream(const std::string& path, const std::string& name) {
    std::int64_t at = 0, length = 0;
    {
      TFileM fileM{64};
      TPFile file(path);
      const auto it = file.Streams.find(name);
      ASSERT_NE(it, file.Streams.end()) << name;
      ASSERT_FALSE(it->second->Extents.empty());
      at = it->second->Extents[0].Offset;
      length = it->second->Extents[0].Length;
    }
    ASSERT_GT(length, 64);
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at + length / 2);
    std::uint32_t seed = 99;
    for (std::int64_t i = 0; i < std::min<std::int64_t>(length / 4, 400); ++i)
      io.put(static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16));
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
  const std::vector<std::string> expected{"TMainForRunF", "TSimMainF",  "TFileM",   "TProgF",    "TWaveM",
                                          "TPrintF",      "TExecDM",    "TProgressF", "TTmExeDM", "TCursorDM",
                                          "TCommToBLinkF", "TRecSoundForRecF"};
  EXPECT_EQ(modules->CreationOrder, expected);
  // The main window exists before the others and waits for the engine.
  ASSERT_NE(MainForRunF, nullptr);
  EXPECT_TRUE(MainForRunF->StartUp().StartTimerEnabled());
  EXPECT_EQ(MainForRunF->PaintState(), 2);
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
  form.StartUp().StartTimerTimer();
  form.StartUp().StartTimerTimer();
  EXPECT_EQ(form.BoardRoot(), nullptr);
  form.StartUp().StartTimerTimer();
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.PaintState(), 0);
  form.StartUp().StartTimerTimer();  // disabled now: nothing more
  EXPECT_EQ(form.StartUp().StartTicks(), 3);
}

TEST_F(StartUp, NewBoardWithoutArguments) {
  TMainForRunF& form = Start("****");
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->Width, 1920);
  EXPECT_EQ(form.BoardRoot()->Height, 1080);
  EXPECT_EQ(form.BoardRoot()->DefaultPageTime, 1000);
  EXPECT_EQ(form.DocumentPath(), "");
  EXPECT_EQ(form.ShownBoard(), form.BoardRoot());
  EXPECT_EQ(form.Title().Application(), "新規作成 - タルモラ");
  EXPECT_EQ(form.Title().Window(), "ﾌｧｲﾙ名なし (0/1) ");
  ASSERT_NE(TmExeDM->FrontImage, nullptr);
  EXPECT_EQ(TmExeDM->FrontImage->Width, form.Viewport().ClientW);
  EXPECT_EQ(TmExeDM->FrontImage->Height, form.Viewport().ClientH);
  EXPECT_EQ(TmExeDM->BoardPart, form.BoardRoot());
  EXPECT_TRUE(SimMainF->RunStarted) << "the board runs";
  EXPECT_EQ(MessagePumpGuardCount(), 0);
}

TEST_F(StartUp, StarArgumentsGiveSizeAndName) {
  // A board as large as its monitor starts in a maximized window: framed,
  // it would not fit the work area; a larger one is shown smaller.
  struct TCase {
    const char* line;
    int width, height;
    const char* name;
    bool maximized;
  } cases[] = {
      {"***** 800 600 Foo", 800, 600, "Foo", false},
      {"***** 800 600 Two Words", 800, 600, "TwoWords", false},  // part names hold no blanks
      {"***** 0 600 Named", 1920, 1080, "Named", true},  // no size: the monitor's, but the name holds
      {"***** 20000 99999999999 Big", 10000, 10000, "Big", false},
      {"***** -5 -5 Neg", 1920, 1080, "Neg", true},
      {"***** 1 1 Dot", 1, 1, "Dot", false},
      {"***** 1920 1030 Wide", 1920, 1030, "Wide", true},  // as wide as the work area
      {"***** 1900 1000 Framed", 1900, 1000, "Framed", false},  // 1916 x 1039 framed
  };
  for (const TCase& c : cases) {
    TMainForRunF& form = Start(c.line);
    ASSERT_NE(form.BoardRoot(), nullptr) << c.line;
    EXPECT_EQ(form.BoardRoot()->Width, c.width) << c.line;
    EXPECT_EQ(form.BoardRoot()->Height, c.height) << c.line;
    EXPECT_EQ(form.BoardRoot()->Name, c.name) << c.line;
    EXPECT_EQ(view->IsMaximized, c.maximized) << c.line;
    EXPECT_TRUE(form.StartUp().FiveStarStart());
    EXPECT_EQ(form.DocumentPath(), "");
    view.reset();
    modules.reset();
  }
}

TEST_F(StartUp, OpensTheBoardNamedOnTheCommandLine) {
  const std::string path = SaveBoard("lesson.bhn");
  TMainForRunF& form = Start("\"" + path + "\"");
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
  EXPECT_EQ(form.BoardRoot()->Width, 640);
  EXPECT_EQ(form.DocumentPath(), path);
  EXPECT_EQ(form.Title().Application(), "lesson.bhn - タルモラ");
  EXPECT_EQ(form.Title().Window(), "lesson.bhn (0/2) ");
  // An editable board of 640 x 480 starts with that client size.
  EXPECT_EQ(form.Viewport().ClientW, 640);
  EXPECT_EQ(form.Viewport().ClientH, 480);
  // The window is centred on the work area of its screen.
  const int w = 640 + TFakeWindowView::kFrameW, h = 480 + TFakeWindowView::kFrameH;
  EXPECT_EQ(view->Bounds(), (TRect{(1920 - w) / 2, (1040 - h) / 2, (1920 - w) / 2 + w, (1040 - h) / 2 + h}));
  EXPECT_EQ(view->Caption, "lesson.bhn (0/2) ");
  EXPECT_TRUE(desktop.boxes().empty());
}

// TMPDIR naming a folder that is not there: the temp files go to the
// system's temporary folder, the user is told once, and the board named on
// the command line opens.
TEST_F(StartUp, AMissingTempFolderFallsBackToTheSystemsOnce) {
  const std::string path = SaveBoard("lesson.bhn");
  SaveEnv("TMPDIR");
  const std::string missing = home.File("no such folder");
  setenv("TMPDIR", missing.c_str(), 1);
  TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
  EXPECT_EQ(form.DocumentPath(), path);
  // Pages and saves make more temp files: no further word.
  TmExeDM->InsertPage(nullptr, false, true, false);
  EXPECT_EQ(form.Saving().SaveOverwrite(), path);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Information);
  EXPECT_NE(desktop.boxes()[0].text.find(missing), std::string::npos) << desktop.boxes()[0].text;
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(StartUp, DamagedBoardGivesANewBoardNamedAfterIt) {
  const std::string path = home.File("broken.jpeg");
  std::ofstream(path) << "this is no board";
  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->Name, "broken");
  EXPECT_EQ(form.DocumentPath(), "");
  EXPECT_EQ(form.PaintState(), 0);
}

TEST_F(StartUp, LastSavedBoardOrANewOne) {
  const std::string path = SaveBoard("last.bhn");
  ASSERT_TRUE(WriteSetting("LastSaveFileName", path));
  TMainForRunF& form = Start("");
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.DocumentPath(), path);
  EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
  view.reset();
  modules.reset();

  ASSERT_TRUE(WriteSetting("LastSaveFileName", home.File("gone.bhn")));
  TMainForRunF& again = Start("");
  ASSERT_NE(again.BoardRoot(), nullptr);
  EXPECT_EQ(again.DocumentPath(), "");
  EXPECT_EQ(again.BoardRoot()->PageCount(), 1);
}

TEST_F(StartUp, SettingsFolderNamedSettingsGivesItsParentAsDataFolder) {
  std::filesystem::create_directories(home.File("data/設定"));
  const std::string tms = home.File("data/設定/my.tms");
  std::ofstream(tms) << "";
  TMainForRunF& form = Start(tms);
  EXPECT_EQ(form.SettingsPath(), tms);
  EXPECT_EQ(form.DataFolder(), home.File("data"));
}

TEST_F(StartUp, LowColourDepthAsks) {
  modules = std::make_unique<TGlobalModules>(home.File("tarmola-run"), "****");
  TMainForRunF& form = *MainForRunF;
  EXPECT_TRUE(form.StartUp().CheckColourDepth(32));
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(form.SeeThrough().Picture().FloorPixel, 0x02000000u);
  // 24 bits (no alpha channel): full colour, but the thresholds rise.
  EXPECT_TRUE(form.StartUp().CheckColourDepth(24));
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_EQ(form.SeeThrough().Picture().FloorPixel, 0x05000000u);
  EXPECT_EQ(form.SeeThrough().Picture().AlphaThreshold, 4);

  desktop.Press("いいえ(&N)");
  EXPECT_TRUE(form.StartUp().CheckColourDepth(16));
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(form.SeeThrough().Picture().CatchPixel, 0x04000000u);

  form.SeeThrough().Picture().ScreenDepth = 16;
  desktop.Press("はい(&Y)");
  for (int tick = 0; tick < 3; ++tick) form.StartUp().StartTimerTimer();
  EXPECT_TRUE(form.StartUp().QuitRequested());
  EXPECT_EQ(form.PaintState(), 2);
}

namespace {

// A native board whose header asks for the password "k3y".
std::string SaveLockedBoard(TTempDir& home, const std::string& name) {
  TFileM fileM{64};
  TObj root(nullptr, "board", 1, -1);
  root.Width = 640;
  root.Height = 480;
  TVFile stream(root.GetPFile(), "/");
  stream.Clear();
  stream.WriteInt(root.NumberObjects(0));
  root.WriteTree(stream);
  auto& header = root.GetPFile()->Header;
  header[ContainerFormat::kFlagsField + 3] |= 0x01;  // bit 24
  const std::string password = "k3y";
  std::copy(password.begin(), password.end(), header.begin() + ContainerFormat::kPasswordField);
  const std::string path = home.File(name);
  EXPECT_EQ(root.GetPFile()->SaveNative(path, false), 0);
  return path;
}

// The password panel answered as typed: each text entered and OK pressed,
// then cancelled unless the last one was right.
void AnswerPassword(TRecordingDesktop& desktop, std::vector<std::string> typed, bool remember = false) {
  desktop.AnswerPanel<TInputDlgF>([typed, remember](TInputDlgF& dialog) {
    dialog.FormShow();
    dialog.SavePasswordChecked = remember;
    dialog.MachineName = "classroom-7";
    for (const std::string& text : typed) {
      dialog.MaskEdit1Change(text);
      dialog.PasswordOkBtnClick();
      if (dialog.CloseRequested) return 1;
    }
    dialog.CancleBtnClick();
    return 2;
  });
}

}  // namespace

TEST_F(StartUp, AWrongBoardPasswordOpensNothing) {
  const std::string path = SaveLockedBoard(home, "locked.bhn");
  AnswerPassword(desktop, {"key", "K3Y"});
  TMainForRunF& form = Start(path);
  EXPECT_EQ(desktop.panels().size(), 1u);
  EXPECT_TRUE(form.StartUp().QuitRequested());
  EXPECT_FALSE(SimMainF->RunStarted);
  EXPECT_TRUE(form.StartUp().PasswordRequired());
}

TEST_F(StartUp, TheRightBoardPasswordOpensTheBoardAndCanBeRemembered) {
  const std::string path = SaveLockedBoard(home, "locked.bhn");
  AnswerPassword(desktop, {"k3", "k3y"}, true);
  TMainForRunF& form = Start(path);
  ASSERT_EQ(desktop.panels().size(), 1u);
  EXPECT_FALSE(form.StartUp().QuitRequested());
  EXPECT_TRUE(SimMainF->RunStarted);
  EXPECT_FALSE(form.StartUp().PasswordRequired());

  // The file beside the board: three CR LF lines in CP932, the host name,
  // and never the password itself.
  const std::string remembered = Contents(home.File("locked_Password.txt"));
  const std::string expected = Utf8ToCp932("このファイルはパスワード保存で作成されたテキストファイルです。\r\n"
                                           "コンピュータ名：classroom-7\r\n"
                                           "パスワードデータ：" +
                                           MakeMachinePasswordCode("k3y", "classroom-7") + "\r\n");
  EXPECT_EQ(remembered, expected);
  EXPECT_EQ(remembered.find("k3y"), std::string::npos);
}

TEST_F(StartUp, ARememberedPasswordOfThisComputerOpensWithoutAsking) {
  const std::string path = SaveLockedBoard(home, "locked.bhn");
  std::ofstream(home.File("locked_Password.txt"), std::ios::binary) << PasswordFileText("k3y", ComputerName());
  Start(path);
  EXPECT_TRUE(desktop.panels().empty());
  EXPECT_TRUE(SimMainF->RunStarted);
}

TEST_F(StartUp, APasswordRememberedOnAnotherComputerDoesNotCount) {
  const std::string path = SaveLockedBoard(home, "locked.bhn");
  std::ofstream(home.File("locked_Password.txt"), std::ios::binary) << PasswordFileText("k3y", "elsewhere");
  AnswerPassword(desktop, {});
  EXPECT_TRUE(Start(path).StartUp().QuitRequested());
  EXPECT_EQ(desktop.panels().size(), 1u);
}

TEST_F(StartUp, ShortcutToASettingsFileActsAsTheSettingsFile) {
  std::filesystem::create_directories(home.File("data/設定"));
  const std::string tms = home.File("data/設定/my.tms");
  std::ofstream(tms) << "";
  TShortcutFile link;
  link.Path = tms;
  ASSERT_TRUE(CreateShortcutFile(link, home.File("settings.desktop"), false));
  TMainForRunF& form = Start(home.File("settings.desktop"));
  EXPECT_EQ(form.SettingsPath(), tms);
  EXPECT_EQ(form.DataFolder(), home.File("data"));
  EXPECT_EQ(form.DocumentPath(), "");
}

TEST_F(StartUp, ShortcutToABoardOpensTheBoard) {
  const std::string path = SaveBoard("linked.bhn");
  TShortcutFile link;
  link.Path = path;
  ASSERT_TRUE(CreateShortcutFile(link, home.File("board.desktop"), false));
  TMainForRunF& form = Start(home.File("board.desktop"));
  EXPECT_EQ(form.DocumentPath(), path);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
}

TEST_F(StartUp, OpensAJpegBoardNamedOnTheCommandLine) {
  const std::string path = SaveBoard("lesson.jpeg");
  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
  EXPECT_EQ(form.BoardRoot()->Width, 640);
  EXPECT_EQ(form.DocumentPath(), path);
  EXPECT_EQ(form.Title().Application(), "lesson - タルモラ");
  EXPECT_EQ(form.Title().Window(), "lesson (0/2) ");
  EXPECT_EQ(TmExeDM->BoardPart, form.BoardRoot());
  EXPECT_TRUE(SimMainF->RunStarted);
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(StartUp, ASettingsFileBesideABoardAppliesToThatBoardInEitherOrder) {
  const std::string board = SaveBoard("my lesson.jpeg");
  const std::string settings = SaveSettings("quit.tms");
  const std::string quoted = "\"" + board + "\"";
  for (const std::string& line : {settings + " " + quoted, quoted + " " + settings, board + " " + settings}) {
    TMainForRunF& form = Start(line);
    ASSERT_NE(form.BoardRoot(), nullptr) << line;
    EXPECT_EQ(form.BoardRoot()->PageCount(), 2) << line;
    EXPECT_EQ(form.DocumentPath(), board) << line;
    EXPECT_EQ(form.SettingsPath(), settings) << line;
    EXPECT_EQ(form.DataFolder(), home.Path) << line;
    EXPECT_EQ(TmExeDM->AutoSaveMode, 3) << line;
    EXPECT_EQ(TmExeDM->SaveFolder, "/srv/boards") << line;
    // The board keeps its own size.
    EXPECT_EQ(TmExeDM->BoardSizeWidth, 640) << line;
    EXPECT_EQ(form.BoardRoot()->Width, 640) << line;
    view.reset();
    modules.reset();
  }
  EXPECT_TRUE(desktop.boxes().empty());
}

TEST_F(StartUp, ASettingsFileAloneMakesANewBoardWithThoseSettings) {
  const std::string settings = SaveSettings("quit.tms");
  TMainForRunF& form = Start(settings);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.DocumentPath(), "");
  EXPECT_EQ(form.BoardRoot()->PageCount(), 1);
  EXPECT_EQ(TmExeDM->AutoSaveMode, 3);
  EXPECT_EQ(TmExeDM->SaveFolder, "/srv/boards");
}

// Files the program cannot use: each says, naming the file, why; the new
// board that starts instead is named after it and never saved over it.
TEST_F(StartUp, FilesThatGiveNoBoardSayWhyAndAreLeftAsTheyWere) {
  const std::string jpegBoard = Contents(SaveBoard("good.jpeg"));
  const std::string nativeBoard = Contents(SaveBoard("good.bhn"));
  ASSERT_GT(jpegBoard.size(), 4000u);
  std::string flipped = jpegBoard;
  for (std::size_t i = jpegBoard.size() / 2; i < jpegBoard.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
  std::string random(100 * 1024, '\0');
  std::uint32_t seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 17);
  TImg wide(8193, 2);
  wide.Fill(0xFF000000);
  ASSERT_TRUE(SavePngFile(wide, home.File("wide.png"), false));
  std::filesystem::create_directories(home.File("folder"));
  std::filesystem::create_directories(home.File("folder.bhn"));
  struct TCase {
    const char* file;
    std::optional<std::string> content;  // none: the file is not made
    const char* stem;
    const char* why;  // what the one message says
  } cases[] = {
      {"cut.jpeg", jpegBoard.substr(0, jpegBoard.size() / 2), "cut", "壊れて"},
      {"flipped.jpeg", flipped, "flipped", "壊れて"},
      // The container's reader names what it could not read.
      {"cut.bhn", nativeBoard.substr(0, 4000), "cut", "読み込みｴﾗｰが発生しました。"},
      {"random.jpeg", random, "random", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"text.jpeg", std::string("this is no board"), "text", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"empty.jpeg", std::string(), "empty", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"empty.bhn", std::string(), "empty", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"bad.png", std::string("not a picture"), "bad", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"wide.png", std::nullopt, "wide", "画像が大きすぎます"},
      {"huge.jpeg", PictureClaiming("jpeg", 12000, 9000), "huge", "画像が大きすぎます"},
      {"huge.png", PictureClaiming("png", 30000, 30000), "huge", "画像が大きすぎます"},
      {"bad.gif", std::string("GIF89a\x10\x00\x10\x00 and no more", 22), "bad", "ﾎﾞｰﾄﾞのﾌｧｲﾙでも"},
      {"noise.bhn", noise, "noise", "ﾎﾞｰﾄﾞのﾌｧｲﾙではありません"},
      {"text.bhn", std::string(5000, 't'), "text", "ﾎﾞｰﾄﾞのﾌｧｲﾙではありません"},
      {"headless.bhn", "Brisolune" + noise, "headless", "ﾊﾞｰｼﾞｮﾝ情報が読込めません"},
      {"folder", std::nullopt, "folder", "ﾌｧｲﾙではなくﾌｫﾙﾀﾞです"},
      {"folder.bhn", std::nullopt, "folder", "ﾌｧｲﾙではなくﾌｫﾙﾀﾞです"},
      {"gone.jpeg", std::nullopt, "gone", "見つかりません"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = home.File(c.file);
    if (c.content) std::ofstream(path, std::ios::binary) << *c.content;
    const std::string before = Contents(path);
    const std::size_t boxes = desktop.boxes().size();
    TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    const TRecordedBox& box = desktop.boxes().back();
    EXPECT_EQ(box.kind, TMessageKind::Error);
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.why), std::string::npos) << box.text;
    // A new board, running, named after the file but without its name.
    ASSERT_NE(form.BoardRoot(), nullptr);
    EXPECT_EQ(form.BoardRoot()->Name, c.stem);
    EXPECT_EQ(form.BoardRoot()->PageCount(), 1);
    EXPECT_EQ(form.DocumentPath(), "");
    EXPECT_EQ(form.PaintState(), 0);
    EXPECT_TRUE(SimMainF->RunStarted);
    // A page added and closed with the default answer: saved elsewhere.
    TmExeDM->InsertPage(nullptr, false, true, false);
    AnswerExitPanel(desktop, TPanel2Result::SaveAndExit);
    form.Ending().ExitByAutoSaveMode();
    EXPECT_TRUE(form.Closing());
    EXPECT_FALSE(form.DocumentPath().empty());
    EXPECT_NE(form.DocumentPath(), path);
    EXPECT_EQ(Contents(path), before);
    EXPECT_EQ(std::filesystem::exists(path), c.content.has_value() || std::string(c.file) != "gone.jpeg");
    view.reset();
    modules.reset();
  }
}

// A pipe named on the command line holds no board: the start says so at
// once instead of waiting for a program to write into it. Should it wait, a
// writer comes after the deadline and goes again, so that the test fails
// instead of hanging.
TEST_F(StartUp, APipeNamedSaysItIsNoFileInsteadOfWaitingForAWriter) {
  for (const char* name : {"pipe.jpeg", "pipe.exe", "pipe.png", "pipe"}) {
    SCOPED_TRACE(name);
    const std::string path = home.File(name);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    TPipeRescue rescue(path);
    const std::size_t boxes = desktop.boxes().size();
    TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
    EXPECT_FALSE(rescue.CodeReturned()) << "the start waited for a writer into the pipe";
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_NE(desktop.boxes().back().text.find(path), std::string::npos) << desktop.boxes().back().text;
    EXPECT_NE(desktop.boxes().back().text.find("装置など"), std::string::npos) << desktop.boxes().back().text;
    ASSERT_NE(form.BoardRoot(), nullptr);
    EXPECT_EQ(form.DocumentPath(), "");
    EXPECT_TRUE(SimMainF->RunStarted);
    view.reset();
    modules.reset();
  }
}

// A board with random bytes written into one of its streams, or a native
// board missing its last byte: the board opens as far as it can be read, says
// so once, and every save goes to a new name beside it. A page drawing that
// cannot be read is neither shown nor saved.
TEST_F(StartUp, ABoardReadWithErrorsSaysSoOnceAndIsNeverSavedOverItsFile) {
  struct TCase {
    const char* file;
    const char* stream;  // whose bytes are damaged; none: the file's last byte is cut
    const char* what;    // what the message says was lost
    bool drawingKept;
  } cases[] = {{"lesson.jpeg", "lesson!0", "部品 lesson", true},
               {"lesson.jpeg", "DrawData.0", "ﾍﾟｰｼﾞ 0 の手書き", false},
               {"lesson.bhn", "DrawData.0", "ﾍﾟｰｼﾞ 0 の手書き", false},
               {"lesson.bhn", nullptr, "ﾌｧｲﾙの終わりが欠けています", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.stream ? c.stream : "last byte"));
    const std::string path = home.File(c.file);
    SavePictureBoard(path);
    const std::vector<std::uint8_t> drawing = PageDrawing(path, 0);
    ASSERT_FALSE(drawing.empty());
    if (c.stream) {
      DamageStream(path, c.stream);
    } else {
      std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    }
    const std::string damaged = Contents(path);
    const std::size_t boxes = desktop.boxes().size();
    TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
    ASSERT_NE(form.BoardRoot(), nullptr);
    // What a teacher sees first: the board and one message about it.
    TImg shown(640, 480);
    form.BoardRoot()->Draw(form.BoardRoot(), shown, 0, 1, 1);
    form.ProcessPending();
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    const TRecordedBox& box = desktop.boxes().back();
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("読み込みｴﾗｰが発生しました。"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.what), std::string::npos) << box.text;
    const TPFile* file = form.BoardRoot()->GetPFile();
    ASSERT_TRUE(file && file->ReadFailed);
    const std::string aside = file->SaveAsidePath;
    EXPECT_EQ(aside.rfind(home.File("lesson "), 0), 0u) << aside;
    EXPECT_NE(box.text.find(aside), std::string::npos) << box.text;
    EXPECT_EQ(form.DocumentPath(), path);
    EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
    // Saved with the default answer: the damaged file stays as it was.
    TmExeDM->InsertPage(nullptr, false, true, false);
    AnswerExitPanel(desktop, TPanel2Result::SaveAndExit);
    form.Ending().ExitByAutoSaveMode();
    EXPECT_TRUE(form.Closing());
    EXPECT_EQ(Contents(path), damaged);
    EXPECT_EQ(form.DocumentPath(), aside);
    // No second message came with the save.
    EXPECT_EQ(desktop.boxes().size(), boxes + 1);
    // A native board holds the file it was saved to: it is read once closed.
    view.reset();
    modules.reset();
    {
      TFileM fileM{64};
      std::unique_ptr<TObj> saved = TObj::OpenBoard(aside);
      ASSERT_NE(saved, nullptr);
      EXPECT_EQ(saved->PageCount(), 3);
    }
    // The drawing is saved as it was, or not at all: never what a damaged
    // stream decodes into.
    EXPECT_EQ(PageDrawing(aside, 0), c.drawingKept ? drawing : std::vector<std::uint8_t>{});
    std::filesystem::remove(aside);
  }
}

// Two boards ending with the session in the same second: each keeps its own
// file.
TEST_F(StartUp, TwoBoardsSavedInTheSameSecondKeepBothFiles) {
  TFakeClock clock(10 * 3600000 + 15 * 60000 + 30 * 1000);
  std::vector<std::string> written;
  for (const int pages : {2, 3}) {
    TMainForRunF& form = Start("****", "tarmola");
    ASSERT_NE(form.BoardRoot(), nullptr);
    for (int page = 1; page < pages; ++page) TmExeDM->InsertPage(nullptr, false, true, false);
    form.Ending().OnQueryEndSession();
    EXPECT_TRUE(form.Closing());
    written.push_back(ReadSetting("LastSaveFileName"));
    view.reset();
    modules.reset();
  }
  ASSERT_EQ(written.size(), 2u);
  ASSERT_NE(written[0], written[1]);
  EXPECT_NE(written[0].find("10時15分30秒.jpeg"), std::string::npos) << written[0];
  EXPECT_NE(written[1].find("10時15分30秒 (2).jpeg"), std::string::npos) << written[1];
  TFileM fileM{64};
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TObj> board = TObj::OpenBoard(written[static_cast<std::size_t>(i)]);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->PageCount(), 2 + i);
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
    ASSERT_NE(form.BoardRoot(), nullptr) << c.file;
    EXPECT_EQ(form.BoardRoot()->PageCount(), 2) << c.file;
    EXPECT_EQ(form.DocumentPath(), board) << c.file;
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
    form.SetView(&*view);
    for (int tick = 0; tick < 3; ++tick) form.StartUp().StartTimerTimer();
    ASSERT_NE(form.BoardRoot(), nullptr);
    EXPECT_EQ(form.BoardRoot()->Name, "packaged");
    EXPECT_EQ(form.BoardRoot()->PageCount(), 2);
    EXPECT_EQ(form.EditorMode(), !player);
    EXPECT_EQ(form.PlayOnly(), player);
    EXPECT_EQ(form.RunTimeExe(), !player);
    // Its own file is a program: saving asks for a name.
    EXPECT_EQ(form.DocumentPath(), "");
    EXPECT_TRUE(SimMainF->RunStarted);
    view.reset();
    modules.reset();
  }
  // The editing program itself, without a board, makes a new one.
  TMainForRunF& plain = Start("");
  ASSERT_NE(plain.BoardRoot(), nullptr);
  EXPECT_EQ(plain.BoardRoot()->PageCount(), 1);
  EXPECT_TRUE(plain.EditorMode());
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
               {"photo.bmp", false},
               {"photo.gif", false}};
  {
    const std::vector<std::uint8_t> bmp = EncodeBmp(picture.Pixels, 300, 200, 300);
    std::ofstream(home.File("photo.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    cases[2].written = true;
    TGifBuild gif;
    gif.Width = 300;
    gif.Height = 200;
    gif.Palette = {0x2060A0, 0xFF0000};
    TGifBuildFrame& frame = gif.Frames.emplace_back(SolidGifFrame(0, 0, 300, 200, 0));
    for (int y = 8; y < 24; ++y)
      for (int x = 16; x < 32; ++x) frame.Indices[static_cast<std::size_t>(y * 300 + x)] = 1;
    const std::vector<std::uint8_t> bytes = BuildGif(gif);
    std::ofstream(home.File("photo.gif"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    cases[3].written = true;
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(c.written);
    TMainForRunF& form = Start(home.File(c.file));
    ASSERT_NE(form.BoardRoot(), nullptr);
    EXPECT_EQ(form.BoardRoot()->Kind, kKindImage);
    EXPECT_EQ(form.BoardRoot()->Name, "photo");
    EXPECT_EQ(form.BoardRoot()->Width, 300);
    EXPECT_EQ(form.BoardRoot()->Height, 200);
    auto* image = dynamic_cast<TImageObjData*>(form.BoardRoot()->TypeData.get());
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
    EXPECT_EQ(form.DocumentPath(), "");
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
    ASSERT_NE(form.BoardRoot(), nullptr) << file;
    EXPECT_EQ(form.BoardRoot()->Width, 1920) << file;
    view.reset();
    modules.reset();
  }
}

// A JPEG board cut short inside its picture is no board any more: what the
// decoder could read of the picture opens, and the user is told that it is
// incomplete.
TEST_F(StartUp, APictureCutShortOpensAndSaysItIsIncomplete) {
  const std::string path = home.File("cut.jpeg");
  SavePictureBoard(path);
  std::filesystem::resize_file(path, 5000);
  const std::string before = Contents(path);
  TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
  ASSERT_NE(form.BoardRoot(), nullptr);
  // The picture in front of a JPEG board is the board's current page at 512
  // pixels across.
  EXPECT_EQ(form.BoardRoot()->Kind, kKindImage);
  EXPECT_EQ(form.BoardRoot()->Width, 512);
  EXPECT_EQ(form.BoardRoot()->Height, 384);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  const TRecordedBox& box = desktop.boxes().back();
  EXPECT_EQ(box.kind, TMessageKind::Error);
  EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("途中までしか読み込めませんでした"), std::string::npos) << box.text;
  // Saving never writes over it.
  EXPECT_EQ(form.DocumentPath(), "");
  TmExeDM->InsertPage(nullptr, false, true, false);
  AnswerExitPanel(desktop, TPanel2Result::SaveAndExit);
  form.Ending().ExitByAutoSaveMode();
  EXPECT_NE(form.DocumentPath(), path);
  EXPECT_EQ(Contents(path), before);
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
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->Name, "note");
  EXPECT_EQ(form.BoardRoot()->Kind, kKindImage);
  EXPECT_NE(dynamic_cast<TImageObjData*>(form.BoardRoot()->TypeData.get()), nullptr);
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
  ASSERT_NE(form.BoardRoot(), nullptr);
  const std::uint8_t* header = form.BoardRoot()->GetPFile()->Header.data();
  const std::uint32_t flags = ContainerFormat::GetU32(header + ContainerFormat::kFlagsField);
  EXPECT_EQ(flags & (1u << 30 | 1u << 31 | 1u << 18 | 1u << 24), 1u << 30 | 1u << 18);
  EXPECT_EQ(ContainerFormat::GetU32(header + ContainerFormat::kSettings3Field) >> 20 & 0xF, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(header + ContainerFormat::kPasswordField)),
            "\x8d\x87\x8c\xbe\x97\x74");  // 合言葉 in the system code page
  EXPECT_EQ(header[ContainerFormat::kHintFontSizeField], 13);
  // The window took the switches too.
  EXPECT_TRUE(form.StartUp().HideRunErrorsCopy());
  EXPECT_TRUE(form.StartUp().NoSpaceKeyPagingCopy());
  EXPECT_EQ(form.Hints().HintLevel(), 3);
}

TEST_F(StartUp, TheBoardsHintFontSizeReachesTheHintInformationAndMessageWindows) {
  TFileM fileM{64};
  TObj root(nullptr, "board", 1, -1);
  root.Width = 640;
  root.Height = 480;
  StoreTree(root);
  root.GetPFile()->Header[ContainerFormat::kHintFontSizeField] = 20;
  const std::string path = home.File("large.bhn");
  ASSERT_EQ(root.GetPFile()->SaveNative(path, false), 0);
  HintEditF().SetEditorFontSize(15);

  TMainForRunF& form = Start(path);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.Hints().HintFontSize(), 20);
  EXPECT_EQ(HintEditF().EditorFontSize, 20);
  ASSERT_NE(PrintF, nullptr);
  EXPECT_EQ(PrintF->MemoFontSize, 20);
  EXPECT_EQ(form.Hints().HintWin().MemoFontSize, 22);
}

TEST_F(StartUp, APresentationNamedOnTheCommandLineRunsAsTheSlideShowUnderANewBoard) {
  TFakeSlideShowDesktop shows;
  SetSlideShowDesktop(&shows);
  const std::string path = home.File("lesson.pptx");
  std::ofstream(path, std::ios::binary) << "PK presentation";
  TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
  SetSlideShowDesktop(nullptr);
  EXPECT_TRUE(desktop.boxes().empty()) << desktop.boxes().front().text;
  ASSERT_FALSE(shows.calls.empty());
  EXPECT_EQ(shows.calls.front(), "start " + path);
  EXPECT_EQ(form.SlideShow().Mode(), 2);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->Name, "lesson");
  EXPECT_EQ(form.BoardRoot()->GetPageBackground(form.BoardRoot()->CurPage), 2);
  EXPECT_TRUE(form.SeeThrough().TransparentBoard());
  // Saving asks for a name: the presentation is never written over.
  EXPECT_EQ(form.DocumentPath(), "");
  EXPECT_TRUE(SimMainF->RunStarted);
}

TEST_F(StartUp, APresentationNothingCanShowSaysSoAndTheBoardStillRuns) {
  TFakeSlideShowDesktop shows;
  shows.canStart = shows.canOpen = false;
  SetSlideShowDesktop(&shows);
  const std::string path = home.File("lesson.pptx");
  std::ofstream(path, std::ios::binary) << "PK presentation";
  TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
  SetSlideShowDesktop(nullptr);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, path +
                                         " ﾌｧｲﾙの読み込みに失敗しました。\n"
                                         "ﾌｧｲﾙをﾀﾞﾌﾞﾙｸﾘｯｸして単体で開けるかどうかを確認下さい。");
  EXPECT_EQ(form.SlideShow().Mode(), 0);
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.BoardRoot()->Name, "lesson");
  EXPECT_TRUE(SimMainF->RunStarted);
}

namespace {

// Ticks the program's main loop until done holds or the deadline passes.
bool TickUntil(const std::function<bool()>& done) {
  return WaitUntil([&] {
    SimMainF->SimMainLoopTimerTimer();
    return done();
  });
}

}  // namespace

// One instance serves the board "lesson.jpeg" with its share marker beside
// it; a second instance started on the same file joins it, without a word,
// instead of making a board of its own.
TEST_F(StartUp, ASecondInstanceStartedOnASharedBoardJoinsIt) {
  TLocalHost own;
  if (SockGetLocalHost(own) != 0) GTEST_SKIP() << "no network address to serve on";
  const std::string path = SaveBoard("lesson.jpeg");
  const std::string marker = home.File("lesson.tmn");
  int ready[2], stop[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(stop), 0);
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    // The serving instance: it holds the board file open and serves it,
    // leaving its marker, until the test closes its end of the pipe.
    close(ready[0]);
    close(stop[1]);
    TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
    TmExeDM->CreateShareMarker = 1;
    TmExeDM->AutoStartNetServer = 1;
    TmExeDM->AutoStartNetConnect = 0;
    for (int& port : TmExeDM->SharePorts) port = FreePort();
    NetF->StopSharing();
    NetF->StartForBoard(form.BoardRoot());
    const bool serving = TickUntil([&] {
      const std::optional<THostRecord> record = ReadShareMarkerFile(marker);
      return NetF->IsServing() && record && record->Port() == NetF->SharePort;
    });
    const char answer = serving ? 'S' : 'F';
    if (write(ready[1], &answer, 1) != 1 || !serving) _exit(1);
    pollfd end{stop[0], POLLIN, 0};
    while (poll(&end, 1, 1) == 0) SimMainF->SimMainLoopTimerTimer();
    _exit(0);
  }
  close(ready[1]);
  close(stop[0]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'S');

  TMainForRunF& form = Start("\"" + path + "\"", "tarmola");
  ASSERT_NE(form.BoardRoot(), nullptr);
  EXPECT_EQ(form.DocumentPath(), marker);
  EXPECT_EQ(NetF->State, TShareState::Connect);
  // Joined, the board shown is the host's: its two pages of 640 x 480.
  EXPECT_TRUE(TickUntil([&] { return NetF->IsClient() && form.BoardRoot()->PageCount() == 2; }));
  EXPECT_EQ(form.BoardRoot()->Width, 640);
  EXPECT_TRUE(desktop.boxes().empty());

  view.reset();
  modules.reset();
  close(stop[1]);
  int status = -1;
  const bool ended = WaitUntil([&] { return waitpid(host, &status, WNOHANG) == host; });
  if (!ended) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
