/*
 * Tests how the app ends a board session: the exit command chosen by AutoSaveMode, window close
 * queries, the end of the session, a board replaced by another board, and clean-up of mail and
 * temporary folders. Most tests use the ExitCommand fixture, which starts every test with one
 * unsaved change on a 320 by 240 board whose save folder lies inside the test folder. Each case
 * resets main's closing flag and sim.StopRequested and then calls into main.Ending(). It then
 * checks the message boxes and panels the recording desktop kept, the files on disk, and whether
 * the run ended. SavedToday counts the dated copies by listing the day folder DatedSavePath picks
 * for the current local time.
 */
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "AppFixture.h"
#include "app/ExitPanelAnswer.h"
#include "app/BoardEnding.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/StartUp.h"
#include "app/TempFolder.h"
#include "board/ClearAction.h"
#include "net/SendBoardHost.h"
#include "platform/InstanceFolder.h"
#include "platform/PosixFile.h"
#include "platform/Settings.h"
#include "storage/ContainerFormat.h"
#include "support/CalendarDate.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

namespace {

// Month and day in the folder name are zero padded but not in the file name, while hour, minute
// and second always take two digits: 9, 5 and 7 give 09時05分07秒.
TEST(DatedSavePath, NamesTheDayFolderAndTheTime) {
  struct TCase {
    std::tm when;
    const char* expected;
  };
  const TCase cases[] = {
      {Date(2026, 12, 6, 0, 9, 5, 7), "/s/2026年12月06日(日)/Board 12月6日09時05分07秒.jpeg"},
      {Date(2027, 1, 30, 6, 23, 59, 59), "/s/2027年01月30日(土)/Board 1月30日23時59分59秒.jpeg"},
      {Date(2026, 3, 2, 1, 0, 0, 0), "/s/2026年03月02日(月)/Board 3月2日00時00分00秒.jpeg"},
  };
  // The base "/s" is joined to the day folder with one slash.
  for (const TCase& c : cases) EXPECT_EQ(DatedSavePath("/s", "Board", c.when), c.expected);
}

using Ending = AppTest;

// A folder setting may use backslashes, "." or "..", and may end in a separator; it resolves
// against the data folder with the trailing separator dropped, so "../../x" from /home/u/data
// climbs two levels to /home/x.
TEST_F(Ending, FolderSettingsResolveAgainstTheDataFolder) {
  main.SetDataFolder("/home/u/data");
  struct TCase {
    const char* text;
    const char* expected;
  };
  const TCase cases[] = {
      {".\\", "/home/u/data"},
      {".\\記録", "/home/u/data/記録"},
      {"./a/b/", "/home/u/data/a/b"},
      {"..\\other", "/home/u/other"},
      {"../../x", "/home/x"},
      {"/srv/boards\\", "/srv/boards"},
  };
  // Streaming the setting text names the case that failed.
  for (const TCase& c : cases) EXPECT_EQ(main.Saving().ResolveFolderSetting(c.text), c.expected) << c.text;
}

class ExitCommand : public AppTest {
 protected:
  // The order matters: MarkBoardSaved clears the changed state the new board may carry, and only
  // then does Edit make one change, so every test starts with something to save.
  ExitCommand() {
    Board(320, 240);
    dm.SaveFolder = folder.File("saves");
    main.Saving().MarkBoardSaved();
    Edit();
  }
  // The teacher draws on the board: something to save.
  void Edit() { dm.ReportDrawingChange(nullptr, false); }
  // The boards written into the folder of today.
  std::vector<fs::path> SavedToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Only the parent of the dated path is used, so the file name part built from the time does
    // not matter.
    const fs::path day = fs::path(DatedSavePath(folder.File("saves"), "Board", local)).parent_path();
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code overload makes a missing day folder give an empty list instead of throwing.
    for (const auto& entry : fs::directory_iterator(day, error)) files.push_back(entry.path());
    return files;
  }
  // An ended run shows in both places: main's closing flag and the simulated stop request must
  // agree with the expected outcome.
  void ExpectEnded(bool ended) {
    EXPECT_EQ(main.Closing(), ended);
    EXPECT_EQ(sim.StopRequested, ended);
  }
};

