// The queue's commands for the pen and eraser panel and the clear commands
// of the button layout.

#include <gtest/gtest.h>

#include "app/InputFixture.h"
#include "app/CommandQueue.h"
#include "ui/panels/TmExePanel.h"

namespace {

using ToolPanelCommands = InputTest;

// The stroke is drawn first so that the page has ink for the panel's clear button to remove.
TEST_F(ToolPanelCommands, TheToolPanelCommandRunsTheEraserPanelOnThePage) {
  MouseDrag(Line(50, 100, 300, 100));
  ASSERT_TRUE(InkedAt(150, 100));
  Choose(ToolButtonCode::Eraser);
  // The panel's answer is set before the command is posted, because the panel is shown only while
  // the queued command runs.
  desktop.AnswerPanel<TTmExePanelF>([](TTmExePanelF& panel) {
    panel.FormShow();
    EXPECT_TRUE(panel.EraseAllEnabled);
    panel.AnimConfigBtnClick(TTmExePanelF::kClearButtons[0].Tag);
    return kModalOk;
  });
  // Posting only queues the command, and ProcessPending runs it.
  main.Commands().PostCommand(nullptr, 0, TCommandCode::OpenToolPanel);
  main.ProcessPending();
  EXPECT_EQ(desktop.panels().size(), 1u);
  EXPECT_EQ(Inked(), 0);
}

TEST_F(ToolPanelCommands, TheClearCommandsOfTheButtonLayoutRunTheirActions) {
  MouseDrag(Line(50, 100, 300, 100));
  // Undo is marked as available so that the ClearUndo command has something to clear, while the
  // stroke must stay on the page.
  dm.SetUndoRedoState(true, false);
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::ClearUndo), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  EXPECT_FALSE(dm.UndoAvailable);
  EXPECT_TRUE(InkedAt(150, 100));
  // Another command of the layout leaves the page's drawing alone.
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::Grid), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  EXPECT_TRUE(InkedAt(150, 100));
  // Of the three commands, only ClearDraw should remove the stroke.
  main.Commands().PostCommand(nullptr, CodeNumber(ToolButtonCode::ClearDraw), TCommandCode::RunButtonCommand);
  main.ProcessPending();
  EXPECT_EQ(Inked(), 0);
}

}  // namespace
