/*
 * Builds the table data editor's dialog and keeps it in step with the plain editor: each button,
 * count arrow, menu pick, section move or Enter calls an editor method, then ShowEditor redraws
 * every widget from what the editor holds. Editor indexes start at 1 (index 0 is the header row
 * and column), so view cell (row r, column c) is editor cell (c + 1, r + 1), column first. While
 * showing_ is set, the signals raised by ShowEditor's own writes are not fed back to the editor.
 * Typed text reaches the editor through cellChanged, and ApplyGrid runs when the grid loses focus,
 * a header drag ends, the window is left or the dialog closes.
 */
#include "ui/tables/qt/TableEditView.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/tables/qt/GridHeaders.h"
#include "ui/tables/qt/TableButtonArt.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// A count edit whose arrows go through the editor, which holds them to
// their own range (the rows' arrows stop short of what may be typed).
class TCountSpin : public QSpinBox {
 public:
  // The box never steps its own value: stepBy hands the step count to the callback, which lets the
  // editor apply it and then redraws, so the shown value is whatever the editor settled on.
  TCountSpin(QWidget* parent, std::function<void(int)> arrow) : QSpinBox(parent), arrow_(std::move(arrow)) {}
  void stepBy(int steps) override { arrow_(steps); }

 private:
  std::function<void(int)> arrow_;
};

struct TFillEntry {
  const char* Caption;
  TFillRule Rule;
};
constexpr TFillEntry kFillEntries[] = {
    {"全ﾃﾞｰﾀｸをﾘｱ(&C)", TFillRule::Clear},
    {"0～99の乱数を設定(&R)", TFillRule::Random},
    {"0～N-1の値を設定(&0)", TFillRule::ZeroToN},
    {"1～Nの値を設定(&1)", TFillRule::OneToN},
    {"-N/2～N/2の値を設定(&2)", TFillRule::Centred},
};

}  // namespace

TTableEditView::TTableEditView(TTableEditF& editor, QWidget* owner) : QDialog(owner), editor_(editor) {
  // Kept above other windows, with only a close button in its title bar.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  setMinimumSize(500, 200);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* config = new QPushButton(this);
  ShowAsPicture(*config, "settings", "表ｸﾞﾗﾌ設定");
  connect(config, &QPushButton::clicked, this, [this] {
    editor_.ConfigBtnClick();
    ShowEditor();
  });
  bar->addWidget(config);
  auto* read = new QPushButton(this);
  ShowAsPicture(*read, "read", "表データを開く");
  auto* write = new QPushButton(this);
  ShowAsPicture(*write, "write", "表データを保存");
  connect(read, &QPushButton::clicked, this, [this] {
    editor_.ReadBtnClick();
    ShowEditor();
  });
  connect(write, &QPushButton::clicked, this, [this] {
    editor_.WriteBtnClick();
    ShowEditor();
  });
  bar->addWidget(read);
  bar->addWidget(write);
  struct TChartFace {
    TQuickChart Chart;
    const char* Art;
    const char* Tip;
  };
  constexpr TChartFace charts[] = {
      {TQuickChart::Table, "kind0", "表"}, {TQuickChart::Line, "kind1", "折れ線"}, {TQuickChart::Bar, "kind3", "棒ｸﾞﾗﾌ"}};
  for (const auto& [chart, art, tip] : charts) {
    auto* button = new QPushButton(this);
    ShowAsPicture(*button, art, tip);
    const TQuickChart which = chart;
    connect(button, &QPushButton::clicked, this, [this, which] {
      editor_.ChartTypeBtnClick(which);
      ShowEditor();
    });
    // ChartButton looks buttons up by chart kind with at(), so only these three kinds can be asked
    // for.
    charts_[chart] = button;
    bar->addWidget(button);
  }
  // Both boxes take values from 1 up to the editor's maximum; ShowEditor clamps to the same range.
  colCount_ = AddCount(*bar, "列数", true, TTableEditF::kMaxColumns);
  rowCount_ = AddCount(*bar, "行数", false, TTableEditF::kMaxRows);
  bar->addStretch();
  close_ = new QPushButton(Text("閉じる"), this);
  // Enter belongs to the grid and the counts: no button is pressed by it.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  connect(close_, &QPushButton::clicked, this, [this] {
    editor_.CloseBtnClick();
    done(kModalOk);
  });
  bar->addWidget(close_);
  layout->addLayout(bar);

  grid_ = new QTableWidget(this);
  grid_->setToolTip(Text(TTableEditF::kGridHint));
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  KeepSectionOrder(*grid_, this, 2, showing_,
                   [this](bool columns, int oldVisual, int newVisual) { SectionMoved(columns, oldVisual, newVisual); });
  layout->addWidget(grid_, 1);
  connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (showing_) return;
    const QTableWidgetItem* item = grid_->item(row, column);
    // The view's zero-based (row, column) becomes the editor's (column + 1, row + 1): view row 0,
    // column 2 goes to editor column 3, row 1. A cell without an item is stored as an empty
    // string.
    editor_.Grid.SetCell(column + 1, row + 1, item ? item->text().toStdString() : std::string());
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    // A row or column of -1 means no current cell, as done() sets before closing; nothing is
    // selected in the editor then. The title is refreshed after the editor has handled the
    // selection.
    if (showing_ || row < 0 || column < 0) return;
    editor_.StringGridSelectCell(column + 1, row + 1);
    setWindowTitle(QString::fromStdString(editor_.Caption));
  });
  for (const bool columns : {true, false}) {
    QHeaderView* header = columns ? grid_->horizontalHeader() : grid_->verticalHeader();
    // The header viewports are watched so that a released mouse button on them triggers ApplyGrid
    // in eventFilter.
    header->viewport()->installEventFilter(this);
    std::vector<int>& sizes = columns ? editor_.Grid.ColWidths : editor_.Grid.RowHeights;
    // Section sizes go into the editor's vectors at logical + 1, since entry 0 belongs to the
    // header; a section past the end of the vector, or a resize made by ShowEditor itself, is not
    // written.
    connect(header, &QHeaderView::sectionResized, this, [this, &sizes](int logical, int, int size) {
      const std::size_t at = static_cast<std::size_t>(logical) + 1;
      if (!showing_ && at < sizes.size()) sizes[at] = size;
    });
  }
  connect(grid_, &QWidget::customContextMenuRequested, this, &TTableEditView::PopupMenu);
  // The view has taken the typed text and let its line editor go by now.
  connect(grid_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
    // Only an Enter held back by eventFilter is acted on; any other closed line editor is ignored
    // here.
    if (!enterAfterTyping_) return;
    enterAfterTyping_ = false;
    editor_.StringGridKeyPress('\r');
    ShowEditor();
  });
  grid_->installEventFilter(this);

  // Uses the editor's stored size, but never less than the 500 by 200 minimum.
  resize(std::max(editor_.Width, 500), std::max(editor_.Height, 200));
  // The frame is placed half its width left of the cursor and 40 pixels above it.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 2, 40));
  ShowEditor();
  grid_->setFocus();
}