// Mode 1 on a board with no file saves without a box or panel, into the day folder, and the new
// file becomes the document.
TEST_F(ExitCommand, SaveAndQuitNamesAnUnnamedBoardByTheDay) {
  dm.AutoSaveMode = 1;
  main.Ending().ExitByAutoSaveMode();
  EXPECT_TRUE(desktop.boxes().empty());
  const std::vector<fs::path> saved = SavedToday();
  ASSERT_EQ(saved.size(), 1u);
  const std::string name = saved[0].filename().string();
  // rfind with start 0 only matches at position 0, which makes it a prefix test.
  EXPECT_EQ(name.rfind("Board ", 0), 0u) << name;
  EXPECT_EQ(saved[0].extension(), ".jpeg");
  EXPECT_EQ(main.DocumentPath(), saved[0].string());
  ExpectEnded(true);
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(saved[0].string());
  ASSERT_NE(reopened, nullptr);
  // The saved JPEG board reopens as a board of an image kind, with the width it was drawn at.
  EXPECT_TRUE(reopened->Kind == kKindImage || reopened->Kind == kKindImageCompressed) << int{reopened->Kind};
  EXPECT_EQ(reopened->Width, 320);
}

// A board that has its own file is written over that file, and the form follows the extension
// without regard to case, so PHOTO.JPG is written as JPEG while .bhn and .tmr get the native
// container; mode 0 asks first through the exit panel.
TEST_F(ExitCommand, ANamedBoardIsSavedIntoItsOwnFileInItsOwnForm) {
  enum TForm { kJpeg, kNative };
  struct TCase {
    int mode;
    const char* name;
    bool asks;  // the exit panel asks, answered with save and exit
    TForm form;
  };
  const TCase cases[] = {
      {1, "lesson.bhn", false, kNative},      {2, "lesson2.bhn", false, kNative},
      {2, "record.tmr", false, kNative},    {0, "asked.bhn", true, kNative},
      {2, "lesson.jpeg", false, kJpeg},       {1, "PHOTO.JPG", false, kJpeg},
  };
  for (const TCase& c : cases) {
    Edit();
    // The flags are reset because the previous case ended the run.
    main.SetClosing(false);
    sim.StopRequested = false;
    dm.AutoSaveMode = c.mode;
    const std::string path = folder.File(c.name);
    main.SetDocumentPath(path);
    const std::size_t panels = desktop.panels().size();
    // The answer must be armed before the call, because the panel shows inside ExitByAutoSaveMode.
    if (c.asks) AnswerExitPanel(desktop, TPanel2Result::SaveAndExit);
    main.Ending().ExitByAutoSaveMode();
    EXPECT_EQ(desktop.panels().size(), panels + (c.asks ? 1 : 0)) << c.name;
    EXPECT_EQ(main.DocumentPath(), path);
    ExpectEnded(true);
    std::ifstream file(path, std::ios::binary);
    // Enough bytes are read to reach the end of the container tag; a shorter file fails the gcount
    // check.
    std::vector<std::uint8_t> head(ContainerFormat::kTagOffset + ContainerFormat::kTagSize);
    file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    ASSERT_EQ(file.gcount(), static_cast<std::streamsize>(head.size())) << c.name;
    if (c.form == kNative) {
      EXPECT_TRUE(ContainerFormat::TagIs(head.data(), ContainerFormat::kNativeTag)) << c.name;
    } else {
      // A JPEG file begins with the start-of-image marker FF D8.
      EXPECT_EQ(head[0], 0xFF) << c.name;
      EXPECT_EQ(head[1], 0xD8) << c.name;
    }
  }
  // No case wrote a dated copy: a board that has its own file never falls back to the day folder.
  EXPECT_TRUE(SavedToday().empty());
}

