/*
 * Builds list boards from real files in a temporary folder and checks the tiles they get. These
 * are command tiles, settings tiles and board tiles ordered newest first, whose thumbnails are
 * filled in by later passes and cached. It also checks what the tile menu's open, rename, shortcut
 * and delete entries do. Picture writes JPEG files with a chosen modification time, since the list
 * is ordered by that time. FillPictures repeats UpdateThumbnailCache until page 0's name equals
 * its part count, the mark of a finished page. ListBoardDecoding counts the event-loop passes a
 * decode asks for, and ListBoardTargets checks what OpenListTarget starts for each kind of tile.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "app/PopupViews.h"
#include "app/BoardMenus.h"
#include "app/CommandQueue.h"
#include "app/ListBoard.h"
#include "app/ProgramArguments.h"
#include "app/WindowHints.h"
#include "board/BoardMenu.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "core/Messages.h"
#include "documents/ListFiles.h"
#include "parts/ExeObjData.h"
#include "platform/Shell.h"
#include "platform/ShortcutFile.h"
#include "support/CalendarDate.h"
#include "support/FakeClock.h"

namespace fs = std::filesystem;

namespace {

// Chooses a menu entry by name (none: the menu is closed) and keeps the menu.
class TChoosingPopups : public TPopupViews {
 public:
  // Keeps a copy of the menu so a test can check which entries were enabled. With Choose empty it
  // returns null, as a menu closed without a choice would.
  const TMenuItem* PopupBoardMenu(const TMenuItem& menu) override {
    Opened = menu;
    return Choose.empty() ? nullptr : FindMenuItem(Opened, Choose);
  }
  void ShowHint(const TRect&, const THintLines&, int) override {}
  void HideHint() override {}
  void HintWindowChanged(const THintWinF&) override {}
  std::string Choose;
  TMenuItem Opened;
};

class ListBoard : public AppTest {
 protected:
  // A JPEG picture file of the size, changed at the time given (seconds).
  void Picture(const std::string& name, int width, int height, std::time_t when, std::uint32_t colour = 0xFF2080C0) {
    // One colour fills every pixel, so any decoded point of the tile should carry that colour.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeJpeg(pixels.data(), width, height, width, 80, bytes));
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Sets both access and modification time to when; the modification time is what orders the
    // list.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  TObj* Root() { return main.BoardRoot(); }
  // Passes until the page is complete: a pass gives way after 100 ms, and a
  // slow machine may need several.
  void FillPictures() {
    // At most 20 passes. The loop ends once page 0's name reads as its part count.
    for (int pass = 0; pass < 20 && Root()->GetPageName(0) != std::to_string(PartsOn(0).size()); ++pass)
      main.ListBoard().UpdateThumbnailCache();
  }
  std::vector<TObj*> PartsOn(int page) {
    std::vector<TObj*> parts;
    if (const TStateList* states = Root()->StatesOf(page))
      for (const auto& state : *states) parts.push_back(state->Child);
    return parts;
  }
  TObj* Named(int page, const std::string& name) {
    for (TObj* part : PartsOn(page))
      if (part->Name == name) return part;
    return nullptr;
  }
  std::vector<TObj*> BoardTiles(int page) {
    std::vector<TObj*> tiles;
    for (TObj* part : PartsOn(page))
      if (part->Kind == kKindExe && part->Height == 195) tiles.push_back(part);
    return tiles;
  }
  TObjPageState* StateOf(TObj* part, int page) {
    // Dereferences the page's state list without a check, so the page must already exist.
    for (const auto& state : *Root()->StatesOf(page))
      if (state->Child == part) return state.get();
    return nullptr;
  }
};

TEST_F(ListBoard, NoFilesGiveOnePageOfCommandTilesAndTheExitButton) {
  main.ListBoard().CollectListFiles();
  ASSERT_NE(Root(), nullptr);
  EXPECT_TRUE(main.ListBoardMode());
  EXPECT_EQ(Root()->Name, "一覧（更新日時順）");
  EXPECT_EQ(Root()->Width, 800);
  EXPECT_EQ(Root()->PageCount(), 1);
  EXPECT_NE(Named(0, "終了"), nullptr);
  EXPECT_EQ(Named(0, "次ページ"), nullptr);
  for (const char* name : {"新しいボード", "透明なボード", "ファイルを開く", "設定の変更"}) {
    TObj* tile = Named(0, name);
    ASSERT_NE(tile, nullptr) << name;
    EXPECT_EQ(tile->Kind, kKindExe);
    EXPECT_EQ(tile->Width, 255);
    EXPECT_EQ(tile->Height, 48);
  }
  // The four command tiles plus the exit button make the five parts.
  EXPECT_EQ(PartsOn(0).size(), 5u);
}

TEST_F(ListBoard, BoardsShowNewestFirstAndTheirPicturesFillIn) {
  Picture("old.jpeg", 1000, 760, 1700000000);
  Picture("new.jpeg", 250, 190, 1760000000);
  Picture("mid.jpeg", 500, 190, 1730000000);
  // Not a JPEG, and dated before the others so its tile comes last.
  std::ofstream(folder.File("damaged.jpeg")) << "not a picture";
  const timespec oldest[2] = {{1600000000, 0}, {1600000000, 0}};
  utimensat(AT_FDCWD, folder.File("damaged.jpeg").c_str(), oldest, 0);
  main.ListBoard().CollectListFiles();
  const std::vector<TObj*> tiles = BoardTiles(0);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[0]->Name, "new");
  EXPECT_EQ(tiles[1]->Name, "mid");
  EXPECT_EQ(tiles[2]->Name, "old");
  EXPECT_EQ(tiles[3]->Name, "damaged");
  // The newest board lies in the cell after the command tiles.
  EXPECT_EQ(tiles[0]->X, -15);
  EXPECT_EQ(tiles[0]->Y, 198);
  // Every tile starts at scale 0.98, the waiting look, until its picture is in.
  for (TObj* tile : tiles) EXPECT_EQ(StateOf(tile, 0)->ScaleX, 0.98);

  FillPictures();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(StateOf(tiles[i], 0)->ScaleX, 1.0) << tiles[i]->Name;
  // A file that holds no picture keeps its tile waiting.
  EXPECT_EQ(StateOf(tiles[3], 0)->ScaleX, 0.98);
  EXPECT_EQ(Root()->GetPageName(0), std::to_string(PartsOn(0).size()));
  ASSERT_NE(main.ListBoard().ThumbnailCache(), nullptr);
  // Three pictures decoded give three cache pages; the damaged file adds none. Cache pages are 255
  // wide, the same as the command tiles.
  EXPECT_EQ(main.ListBoard().ThumbnailCache()->PageCount(), 3);
  EXPECT_EQ(main.ListBoard().ThumbnailCache()->Width, 255);

  // The page seen again: the pictures come from the cache, no file is read
  // (the files are gone), and a key differing in letter case still hits.
  fs::remove(folder.File("old.jpeg"));
  fs::remove(folder.File("mid.jpeg"));
  // Clearing the page name marks the page unfinished, so FillPictures runs passes again. The two
  // scales are reset to show whether the pictures come back.
  Root()->SetPageName(0, "");
  StateOf(tiles[1], 0)->ScaleX = 0.98;
  StateOf(tiles[2], 0)->ScaleX = 0.98;
  // Upper-cases the ASCII letters of the tile's Text, the key the cached picture is looked up by.
  for (char& c : tiles[2]->Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  FillPictures();
  EXPECT_EQ(StateOf(tiles[1], 0)->ScaleX, 1.0);
  EXPECT_EQ(StateOf(tiles[2], 0)->ScaleX, 1.0);
  // Still three pages: the cache hits added none.
  EXPECT_EQ(main.ListBoard().ThumbnailCache()->PageCount(), 3);
}

// Tiles of pictures of one size are decoded one after another into one
// buffer: each tile still shows its own picture.
TEST_F(ListBoard, EachTileShowsItsOwnPicture) {
  const std::uint32_t colours[] = {0xFFE02020, 0xFF2020E0, 0xFF20C020};
  // Three pictures of one size, each in its own colour.
  for (int i = 0; i < 3; ++i) Picture("p" + std::to_string(i) + ".jpeg", 640, 480, 1700000000 + i * 60, colours[i]);
  main.ListBoard().CollectListFiles();
  FillPictures();
  int checked = 0;
  for (TObj* tile : BoardTiles(0)) {
    // The names p0 to p2 give the index of the colour written.
    const int i = tile->Name[1] - '0';
    ASSERT_EQ(StateOf(tile, 0)->ScaleX, 1.0) << tile->Name;
    auto* data = tile->GetTypeData<TExeObjData>();
    ASSERT_NE(data, nullptr);
    const std::unique_ptr<TImg> image = data->LoadImage({0, 0, tile->Width, tile->Height});
    ASSERT_TRUE(image && image->HasPixels());
    // A point near the middle of the tile (row 95 of a tile 195 high), well inside the picture.
    const std::uint32_t shown = image->Pixels[95 * image->Width + 125];
    for (int shift : {0, 8, 16}) {
      // Compares the three low bytes one channel at a time, within 12 to allow for JPEG loss.
      const int want = static_cast<int>((colours[i] >> shift) & 0xFF), got = static_cast<int>((shown >> shift) & 0xFF);
      EXPECT_NEAR(got, want, 12) << tile->Name << " channel " << shift;
    }
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

// What runs while a tile's picture decodes: each pass of the event loop
// that the busy loop asks for is counted and moves the clock on, so that the
// next turn is due; the first pass may do what the user would meanwhile.
class ListBoardDecoding : public ListBoard {
 protected:
  // Clock points at the fixture's own clock. First is run on the first counted pass only.
  struct TTurns {
    TFakeClock* Clock = nullptr;
    int Count = 0;
    std::function<void()> First;
  };

  ListBoardDecoding() {
    // Records a turn now and moves the clock on 10 ms, so the decode's first check already finds a
    // turn due.
    NoteEventLoopTurn();
    clock.Advance(10);
    Arm(desktop, turns);
  }
  // A pass asked for after the fixture went finds nothing to count.
  static void Arm(TRecordingDesktop& desktop, std::weak_ptr<TTurns> weak) {
    // Each pass counts itself, moves the clock on 10 ms, and arms the next pass before running
    // First. Passes that First itself causes are therefore counted too.
    desktop.OnNextPump([&desktop, weak] {
      const std::shared_ptr<TTurns> t = weak.lock();
      if (!t) return;
      ++t->Count;
      t->Clock->Advance(10);
      Arm(desktop, weak);
      // exchange empties First before calling it, so it runs only once even if the call leads to
      // another pass.
      if (t->First) std::exchange(t->First, nullptr)();
    });
  }

  TFakeClock clock;
  const std::shared_ptr<TTurns> turns = std::make_shared<TTurns>(TTurns{&clock, 0, nullptr});
};

TEST_F(ListBoardDecoding, TheProgramGoesOnWhileATilesPictureDecodes) {
  Picture("large.jpeg", 800, 600, 1700000000);
  main.ListBoard().CollectListFiles();
  main.ListBoard().UpdateThumbnailCache();
  // A turn every 16 rows of the picture.
  EXPECT_GE(turns->Count, 600 / 16 - 1);
  FillPictures();
  EXPECT_EQ(StateOf(BoardTiles(0).at(0), 0)->ScaleX, 1.0);
}

TEST_F(ListBoardDecoding, AListReloadedWhileAPictureDecodesEndsThePassAndShowsTheNewList) {
  Picture("first.jpeg", 800, 600, 1700000000);
  main.ListBoard().CollectListFiles();
  // On the first pass, a newer picture appears and the list is reloaded while the old tile is
  // still decoding.
  turns->First = [this] {
    Picture("second.jpeg", 800, 600, 1710000000);
    main.ListBoard().ReLoadMItemClick();
  };
  main.ListBoard().UpdateThumbnailCache();
  const std::vector<TObj*> tiles = BoardTiles(0);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0]->Name, "second");
  EXPECT_EQ(tiles[1]->Name, "first");
  // Nothing of the old tile's picture reached the new list.
  for (TObj* tile : tiles) EXPECT_EQ(StateOf(tile, 0)->ScaleX, 0.98) << tile->Name;
  FillPictures();
  for (TObj* tile : tiles) EXPECT_EQ(StateOf(tile, 0)->ScaleX, 1.0) << tile->Name;
}

TEST_F(ListBoard, BoardsClosedWithoutANameInTheFoldersOfTheDayAreListedToo) {
  Picture("named.jpeg", 16, 16, 1700000000);
  const std::tm thursday = Date(2026, 3, 5, 4, 14, 7, 9);
  // DatedSavePath gives where an unnamed board of that date is saved. Its parent folder must exist
  // before the picture can be written there.
  const std::string unnamed = DatedSavePath(folder.Path, "Tm", thursday);
  fs::create_directories(fs::path(unnamed).parent_path());
  Picture(fs::relative(unnamed, folder.Path).string(), 16, 16, 1710000000);
  // Other folders are not searched.
  fs::create_directories(folder.File("持ち物"));
  Picture("持ち物/other.jpeg", 16, 16, 1720000000);
  // Nor is this folder searched, though its name holds the same date.
  fs::create_directories(folder.File("2026年03月05日(x)"));
  Picture("2026年03月05日(x)/odd.jpeg", 16, 16, 1720000000);
  main.ListBoard().CollectListFiles();
  const std::vector<TObj*> tiles = BoardTiles(0);
  ASSERT_EQ(tiles.size(), 2u);
  // A part's name holds no spaces.
  std::string name = fs::path(unnamed).stem().string();
  std::erase(name, ' ');
  EXPECT_EQ(tiles[0]->Name, name);
  // EntryPath takes the file path back out of the tile's Text.
  EXPECT_EQ(EntryPath(tiles[0]->Text), unnamed);
  EXPECT_EQ(tiles[1]->Name, "named");
}

TEST_F(ListBoard, TenBoardsMakeTwoPagesAndAPageIsBuiltWhenShownOnce) {
  // Ten boards a minute apart: b9 is the newest and b0 the oldest.
  for (int i = 0; i < 10; ++i) Picture("b" + std::to_string(i) + ".jpeg", 16, 16, 1700000000 + i * 60);
  main.ListBoard().CollectListFiles();
  ASSERT_EQ(Root()->PageCount(), 2);
  EXPECT_NE(Named(0, "次ページ"), nullptr);
  // Page 0 holds eight boards beside the commands, plus a next-page button. Page 1 stays empty
  // until it is built.
  EXPECT_EQ(BoardTiles(0).size(), 8u);
  EXPECT_TRUE(PartsOn(1).empty());
  main.ListBoard().BuildListPage(1);
  const std::size_t built = PartsOn(1).size();
  const std::vector<TObj*> second = BoardTiles(1);
  ASSERT_EQ(second.size(), 2u);
  // The two oldest boards, still newest first.
  EXPECT_EQ(second[0]->Name, "b1");
  EXPECT_EQ(second[1]->Name, "b0");
  main.ListBoard().BuildListPage(1);
  // Building a page that is already built adds no parts.
  EXPECT_EQ(PartsOn(1).size(), built);
}

TEST_F(ListBoard, SettingsFilesTakeTheCellsAfterTheCommands) {
  fs::create_directories(folder.File("設定"));
  // 標準設定.tms is the one settings file not listed, so three remain.
  for (const char* name : {"a.tms", "b.tms", "c.tms", "標準設定.tms"}) std::ofstream(folder.File(std::string("設定/") + name)) << "s";
  Picture("board.jpeg", 16, 16, 1700000000);
  main.ListBoard().CollectListFiles();
  EXPECT_EQ(main.ListBoard().ListSettingsFiles().size(), 3u);
  EXPECT_EQ(Named(0, "標準設定"), nullptr);
  TObj* a = Named(0, "a");
  ASSERT_NE(a, nullptr);
  // The first settings tile takes the cell the newest board had. The board moves on to X 241, 256
  // further right.
  EXPECT_EQ(a->X, -15);
  const std::vector<TObj*> tiles = BoardTiles(0);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_EQ(tiles[0]->X, 241);
}

TEST_F(ListBoard, RenamingTakesAFreeNameAndBringsTheBoardToTheFront) {
  Picture("ab.jpeg", 16, 16, 1700000000);
  Picture("ab_0.jpeg", 16, 16, 1700000100);
  Picture("x.jpeg", 16, 16, 1700000200);
  main.ListBoard().CollectListFiles();
  TObj* x = Named(0, "x");
  ASSERT_NE(x, nullptr);
  // The answer a:b comes out as ab. Since ab and ab_0 already exist, the renamed file takes ab_1.
  desktop.AnswerInput("a:b", true);
  main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::ChangeFileName, x);
  EXPECT_TRUE(fs::exists(folder.File("ab_1.jpeg")));
  EXPECT_FALSE(fs::exists(folder.File("x.jpeg")));
  const std::vector<TObj*> tiles = BoardTiles(0);
  ASSERT_EQ(tiles.size(), 3u);
  // The renamed board now leads the list.
  EXPECT_EQ(tiles[0]->Name, "ab_1");

  // Same name in other letter case: only the date is renewed.
  const timespec earlier[2] = {{1700000300, 0}, {1700000300, 0}};
  // ab_1 gets 1700000300, later than any other file. ab can only lead next if renaming renews its
  // time.
  ASSERT_EQ(utimensat(AT_FDCWD, folder.File("ab_1.jpeg").c_str(), earlier, 0), 0);
  desktop.AnswerInput("AB", true);
  main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::ChangeFileName, Named(0, "ab"));
  // The file keeps its lower-case name on disk.
  EXPECT_TRUE(fs::exists(folder.File("ab.jpeg")));
  EXPECT_EQ(BoardTiles(0)[0]->Name, "ab");
}

TEST_F(ListBoard, OpeningATileStartsItsBoard) {
  Picture("lesson.jpeg", 16, 16, 1700000000);
  main.ListBoard().CollectListFiles();
  // Opening a board depends on this program path; a later test shows that with another program
  // nothing opens.
  main.Arguments().SetExePath("/usr/bin/tarmola");
  main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::Open, Named(0, "lesson"));
  EXPECT_EQ(main.DocumentPath(), folder.File("lesson.jpeg"));
  // Opening sets the document and asks the current run to stop.
  EXPECT_TRUE(sim.StopRequested);
}

TEST_F(ListBoard, TheItemMenuEnablesByTileAndAClosedMenuForgetsItsTile) {
  Picture("lesson.jpeg", 16, 16, 1700000000);
  Picture("other.jpeg", 16, 16, 1700000100);
  main.ListBoard().CollectListFiles();
  main.Arguments().SetExePath("/usr/bin/tarmola");
  TChoosingPopups popups;
  // The popup views record each menu. Choose is empty, so every menu closes without a choice.
  main.Hints().SetPopups(&popups);
  main.Menus().PopupBoardMenu(Named(0, "設定の変更"));
  // The settings command tile gets neither shortcut nor delete, while a board tile can be deleted.
  EXPECT_FALSE(FindMenuItem(popups.Opened, "MakeShortCutMItem")->Enabled);
  EXPECT_FALSE(FindMenuItem(popups.Opened, "DeleteMenuItem")->Enabled);
  main.Menus().PopupBoardMenu(Named(0, "lesson"));
  EXPECT_TRUE(FindMenuItem(popups.Opened, "DeleteMenuItem")->Enabled);
  // Closed without a choice: the next open acts on the tile clicked then.
  main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::Open, Named(0, "other"));
  EXPECT_EQ(main.DocumentPath(), folder.File("other.jpeg"));
  // Unhooked before popups goes out of scope.
  main.Hints().SetPopups(nullptr);
}

TEST_F(ListBoard, EachShortcutReadsBackWithItsProgramAndArguments) {
  Picture("lesson.jpeg", 16, 16, 1700000000);
  fs::create_directories(folder.File("設定"));
  std::ofstream(folder.File("設定/理科.tms")) << "s";
  main.ListBoard().CollectListFiles();
  main.Arguments().SetExePath("/usr/bin/tarmola");
  const std::string desktopFolder = folder.File("Desktop");
  fs::create_directories(desktopFolder);
  fs::create_directories(folder.File("config"));
  // Names the Desktop folder in a user-dirs.dirs file under the test folder; the shortcuts are
  // expected there.
  std::ofstream(folder.File("config/user-dirs.dirs")) << "XDG_DESKTOP_DIR=\"" << desktopFolder << "\"\n";
  struct TCase {
    const char* tile;
    const char* link;
    std::string program;
    std::vector<std::string> words;
  };
  // Command tiles point at the program with their marker argument. The settings tile points at the
  // program with its settings file and ***. The board tile points at its own file with no
  // arguments. Some links take a name other than the tile's, such as タルモラ and 理科ボード.
  const TCase cases[] = {
      {"新しいボード", "新しいボード", "/usr/bin/tarmola", {"*"}},
      {"透明なボード", "透明なボード", "/usr/bin/tarmola", {"**"}},
      {"ファイルを開く", "タルモラ", "/usr/bin/tarmola", {"?"}},
      {"理科", "理科ボード", "/usr/bin/tarmola", {folder.File("設定/理科.tms"), "***"}},
      {"lesson", "lesson", folder.File("lesson.jpeg"), {}},
  };
  for (const TCase& c : cases) {
    TObj* tile = Named(0, c.tile);
    ASSERT_NE(tile, nullptr) << c.tile;
    main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::MakeShortCut, tile);
    TShortcutFile back;
    ASSERT_TRUE(ReadShortcutFile(back, desktopFolder + "/" + c.link + ".desktop")) << c.link;
    EXPECT_EQ(back.Path, c.program) << c.link;
    EXPECT_EQ(SplitArguments(back.Arguments), c.words) << c.link;
  }
  // Making the shortcuts ends with an information box.
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_EQ(desktop.boxes().back().kind, TMessageKind::Information);
}

TEST_F(ListBoard, DeletingMovesTheFileToTheTrashAndHidesTheTile) {
  Picture("lesson.jpeg", 16, 16, 1700000000);
  main.ListBoard().CollectListFiles();
  const std::string trash = folder.File("data");
  // XDG_DATA_HOME decides where the trash lies. It is pointed at the test folder and restored
  // right after the delete.
  const char* old = getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", trash.c_str(), 1);
  TObj* tile = Named(0, "lesson");
  main.ListBoard().OpenMenuItemClick(TListBoard::TListMenuEntry::Delete, tile);
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(fs::exists(folder.File("lesson.jpeg")));
  EXPECT_TRUE(fs::exists(trash + "/Trash/files/lesson.jpeg"));
  // The tile stays on the board but fully transparent, and no message box appears.
  EXPECT_EQ(tile->Alpha, 0);
  EXPECT_TRUE(desktop.boxes().empty());
}

}  // namespace

// Executable parts on the list board ask the main window to open what the
// program opens itself.
class ListBoardTargets : public ListBoard {
 protected:
  // The list board's own tile of that name, else a new one.
  TObj* Tile(const std::string& name, const std::string& text) {
    // Builds the list only when there is none yet, then reuses a tile of that name or adds one.
    // Either way, Text is set.
    if (!Root()) main.ListBoard().CollectListFiles();
    TObj* tile = Named(0, name);
    if (!tile) tile = new TObj(Root(), name, kKindExe, 0);
    tile->Text = text;
    return tile;
  }
  bool SettingsCommandPosted() const {
    // Looks through the queued commands without running them.
    for (const TEventData& event : main.Commands().Queued())
      if (event.Code == TCommandCode::ListBoardSettings) return true;
    return false;
  }
};

TEST_F(ListBoardTargets, CommandTilesOpenBoardsInThisWindow) {
  main.Arguments().SetExePath("/usr/bin/tarmola");
  struct TCase {
    const char* name;
    const char* target;
    const char* document;
  };
  // With the target ?, the new and transparent board tiles open their markers, * and **, and any
  // other tile opens its Text. A real path as the target opens as it is.
  for (const TCase& c : {TCase{"新しいボード", "?", "*"}, TCase{"透明なボード", "?", "**"},
                         TCase{"lesson", "/b/lesson.jpeg", "/b/lesson.jpeg"}, TCase{"tile", "?", "/b/text.jpeg"}}) {
    // Resets both values between cases so each case is judged on its own.
    main.SetDocumentPath("");
    sim.StopRequested = false;
    main.ListBoard().OpenListTarget(Tile(c.name, "/b/text.jpeg"), c.target);
    EXPECT_EQ(main.DocumentPath(), c.document) << c.name;
    EXPECT_TRUE(sim.StopRequested) << c.name;
  }
}

TEST_F(ListBoardTargets, SettingsTileShowsTheSettingsCommand) {
  main.Arguments().SetExePath("/usr/bin/tarmola");
  TObj* tile = Tile("設定の変更", "");
  // The call resets PagePos from 1 to 0.
  tile->PagePos = 1;
  main.ListBoard().OpenListTarget(tile, "?");
  EXPECT_TRUE(SettingsCommandPosted());
  EXPECT_EQ(tile->PagePos, 0);
  EXPECT_TRUE(main.DocumentPath().empty());
}

TEST_F(ListBoardTargets, OpenFileTileAsksForAFile) {
  main.Arguments().SetExePath("/usr/bin/tarmola");
  TObj* tile = Tile("ファイルを開く", "?");
  // The next file dialog answers with a settings file.
  desktop.AnswerFiles({"/s/class.tms"});
  main.ListBoard().OpenListTarget(tile, "?");
  ASSERT_EQ(desktop.fileDialogs().size(), 1u);
  EXPECT_EQ(desktop.fileDialogs()[0].title, "ファイルを開く");
  EXPECT_EQ(desktop.fileDialogs()[0].defaultExtension, ".jpeg");
  EXPECT_EQ(main.SettingsPath(), "/s/class.tms");
  // A chosen .tms becomes the settings path, with *tms as the document, and the settings command
  // is queued.
  EXPECT_EQ(main.DocumentPath(), "*tms");
  EXPECT_TRUE(SettingsCommandPosted());

  // Empties the queue so only commands posted from here on would show.
  main.Commands().Clear();
  desktop.AnswerFiles({"/b/next.jpeg"});
  main.ListBoard().OpenListTarget(tile, "?");
  EXPECT_EQ(main.DocumentPath(), "/b/next.jpeg");
  // Cancelled: nothing.
  main.SetDocumentPath("");
  main.ListBoard().OpenListTarget(tile, "?");
  EXPECT_TRUE(main.DocumentPath().empty());
}

TEST_F(ListBoardTargets, SettingsFileStartsANewBoard) {
  main.Arguments().SetExePath("/usr/bin/tarmola");
  // A tile whose Text is a settings file sets that file and starts a new board, *.
  main.ListBoard().OpenListTarget(Tile("x", "/s/other.tms"), "?");
  EXPECT_EQ(main.SettingsPath(), "/s/other.tms");
  EXPECT_EQ(main.DocumentPath(), "*");
}

TEST_F(ListBoardTargets, AnotherProgramOpensNothing) {
  main.Arguments().SetExePath("/usr/bin/player");
  // With the executable path of a different program, the target is not opened and no stop is asked
  // for.
  main.ListBoard().OpenListTarget(Tile("lesson", ""), "/b/lesson.jpeg");
  EXPECT_TRUE(main.DocumentPath().empty());
  EXPECT_FALSE(sim.StopRequested);
}
