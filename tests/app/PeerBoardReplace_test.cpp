// A board from another board takes the place of the shown one: over a real
// socket a stranger asks this serving board to hand over and then sends a
// whole board of its own, without the drawings a real host sends next. What
// the teacher made is kept first, where the message window says, and the
// received board never goes over the file the teacher's board came from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "net/FreePort.h"
#include "app/KeyRouting.h"
#include "app/BoardSaving.h"
#include "app/AppFixture.h"
#include "app/MainFormSendHost.h"
#include "app/ShareViewHost.h"
#include "net/Net.h"
#include "net/SendMessages.h"
#include "net/Sock.h"
#include "script/PrintF.h"
#include "storage/MemoryStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "ui/panels/PageSelect.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The whole-board message of an empty board of another program.
std::vector<std::uint8_t> EmptyWholeBoard(int clientNumber) {
  TObj other(nullptr, "other", kKindControl, 0);
  other.RebuildPageIds();
  TPFile file{std::string()};
  TVFile tree(&file, "/");
  tree.WriteInt(other.NumberObjects(0));
  other.WriteShareTree(tree);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tree.Size()));
  tree.Seek(0);
  tree.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return BuildWholeBoard(static_cast<std::uint32_t>(clientNumber), bytes);
}

class PeerBoardReplace : public AppTest {
 protected:
  PeerBoardReplace() {
    Board(320, 240);
    dm.SaveFolder = folder.File("saves");
    dm.AutoSaveMode = 3;  // the exit saves nothing: no setting may decide this
    for (std::int32_t& port : dm.SharePorts) port = FreePort();
    SetNetBoardView(&shareView);
    SetSendBoardHost(&sendHost);
    // The lesson's file, saved; then the teacher adds to it.
    main.SetDocumentPath(lesson);
    EXPECT_FALSE(main.Saving().SaveOverwrite().empty());
    lessonBytes = FileBytes(lesson);
    new TObj(main.BoardRoot(), "stroke", kKindPen, 0);
    dm.ReportDrawingChange(nullptr, false);
    EXPECT_TRUE(main.Saving().BoardChangedSinceSave());
  }
  ~PeerBoardReplace() override {
    SockCloseIfOpen(stranger);
    net.StopSharing();
    SetNetBoardView(nullptr);
    SetSendBoardHost(nullptr);
    EndRun();
  }
  void Tick() {
    clock.Advance(10);
    net.PumpServer();
    net.PumpClient();
  }
  void Serve() {
    net.StartForBoard(main.BoardRoot());
    ASSERT_TRUE(WaitUntil([&] {
      Tick();
      return net.IsServing();
    }));
  }
  // The stranger connects, asks for the hand-over and sends its board.
  void HandOverAndSendEmptyBoard() {
    stranger = SockConnect("127.0.0.1", net.SharePort);
    ASSERT_GE(stranger, 0);
    std::vector<std::uint8_t> bytes = BuildConnectRequest(5, 4321);
    const std::vector<std::uint8_t> whole = EmptyWholeBoard(5);
    bytes.insert(bytes.end(), whole.begin(), whole.end());
    Send(bytes);
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const int n = SockSend(stranger, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (n > 0) done += static_cast<std::size_t>(n);
      return done == bytes.size();
    }));
  }
  bool ShowsStroke() const { return main.BoardRoot()->FindDescendant("stroke") != nullptr; }
  // The stranger sends a board of its own to take this one's place.
  void SendBoardInPlace() {
    TObj sent(nullptr, "sent", kKindImage, -1);
    sent.Width = 320;
    sent.Height = 240;
    TMemoryStream image;
    ASSERT_EQ(sent.SaveToMemory(image, 100), 0);
    stranger = SockConnect("127.0.0.1", net.SharePort);
    ASSERT_GE(stranger, 0);
    Send(BuildSendMessage('S', 'O', {image.Bytes().begin(), image.Bytes().end()}));
  }
  // The boards kept in a folder of the day, wherever it is.
  std::vector<fs::path> Kept() {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path, error))
      if (entry.is_regular_file() && entry.path().parent_path().filename().string().find("年") != std::string::npos)
        files.push_back(entry.path());
    return files;
  }
  // The lines of the message window, shown or waiting, that name the path.
  std::size_t LinesNaming(const fs::path& path) const {
    const auto names = [&](const std::string& line) { return line.find(path.string()) != std::string::npos; };
    return static_cast<std::size_t>(std::count_if(print.Memo.begin(), print.Memo.end(), names) +
                                    std::count_if(print.Queue.begin(), print.Queue.end(), names));
  }

  // The edited board went beside the boards of the day, named in one line,
  // and its own file is as it was.
  void ExpectEditsKeptOnceWhereALineSays() {
    const std::vector<fs::path> kept = Kept();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(LinesNaming(kept[0]), 1u);
    std::unique_ptr<TObj> copy = TObj::OpenBoard(kept[0].string());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->FindDescendant("stroke"), nullptr);
    EXPECT_EQ(FileBytes(lesson), lessonBytes);
  }

  bool SaysRefused() const {
    const auto refused = [](const std::string& line) { return line.find("受け取りませんでした") != std::string::npos; };
    return std::any_of(print.Memo.begin(), print.Memo.end(), refused) ||
           std::any_of(print.Queue.begin(), print.Queue.end(), refused);
  }

  TFakeClock clock;
  TPrintF print;
  TShareViewHost shareView{main};
  TMainFormSendHost sendHost{main};
  TNetF net;
  std::string lesson = folder.File("lesson.jpeg");
  std::vector<std::uint8_t> lessonBytes;
  int stranger = -1;
};