// A board whose own file has a form that cannot be written here (PNG, upic, no extension) is kept
// as a dated JPEG copy. An information box names both its own file and the copy, and the run still
// ends.
TEST_F(ExitCommand, AFormThatCannotBeWrittenHereIsKeptAsADatedCopyAndTheProgramCloses) {
  const char* names[] = {"drawing.png", "picture.upic", "notes"};
  for (const char* name : names) {
    Edit();
    // Removing the save folder each round lets SavedToday count only this round's copy.
    fs::remove_all(folder.File("saves"));
    main.SetClosing(false);
    sim.StopRequested = false;
    dm.AutoSaveMode = 2;
    const std::string own = folder.File(name);
    std::ofstream(own) << "old";
    main.SetDocumentPath(own);
    const std::size_t boxes = desktop.boxes().size();
    main.Ending().ExitByAutoSaveMode();
    ExpectEnded(true);
    const std::vector<fs::path> saved = SavedToday();
    ASSERT_EQ(saved.size(), 1u) << name;
    EXPECT_EQ(saved[0].extension(), ".jpeg");
    ASSERT_EQ(desktop.boxes().size(), boxes + 1) << name;
    const TRecordedBox& box = desktop.boxes().back();
    EXPECT_EQ(box.kind, TMessageKind::Information);
    EXPECT_NE(box.text.find(own), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(saved[0].string()), std::string::npos) << box.text;
    // Its own file and name stay as they were.
    EXPECT_EQ(main.DocumentPath(), own);
    std::ifstream file(own);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "old") << name;
  }
}

// The bytes of a file, empty when it cannot be read.
std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// For modes 1 and 2, a read-only own file makes the save fail: one box with the expected text, no
// copy, and the board stays up with its file unchanged.
TEST_F(ExitCommand, ASaveIntoAReadOnlyFileIsRefusedAndTheBoardKeepsRunning) {
  for (int mode : {1, 2}) {
    const std::string own = folder.File("locked.bhn");
    std::ofstream(own) << "old board";
    // Only read bits remain, for owner, group and others.
    fs::permissions(own, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    main.SetClosing(false);
    sim.StopRequested = false;
    dm.AutoSaveMode = mode;
    main.SetDocumentPath(own);
    const std::size_t boxes = desktop.boxes().size();
    main.Ending().ExitByAutoSaveMode();
    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    EXPECT_NE(desktop.boxes().back().text.find("書込み禁止"), std::string::npos) << desktop.boxes().back().text;
    ExpectEnded(false);
    EXPECT_NE(main.BoardRoot(), nullptr);
    EXPECT_EQ(Contents(own), "old board");
    EXPECT_TRUE(SavedToday().empty());
    // The file is removed so that the next mode can create it again with ofstream.
    fs::remove(own);
  }
}

// With the folder read-only, the save is refused with one error box and no file, temporary or
// otherwise, is left next to the old one.
TEST_F(ExitCommand, ASaveIntoAReadOnlyFolderIsReportedAndTheOldFileStaysWhole) {
  const fs::path locked = folder.File("locked");
  fs::create_directories(locked);
  const std::string own = (locked / "lesson.bhn").string();
  std::ofstream(own) << "old board";
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  // The guard gives the folder its owner's rights back on every way out of the test, early ASSERT
  // returns included, so the test folder can be removed.
  struct TWritableAgain {
    fs::path folder;
    ~TWritableAgain() { fs::permissions(folder, fs::perms::owner_all); }
  } writableAgain{locked};
  // A user who can still create a file in the read-only folder would defeat the test, so the probe
  // skips it.
  if (std::ofstream(locked / "probe")) GTEST_SKIP() << "this user writes into read-only folders";
  dm.AutoSaveMode = 2;
  main.SetDocumentPath(own);
  main.Ending().ExitByAutoSaveMode();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].kind, TMessageKind::Error);
  ExpectEnded(false);
  EXPECT_NE(main.BoardRoot(), nullptr);
  EXPECT_EQ(main.DocumentPath(), own);
  EXPECT_EQ(Contents(own), "old board");
  // Exactly one entry, the old board, remains in the locked folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
  EXPECT_TRUE(SavedToday().empty());
}

// Mode 3 quits without asking or writing, even for a board that has its own file.
TEST_F(ExitCommand, QuitWithoutSavingWritesNothing) {
  dm.AutoSaveMode = 3;
  main.SetDocumentPath(folder.File("lesson.jpeg"));
  main.Ending().ExitByAutoSaveMode();
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_FALSE(fs::exists(folder.File("lesson.jpeg")));
  ExpectEnded(true);
}

