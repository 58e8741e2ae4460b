// The table data editor's window: typing and leaving a cell reach the part,
// the counts, Enter and the pop-up rules show in the grid, the quick chart
// buttons, and closing reports one replacement.

#include "ui/tables/qt/TableEditView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <iterator>

#include "platform/ModalResult.h"
#include "support/qt/FocusKeys.h"
#include "script/RunSelection.h"
#include "ui/TableDialogFixture.h"

namespace {

class TableEditView : public TableDialogTest {
 protected:
  TObj* MakeTable(int columns, int rows, std::vector<std::string> cells) {
    TObj* holder = Holder(1024, 768);
    TObj* part = new TObj(holder, "T", kKindTable, 0);
    Table(part).SetTableSize(columns, rows, false);
    Table(part).Cells = std::move(cells);
    SelectPart(part);
    return part;
  }
  static QString Shown(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
  }
};

TEST_F(TableEditView, TypedCellsReachThePartWhenLeftAndCountsReflowTheGrid) {
  TObj* part = MakeTable(2, 3, {"a", "b", "c", "d", "e", "f"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  view.show();
  QTableWidget* grid = view.Grid();
  EXPECT_EQ(view.windowTitle(), QString::fromUtf8("表ｸﾞﾗﾌ - T [2][3]:6"));
  EXPECT_EQ(grid->columnCount(), 2);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("D1"));
  EXPECT_EQ(Shown(grid, 2, 1), QStringLiteral("f"));

  grid->setCurrentCell(0, 0);
  grid->item(0, 0)->setText(QStringLiteral("typed"));
  EXPECT_EQ(Table(part).Cells[0], "a");
  grid->setCurrentCell(1, 0);
  EXPECT_EQ(Table(part).Cells[0], "typed");

  ASSERT_NE(GiveFocus(view.RowCount()), nullptr);
  view.RowCount()->selectAll();
  TypeOnFocus("2");
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(Table(part).RowCount, 2);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(Shown(grid, 0, 1), QStringLiteral("c"));
  // The arrows step through the editor.
  view.ColCount()->stepUp();
  EXPECT_EQ(Table(part).ColCount, 3);
  EXPECT_EQ(grid->columnCount(), 3);

  ASSERT_EQ(GiveFocus(grid), grid);
  grid->setCurrentCell(1, 2);
  PressOnFocus(Qt::Key_Return);
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_EQ(grid->currentColumn(), 2);

  view.PickFill(TFillRule::ZeroToN);
  EXPECT_EQ(Shown(grid, 1, 1), QStringLiteral("4"));
  EXPECT_EQ(Table(part).Cells[3], "4");

  QTest::mouseClick(view.CloseButton(), Qt::LeftButton);
  EXPECT_EQ(view.result(), kModalOk);
  editor.FormHide();
  ASSERT_EQ(hub.Replacements.size(), 1u);
  EXPECT_EQ(hub.Replacements[0].New, part);
}

// The Qt warnings printed while a test runs.
class TQtWarnings {
 public:
  TQtWarnings() {
    Caught().clear();
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg) Caught() << text;
    });
  }
  ~TQtWarnings() { qInstallMessageHandler(previous_); }
  static QStringList& Caught() {
    static QStringList caught;
    return caught;
  }

 private:
  QtMessageHandler previous_;
};

// Typing opens the cell's line editor; Enter there carries the text into the
// part and moves on, the next Enter does not put the part's old text back
// into the cell left before, and Qt has nothing to warn about.
TEST_F(TableEditView, EnterAfterTypingWritesEachTypedCellIntoThePart) {
  TObj* part = MakeTable(2, 3, {"", "", "", "", "", ""});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  QTableWidget* grid = view.Grid();
  ASSERT_EQ(GiveFocus(grid), grid);
  grid->setCurrentCell(0, 0);
  const TQtWarnings warnings;
  const char* typed[] = {"30", "50", "20", "80"};
  for (std::size_t n = 0; n < std::size(typed); ++n) {
    SCOPED_TRACE(typed[n]);
    TypeOnFocus(QString::fromLatin1(typed[n]));
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << "no cell editor opened";
    PressOnFocus(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Table(part).Cells.at(n) == typed[n]; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grid; }, 5000));
    EXPECT_TRUE(view.isVisible());
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"30", "50", "20", "80", "", ""}));
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Shown(grid, n % 3, n / 3), QString::fromLatin1(typed[n]));
  EXPECT_EQ(grid->currentRow(), 1);
  EXPECT_EQ(grid->currentColumn(), 1);
  EXPECT_EQ(TQtWarnings::Caught(), QStringList());

  // A cell still being typed when the editor closes is kept as well.
  TypeOnFocus(QStringLiteral("7"));
  QTest::mouseClick(view.CloseButton(), Qt::LeftButton);
  EXPECT_EQ(Table(part).Cells.at(4), "7");
  editor.FormHide();
  EXPECT_EQ(hub.Replacements.size(), 1u);
}

TEST_F(TableEditView, AQuickGraphButtonMakesTheLimitTablesAndAMovedColumnTakesItsData) {
  TObj* part = MakeTable(2, 2, {"1", "2", "30", "4"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  view.show();
  view.Grid()->horizontalHeader()->moveSection(0, 1);
  EXPECT_EQ(Table(part).Cells, (std::vector<std::string>{"30", "4", "1", "2"}));
  EXPECT_EQ(Shown(view.Grid(), 0, 0), QStringLiteral("30"));
  QTest::mouseClick(view.ChartButton(TQuickChart::Bar), Qt::LeftButton);
  EXPECT_EQ(Table(part).DispItems.at(0).Kind(), TDisplayKind::Bar);
  ASSERT_NE(Child(part, "Max"), nullptr);
  EXPECT_EQ(Table(Child(part, "Max")).Cells.at(0), "30");
}

TEST_F(TableEditView, ThePictureButtonsShowOurArtAndAreNamedByWhatTheyDo) {
  MakeTable(1, 1, {"1"});
  TTableEditF editor(nullptr);
  editor.FormShow();
  TTableEditView view(editor, nullptr);
  QStringList tips;
  for (const QPushButton* button : view.findChildren<QPushButton*>()) {
    if (!button->text().isEmpty()) continue;
    tips << button->toolTip();
    // A picture that did not load would leave an empty button.
    EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << button->toolTip().toStdString();
  }
  EXPECT_EQ(tips, (QStringList{"表ｸﾞﾗﾌ設定", "表データを開く", "表データを保存", "表", "折れ線", "棒ｸﾞﾗﾌ"}));
  editor.FormHide();
}

}  // namespace
