// Drops of files, links, texts and pictures: command 11 and the parts it
// offers, the page list's drops, and links fetched for their pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/Placement.h"
#include "app/CommandQueue.h"
#include "app/FileDrops.h"
#include "app/OpenByKind.h"
#include "app/SlideShowOverlay.h"
#include "app/TempFolder.h"
#include "core/Img.h"
#include "core/ImgFiles.h"
#include "core/Png.h"
#include "parts/ImageObjData.h"
#include "support/StubHttpServer.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

class Drop : public AppTest {
 protected:
  // The client area is set to the board's 800×600, and the editor mode is on before any drop. The
  // temporary folder's listing is taken right after PrepareIn, so whatever the instance keeps
  // there from its start counts as the empty state.
  Drop() {
    board = CentredBoard(800, 600);
    main.Viewport().ClientW = 800, main.Viewport().ClientH = 600;
    main.SetEditorMode(true);
    main.Temp().PrepareIn(temp.Path);
    tempAtStart = TempFolderEntries();
  }

  // Writes a solid-colour PNG into the fixture's folder. A failed save is only reported through
  // EXPECT, so the path is returned either way.
  std::string Picture(const std::string& name, int w, int h, std::uint32_t colour) {
    TImg image(w, h);
    image.Fill(colour);
    const std::string path = folder.File(name);
    EXPECT_TRUE(SavePngFile(image, path, true));
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The panel answers with the placement code.
  void Choose(int code) {
    // Registers the answer for the next TTmExePanel3F: it sets Choice and returns 1. A drop with
    // no Choose leaves the panel unanswered, and ACancelledPanelInsertsNothing shows that nothing
    // is then inserted.
    desktop.AnswerPanel<TTmExePanel3F>([code](TTmExePanel3F& panel) {
      panel.Choice = code;
      return 1;
    });
  }
  // Runs the queued drop command, as the idle pass would.
  void RunDrop() {
    // Drains the whole queue but runs only DropAtPosition items, discarding the others. The
    // expectation below fails if the drop queued no command or more than one.
    int found = 0;
    while (!main.Commands().Queued().empty()) {
      TEventData item = main.Commands().TakeFirst();
      if (item.Code != TCommandCode::DropAtPosition) continue;
      ++found;
      main.Commands().ExecuteCommand(item);
    }
    EXPECT_EQ(found, 1);
  }
  void DropAt(const std::vector<std::string>& paths, TIntPoint at = {400, 300}) {
    // The cursor is set before the files are taken, so the queued drop command uses this point.
    main.Drops().SetDropCursor(at);
    main.Drops().TakeDroppedFiles(paths, TDropWindow::Main);
    RunDrop();
  }
  int PartsOnPage(int page) {
    const TStateList* list = board->StatesOf(page);
    // A page with no state list counts as zero parts.
    return list ? static_cast<int>(list->size()) : 0;
  }
  std::vector<std::string> TempFolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(main.Temp().Path()))
      names.push_back(entry.path().filename().string());
    // Sorted so the comparison with tempAtStart does not depend on the order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Nothing is left in the temporary folder but what the instance keeps
  // there from its start (its lock).
  bool TempFolderEmpty() const { return TempFolderEntries() == tempAtStart; }

  TTempDir temp;
  std::vector<std::string> tempAtStart;
  TObj* board = nullptr;
};

// Three pictures with the background placement are handled by one panel and no message box, and
// end up as one part on each of three pages. Afterwards the pending object and pending files are
// cleared, and the offer's placement is back to -1.
TEST_F(Drop, ThreePicturesAskNoSerialQuestionAndLandOnAPageEach) {
  const std::vector<std::string> files = {Picture("a1.png", 20, 20, 0xFFFF0000), Picture("a2.png", 20, 20, 0xFF00FF00),
                                          Picture("a3.png", 20, 20, 0xFF0000FF)};
  Choose(PlacementNumber(TPlacement::SetAsBackground));
  DropAt(files);
  // boxes() empty means no question was asked about the several files.
  EXPECT_TRUE(desktop.boxes().empty());
  ASSERT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(board->PageCount(), 3);
  for (int page = 0; page < 3; ++page) EXPECT_EQ(PartsOnPage(page), 1) << page;
  EXPECT_EQ(main.Opening().PendingObject(), nullptr);
  EXPECT_TRUE(main.Drops().PendingDropFiles().empty());
  EXPECT_EQ(main.Offer().Placement, -1);
}