// The panel shows for mode 0, and for mode 2 when the board has no file. Save and exit writes,
// exit without saving only ends, and None keeps the board running with nothing written.
TEST_F(ExitCommand, TheExitPanelLetsTheUserSaveQuitOrStay) {
  using R = TPanel2Result;
  struct TCase {
    int mode;
    const char* path;
    R choice;
    bool saved;
    bool ended;
  };
  const TCase cases[] = {
      {0, "a.jpeg", R::SaveAndExit, true, true}, {0, "b.jpeg", R::ExitWithoutSaving, false, true},
      {0, "c.jpeg", R::None, false, false},      {2, "", R::None, false, false},
      {2, "", R::SaveAndExit, true, true},
  };
  for (const TCase& c : cases) {
    // The trace joins mode, path and answer number, so a failure names its case.
    SCOPED_TRACE(std::to_string(c.mode) + c.path + std::to_string(ResultNumber(c.choice)));
    Edit();
    main.SetClosing(false);
    sim.StopRequested = false;
    dm.AutoSaveMode = c.mode;
    main.SetDocumentPath(*c.path ? folder.File(c.path) : "");
    const std::size_t panels = desktop.panels().size();
    // The sentinel shows the panel was shown: it is overwritten with the document path, which is
    // empty for a board without a file.
    std::string shownFor = "unset";
    AnswerExitPanel(desktop, c.choice, &shownFor);
    main.Ending().ExitByAutoSaveMode();
    EXPECT_EQ(desktop.panels().size(), panels + 1);
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_EQ(shownFor, *c.path ? folder.File(c.path) : "");
    if (*c.path) {
      EXPECT_EQ(fs::exists(folder.File(c.path)), c.saved);
    } else {
      EXPECT_EQ(SavedToday().size(), c.saved ? 1u : 0u);
    }
    ExpectEnded(c.ended);
  }
}

// A file where the save folder should be makes folder creation fail. The box holds the expected
// text, no document path is set and the board keeps running.
TEST_F(ExitCommand, AFailedSaveLeavesTheBoardRunning) {
  dm.AutoSaveMode = 1;
  // The save folder cannot be made: a file stands in its place.
  std::ofstream(folder.File("saves")) << "x";
  main.Ending().ExitByAutoSaveMode();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_NE(desktop.boxes()[0].text.find("の作成に失敗しました。"), std::string::npos);
  EXPECT_TRUE(main.DocumentPath().empty());
  ExpectEnded(false);
  EXPECT_NE(main.BoardRoot(), nullptr);
}

// With an editable board, FormCloseQuery refuses the close and queues one exit command; a second
// query while that command waits queues nothing more.
TEST_F(ExitCommand, ClosingAnEditableBoardRunsTheExitCommand) {
  dm.AutoSaveMode = 3;
  EXPECT_FALSE(main.Ending().FormCloseQuery());
  // The exit command runs in the next idle pass, not inside the close; a
  // second close while it waits adds nothing.
  ExpectEnded(false);
  EXPECT_FALSE(main.Ending().FormCloseQuery());
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::ExitByAutoSaveMode);
  // The queued command runs in this pass and ends the run.
  main.ProcessPending();
  ExpectEnded(true);
  // The end of the run closes the window for good.
  main.Ending().EndBoardSession();
  EXPECT_TRUE(view.Closed);
  EXPECT_EQ(main.Ending().CloseAction(), 2);
  EXPECT_EQ(main.BoardRoot(), nullptr);
  EXPECT_EQ(dm.BoardPart, nullptr);
  EXPECT_TRUE(main.Ending().FormCloseQuery());
  EXPECT_TRUE(main.Ending().FormClose());
}

// Closing a board with no file in mode 1 saves it under the day's name, makes it the document and
// stores its path in the LastSaveFileName setting.
TEST_F(ExitCommand, ClosingAnUnnamedBoardSavesItUnderTheDayAndRemembersIt) {
  dm.AutoSaveMode = 1;
  EXPECT_FALSE(main.Ending().FormCloseQuery());
  main.ProcessPending();
  EXPECT_TRUE(desktop.boxes().empty());
  const std::vector<fs::path> saved = SavedToday();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(main.DocumentPath(), saved[0].string());
  EXPECT_EQ(ReadSetting("LastSaveFileName"), saved[0].string());
  ExpectEnded(true);
  // A real JPEG board: a picture any viewer shows, with the board after it.
  std::ifstream file(saved[0], std::ios::binary);
  unsigned char head[2] = {};
  file.read(reinterpret_cast<char*>(head), 2);
  EXPECT_EQ(head[0], 0xFF);
  EXPECT_EQ(head[1], 0xD8);
  // The JPEG reopens as a board with both sizes it was drawn at.
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(saved[0].string());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->Width, 320);
  EXPECT_EQ(reopened->Height, 240);
  main.Ending().EndBoardSession();
  EXPECT_TRUE(view.Closed);
}

