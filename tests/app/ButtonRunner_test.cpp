// The button runner: every code runs the command of its button, from the
// bar's queue command, from command 85 and from statements' "Tool".

#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/BoardPartFunctionHost.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "app/WindowModes.h"
#include "script/RunSelection.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;
using Q = TCommandCode;

class ButtonRunner : public AppTest {
 protected:
  // The fixture gives each test a laid-out 400 x 300 board; runner is the instance that
  // TmBtnConfigF() returns.
  ButtonRunner() {
    board = LaidOutBoard(400, 300);
  }
  // The commands queued since the last look, as (code, argument number).
  std::vector<std::pair<Q, std::int32_t>> Queued() {
    std::vector<std::pair<Q, std::int32_t>> queued;
    for (const TEventData& item : main.Commands().Queued()) queued.emplace_back(item.Code, item.Argument.Number);
    main.Commands().Clear();
    return queued;
  }
  // Tests index the pen arrays in dm by slot index, not by code number.
  std::size_t Slot(C code) const { return PenSlotIndex(code); }

  TProgramHosts hosts;
  TObj* board = nullptr;
  TTmBtnConfigF& runner = TmBtnConfigF();
};

// Type 6 sets the silhouette pen with size 0. It keeps only the low byte of the options (0x1234
// becomes 0x34). A second number replaces the options, so "6 3" gives 3, and the id "PEN2" shows
// that case is ignored.
TEST_F(ButtonRunner, APenTypeFromAStatementSetsKindSizeAndOptions) {
  dm.PenOptions[Slot(C::Pen2)] = 0x1234;
  runner.SetPenTypeById("pen2", "6");
  EXPECT_EQ(dm.PenKind[Slot(C::Pen2)], KindNumber(TPenKind::SilhouettePen));
  EXPECT_EQ(dm.PenSize[Slot(C::Pen2)], 0);
  EXPECT_EQ(dm.PenOptions[Slot(C::Pen2)], 0x34);
  runner.SetPenTypeById("PEN2", "6 3");
  EXPECT_EQ(dm.PenOptions[Slot(C::Pen2)], 3);
  // A type outside the table and an id that is no pen change nothing.
  const BoardConfig before = dm;
  // Type 11 is outside the table, the eraser takes no type, and the last id names no pen.
  runner.SetPenTypeById("pen2", "11");
  runner.SetPenTypeById("eraser", "1");
  runner.SetPenTypeById("nosuch", "1");
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
}

// Each case starts from size 3 so a change shows. The eraser is capped at 9, pen0 at 7, a negative
// size becomes 0, pen4 keeps 5, and a word that is no number gives 0.
TEST_F(ButtonRunner, ToolSizesAreHeldToTheirTables) {
  const struct {
    const char* id;
    const char* value;
    C code;
    std::int32_t size;
  } cases[] = {{"eraser", "12", C::Eraser, 9}, {"pen0", "12", C::Pen0, 7}, {"pen0", "-3", C::Pen0, 0},
               {"pen4", "5", C::Pen4, 5},     {"pen1", "size", C::Pen1, 0}};
  for (const auto& c : cases) {
    dm.PenSize[Slot(c.code)] = 3;
    runner.SetToolSizeById(c.id, c.value);
    EXPECT_EQ(dm.PenSize[Slot(c.code)], c.size) << c.id << " " << c.value;
  }
  const BoardConfig before = dm;
  runner.SetToolSizeById("lupe", "4");
  EXPECT_TRUE(static_cast<const BoardConfig&>(dm) == before);
}

// Index 63 is white and 32 is 0x0000AA. The test expects -40 to give 0, and the eraser's colour to
// stay as it was for any index.
TEST_F(ButtonRunner, PenColoursComeFromThePalette) {
  runner.SetToolColorById("pen1", "63");
  EXPECT_EQ(dm.PenColor[Slot(C::Pen1)], 0xFFFFFF);
  runner.SetToolColorById("pen1", "32");
  EXPECT_EQ(dm.PenColor[Slot(C::Pen1)], 0x0000AA);
  // A negative index stays inside the palette.
  runner.SetToolColorById("pen1", "-40");
  EXPECT_EQ(dm.PenColor[Slot(C::Pen1)], 0);
  const std::int32_t eraser = dm.PenColor[Slot(C::Eraser)];
  runner.SetToolColorById("eraser", "63");
  EXPECT_EQ(dm.PenColor[Slot(C::Eraser)], eraser);
}

TEST_F(ButtonRunner, ById_PensOpenTheirPanelAndThePageNumberTheList) {
  // A pen id selects the tool and also queues opening its panel, with the code's number as the
  // argument.
  runner.RunButtonCommandById("pen3");
  EXPECT_EQ(dm.CurrentTool, C::Pen3);
  EXPECT_EQ(Queued(), (std::vector<std::pair<Q, std::int32_t>>{{Q::OpenToolPanel, CodeNumber(C::Pen3)}}));
  runner.RunButtonCommandById("pageno");
  EXPECT_EQ(Queued(), (std::vector<std::pair<Q, std::int32_t>>{{Q::TogglePageList, 0}}));
  // Neither Save nor an unknown id adds anything to the queue.
  runner.RunButtonCommandById("save");
  runner.RunButtonCommandById("nosuch");
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ButtonRunner, PageButtonsLeaveTheDecisionToTheEngine) {
  // On the first page the previous-page button does nothing.
  runner.RunButtonCommand(C::PageUp);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(board->CurPage, 0);
  // On the last page the next-page button still asks the engine.
  runner.RunButtonCommand(C::PageDown);
  EXPECT_EQ(Queued(), (std::vector<std::pair<Q, std::int32_t>>{{Q::NextPage, 0}}));
}

