/*
 * Shows TAddTableObjF, the create-table dialog's model, in a Qt dialog with a range grid, two
 * check boxes and one button per table kind. The model holds all state. The view copies the grid's
 * selection, section sizes and section moves into it, and redraws selection, headers, sizes and
 * caption from it. Grid positions are the model's minus one, so the model's position 0 has no grid
 * cell. syncing_ is set while the view writes to the grid, so the signals that this raises are not
 * sent back.
 */
#include "ui/tables/qt/AddTableObjView.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/tables/qt/GridHeaders.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TAddTableObjView::TAddTableObjView(TAddTableObjF& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  setMinimumSize(625, 425);
  auto* layout = new QVBoxLayout(this);
  auto* instruction = new QLabel(QString::fromUtf8(TAddTableObjF::kInstruction), this);
  instruction->setWordWrap(true);
  layout->addWidget(instruction);

  // One row and one column fewer than the model's grid, matching the shift by one.
  grid_ = new QTableWidget(TAddTableObjF::kGridRows - 1, TAddTableObjF::kGridColumns - 1, this);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  // Dragged sections go back at once and arrive at SectionMoved; sections can be sized down to 4
  // pixels, and syncing_ serves as the guard.
  KeepSectionOrder(*grid_, this, 4, syncing_,
                   [this](bool columns, int oldVisual, int newVisual) { SectionMoved(columns, oldVisual, newVisual); });
  layout->addWidget(grid_, 1);

  auto* boxes = new QHBoxLayout;
  input_ = new QCheckBox(QString::fromUtf8(TAddTableObjF::kInputEnableCaption), this);
  input_->setToolTip(QString::fromUtf8(TAddTableObjF::kInputEnableHint));
  min_ = new QCheckBox(QString::fromUtf8(TAddTableObjF::kMinLabelCaption), this);
  min_->setToolTip(QString::fromUtf8(TAddTableObjF::kMinLabelHint));
  boxes->addWidget(input_);
  boxes->addWidget(min_);
  boxes->addStretch();
  layout->addLayout(boxes);

  auto* row = new QHBoxLayout;
  for (const TAddTableObjF::TButtonFace& face : TAddTableObjF::Buttons()) {
    auto* button = new QPushButton(QString::fromUtf8(face.Caption), this);
    button->setToolTip(QString::fromUtf8(face.Hint));
    // Keeps the button from becoming the dialog's default when it gets focus.
    button->setAutoDefault(false);
    const TTableKindButton which = face.Button;
    // The click may make the model ask to close, so CloseIfAsked runs after it.
    connect(button, &QPushButton::clicked, this, [this, which] {
      dialog_.TableObjBtnClick(which);
      CloseIfAsked();
    });
    buttons_[which] = button;
    row->addWidget(button);
  }
  auto* cancel = new QPushButton(QString::fromUtf8(TAddTableObjF::kCancelCaption), this);
  cancel->setToolTip(QString::fromUtf8(TAddTableObjF::kCancelHint));
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, [this] {
    dialog_.CancelBtnClick();
    done(kModalCancel);
  });
  row->addWidget(cancel);
  layout->addLayout(row);

  input_->setChecked(dialog_.InputEnableChecked);
  min_->setChecked(dialog_.MinLabelChecked);
  // Toggles write straight into the model without a redraw.
  connect(input_, &QCheckBox::toggled, this, [this](bool on) { dialog_.InputEnableChecked = on; });
  connect(min_, &QCheckBox::toggled, this, [this](bool on) { dialog_.MinLabelChecked = on; });

  // FormShow runs before the Show calls, which read the model's sizes, selection and headers.
  dialog_.FormShow();
  ShowSizes();
  ShowSelection();
  ShowRange();
  // A click lets the model change the selection, so the selection is drawn back before the
  // headers.
  connect(grid_, &QTableWidget::cellClicked, this, [this] {
    if (syncing_) return;
    TakeSelection();
    dialog_.TableStrGridClick();
    ShowSelection();
    ShowRange();
  });
  // A selection change only refreshes the range and headers; the model's Selection is not drawn
  // back here.
  connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    TakeSelection();
    dialog_.RefreshRange();
    ShowRange();
  });
  for (const bool columns : {true, false}) {
    QHeaderView* header = columns ? grid_->horizontalHeader() : grid_->verticalHeader();
    std::vector<int>& sizes = columns ? dialog_.ColWidths : dialog_.RowHeights;
    // Sizes are stored by visual position plus one; a resize during syncing_ or outside the
    // vector's range is dropped.
    connect(header, &QHeaderView::sectionResized, this, [this, header, &sizes](int logical, int, int size) {
      const int at = header->visualIndex(logical) + 1;
      if (!syncing_ && at >= 1 && at < static_cast<int>(sizes.size())) sizes[static_cast<std::size_t>(at)] = size;
    });
  }
  grid_->installEventFilter(this);
  grid_->setFocus();
  // Places the dialog so the cursor sits horizontally centred, 40 pixels below its top edge.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 2, 40));
}