TEST_F(Drop, OnePictureIsPlacedWhereItWasDropped) {
  Choose(0);
  // Placement 0 inserts the 20×10 picture at the drop point (500, 200), named after the file's
  // stem; the test expects board coordinates (100, 100).
  DropAt({Picture("photo.png", 20, 10, 0xFFFF0000)}, {500, 200});
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Name, "photo");
  EXPECT_DOUBLE_EQ(board->Children[0]->X, 100);
  EXPECT_DOUBLE_EQ(board->Children[0]->Y, 100);
}

TEST_F(Drop, ACancelledPanelInsertsNothing) {
  DropAt({Picture("photo.png", 20, 10, 0xFFFF0000)});
  // The panel was shown, but with no answer registered nothing is inserted and no object stays
  // pending.
  EXPECT_EQ(desktop.panels().size(), 1u);
  EXPECT_TRUE(board->Children.empty());
  EXPECT_EQ(main.Opening().PendingObject(), nullptr);
}

TEST_F(Drop, ASettingsFileLoadsSettingsAndInsertsNothing) {
  // A .tms file among the drops loads settings and cancels the rest of the drop: no panel is shown
  // and the picture in the same drop is not inserted.
  const std::string settings = Write("class.tms", "");
  DropAt({settings, Picture("photo.png", 20, 10, 0xFFFF0000)});
  EXPECT_TRUE(desktop.panels().empty());
  EXPECT_TRUE(board->Children.empty());
  EXPECT_TRUE(main.Drops().PendingDropFiles().empty());
}

TEST_F(Drop, APresentationBecomesTheFileBackgroundOfTheLastPage) {
  // A second page is added so that the last page has index 1.
  board->InsertPage(1, "", -1);
  board->RebuildPageIds();
  const std::string talk = Write("talk.pptx", "slides");
  main.Drops().TakeDroppedFiles({talk}, TDropWindow::Main);
  // Calls DropAtPosition directly instead of RunDrop, so the commands it queues stay visible. The
  // presentation is remembered and the board moves to its last page. Two commands are queued, the
  // last being SetPageBackdrop with the number 2.
  main.Drops().DropAtPosition(TDropWindow::Main, false);
  EXPECT_EQ(main.SlideShow().PendingPresentation(), talk);
  EXPECT_EQ(board->CurPage, 1);
  ASSERT_EQ(main.Commands().Queued().size(), 2u);
  EXPECT_EQ(main.Commands().Queued().back().Code, TCommandCode::SetPageBackdrop);
  EXPECT_EQ(main.Commands().Queued().back().Argument.Number, 2);
  EXPECT_TRUE(board->Children.empty());
}

TEST_F(Drop, AShortcutIsALauncherWithCodeZeroElseItsTargetOpens) {
  const std::string target = Picture("target.png", 30, 20, 0xFF00FF00);
  // A desktop link file whose URL points at a picture. With placement 0 the link itself becomes a
  // launcher (kKindExe) part.
  const std::string shortcut = Write("go.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + target + "\n");
  Choose(0);
  DropAt({shortcut});
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Kind, kKindExe);

  // With AddChild the link's target is opened instead, giving an image part named after the
  // target's stem.
  Choose(PlacementNumber(TPlacement::AddChild));
  DropAt({shortcut});
  ASSERT_EQ(board->Children.size(), 2u);
  EXPECT_EQ(board->Children[1]->Kind, kKindImage);
  EXPECT_EQ(board->Children[1]->Name, "target");
}

