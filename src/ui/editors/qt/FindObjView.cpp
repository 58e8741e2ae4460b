/*
 * Runs the part-search tool window over TFindObjF: a keyword box with history, a search button and
 * a result table. Search hands the typed keyword to the form and runs its search, and Changed
 * copies the form's caption, history, keyword, column titles and cells into the widgets. While the
 * window is shown, a repeating 200 ms timer calls SelectedPartChanged. The constructor sets
 * form_.Window to this view and the destructor clears it, so the form can reach the view only
 * while it exists.
 */
#include "ui/editors/qt/FindObjView.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/FormPlacement.h"

namespace {

constexpr int kFollowInterval = 200;
// There is one width for each of the kFindColumnCount columns.
constexpr int kColumnWidths[kFindColumnCount] = {16, 96, 96, 96, 48, 96, 96};

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TFindObjView::TFindObjView(TFindObjF& form, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form) {
  setMinimumSize(340, 200);
  resize(560, 240);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout();
  keyword_ = new QComboBox(this);
  keyword_->setEditable(true);
  // With no completer and NoInsert, a typed keyword is never added to the items, so the drop-down
  // list always matches the form's History.
  keyword_->setCompleter(nullptr);
  keyword_->setInsertPolicy(QComboBox::NoInsert);
  keyword_->setMaxVisibleItems(24);
  keyword_->setMinimumWidth(255);
  keyword_->setToolTip(QString::fromUtf8(
      "検索ｷｰﾜｰﾄﾞ\n検索ｷｰﾜｰﾄﾞ文字列です。検索ﾎﾞﾀﾝかｴﾝﾀｰｷｰで検索します。部品選択時はﾃｷｽﾄか部品名が設定され、検索結果をｸﾘｯｸ時はｸﾘｯｸした文字列が設定されます"));
  auto* find = new QPushButton(QString::fromUtf8("検索"), this);
  QFont bold = find->font();
  bold.setBold(true);
  find->setFont(bold);
  find->setToolTip(QString::fromUtf8(
      "検索\nこのボタンを押すことで左側のｷｰﾜｰﾄﾞの文字列を含む部品を検索ます。ｷｰﾜｰﾄﾞが空の場合は全部品の一覧が表示されます。ｷｰﾜｰﾄﾞは直接入力だけでなく部品選択や検索結果のｸﾘｯｸでも設定可能です。"));
  top->addWidget(keyword_, 1);
  top->addWidget(find);
  layout->addLayout(top);
  grid_ = new QTableWidget(1, static_cast<int>(kFindColumnCount), this);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->horizontalHeader()->setSectionsClickable(true);
  grid_->setToolTip(QString::fromUtf8(
      "検索結果\n検索結果の一覧です。ｸﾘｯｸで部品の選択を行います。複数ﾍﾟｰｼﾞに同じ部品がある場合はｸﾘｯｸやｽﾍﾟｰｽｷｰで親のﾍﾟｰｼﾞが変わります。桁名ｸﾘｯｸで表示順が変わります。"));
  for (std::size_t i = 0; i < kFindColumnCount; ++i) grid_->setColumnWidth(static_cast<int>(i), kColumnWidths[i]);
  layout->addWidget(grid_, 1);

  connect(find, &QPushButton::clicked, this, &TFindObjView::Search);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    form_.TitleClick(column);
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // Clicks are ignored while Changed fills the table. Rows are passed starting at 1, so table
    // row 0 is form row 1.
    if (!filling_) form_.CellClick(row + 1, column);
  });
  timer_.setInterval(kFollowInterval);
  // The timer repeats rather than firing once, so the form is polled every 200 ms until HideWindow
  // or a close stops it.
  connect(&timer_, &QTimer::timeout, this, [this] { form_.SelectedPartChanged(); });
  grid_->installEventFilter(this);
  // The box keeps the focus for its line edit: its keys arrive at the box.
  keyword_->installEventFilter(this);
  form_.Window = this;
}

// Clearing Window first stops the form from calling a view that is being destroyed.
TFindObjView::~TFindObjView() {
  form_.Window = nullptr;
  grid_->removeEventFilter(this);
  keyword_->removeEventFilter(this);
}

void TFindObjView::Search() {
  form_.KeywordText = keyword_->currentText().toStdString();
  form_.FindExecBtnClick();
}

// The window is placed near the cursor before it is shown, and then brought forward with focus on
// the keyword. The polling starts last.
void TFindObjView::ShowWindow() {
  PlaceFormNearCursor(*this);
  show();
  raise();
  activateWindow();
  keyword_->setFocus();
  timer_.start();
}

void TFindObjView::HideWindow() {
  timer_.stop();
  hide();
}

void TFindObjView::closeEvent(QCloseEvent* event) {
  // A close by the title bar tells the form the window is no longer visible and stops the polling.
  form_.Visible = false;
  timer_.stop();
  QWidget::closeEvent(event);
}

void TFindObjView::Changed() {
  filling_ = true;
  setWindowTitle(Text(form_.Caption));
  QStringList history;
  for (const std::string& entry : form_.History) history << Text(entry);
  QStringList shown;
  for (int i = 0; i < keyword_->count(); ++i) shown << keyword_->itemText(i);
  // The items are replaced only when the history differs, since clearing the box would also reset
  // the keyword being typed.
  if (shown != history) {
    keyword_->clear();
    keyword_->addItems(history);
  }
  // The edit text is set only when it differs, which keeps the cursor in place while the user
  // types.
  if (keyword_->currentText() != Text(form_.KeywordText)) keyword_->setEditText(Text(form_.KeywordText));
  for (std::size_t c = 0; c < kFindColumnCount; ++c)
    grid_->setHorizontalHeaderItem(static_cast<int>(c), new QTableWidgetItem(Text(form_.Titles[c])));
  grid_->setRowCount(static_cast<int>(form_.Cells.size()));
  for (std::size_t r = 0; r < form_.Cells.size(); ++r)
    for (std::size_t c = 0; c < kFindColumnCount; ++c) {
      const QString text = Text(form_.Cells[r][c]);
      QTableWidgetItem* item = grid_->item(static_cast<int>(r), static_cast<int>(c));
      // Items are created only for new cells, and existing items change only when their text
      // differs. Rows past Cells.size() are dropped by setRowCount.
      if (!item)
        grid_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  // MarkedRow counts from 1, and 0 means no row is marked; for example MarkedRow 3 centres table
  // row 2.
  if (form_.MarkedRow > 0) grid_->scrollToItem(grid_->item(form_.MarkedRow - 1, 0), QAbstractItemView::PositionAtCenter);
  filling_ = false;
}

bool TFindObjView::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled; other events pass on unchanged.
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Ctrl+F hides the window from either the keyword box or the table, and ClosedByKey tells the
  // form how it was hidden.
  if (key->key() == Qt::Key_F && (key->modifiers() & Qt::ControlModifier)) {
    form_.ClosedByKey = true;
    form_.Hide();
    return true;
  }
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == keyword_ && enter) {
    Search();
    return true;
  }
  if (watched == grid_) {
    if (enter) {
      Search();
      return true;
    }
    if (key->key() == Qt::Key_Space) {
      // Space acts like a click on the current cell. With no current cell, currentRow is -1, so
      // row 0 is passed.
      form_.CellClick(grid_->currentRow() + 1, grid_->currentColumn());
      return true;
    }
  }
  return false;
}