void TAddTableObjView::TakeSelection() {
  const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
  if (ranges.isEmpty()) return;
  // Takes the bounding rectangle of all selected ranges, in model positions. Example: rows 0 to 2
  // and columns 1 to 3 give Left 2, Top 1, Right 4, Bottom 3. With nothing selected, the model's
  // Selection stays as it was.
  TGridSelection s{ranges[0].leftColumn() + 1, ranges[0].topRow() + 1, ranges[0].rightColumn() + 1, ranges[0].bottomRow() + 1};
  for (const QTableWidgetSelectionRange& r : ranges) {
    s.Left = std::min(s.Left, r.leftColumn() + 1);
    s.Top = std::min(s.Top, r.topRow() + 1);
    s.Right = std::max(s.Right, r.rightColumn() + 1);
    s.Bottom = std::max(s.Bottom, r.bottomRow() + 1);
  }
  dialog_.Selection = s;
}

void TAddTableObjView::ShowSelection() {
  // syncing_ keeps itemSelectionChanged from writing the half-built selection back into the model.
  syncing_ = true;
  const TGridSelection& s = dialog_.Selection;
  // The far corner is where the keys go on from.
  grid_->setCurrentCell(s.Bottom - 1, s.Right - 1, QItemSelectionModel::NoUpdate);
  // NoUpdate above moves only the current cell; here the selection is replaced by the model's
  // rectangle.
  grid_->clearSelection();
  grid_->setRangeSelected(QTableWidgetSelectionRange(s.Top - 1, s.Left - 1, s.Bottom - 1, s.Right - 1), true);
  syncing_ = false;
}

void TAddTableObjView::ShowRange() {
  QStringList columns, rows;
  for (const std::string& h : dialog_.ColumnHeaders) columns << Text(h);
  for (const std::string& h : dialog_.RowHeaders) rows << Text(h);
  // Labels go by logical section; the plain dialog speaks of positions.
  QHeaderView* top = grid_->horizontalHeader();
  // Headers beyond the grid's column or row count are dropped.
  for (int v = 0; v < columns.size() && v < grid_->columnCount(); ++v)
    grid_->setHorizontalHeaderItem(top->logicalIndex(v), new QTableWidgetItem(columns[v]));
  QHeaderView* side = grid_->verticalHeader();
  for (int v = 0; v < rows.size() && v < grid_->rowCount(); ++v)
    grid_->setVerticalHeaderItem(side->logicalIndex(v), new QTableWidgetItem(rows[v]));
  setWindowTitle(Text(dialog_.Caption));
}

void TAddTableObjView::ShowSizes() {
  // syncing_ keeps the sectionResized signals raised here out of the model.
  syncing_ = true;
  QHeaderView* top = grid_->horizontalHeader();
  // Requires ColWidths and RowHeights to hold at least one entry more than the grid has columns
  // and rows; entry 0 has no section.
  for (int v = 0; v < grid_->columnCount(); ++v) top->resizeSection(top->logicalIndex(v), dialog_.ColWidths[static_cast<std::size_t>(v + 1)]);
  QHeaderView* side = grid_->verticalHeader();
  for (int v = 0; v < grid_->rowCount(); ++v) side->resizeSection(side->logicalIndex(v), dialog_.RowHeights[static_cast<std::size_t>(v + 1)]);
  syncing_ = false;
}

void TAddTableObjView::SectionMoved(bool columns, int oldVisual, int newVisual) {
  // The sizes move, as the plain dialog says.
  dialog_.TableStrGridMoved(columns, oldVisual + 1, newVisual + 1);
  // The grid kept its own order, so the moved data shows only once sizes and headers are drawn
  // again.
  ShowSizes();
  ShowRange();
}

bool TAddTableObjView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Return or Enter goes to the model as a carriage return. The event is consumed so the grid
      // does not handle it, and a selection the model may have moved is drawn back.
      dialog_.TableStrGridKeyPress('\r');
      ShowSelection();
      ShowRange();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAddTableObjView::CloseIfAsked() {
  // The result is OK only if the model made a part; a close request without one counts as cancel.
  if (dialog_.CloseRequested) done(dialog_.CreatedPart ? kModalOk : kModalCancel);
}

void RegisterAddTableView() { RegisterPanelView<TAddTableObjF, TAddTableObjView>(); }
