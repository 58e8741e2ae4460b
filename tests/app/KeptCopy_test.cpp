// Where a board goes when it has to go without a question: its kept copy
// stays in the save folder whatever the board calls itself, and a full disk
// sends it to a folder the message names.

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "net/SendBoardHost.h"
#include "platform/PosixFile.h"
#include "support/ScopedEnv.h"
#include "app/BoardEnding.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"

namespace fs = std::filesystem;

namespace {

// The folders whose disk is full: every write to a file under one of them
// fails as a full disk fails it.
std::vector<std::string> gFullFolders;

int RefuseWritesOnFullDisks(int handle) {
  char link[PATH_MAX];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(handle)).c_str(), link, sizeof link - 1);
  if (n <= 0) return 0;
  const std::string path(link, static_cast<std::size_t>(n));
  for (const std::string& folder : gFullFolders)
    if (path.rfind(folder + "/", 0) == 0) return ENOSPC;
  return 0;
}

class KeptCopy : public AppTest {
 protected:
  KeptCopy() {
    Board(320, 240);
    dm.SaveFolder = folder.File("saves");
    main.Saving().MarkBoardSaved();
  }
  ~KeptCopy() override {
    SetWriteRefusal(nullptr);
    gFullFolders.clear();
    EndRun();
  }

  // A board of one page whose file calls it name (no editing of ours would
  // give it that name), opened as the program opens a board file.
  std::unique_ptr<TObj> FromFile(const std::string& name, const std::string& file) {
    auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
    board->Name = name;
    board->Width = 320;
    board->Height = 240;
    const std::string path = folder.File(file);
    EXPECT_EQ(board->SaveBoard(path, false, 100), 0);
    board.reset();
    return TObj::OpenBoard(path);
  }

  // Another board sends this one in place of the shown board.
  void ReplaceFromPeer(std::unique_ptr<TObj> board) {
    TObj* loose = board.release();
    main.Commands().PostCommand(kBoardFromPeer, loose, TCommandCode::ReplaceBoard);
    main.ProcessPending();
    ASSERT_EQ(main.BoardRoot(), loose);
  }

  // The board is shown as opened, and then a page is added to it.
  void OpenAndEdit(std::unique_ptr<TObj> board) {
    dm.AttachBoard(board.get());
    main.SetShownBoard(board.get());
    main.SetBoardRoot(std::move(board));
    main.Saving().MarkBoardSaved();
    dm.InsertPage(nullptr, false, true, false);
    ASSERT_TRUE(main.Saving().BoardChangedSinceSave());
  }

  static std::vector<fs::path> BoardsUnder(const std::string& root) {
    std::vector<fs::path> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::end(it); it.increment(error))
      if (it->is_regular_file() && it->path().extension() == ".jpeg") found.push_back(it->path());
    return found;
  }
};

// A name that came with a board file or from another board never chooses
// the folder its copy goes to: the board pushed a page after it came, and
// when the next board replaces it, it is kept in the folder of the day of
// this computer's data folder (a board from another board brings its own
// folder settings, which are not this computer's to follow).
TEST_F(KeptCopy, AHostileBoardNameStaysInTheSaveFolder) {
  dm.AutoSaveMode = 0;
  std::unique_ptr<TObj> hostile = FromFile("../../escape", "hostile.bhn");
  ASSERT_NE(hostile, nullptr);
  ASSERT_EQ(hostile->Name, "../../escape");
  ReplaceFromPeer(std::move(hostile));
  dm.InsertPage(nullptr, false, true, false);
  auto next = std::make_unique<TObj>(nullptr, "next", kKindImage, -1);
  next->Width = 320;
  next->Height = 240;
  ReplaceFromPeer(std::move(next));

  const std::vector<fs::path> kept = BoardsUnder(folder.Path);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].parent_path().parent_path(), fs::path(folder.Path));
  EXPECT_EQ(kept[0].filename().string().rfind("_.._escape ", 0), 0u) << kept[0];
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(kept[0].string());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->PageCount(), 2);
  EXPECT_TRUE(desktop.boxes().empty());
}

// The end of the session with the save folder's disk full: the board, with
// its edit, goes to the temporary folder, else the runtime folder, and the
// one box that closes itself says where; with every disk full it says that
// the board went nowhere. Nothing is left half written in the save folder,
// and the board's own file is as it was.
TEST_F(KeptCopy, AFullDiskAtTheEndOfTheSessionKeepsTheBoardWhereTheMessageSays) {
  enum TWhere { kTemp, kRuntime, kNowhere };
  struct TCase {
    const char* What;
    int Mode;
    bool Named;  // the board has its own file
    bool TempFull, RuntimeFull;
    TWhere Lands;
  };
  const TCase cases[] = {
      {"saved over its file", 2, true, false, false, kTemp},
      {"named by the day", 1, false, false, false, kTemp},
      {"kept as a copy, temporary folder full too", 0, true, true, false, kRuntime},
      {"every disk full", 1, false, true, true, kNowhere},
  };
  SetWriteRefusal(RefuseWritesOnFullDisks);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The board's own working files stay where the program made them; the
    // temporary and runtime folders of this session are the test's.
    const std::string own = folder.File(std::string(c.What) + ".bhn");
    OpenAndEdit(FromFile("../../escape", fs::path(own).filename().string()));
    const std::vector<char> ownBefore = [&] {
      std::ifstream in(own, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }();
    main.SetDocumentPath(c.Named ? own : "");
    dm.AutoSaveMode = c.Mode;
    main.SetClosing(false);
    main.SetRunActive(true);
    sim.StopRequested = false;

    TTempDir temp, runtime;
    TScopedEnv tmpdir("TMPDIR", temp.Path), runtimeDir("XDG_RUNTIME_DIR", runtime.Path);
    gFullFolders = {folder.Path};
    if (c.TempFull) gFullFolders.push_back(temp.Path);
    if (c.RuntimeFull) gFullFolders.push_back(runtime.Path);
    const std::size_t boxes = desktop.boxes().size();
    main.Ending().OnQueryEndSession();
    gFullFolders.clear();

    ASSERT_EQ(desktop.boxes().size(), boxes + 1);
    const TRecordedBox& box = desktop.boxes().back();
    EXPECT_EQ(box.kind, TMessageKind::Error);
    EXPECT_GT(box.timeoutMs, 0);
    EXPECT_TRUE(main.Closing());
    EXPECT_TRUE(BoardsUnder(folder.File("saves")).empty());
    std::ifstream in(own, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(in), {}), ownBefore);

    const std::vector<fs::path> inTemp = BoardsUnder(temp.Path), inRuntime = BoardsUnder(runtime.Path);
    EXPECT_EQ(inTemp.size(), c.Lands == kTemp ? 1u : 0u);
    EXPECT_EQ(inRuntime.size(), c.Lands == kRuntime ? 1u : 0u);
    if (c.Lands == kNowhere) {
      EXPECT_NE(box.text.find("ﾎﾞｰﾄﾞはどこにも保存出来ませんでした。"), std::string::npos) << box.text;
      continue;
    }
    const std::vector<fs::path>& kept = c.Lands == kTemp ? inTemp : inRuntime;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("_.._escape ", 0), 0u) << kept[0];
    EXPECT_NE(box.text.find(kept[0].string()), std::string::npos) << box.text;
    std::unique_ptr<TObj> reopened = TObj::OpenBoard(kept[0].string());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->PageCount(), 2);
  }
}

}  // namespace
