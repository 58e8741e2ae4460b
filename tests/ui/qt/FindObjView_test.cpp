// The part search window on the screen: Enter in the keyword box searches,
// the grid shows the rows with the selection's mark, a title click sorts.

#include "ui/editors/qt/FindObjView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "support/qt/FocusKeys.h"

namespace {

TEST(FindObjView, EnterSearchesAndTheGridShowsTheRows) {
  TSimMainF sim;
  TObj root(nullptr, "board", kKindControl, 0);
  sim.RunStarted = true;
  sim.RunRoot = &root;
  TObj* b = new TObj(&root, "Beta", kKindControl, 0);
  new TObj(&root, "Alpha", kKindControl, 0);
  TFindObjF form;
  TFindObjView view(form, nullptr);
  form.Show();
  ASSERT_NE(GiveFocus(view.KeywordBox()), nullptr);
  view.KeywordBox()->lineEdit()->selectAll();
  TypeOnFocus("a");
  PressOnFocus(Qt::Key_Return);
  QTableWidget* grid = view.Grid();
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->item(0, 3)->text(), "board");
  EXPECT_EQ(grid->item(0, 0)->text(), QString::fromUtf8("■"));
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("部品検索 - \"a\""));
  grid->horizontalHeader()->sectionClicked(3);
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QString::fromUtf8("部品名 ▲"));
  EXPECT_EQ(grid->item(0, 3)->text(), "Alpha");
  // A click selects the part in the run engine.
  grid->cellClicked(1, 3);
  EXPECT_EQ(sim.SelectedPart, b);
  sim.RunStarted = false;
}

// Ctrl+F in the keyword box closes the window, as it opened it.
TEST(FindObjView, CtrlFInTheKeywordBoxCloses) {
  TFindObjF form;
  TFindObjView view(form, nullptr);
  form.Show();
  ASSERT_NE(GiveFocus(view.KeywordBox()), nullptr);
  PressOnFocus(Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(form.Visible);
  EXPECT_TRUE(form.ClosedByKey);
}

}  // namespace