// A play-only board asks only when exit confirmation is set. The Cancel answer is armed before the
// query, and cancelling keeps the run active.
TEST_F(ExitCommand, ClosingAPlayOnlyBoardAsksWhenConfigured) {
  main.SetPlayOnly(true);
  main.Ending().SetExitConfirm(true);
  desktop.Press("キャンセル");
  EXPECT_FALSE(main.Ending().FormCloseQuery());
  ExpectEnded(false);
  EXPECT_TRUE(main.RunActive());
  main.Ending().SetExitConfirm(false);
  EXPECT_TRUE(main.Ending().FormCloseQuery());
  // The one box is the confirmation answered with Cancel; without confirmation nothing more is
  // shown.
  EXPECT_EQ(desktop.boxes().size(), 1u);
  ExpectEnded(true);
  EXPECT_FALSE(main.RunActive());
  // The first close keeps the window until the run has ended.
  EXPECT_FALSE(main.Ending().FormClose());
  EXPECT_EQ(view.Caption, "");
  EXPECT_FALSE(view.Closed);
}

// In list board mode the end of the session keeps the window and resets the run for the chosen
// board: volume and speed go back to 100, editor mode comes back, play-only and list board mode
// are off, the start timer is enabled and the paint state is 2.
TEST_F(ExitCommand, ABoardChosenInTheListBoardStartsInTheSameWindow) {
  main.SetListBoardMode(true);
  main.SetDocumentPath(folder.File("next.jpeg"));
  main.SetVolume(30);
  main.SetSpeed(400);
  main.SetPlayOnly(true);
  main.Ending().EndBoardSession();
  EXPECT_FALSE(view.Closed);
  EXPECT_EQ(main.BoardRoot(), nullptr);
  EXPECT_EQ(main.Volume(), 100);
  EXPECT_EQ(main.Speed(), 100);
  EXPECT_TRUE(main.EditorMode());
  EXPECT_FALSE(main.PlayOnly());
  EXPECT_FALSE(main.ListBoardMode());
  EXPECT_TRUE(main.StartUp().StartTimerEnabled());
  EXPECT_EQ(main.PaintState(), 2);
}

// At the end of the session nothing is ever asked: where the panel would ask (mode 0, or mode 2
// without a file) a dated copy is kept instead. Every case ends the run and clears RunActive.
TEST_F(ExitCommand, TheEndOfTheSessionSavesOrKeepsACopyWithoutAsking) {
  struct TCase {
    int mode;
    const char* path;
    bool ownFileWritten;
    std::size_t copies;
  };
  const TCase cases[] = {
      {1, "", false, 1},              // saved by the day's name
      {2, "own.jpeg", true, 0},       // saved over its file
      {0, "own.jpeg", false, 1},      // it would ask: a copy, its file untouched
      {2, "", false, 1},              // it would ask: a copy
      {3, "own.jpeg", false, 0},      // quits without saving
  };
  for (const TCase& c : cases) {
    Edit();
    fs::remove_all(folder.File("saves"));
    fs::remove(folder.File("own.jpeg"));
    main.SetClosing(false);
    main.SetRunActive(true);
    sim.StopRequested = false;
    dm.AutoSaveMode = c.mode;
    main.SetDocumentPath(*c.path ? folder.File(c.path) : "");
    main.Ending().OnQueryEndSession();
    EXPECT_TRUE(desktop.boxes().empty());
    EXPECT_EQ(fs::exists(folder.File("own.jpeg")), c.ownFileWritten) << c.mode << c.path;
    EXPECT_EQ(SavedToday().size(), c.copies) << c.mode << c.path;
    ExpectEnded(true);
    EXPECT_FALSE(main.RunActive());
    // In mode 0 the copy does not become the document: its path stays the board's own file.
    if (c.mode == 0) {
      EXPECT_EQ(main.DocumentPath(), folder.File("own.jpeg"));
    }
  }
}

