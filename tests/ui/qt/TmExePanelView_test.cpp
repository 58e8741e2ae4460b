/*
 * Drives the Qt view of the pen and eraser panel through real clicks and keys, then checks what
 * the panel holds once ShowModal returns. Each test loads the panel's fields with Fill and queues
 * a callback with WhenModalOpens. That callback inspects and operates the view while the modal
 * loop runs, so the assertions after ShowModal see only the committed or restored state. SetUp
 * registers the panel views and TearDown removes this panel's view again, so no test inherits
 * another's registration.
 */
#include "ui/panels/qt/TmExePanelView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtDesktop.h"
#include "support/qt/WhenModalOpens.h"
#include "ui/panels/TmExePanel.h"

namespace {

class PanelView : public testing::Test {
 protected:
  void SetUp() override { RegisterPanelsViews(); }
  // Registering nullptr for the panel's type undoes the SetUp registration for this panel.
  void TearDown() override { RegisterPanelView(typeid(TTmExePanelF), nullptr); }

  // Clearing the choice first means each check on Choice reflects only the clicks made in this
  // test.
  void Fill(std::int32_t mode, std::int32_t kind, std::int32_t size, std::int32_t options, std::int32_t colour) {
    panel.ClearChoice();
    panel.Mode = mode;
    panel.PenKind = kind;
    panel.PenSize = size;
    panel.PenOptions = options;
    panel.Colour = colour;
  }
  // Centre of a cell in an 8-wide grid of 32-pixel cells: cell 63 is column 7, row 7, giving (239,
  // 239).
  static QPoint CellCentre(int cell) { return {cell % 8 * 32 + 15, cell / 8 * 32 + 15}; }
  // The glyph's ink in a button's picture.
  static int InkOf(const QToolButton* button) {
    // Counts the pixels that are more than half opaque in the icon drawn at the button's own icon
    // size, so a bigger glyph gives a bigger count.
    const QImage image = button->icon().pixmap(button->iconSize()).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
    return ink;
  }

  TQtDesktop desktop;
  TTmExePanelF panel;
};

TEST_F(PanelView, ThePenPageShowsTheSlotAndAColourClickCommits) {
  // PenKind counts from 1 while KindButton counts from 0, so kind 1 checks KindButton(0); PenSize
  // picks SizeButton by the same number.
  Fill(TTmExePanelF::kPenMode, 1, 2, 1, 0x0000FF);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    EXPECT_EQ(view.windowTitle(), "ペン・バケツ");
    EXPECT_TRUE(view.PenPage()->isVisible());
    EXPECT_FALSE(view.ErasePage()->isVisible());
    EXPECT_EQ(view.size(), view.PenPage()->size());
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view.KindButton(0)->isChecked());
    EXPECT_TRUE(view.SizeButton(2)->isChecked());
    EXPECT_EQ(view.SizeCaption()->text(), "サイズ");
    EXPECT_TRUE(view.OptionButton()->isVisible());
    EXPECT_EQ(view.OptionButton()->text(), "筆圧");
    EXPECT_TRUE(view.OptionButton()->font().bold());
    // Red sits in row 3 of the first column.
    EXPECT_EQ(view.ColourMarker()->pos(), QPoint(TTmExePanelF::kGridLeft + 6, 3 * 32 + 14));
    // The size glyphs grow with the size.
    for (int i = 1; i < 8; ++i) EXPECT_GT(InkOf(view.SizeButton(i)), InkOf(view.SizeButton(i - 1))) << i;

    // Kind and size clicks change the page without closing it; the test then clicks the colour
    // cell, which ends the modal loop.
    QTest::mouseClick(view.KindButton(1), Qt::LeftButton);
    EXPECT_TRUE(view.KindButton(1)->isChecked());
    EXPECT_FALSE(view.KindButton(0)->isChecked());
    EXPECT_FALSE(view.OptionButton()->isVisible());
    QTest::mouseClick(view.SizeButton(4), Qt::LeftButton);
    EXPECT_TRUE(view.SizeButton(4)->isChecked());
    EXPECT_FALSE(view.SizeButton(2)->isChecked());
    EXPECT_TRUE(view.isVisible());
    QTest::mouseClick(view.ColourGrid(), Qt::LeftButton, {}, CellCentre(63));
  });
  // The click on KindButton(1) stored kind 2, and the last colour cell set both Colour and Choice
  // to 0xFFFFFF.
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(panel.PenKind, 2);
  EXPECT_EQ(panel.PenSize, 4);
  EXPECT_EQ(panel.Colour, 0xFFFFFF);
  EXPECT_EQ(panel.Choice, 0xFFFFFF);
}