TEST_F(Drop, OnTheListBoardTheLastFileOpensNext) {
  main.SetListBoardMode(true);
  const std::string a = Write("a.bhn", "x"), b = Write("b.bhn", "y");
  // In list-board mode, taking the files opens the last one at once and queues no drop command.
  main.Drops().TakeDroppedFiles({a, b}, TDropWindow::Main);
  EXPECT_EQ(main.DocumentPath(), b);
  EXPECT_TRUE(main.Commands().Queued().empty());
}

TEST_F(Drop, APageListDropBeyondTheLastPageAddsPagesUpToIt) {
  board->InsertPage(1, "", -1);
  board->InsertPage(2, "", -1);
  board->RebuildPageIds();
  // Page index 5 on a three-page board: pages are added until index 5 exists, giving 6 pages. The
  // picture lands at index 5 without a panel, placed at the offer's point.
  main.Drops().SetDropPage(5);
  main.Offer().Point = {30, 40};
  main.Drops().TakeDroppedFiles({Picture("photo.png", 20, 10, 0xFFFF0000)}, TDropWindow::PageList);
  RunDrop();
  EXPECT_EQ(board->PageCount(), 6);
  ASSERT_EQ(PartsOnPage(5), 1);
  const TObj* placed = (*board->StatesOf(5))[0]->Child;
  EXPECT_EQ(placed->Name, "photo");
  EXPECT_TRUE(desktop.panels().empty());
}

TEST_F(Drop, APageListDropOnAFullBoardInsertsNothing) {
  while (board->PageCount() < kMaxPageCount) board->InsertPage(board->PageCount(), "", -1);
  board->RebuildPageIds();
  // On a board already at kMaxPageCount pages, a drop aimed past the end adds no page and inserts
  // nothing.
  main.Drops().SetDropPage(kMaxPageCount + 4);
  main.Drops().TakeDroppedFiles({Picture("photo.png", 20, 10, 0xFFFF0000)}, TDropWindow::PageList);
  RunDrop();
  EXPECT_EQ(board->PageCount(), kMaxPageCount);
  EXPECT_TRUE(board->Children.empty());
}

TEST_F(Drop, ADroppedPictureIsAnOpaquePartNamedByTheTitle) {
  auto picture = std::make_unique<TImg>(6, 4);
  // The fill has a low alpha, yet the first pixel of the part's frame comes out as 0xFFFF0000. The
  // dropped picture is made fully opaque, and with an empty title the part is named "Image".
  picture->Fill(0x20FF0000);
  Choose(0);
  main.Drops().TakeOleDrop({}, {"*2"}, "", std::move(picture));
  RunDrop();
  ASSERT_EQ(board->Children.size(), 1u);
  TObj* part = board->Children[0];
  EXPECT_EQ(part->Name, "Image");
  EXPECT_EQ(part->Width, 6);
  std::unique_ptr<TImg> frame = part->GetTypeData<TImageObjData>()->FramePicture(0);
  ASSERT_TRUE(frame && frame->HasPixels());
  EXPECT_EQ(frame->Pixels[0], 0xFFFF0000u);
  // The drop title is cleared once the drop has run.
  EXPECT_TRUE(main.Drops().DropTitle().empty());
}

TEST_F(Drop, DroppedTextBecomesATextPart) {
  Choose(0);
  main.Drops().TakeOleDrop({}, {"*2hello board"}, "", nullptr);
  RunDrop();
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Kind, kKindText);
  EXPECT_EQ(board->Children[0]->Name, "Text");
  EXPECT_EQ(board->Children[0]->Text, "hello board");
}