// A board that another board sends in place of this one: nobody here asked
// for it, so what was edited is kept first, as at the end of a session; a
// new board the user asked for replaces the old one as it always did.
TEST_F(ExitCommand, ABoardFromAnotherBoardKeepsTheEditedOneFirst) {
  dm.AutoSaveMode = 0;
  for (const int from : {0, kBoardFromPeer}) {
    Edit();
    // The replaced board's settings name the folder of the day.
    dm.SaveFolder = folder.File("saves");
    fs::remove_all(folder.File("saves"));
    ASSERT_TRUE(main.Saving().BoardChangedSinceSave());
    // The test never deletes the board; after the command runs it is the board root.
    TObj* loose = new TObj(nullptr, "other", kKindText, -1);
    loose->Width = 320;
    loose->Height = 240;
    main.Commands().PostCommand(from, loose, TCommandCode::ReplaceBoard);
    main.ProcessPending();
    EXPECT_EQ(main.BoardRoot(), loose) << from;
    EXPECT_EQ(SavedToday().size(), from == kBoardFromPeer ? 1u : 0u) << from;
    EXPECT_TRUE(desktop.boxes().empty());
  }
  EndRun();
}

// A full disk at the end of the session: the save and every copy fail,
// which is said once, in a box that closes itself; the program ends all
// the same and the board's file stays whole.
TEST_F(ExitCommand, AFullDiskAtTheEndOfTheSessionIsSaidOnceAndTheProgramEnds) {
  // The copies tried last go to this test's temporary folder.
  TTempDir temp;
  // TMPDIR points at the test's own temporary folder, so last-resort copies land there and go with
  // it.
  TScopedEnv tmpdir("TMPDIR", temp.Path);
  const std::string own = folder.File("lesson.bhn");
  std::ofstream(own) << "old board";
  dm.AutoSaveMode = 2;
  main.SetDocumentPath(own);
  // Forking confines the file size limit to the child; the parent only reads its exit code.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No file may grow past 1000 bytes: every save of the board runs out of room.
    const rlimit full{1000, RLIM_INFINITY};
    // The soft limit of 1000 bytes makes any larger write fail, while the hard limit stays
    // unlimited.
    setrlimit(RLIMIT_FSIZE, &full);
    // The box shows while the board still runs: its end would close the box.
    bool endedUnderTheBox = true;
    // The callback records the stop request while the box is showing; it must still be false then.
    desktop.DuringNextBox([&] { endedUnderTheBox = sim.StopRequested; });
    main.Ending().OnQueryEndSession();
    const auto& boxes = desktop.boxes();
    const bool once = boxes.size() == 1 && boxes[0].kind == TMessageKind::Error && boxes[0].timeoutMs > 0 &&
                      boxes[0].timeoutMs <= 10000 &&
                      boxes[0].text.find("ﾌｧｲﾙが大きすぎます。") != std::string::npos &&
                      boxes[0].text.find("ﾎﾞｰﾄﾞはどこにも保存出来ませんでした。") != std::string::npos;
    // The exit codes mean: 1 the single error box with a timeout up to 10 s and both texts is
    // missing, 2 the run did not end, 3 it ended before the box, 0 success. _exit leaves the child
    // without running the parent's exit handlers.
    _exit(!once ? 1 : !main.Closing() || !sim.StopRequested ? 2 : endedUnderTheBox ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Contents(own), "old board");
  // No file with the ".~tarmola-" prefix may remain anywhere in the test folder.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path))
    EXPECT_EQ(entry.path().filename().string().find(".~tarmola-"), std::string::npos) << entry.path();
}