TEST_F(PanelView, ConnectorModeShowsArrowsAndEscapeRestores) {
  Fill(TTmExePanelF::kPenMode, 6, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    EXPECT_EQ(view.SizeCaption()->text(), "形状");
    const int lineInk = InkOf(view.SizeButton(2));
    // Kind 6 is already set, and clicking its button, KindButton(5), leaves the option button
    // checked with the connector caption.
    QTest::mouseClick(view.KindButton(5), Qt::LeftButton);
    EXPECT_TRUE(view.OptionButton()->isChecked());
    EXPECT_EQ(view.OptionButton()->text(), "ｺﾈｸﾀ");
    // The arrows take the place of the shapes on sizes 2 to 5 only.
    EXPECT_NE(InkOf(view.SizeButton(2)), lineInk);
    EXPECT_FALSE(view.SizeButton(2)->icon().isNull());
    QTest::mouseClick(view.SizeButton(5), Qt::LeftButton);
    QTest::keyClick(&view, Qt::Key_Escape);
  });
  // Escape still returns kModalOk, but it puts back the kind, size and options held before the
  // clicks and leaves Choice at -1.
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(panel.PenKind, 6);
  EXPECT_EQ(panel.PenSize, 3);
  EXPECT_EQ(panel.PenOptions, 0);
  EXPECT_EQ(panel.Choice, -1);
}

TEST_F(PanelView, TheEraserPageShowsTheStatesAndAClearButtonChooses) {
  Fill(TTmExePanelF::kEraserMode, 1, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    EXPECT_EQ(view.windowTitle(), "消しゴム");
    EXPECT_TRUE(view.ErasePage()->isVisible());
    EXPECT_FALSE(view.PenPage()->isVisible());
    EXPECT_TRUE(view.EraseSizeButton(3)->isChecked());
    EXPECT_FALSE(view.EraseSizeButton(4)->isChecked());
    // No engine: nothing drawn, nothing to undo; the page can always be cleared.
    EXPECT_FALSE(view.ClearButton(0)->isEnabled());
    EXPECT_TRUE(view.ClearButton(1)->isEnabled());
    EXPECT_FALSE(view.ClearButton(4)->isEnabled());
    EXPECT_EQ(view.ClearButton(1)->text(), "ページをクリア");
    EXPECT_FALSE(view.ClearButton(1)->icon().isNull());
    EXPECT_EQ(view.focusWidget(), view.CancelButton());
    // The page-clear button is ClearButton(1), and clicking it sets Choice to 3.
    QTest::mouseClick(view.ClearButton(1), Qt::LeftButton);
  });
  panel.ShowModal();
  EXPECT_EQ(panel.Choice, 3);
}

TEST_F(PanelView, AClearButtonDraggedOffActsOnlyWhenLetGoInsideTheWindow) {
  Fill(TTmExePanelF::kEraserMode, 1, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    QPushButton* page = view.ClearButton(1);
    // A press on the clear button followed by a release elsewhere still counts when the release
    // lands over the cancel button. It does not count when the release is 500 pixels above the
    // button, outside the window.
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(10, 10));
    // Over the cancel button, still inside the window.
    QTest::mouseRelease(page, Qt::LeftButton, {}, page->mapFrom(&view, view.CancelButton()->geometry().center()));
  });
  panel.ShowModal();
  EXPECT_EQ(panel.Choice, 3);

  Fill(TTmExePanelF::kEraserMode, 1, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    QPushButton* page = view.ClearButton(1);
    QTest::mousePress(page, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(10, -500));
  });
  panel.ShowModal();
  EXPECT_EQ(panel.Choice, -1);
}

TEST_F(PanelView, KeysReachTheBoardFirstAndEscapeStillCancels) {
  TMainForRunF main;
  main.SetRunActive(true);
  // On the file-list board F1 asks for help.
  main.SetListBoardMode(true);
  Fill(TTmExePanelF::kEraserMode, 1, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>([](TTmExePanelView& view) {
    // F1 goes to the file-list board, which queues one ShowHelp command on the main form while the
    // panel stays open; Escape then closes the panel as a cancel.
    QTest::keyClick(&view, Qt::Key_F1);
    EXPECT_TRUE(view.isVisible());
    QTest::keyClick(&view, Qt::Key_Escape);
  });
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(panel.Choice, -1);
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::ShowHelp);
}

TEST_F(PanelView, AnEraserSizeCloses) {
  Fill(TTmExePanelF::kEraserMode, 1, 3, 0, 0);
  WhenModalOpens<TTmExePanelView>(
      [](TTmExePanelView& view) { QTest::mouseClick(view.EraseSizeButton(8), Qt::LeftButton); });
  EXPECT_EQ(panel.ShowModal(), kModalOk);
  EXPECT_EQ(panel.PenSize, 8);
  EXPECT_EQ(panel.Choice, -1);
}

}  // namespace
