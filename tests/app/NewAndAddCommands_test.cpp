// The tool-button commands of the new and add dialog, the save type panel and
// the new-board panel, as the queue runs them.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "ui/panels/TmExePanel2F.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmNewF.h"

namespace {

using NewAndAddCommands = InputTest;

TEST_F(NewAndAddCommands, TheNewTextButtonAddsATextPartOnTheBoard) {
  TObj* board = main.ShownBoard();
  const std::size_t before = board->Children.size();
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::NewText), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  ASSERT_EQ(board->Children.size(), before + 1);
  EXPECT_EQ(dm.LastNewTextPart->Kind, kKindText);
  EXPECT_EQ(dm.LastNewTextPart->Parent, board);
}

TEST_F(NewAndAddCommands, TheNewBoardButtonReachesTheNewBoardPanel) {
  int mode = -1;
  desktop.AnswerPanel<TTmExePanel3F>([&](TTmExePanel3F& panel) {
    mode = panel.Mode;
    return kModalCancel;
  });
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::NewBoard), TCommandCode::RunButtonCommand);
  main.ProcessPending();  // the button posts command 30
  main.ProcessPending();  // which shows the panel
  EXPECT_EQ(mode, 9);
}

TEST_F(NewAndAddCommands, TheSaveAsButtonAsksTheKindAndTheNewButtonShowsTheDialog) {
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::SaveAs), TCommandCode::RunButtonCommand);
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::New), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  ASSERT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(desktop.panels()[0], typeid(TTmExePanel2F));
  EXPECT_EQ(desktop.panels()[1], typeid(TTmNewF));
}

}  // namespace