// Mode 1 at the end of the session: a PNG file or a read-only native file is left as it was and a
// dated copy is kept; only the read-only case gets a box, from the writer.
TEST_F(ExitCommand, AtTheEndOfTheSessionABoardItsOwnFileWillNotTakeIsKeptAsACopy) {
  struct TCase {
    const char* name;
    bool readOnly;
    std::size_t boxes;  // the writer's report of the refused file
  };
  const TCase cases[] = {{"drawing.png", false, 0}, {"locked.bhn", true, 1}};
  for (const TCase& c : cases) {
    Edit();
    fs::remove_all(folder.File("saves"));
    main.SetClosing(false);
    main.SetRunActive(true);
    sim.StopRequested = false;
    dm.AutoSaveMode = 1;
    const std::string own = folder.File(c.name);
    std::ofstream(own) << "old";
    if (c.readOnly) fs::permissions(own, fs::perms::owner_read);
    main.SetDocumentPath(own);
    const std::size_t boxes = desktop.boxes().size();
    main.Ending().OnQueryEndSession();
    EXPECT_EQ(desktop.boxes().size(), boxes + c.boxes) << c.name;
    EXPECT_EQ(SavedToday().size(), 1u) << c.name;
    EXPECT_EQ(Contents(own), "old") << c.name;
    EXPECT_EQ(main.DocumentPath(), own);
    ExpectEnded(true);
  }
}

// Closing a board nobody changed since it was opened or saved asks nothing
// and writes nothing, whatever the saving setting; turning pages and zooming
// change nothing to save.
TEST_F(ExitCommand, AnUnchangedBoardClosesWithoutAskingOrWriting) {
  // A second page lets the loop move between pages.
  main.BoardRoot()->InsertPage(1, "", -1);
  for (const int mode : {0, 1, 2}) {
    for (const char* name : {"", "own.jpeg"}) {
      SCOPED_TRACE(std::to_string(mode) + name);
      main.SetClosing(false);
      main.SetRunActive(true);
      sim.StopRequested = false;
      dm.AutoSaveMode = mode;
      main.SetDocumentPath(*name ? folder.File(name) : "");
      main.Saving().MarkBoardSaved();
      // With two pages, 1 - CurPage is 1 on page 0 and 0 on page 1; the move and the zoom notice
      // after it must not count as changes.
      main.BoardRoot()->SetPagePosition(1 - main.BoardRoot()->CurPage);
      hub.NotifyChange(main.BoardRoot(), TChangeCode::CommToBZoomData, nullptr, {}, -1);
      EXPECT_FALSE(main.Ending().FormCloseQuery());
      main.ProcessPending();
      EXPECT_TRUE(desktop.boxes().empty());
      ExpectEnded(true);
      // Nor at the end of the session.
      main.SetClosing(false);
      main.Ending().OnQueryEndSession();
      EXPECT_TRUE(desktop.boxes().empty());
      EXPECT_FALSE(fs::exists(folder.File("own.jpeg")));
      EXPECT_TRUE(SavedToday().empty());
    }
  }
}

// What the pen panel's clear actions change is a change to save.
TEST_F(ExitCommand, ClearActionsAreChanges) {
  // Each clear action is checked on its own, starting from a saved board.
  for (const TClearAction action : {TClearAction::Background, TClearAction::Page, TClearAction::SwapWithBackground}) {
    main.Saving().MarkBoardSaved();
    dm.ClearDrawing(action);
    EXPECT_TRUE(main.Saving().BoardChangedSinceSave()) << static_cast<int>(action);
  }
}

// After a save through the panel, a second exit asks nothing and leaves the file's write time as
// it was; inserting a page brings the panel back, and answering None keeps the run.
TEST_F(ExitCommand, OnlyChangesSinceTheLastSaveAreAskedAbout) {
  dm.AutoSaveMode = 0;
  main.SetDocumentPath(folder.File("lesson.jpeg"));
  AnswerExitPanel(desktop, TPanel2Result::SaveAndExit);
  main.Ending().ExitByAutoSaveMode();
  ASSERT_EQ(desktop.panels().size(), 1u);
  ASSERT_TRUE(fs::exists(folder.File("lesson.jpeg")));
  const auto written = fs::last_write_time(folder.File("lesson.jpeg"));
  // Saved: the next close has nothing to ask.
  main.SetClosing(false);
  sim.StopRequested = false;
  main.Ending().ExitByAutoSaveMode();
  EXPECT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(fs::last_write_time(folder.File("lesson.jpeg")), written);
  ExpectEnded(true);
  // A new page is a change again.
  main.SetClosing(false);
  sim.StopRequested = false;
  dm.InsertPage(nullptr, false, true, false);
  AnswerExitPanel(desktop, TPanel2Result::None);
  main.Ending().ExitByAutoSaveMode();
  EXPECT_EQ(desktop.panels().size(), 2u);
  ExpectEnded(false);
}