TEST_F(Drop, AnHttpsLinkIsToldAndBecomesALinkPartNamedByTheTitle) {
  Choose(0);
  // An https link gives one message box with the text below and is added as a launcher part named
  // by the title "Example".
  main.Drops().TakeOleDrop({}, {"*1https://example.com/a.png"}, "Example", nullptr);
  RunDrop();
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text,
            "https:// からのファイルドラッグには対応していません。リンクとして追加します。\r"
            "画像として読み込む場合は一度ファイルに保存してから読み込んで下さい。");
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Kind, kKindExe);
  EXPECT_EQ(board->Children[0]->Name, "Example");
}

// Links fetched from a stub server: the picture's bytes for ".png" and
// ".jpg" paths, 404 for the rest.
class LinkDrop : public Drop {
 protected:
  // body is declared before server, so it is constructed first. The handler reads body through
  // this at request time, which lets the constructor body and individual tests (see
  // AnUnreadablePictureIsToldAndGivesNothing) replace it after the server is built.
  LinkDrop()
      : server([this](TStubHttpServer&, int fd, const std::string& path) {
          // The query is cut off before the suffix test, so "/pics/photo.png?x=1" is answered as a
          // ".png" path.
          const std::string target = path.substr(0, path.find('?'));
          if (target.ends_with(".png") || target.ends_with(".jpg"))
            TStubHttpServer::Send(fd, TStubHttpServer::Answer(200, body));
          else
            TStubHttpServer::Send(fd, TStubHttpServer::Answer(404, "none"));
        }) {
    TImg image(7, 5);
    image.Fill(0xFF0000FF);
    std::vector<std::uint8_t> png;
    EXPECT_TRUE(EncodePng(image.Pixels, 7, 5, 7, true, png));
    // The encoded PNG becomes the bytes served for every picture path.
    body.assign(png.begin(), png.end());
  }
  std::string body;
  TStubHttpServer server;
};

TEST_F(LinkDrop, APictureLinkIsFetchedWithoutItsQueryAndNamedAfterItsFile) {
  std::unique_ptr<TObj> part = main.Drops().PartFromUrl(server.Url("/pics/photo.png?x=1"));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Name, "photo");
  EXPECT_EQ(part->Width, 7);
  // The recorded request has no query. The part takes the 7-pixel width of the served picture and
  // the stem "photo" of the path.
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"/pics/photo.png"});
  // The downloaded file is not left in the temporary folder.
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(LinkDrop, LinksThatAreNoPictureGiveNothingAndLeaveNoFile) {
  for (const std::string& url : {server.Url("/page.html"), server.Url("/gone.gif"), std::string("ftp://h/a.png")}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(main.Drops().PartFromUrl(url), nullptr);
  }
  // Only the ".gif" link is fetched, and its 404 gives nothing. The ".html" and ftp links give
  // nothing without any request. None of the three shows a message box.
  EXPECT_EQ(server.Requests(), std::vector<std::string>{"/gone.gif"});
  EXPECT_TRUE(desktop.boxes().empty());
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(LinkDrop, AnUnreadablePictureIsToldAndGivesNothing) {
  // Replaces the served bytes, so the ".jpg" path answers 200 with data that does not decode as a
  // picture.
  body = "not a picture";
  EXPECT_EQ(main.Drops().PartFromUrl(server.Url("/broken.jpg")), nullptr);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  // Unlike a 404, a picture that cannot be read is reported in a message box, and its file is
  // still removed.
  EXPECT_TRUE(desktop.boxes()[0].text.starts_with("JPEGﾌｧｲﾙ\r"));
  EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(LinkDrop, ALinkThatGivesNoPictureIsOfferedAsALinkPart) {
  Choose(0);
  // A link that yields no picture, with an empty title, falls back to a launcher part named
  // "Link".
  main.Drops().TakeOleDrop({}, {"*1" + server.Url("/page.html")}, "", nullptr);
  RunDrop();
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Kind, kKindExe);
  EXPECT_EQ(board->Children[0]->Name, "Link");
}

}  // namespace