TEST_F(PeerBoardReplace, AStrangersEmptyBoardAfterAHandOverKeepsEveryEditWhereTheMessageSays) {
  Serve();
  HandOverAndSendEmptyBoard();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return net.State == TShareState::JoinedAfterHandOver && !ShowsStroke();
  }));
  ExpectEditsKeptOnceWhereALineSays();
  EXPECT_TRUE(desktop.boxes().empty());

  // Ctrl+S asks for a name rather than write the received board over the
  // lesson; the question cancelled, nothing is written.
  const std::size_t dialogs = desktop.fileDialogs().size();
  char32_t key = 19;
  main.Keys().FormKeyPress(key);
  main.ProcessPending();
  EXPECT_EQ(desktop.fileDialogs().size(), dialogs + 1);
  EXPECT_EQ(FileBytes(lesson), lessonBytes);
  EXPECT_EQ(Kept().size(), 1u);
}

// The page list shows the received board's pages, not the thumbnails of the
// board it replaced.
TEST_F(PeerBoardReplace, ThePageListShowsTheReceivedBoard) {
  auto* card = new TObj(main.BoardRoot(), "card", kKindImage, 0);
  card->Width = 200;
  card->Height = 200;
  TImg red(200, 200);
  red.Fill(0xFFD00000);
  card->TypeData->SetFrameImage(-1, &red, nullptr);
  TPageSelectF& list = PageSelectF();
  list.FormShow();
  list.FormResize(1000, 200, 30);
  const auto redPixels = [&] {
    // Painted as the window paints it: a page without its thumbnail is
    // marked for the next ticks.
    list.PaintArea({0, 0, 1000, 200}, nullptr);
    for (int tick = 0; tick < 20; ++tick) {
      list.UpdateNow = true;
      list.UpdateThumbnails(false, 0, 0);
    }
    const TImg* thumb = list.Thumbnails.empty() ? nullptr : list.Thumbnails.front().get();
    if (!thumb) return -1;
    return static_cast<int>(std::count_if(thumb->Pixels, thumb->Pixels + thumb->Width * thumb->Height,
                                          [](std::uint32_t p) {
                                            return (p >> 16 & 0xFF) > 0xA0 && (p >> 8 & 0xFF) < 0x40 &&
                                                   (p & 0xFF) < 0x40;
                                          }));
  };
  ASSERT_GT(redPixels(), 0);
  Serve();
  HandOverAndSendEmptyBoard();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return net.State == TShareState::JoinedAfterHandOver && !ShowsStroke();
  }));
  // None of the replaced board's thumbnails is kept to be shown meanwhile.
  for (const auto& thumb : list.Thumbnails) EXPECT_EQ(thumb, nullptr);
  EXPECT_EQ(redPixels(), 0);
  list.ClearThumbnails();
}