// Mail attachments more than a day old, or dated more than a day ahead, are deleted at close; one
// an hour old is kept. FormClose still returns false because the board runs.
TEST_F(Ending, MailAttachmentsADayAwayAreDeleted) {
  const fs::path mail = fs::path(folder.Path) / "メール送信用";
  fs::create_directories(mail);
  const auto now = fs::file_time_type::clock::now();
  struct TCase {
    const char* name;
    std::chrono::hours offset;
    bool kept;
  };
  const TCase cases[] = {
      {"old.jpeg", std::chrono::hours(-25), false},
      {"tomorrow.jpeg", std::chrono::hours(26), false},
      {"recent.jpeg", std::chrono::hours(-1), true},
  };
  for (const TCase& c : cases) {
    std::ofstream(mail / c.name) << "x";
    fs::last_write_time(mail / c.name, now + c.offset);
  }
  EXPECT_FALSE(main.Ending().FormClose());
  for (const TCase& c : cases) EXPECT_EQ(fs::exists(mail / c.name), c.kept) << c.name;
}

}  // namespace

namespace {

// Without a board, the close query succeeds at once and sets the closing flag without any box.
TEST_F(Ending, AWindowWithoutABoardClosesAtOnce) {
  EXPECT_TRUE(main.Ending().FormCloseQuery());
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_TRUE(main.Closing());
}

}  // namespace

namespace {

// Looking at every folder earlier instances left must not hold the board's
// first view back: those of instances gone a day ago go at the upkeep once
// the start-up is done, and the instance's own folder stays.
TEST_F(Ending, FoldersOfGoneInstancesGoAtTheUpkeepAfterTheStartUp) {
  TTempDir temp;
  const char* savedTemp = std::getenv("TMPDIR");
  const std::string savedTempValue = savedTemp ? savedTemp : "";
  setenv("TMPDIR", temp.Path.c_str(), 1);
  // ProgramTempFolder is resolved under the TMPDIR just set.
  const std::string base = ProgramTempFolder();
  ASSERT_FALSE(base.empty());
  int goneLock = -1;
  const std::string gone = MakeInstanceFolder(base, goneLock);
  ASSERT_FALSE(gone.empty());
  // Closing the lock descriptor makes the instance folder look like one whose instance is gone.
  close(goneLock);
  std::ofstream(gone + "/left.tmp") << "x";
  const std::time_t twoDaysAgo = std::time(nullptr) - 2 * 24 * 3600;
  // Both access and modification times are set two days back, past the one-day limit.
  const struct timeval times[2] = {{twoDaysAgo, 0}, {twoDaysAgo, 0}};
  ASSERT_EQ(utimes(gone.c_str(), times), 0);

  main.StartUp().SetStartTimerEnabled(true);
  main.Temp().Prepare();
  ASSERT_FALSE(main.Temp().Path().empty());
  EXPECT_TRUE(fs::exists(gone + "/left.tmp"));
  // While the start-up timer is enabled, the upkeep tick leaves old folders alone.
  main.MouseCheckTimerTimer();
  EXPECT_TRUE(fs::exists(gone + "/left.tmp"));
  main.StartUp().SetStartTimerEnabled(false);
  main.MouseCheckTimerTimer();
  // After start-up, the gone instance's folder is removed whole, while this instance's own folder
  // stays.
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(main.Temp().Path()));

  main.Temp().Remove();
  // TMPDIR is restored, or unset when it had no value before.
  if (savedTemp)
    setenv("TMPDIR", savedTempValue.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(Ending, TheTemporaryFolderGoesAtTheCloseThatFreesTheWindow) {
  main.Temp().Prepare();
  const std::string temp = main.Temp().Path();
  ASSERT_FALSE(temp.empty());
  std::ofstream(temp + "/left.dat") << "x";
  // The board still runs after the first close: its folder stays.
  EXPECT_FALSE(main.Ending().FormClose());
  EXPECT_TRUE(fs::exists(temp + "/left.dat"));
  main.Ending().SetCloseAction(2);
  EXPECT_TRUE(main.Ending().FormClose());
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(main.Temp().Path().empty());
}

}  // namespace