void TTableEditView::ShowEditor() {
  showing_ = true;
  const TEditGrid& g = editor_.Grid;
  setWindowTitle(QString::fromStdString(editor_.Caption));
  grid_->setVisible(editor_.GridVisible);
  // Counts come from the editor's text: atoi gives 0 for text that is not a number, which the
  // clamp turns into 1.
  rowCount_->setValue(std::clamp(std::atoi(editor_.RowCountText.c_str()), 1, TTableEditF::kMaxRows));
  colCount_->setValue(std::clamp(std::atoi(editor_.ColCountText.c_str()), 1, TTableEditF::kMaxColumns));
  grid_->setColumnCount(g.Cols() - 1);
  grid_->setRowCount(g.Rows() - 1);
  QStringList columns, rows;
  for (int c = 1; c < g.Cols(); ++c) {
    // Headers are numbered from zero (D0, D1, ... and " 0", " 1", ...) although the editor's data
    // starts at index 1.
    columns << QStringLiteral("D%1").arg(c - 1);
    grid_->horizontalHeader()->resizeSection(c - 1, g.ColWidths[static_cast<std::size_t>(c)]);
  }
  for (int r = 1; r < g.Rows(); ++r) {
    rows << QStringLiteral(" %1").arg(r - 1);
    grid_->verticalHeader()->resizeSection(r - 1, g.RowHeights[static_cast<std::size_t>(r)]);
  }
  grid_->setHorizontalHeaderLabels(columns);
  grid_->setVerticalHeaderLabels(rows);
  for (int c = 1; c < g.Cols(); ++c) {
    for (int r = 1; r < g.Rows(); ++r) {
      const QString text = QString::fromStdString(g.Cell(c, r));
      QTableWidgetItem* item = grid_->item(r - 1, c - 1);
      // Existing items are kept and only their changed text is rewritten.
      if (!item)
        grid_->setItem(r - 1, c - 1, new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  }
  // Set while showing_ is still true, so currentCellChanged does not report it back to the editor.
  grid_->setCurrentCell(g.Row - 1, g.Col - 1);
  showing_ = false;
}

void TTableEditView::TakeTypedCell() {
  const QModelIndex at = grid_->currentIndex();
  // An index widget on the current cell means its line editor is open; with none open there is
  // nothing to take.
  QWidget* typing = at.isValid() ? grid_->indexWidget(at) : nullptr;
  if (!typing) return;
  // Through cellChanged into the editor's grid, as a finished edit goes.
  grid_->itemDelegateForIndex(at)->setModelData(typing, grid_->model(), at);
}

QSpinBox* TTableEditView::AddCount(QBoxLayout& bar, const char* label, bool columns, int most) {
  bar.addWidget(new QLabel(Text(label), this));
  auto* count = new TCountSpin(this, [this, columns](int steps) {
    editor_.CountArrow(columns, steps);
    ShowEditor();
  });
  count->setRange(1, most);
  bar.addWidget(count);
  // editingFinished comes on Enter or when the box loses focus.
  connect(count, &QSpinBox::editingFinished, this, [this, columns] { CountCommitted(columns); });
  return count;
}

void TTableEditView::CountCommitted(bool columns) {
  if (showing_) return;
  // The box's text, not its value, is handed over, so the editor judges what was typed.
  editor_.CountEditExit(columns, (columns ? colCount_ : rowCount_)->text().toStdString());
  ShowEditor();
}

void TTableEditView::SectionMoved(bool columns, int oldVisual, int newVisual) {
  // The editor moves the data and the size.
  editor_.StringGridMoved(columns, oldVisual + 1, newVisual + 1);
  ShowEditor();
}

void TTableEditView::PickFill(TFillRule rule) {
  editor_.Fill(rule);
  ShowEditor();
}

void TTableEditView::PickSizeReset() {
  editor_.ResetRowColSize();
  ShowEditor();
}

void TTableEditView::PopupMenu(const QPoint& at) {
  QMenu menu(this);
  for (const TFillEntry& entry : kFillEntries) {
    const TFillRule rule = entry.Rule;
    // Each action captures its rule by value; the menu is built anew on every request.
    menu.addAction(Text(entry.Caption), this, [this, rule] { PickFill(rule); });
  }
  menu.addSeparator();
  menu.addAction(Text("幅と高さを初期化(&I)"), this, [this] { PickSizeReset(); });
  // exec blocks until an entry is picked or the menu is dismissed; the point arrives in viewport
  // coordinates.
  menu.exec(grid_->viewport()->mapToGlobal(at));
}

bool TTableEditView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in a cell being typed reaches the grid before the cell's line
      // editor has handed its text over and closed (that is queued): the
      // move waits for the close, or it would close the line editor under
      // the queued hand-over.
      if (grid_->currentIndex().isValid() && grid_->indexWidget(grid_->currentIndex())) {
        enterAfterTyping_ = true;
      } else {
        editor_.StringGridKeyPress('\r');
        ShowEditor();
      }
      // Enter is consumed on both paths so the grid does not also handle it.
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease && watched != grid_) {
    // A size dragged on a header is written when the button is let go.
    editor_.ApplyGrid();
    setWindowTitle(QString::fromStdString(editor_.Caption));
  }
  // Leaving the grid writes what it holds into the part.
  if (watched == grid_ && event->type() == QEvent::FocusOut) editor_.ApplyGrid();
  return QDialog::eventFilter(watched, event);
}

void TTableEditView::changeEvent(QEvent* event) {
  // When the window is left, a count with focus is committed first, then any typed cell, then the
  // grid is written, so no edit stays behind in a widget.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    if (colCount_->hasFocus()) CountCommitted(true);
    if (rowCount_->hasFocus()) CountCommitted(false);
    TakeTypedCell();
    editor_.ApplyGrid();
  }
  QDialog::changeEvent(event);
}

void TTableEditView::done(int result) {
  // A cell being typed is taken before the editor closes.
  TakeTypedCell();
  // Clearing the current cell raises currentCellChanged with -1, which the handler ignores.
  grid_->setCurrentCell(-1, -1);
  editor_.ApplyGrid();
  // The size is kept in the editor; the constructor opens the next dialog at it.
  editor_.Width = width();
  editor_.Height = height();
  QDialog::done(result);
}

void RegisterTableEditView() { RegisterPanelView<TTableEditF, TTableEditView>(); }
