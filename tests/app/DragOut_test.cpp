// A part dragged out of the window, against a desktop drag that the test
// plays: what each kind of target receives, and how the drag ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AppFixture.h"
#include "app/ExchangeFile.h"
#include "app/StampedName.h"
#include "app/PartDragView.h"
#include "app/CommandQueue.h"
#include "app/PartExchange.h"
#include "app/TempFolder.h"
#include "platform/FamilyLink.h"
#include "platform/InstanceFolder.h"
#include "script/RunSelection.h"

namespace {

namespace fs = std::filesystem;

// Plays the desktop's drag: the target asks for what it takes, then the
// drag ends as the test says.
class TPlayedDrag final : public TPartDragView {
 public:
  // Counts the run, then lets the test's Target read from the offer while the drag is still open,
  // and returns the scripted End. Anything the target asks for must therefore exist before
  // RunPartDrag returns, and may be gone afterwards.
  TPartDragEnd RunPartDrag(std::shared_ptr<TPartDragOffer> offer) override {
    ++Runs;
    if (Target) Target(*offer);
    return End;
  }
  void KeepPointer() override {}
  // When left empty, nothing asks the offer for data; the Escape test relies on this to show that
  // a cancelled drag writes no file.
  std::function<void(TPartDragOffer&)> Target;
  // Cancelled is the default, so a test that sets no End plays an Escape.
  TPartDragEnd End = TPartDragEnd::Cancelled;
  // Lets tests tell a drag that ran once from one that was refused before the desktop drag
  // started, where Runs stays 0.
  int Runs = 0;
};

class DragOut : public AppTest {
 protected:
  // Builds a 400×300 board with one 40×30 image part "Cat" that has a script. The temporary folder
  // is prepared in the test's own directory before the exchange is given the played drag.
  // SetDragSource(true) starts every test with the flag set, so each test can show that
  // DragPartOut clears it.
  DragOut() {
    board = Board(400, 300);
    part = new TObj(board, "Cat", kKindImage, -1);
    part->Width = 40;
    part->Height = 30;
    part->Source = "x = x + 1";
    main.Temp().PrepareIn(temps.Path);
    main.Exchange().SetPartDrag(&drag);
    main.Exchange().SetDragSource(true);
  }
  // Removes the instance's temporary folder before temps, declared as a member, cleans up its own
  // directory.
  ~DragOut() override { main.Temp().Remove(); }

  std::string MailFolder() const { return folder.Path + "/メール送信用"; }
  // Uses the error_code overload, so a mail folder that was never created gives an empty list
  // instead of throwing; the Escape and exchange tests depend on this.
  std::vector<fs::path> MailFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(MailFolder(), ec)) files.push_back(entry.path());
    return files;
  }

  TTempDir temps;
  TPlayedDrag drag;
  TObj* board = nullptr;
  TObj* part = nullptr;
};

// With an Elsewhere end and a target that asks for the board file, exactly one file is written,
// and it is the path handed out. Its name is stamped with the part's name, and it reopens with the
// same script and width.
TEST_F(DragOut, AnotherProgramGetsTheNamedJpegBoardThatReopens) {
  std::string given;
  drag.Target = [&](TPartDragOffer& offer) { given = offer.BoardFile(); };
  drag.End = TPartDragEnd::Elsewhere;
  ASSERT_TRUE(main.Exchange().DragPartOut(part));
  const std::vector<fs::path> files = MailFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].string(), given);
  EXPECT_TRUE(IsStampedJpegName(files[0].filename().string(), "Cat"))
      << files[0];
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(given);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->Source, "x = x + 1");
  EXPECT_EQ(reopened->Width, 40);
  // The part also stays on the board; nothing more is queued.
  EXPECT_TRUE(board->Contains(part));
  EXPECT_TRUE(main.Commands().Queued().empty());
  EXPECT_FALSE(main.Exchange().DragSource());
}

// Dragging the board itself names the file after the document's stem ("Lesson 3" from "Lesson
// 3.bhn"), not after a part, and the reopened board still holds the child "Cat".
TEST_F(DragOut, TheBoardLeavesAsItsCurrentPageUnderTheDocumentsName) {
  main.SetDocumentPath(folder.File("Lesson 3.bhn"));
  std::string given;
  drag.Target = [&](TPartDragOffer& offer) { given = offer.BoardFile(); };
  drag.End = TPartDragEnd::Elsewhere;
  ASSERT_TRUE(main.Exchange().DragPartOut(board));
  EXPECT_TRUE(IsStampedJpegName(fs::path(given).filename().string(), "Lesson 3"));
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(given);
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened->FindChild("Cat"), nullptr);
}