TEST_F(ButtonRunner, DeleteTakesThePartWhenOneIsSelectedElseThePage) {
  // With no selection Delete removes a page, so two pages become one. With a part selected it
  // removes the part, and the page count stays at 1.
  dm.InsertPage(board, false, true, false);
  ASSERT_EQ(board->PageCount(), 2);
  runner.RunButtonCommand(C::Delete);
  EXPECT_EQ(board->PageCount(), 1);

  TObjRef part = new TObj(board, "P", kKindText, 0);
  part->Width = part->Height = 40;
  sim.SelectPart(part.Get());
  runner.RunButtonCommand(C::Delete);
  EXPECT_EQ(board->PageCount(), 1);
  // The reference may be emptied once the part is gone, so either an empty reference or a part
  // outside the board passes.
  EXPECT_TRUE(!part || !board->Contains(part.Get()));
}

TEST_F(ButtonRunner, TheNormalWindowButtonPostsItsRequestsAndClearsThem) {
  // From mode 2 the button asks for mode 0, and from mode 0 for mode 7. Both also queue a backdrop
  // request of 0 and reset both chosen modes to -1.
  main.WindowModes().NoteWindowMode(2);
  runner.RunButtonCommand(C::NormalDisp);
  EXPECT_EQ(Queued(), (std::vector<std::pair<Q, std::int32_t>>{{Q::SetWindowMode, 0}, {Q::SetPageBackdrop, 0}}));
  EXPECT_EQ(dm.ChosenWindowMode, -1);
  EXPECT_EQ(dm.ChosenPageMode, -1);
  // Already a window: the standard size.
  main.WindowModes().NoteWindowMode(0);
  runner.RunButtonCommand(C::NormalDisp);
  EXPECT_EQ(Queued(), (std::vector<std::pair<Q, std::int32_t>>{{Q::SetWindowMode, 7}, {Q::SetPageBackdrop, 0}}));
}

TEST_F(ButtonRunner, AHidingPageNeedsASelectedPart) {
  // No part is selected, so nothing is queued.
  runner.RunButtonCommand(C::AddHidePage);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ButtonRunner, StatementsReachTheRunnerThroughTool) {
  TBoardPartFunctionHost statements;
  // Leading and trailing spaces are ignored and so is case. Color, size and type words change dm
  // at once.
  statements.ToolCommand("  Pen1 Color 63 ");
  EXPECT_EQ(dm.PenColor[Slot(C::Pen1)], 0xFFFFFF);
  statements.ToolCommand("pen1 size 4");
  EXPECT_EQ(dm.PenSize[Slot(C::Pen1)], 4);
  statements.ToolCommand("pen1 type 1 2");
  EXPECT_EQ(dm.PenKind[Slot(C::Pen1)], KindNumber(TPenKind::Marker));
  EXPECT_EQ(dm.PenOptions[Slot(C::Pen1)], 2);
  // Any other word queues the button by its id; the queue runs it.
  statements.ToolCommand("pointer");
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, Q::RunQueuedButtonCommand);
  EXPECT_EQ(main.Commands().Queued().front().Text, "pointer");
  main.ProcessPending();
  EXPECT_EQ(dm.CurrentTool, C::Arrow);
  // An id no button has does nothing.
  statements.ToolCommand("nosuch");
  main.ProcessPending();
  EXPECT_EQ(dm.CurrentTool, C::Arrow);
}

TEST_F(ButtonRunner, TheBarsQueueCommandRunsTheLayoutsCommands) {
  // The argument is a code number. 200 is no code, so the current tool stays Pen4 and nothing new
  // is queued.
  main.Commands().PostCommand(nullptr, CodeNumber(C::Pen4), Q::RunButtonCommand);
  main.ProcessPending();
  EXPECT_EQ(dm.CurrentTool, C::Pen4);
  // A number that is no code runs nothing.
  main.Commands().PostCommand(nullptr, 200, Q::RunButtonCommand);
  main.ProcessPending();
  EXPECT_EQ(dm.CurrentTool, C::Pen4);
  EXPECT_TRUE(main.Commands().Queued().empty());
}

TEST_F(ButtonRunner, ThePageNumberFaceIsABlackZeroOnTransparent) {
  runner.LoadButtonFace(C::PageNumber);
  ASSERT_TRUE(runner.FaceImage && runner.FaceImage->HasPixels());
  const TImg& face = *runner.FaceImage;
  EXPECT_EQ(runner.FaceCaption, "ページ番号ボタン");
  int black = 0, other = 0;
  for (int i = 0; i < face.Width * face.Height; ++i) {
    // Only opaque black (0xFF000000) and fully clear pixels (0) are allowed on this face, and the
    // top-left pixel must be clear.
    if (face.Pixels[i] == 0xFF000000)
      ++black;
    else if (face.Pixels[i] != 0)
      ++other;
  }
  EXPECT_GT(black, 50);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(face.Pixels[0], 0u);
  // A code outside the catalogue keeps the last face and caption.
  const std::vector<std::uint32_t> kept(face.Pixels, face.Pixels + face.Width * face.Height);
  // C::None is outside the catalogue, so the face and caption loaded before stay.
  runner.LoadButtonFace(C::None);
  EXPECT_EQ(runner.FaceCaption, "ページ番号ボタン");
  EXPECT_EQ(std::vector<std::uint32_t>(face.Pixels, face.Pixels + face.Width * face.Height), kept);
  // Every command has a face with something to see.
  for (int number = 0; number < CodeNumber(C::None); ++number) {
    runner.LoadButtonFace(static_cast<C>(number));
    const TImg& f = *runner.FaceImage;
    EXPECT_TRUE(std::any_of(f.Pixels, f.Pixels + f.Width * f.Height, [](std::uint32_t p) { return p >> 24; }))
        << number;
  }
}

}  // namespace