// A joined board that rejoins a restarted host holds a lesson no file holds:
// the next board from the host keeps it first.
TEST_F(PeerBoardReplace, ABoardFromAnotherBoardIsKeptWhenTheNextOneReplacesIt) {
  Serve();
  HandOverAndSendEmptyBoard();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return !ShowsStroke();
  }));
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_EQ(Kept()[0].parent_path().parent_path(), fs::path(folder.File("saves")));
  // What the host then drew on it, with the host's folder of saves, and the
  // host's board again: where this computer writes is never the host's choice.
  new TObj(main.BoardRoot(), "hostStroke", kKindPen, 0);
  dm.SaveFolder = folder.File("chosen by the host");
  Send(EmptyWholeBoard(5));
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return main.BoardRoot()->FindDescendant("hostStroke") == nullptr;
  }));
  const std::vector<fs::path> kept = Kept();
  ASSERT_EQ(kept.size(), 2u);
  const auto second = std::find_if(kept.begin(), kept.end(), [](const fs::path& path) {
    const std::unique_ptr<TObj> copy = TObj::OpenBoard(path.string());
    return copy && copy->FindDescendant("hostStroke");
  });
  ASSERT_NE(second, kept.end());
  EXPECT_EQ(LinesNaming(*second), 1u);
  EXPECT_EQ(second->parent_path().parent_path(), fs::path(folder.Path));
  EXPECT_FALSE(fs::exists(folder.File("chosen by the host")));
  EXPECT_EQ(FileBytes(lesson), lessonBytes);
}

// A board another board sends in place of this one, over the same port:
// kept as well, whatever the exit would do, where one line says.
TEST_F(PeerBoardReplace, ABoardSentInPlaceOfThisOneKeepsTheEditedOneWhereTheMessageSays) {
  Serve();
  SendBoardInPlace();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    main.ProcessPending();
    return !ShowsStroke();
  }));
  ExpectEditsKeptOnceWhereALineSays();
  EXPECT_TRUE(main.DocumentPath().empty()) << main.DocumentPath();
}

// Where nothing can be written, the received board is refused: the edited
// board stays as it is and the board leaves the stranger.
TEST_F(PeerBoardReplace, ABoardThatCannotBeKeptStaysAndSharingEnds) {
  std::ofstream(folder.File("saves")) << "a file where the folder of saves would be";
  Serve();
  HandOverAndSendEmptyBoard();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    return net.State == TShareState::Idle;
  }));
  EXPECT_TRUE(ShowsStroke());
  EXPECT_EQ(main.DocumentPath(), lesson);
  EXPECT_TRUE(main.Saving().BoardChangedSinceSave());
  EXPECT_FALSE(desktop.boxes().empty());
  EXPECT_EQ(FileBytes(lesson), lessonBytes);
}

// So does a board sent in place of this one: it is dropped, and the window
// says so.
TEST_F(PeerBoardReplace, ASentBoardIsDroppedWhenTheShownOneCannotBeKept) {
  std::ofstream(folder.File("saves")) << "a file where the folder of saves would be";
  Serve();
  SendBoardInPlace();
  ASSERT_TRUE(WaitUntil([&] {
    Tick();
    main.ProcessPending();
    return SaysRefused();
  }));
  EXPECT_TRUE(ShowsStroke());
  EXPECT_EQ(main.DocumentPath(), lesson);
  EXPECT_FALSE(desktop.boxes().empty());
  EXPECT_EQ(FileBytes(lesson), lessonBytes);
}

}  // namespace