// A cancelled drag still counts as a successful DragPartOut. It runs the desktop drag once, and
// leaves no file, no command, no drag-source flag and no remembered part.
TEST_F(DragOut, EscapeWritesNothingAndQueuesNothing) {
  drag.End = TPartDragEnd::Cancelled;
  ASSERT_TRUE(main.Exchange().DragPartOut(part));
  EXPECT_EQ(drag.Runs, 1);
  EXPECT_TRUE(MailFiles().empty());
  EXPECT_TRUE(main.Commands().Queued().empty());
  EXPECT_FALSE(main.Exchange().DragSource());
  EXPECT_EQ(main.Exchange().DragOutPart(), nullptr);
}

// A release over the own window writes nothing and queues exactly one EndDragOut. Only when the
// queue is processed is the part selected and the drag state cleared.
TEST_F(DragOut, AReleaseOverTheOwnWindowEndsThroughCommand13) {
  drag.End = TPartDragEnd::OwnWindow;
  ASSERT_TRUE(main.Exchange().DragPartOut(part));
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::EndDragOut);
  EXPECT_TRUE(MailFiles().empty());
  main.ProcessPending();
  EXPECT_EQ(SelectedPart(), part);
  EXPECT_FALSE(main.Exchange().DragSource());
  EXPECT_EQ(main.Exchange().DragOutPart(), nullptr);
  EXPECT_EQ(board->FindChild("Cat"), part);
}

// The part is deleted between the drag's end and the queued command. Processing the command then
// selects nothing but still clears the drag-source flag.
TEST_F(DragOut, APartDeletedBeforeCommand13IsForgotten) {
  drag.End = TPartDragEnd::OwnWindow;
  ASSERT_TRUE(main.Exchange().DragPartOut(part));
  part->DeleteFromPage(-1, nullptr);
  main.ProcessPending();
  EXPECT_EQ(SelectedPart(), nullptr);
  EXPECT_FALSE(main.Exchange().DragSource());
}

TEST_F(DragOut, AnotherInstanceGetsAnExchangeFileThatLastsAsLongAsTheDrag) {
  std::string text;
  bool existedDuringDrag = false;
  drag.Target = [&](TPartDragOffer& offer) {
    text = offer.ExchangeText();
    std::uint32_t sender = 0;
    std::string path;
    // Checked inside Target because the exchange file only has to exist while the drag is open.
    // All three conditions must hold: the text parses, the sender is this instance, and the named
    // file is on disk.
    existedDuringDrag = ReadExchangeDropText(text, sender, path) && sender == OwnInstanceId() && fs::exists(path);
    std::unique_ptr<TObj> taken = OpenExchangeFile(path);
    // A fatal assertion inside the lambda only leaves the lambda, so DragPartOut still returns and
    // the checks below still run.
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->Source, "x = x + 1");
  };
  drag.End = TPartDragEnd::Elsewhere;
  ASSERT_TRUE(main.Exchange().DragPartOut(part));
  EXPECT_TRUE(existedDuringDrag) << text;
  // Once DragPartOut has returned, the exchange file named after this instance's id is gone from
  // the temporary folder.
  EXPECT_FALSE(fs::exists(main.Temp().Path() + "/" + DragExchangeName(OwnInstanceId())));
  // The exchange alone writes no JPEG board.
  EXPECT_TRUE(MailFiles().empty());
}

TEST_F(DragOut, NoDragForAPartOffTheBoardOrWithoutADesktopDrag) {
  // A copy made with no parent is not on any board, so DragPartOut refuses it.
  std::unique_ptr<TObj> loose(TObj::CreateCopy(nullptr, part, false, -1));
  EXPECT_FALSE(main.Exchange().DragPartOut(loose.get()));
  // Without a drag view, a part that is on the board is refused too. In both cases the drag never
  // runs and the flag set by the constructor is cleared.
  main.Exchange().SetPartDrag(nullptr);
  EXPECT_FALSE(main.Exchange().DragPartOut(part));
  EXPECT_EQ(drag.Runs, 0);
  EXPECT_FALSE(main.Exchange().DragSource());
}

}  // namespace
