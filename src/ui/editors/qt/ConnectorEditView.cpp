/*
 * Runs the connector editor's window over TConnectorEditF, made of a preview, the connector list,
 * four combo boxes and three buttons. Each user action calls one editor handler, and ShowFields
 * then copies the editor's caption, lines, selection, box contents and enabled flags back into the
 * widgets. Typed values reach the editor only through TakeBoxes followed by ApplyEdits. showing_
 * is true while ShowFields fills the widgets, so the changes it causes are not taken back as
 * edits.
 */
#include "ui/editors/qt/ConnectorEditView.h"

#include <functional>

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/editors/ConnectorEditF.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The part with its connectors; a selected connector is dragged here.
class TConnectorPreview : public QWidget {
 public:
  TConnectorPreview(TConnectorEditF& editor, QWidget* parent, std::function<void()> changed)
      : QWidget(parent), editor_(editor), changed_(std::move(changed)) {
    // The widget is fixed to the editor's preview size, and the picture is drawn at 0,0 without
    // scaling.
    setFixedSize(TConnectorEditF::kPreviewWidth, TConnectorEditF::kPreviewHeight);
    setCursor(Qt::SizeAllCursor);
    setToolTip(QString::fromUtf8(
        "ｺﾈｸﾀ表示\nｺﾈｸﾀ一覧でｺﾈｸﾀ選択時にはｺﾈｸﾀ位置を中心に表示した表示になりﾄﾞﾗｯｸﾞで移動してｺﾈｸﾀ位置を調整することが出来ます。"));
  }

 protected:
  // When the editor has no preview, the widget is left unpainted.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (editor_.Preview) painter.drawImage(0, 0, QImageOfPicture(*editor_.Preview));
  }
  // Only a left press starts a drag. changed_ refreshes the whole window, so the position box
  // follows the press.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    editor_.PreviewMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    changed_();
  }
  // Without mouse tracking, Qt delivers moves only while a button is held, so each move here
  // continues a press.
  void mouseMoveEvent(QMouseEvent* event) override {
    editor_.PreviewMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    changed_();
  }
  // A release only ends the drag in the editor; the fields were already refreshed by the last
  // move.
  void mouseReleaseEvent(QMouseEvent*) override { editor_.PreviewMouseUp(); }

 private:
  TConnectorEditF& editor_;
  std::function<void()> changed_;
};

TConnectorEditView::TConnectorEditView(TConnectorEditF& editor, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      editor_(editor) {
  // A fixed font at 16 pixels is set on the dialog, so every child widget inherits it.
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(16);
  setFont(font);
  setWindowTitle(Q(editor_.Caption));
  auto* layout = new QVBoxLayout(this);
  // The preview's callback is ShowFields, so each press or drag shows the editor's new position at
  // once.
  preview_ = new TConnectorPreview(editor_, this, [this] { ShowFields(); });
  layout->addWidget(preview_);
  list_ = new QListWidget(this);
  list_->setToolTip(QString::fromUtf8("コネクタ一覧\n部品のｺﾈｸﾀ一覧です。選択して編集や削除が出来ます。選択中をｸﾘｯｸすることで選択解除になります。"));
  layout->addWidget(list_, 1);
  auto* boxes = new QGridLayout();
  auto editable = [this](const char* hint) {
    auto* box = new QComboBox(this);
    box->setEditable(true);
    box->setToolTip(QString::fromUtf8(hint));
    // The box keeps the focus for its line edit: its keys and focus changes
    // arrive at the box itself.
    box->installEventFilter(this);
    return box;
  };
  position_ = editable("位置(X,Y)\nｺﾈｸﾀの部品上の位置です。値を入力して編集出来ます。XとYの値の間には,(ｶﾝﾏ)を入れて下さい。");
  size_ = editable("ｻｲｽﾞ\nｺﾈｸﾀのｻｲｽﾞ(半径)です。ｺﾈｸﾀｻｲｽﾞは部品を拡大しても変化しません。値を入力して編集出来ます。");
  // These are preset sizes; because the box is editable, any other value can still be typed.
  for (const char* item : {"2", "5", "10", "20", "30", "40", "50"}) size_->addItem(item);
  kind_ = new QComboBox(this);
  for (const char* item : TConnectorEditF::kKindItems) kind_->addItem(QString::fromUtf8(item));
  variable_ = new QComboBox(this);
  variable_->setToolTip(QString::fromUtf8("変数割当\nｺﾈｸﾀに変数を割り当てて接続することで値の共有が出来ます。"));
  boxes->addWidget(new QLabel(QString::fromUtf8("位置"), this), 0, 0);
  boxes->addWidget(position_, 0, 1);
  boxes->addWidget(new QLabel(QString::fromUtf8("ｻｲｽﾞ"), this), 0, 2);
  boxes->addWidget(size_, 0, 3);
  boxes->addWidget(new QLabel(QString::fromUtf8("種類"), this), 1, 0);
  boxes->addWidget(kind_, 1, 1);
  boxes->addWidget(new QLabel(QString::fromUtf8("変数"), this), 1, 2);
  boxes->addWidget(variable_, 1, 3);
  layout->addLayout(boxes);
  auto* buttons = new QHBoxLayout();
  // Enter belongs to the boxes: no button is pressed by it.
  delete_ = new QPushButton(QString::fromUtf8("ｺﾈｸﾀ削除"), this);
  delete_->setAutoDefault(false);
  delete_->setToolTip(QString::fromUtf8("ｺﾈｸﾀ削除\n選択中のｺﾈｸﾀを削除します。"));
  auto* add = new QPushButton(QString::fromUtf8("ｺﾈｸﾀ追加"), this);
  add->setAutoDefault(false);
  add->setToolTip(QString::fromUtf8("ｺﾈｸﾀ追加\n選択中のｺﾈｸﾀの次にｺﾈｸﾀを追加します。"));
  auto* close = new QPushButton(QString::fromUtf8("閉じる"), this);
  close->setAutoDefault(false);
  QFont bold = close->font();
  bold.setBold(true);
  close->setFont(bold);
  buttons->addWidget(delete_);
  buttons->addWidget(add);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Any click on a row goes to the editor, which decides the new ListIndex, possibly none;
  // ShowFields then shows the editor's choice.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    editor_.ConnectorListBoxClick(list_->row(item), true);
    ShowFields();
  });
  auto apply = [this] {
    if (showing_) return;
    TakeBoxes();
    editor_.ApplyEdits();
    ShowFields();
  };
  // activated is emitted only for user choices, never for the programmatic changes in ShowFields.
  // Each of the four boxes applies all four values through TakeBoxes.
  connect(position_, &QComboBox::activated, this, apply);
  connect(size_, &QComboBox::activated, this, apply);
  connect(kind_, &QComboBox::activated, this, apply);
  connect(variable_, &QComboBox::activated, this, apply);
  connect(delete_, &QPushButton::clicked, this, [this] {
    editor_.DeleteBtnClick();
    ShowFields();
  });
  connect(add, &QPushButton::clicked, this, [this] {
    editor_.AddBtnClick();
    ShowFields();
  });
  // Closing with the button ends the dialog with kModalYes.
  connect(close, &QPushButton::clicked, this, [this] { done(kModalYes); });
  // The first fill runs before the window is shown.
  ShowFields();
}

// The kind is passed as an index; the other three are passed as their shown text, so an unparsed
// or typed value reaches the editor as it stands.
void TConnectorEditView::TakeBoxes() {
  editor_.PosText = position_->currentText().toStdString();
  editor_.SizeText = size_->currentText().toStdString();
  editor_.KindIndex = kind_->currentIndex();
  editor_.VarText = variable_->currentText().toStdString();
}

// Enter and leaving the position or size box apply what was typed.
bool TConnectorEditView::eventFilter(QObject* watched, QEvent* event) {
  // Only the position and size boxes are watched here, and nothing is applied while ShowFields
  // runs, since its clear and setEditText calls raise events as well.
  const bool box = watched == position_ || watched == size_;
  if (box && !showing_) {
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    // Opening the box's own list takes the focus without leaving the box.
    const bool left = event->type() == QEvent::FocusOut &&
                      static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
    if (enter || left) {
      TakeBoxes();
      editor_.ApplyEdits();
      ShowFields();
      // Enter is consumed so the editable box does not act on it again; a focus-out is still
      // passed on so the box updates its own focus state.
      if (enter) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// The list is rebuilt only when the line count changes; otherwise each row's text is replaced in
// place, which keeps the scroll position.
void TConnectorEditView::ShowFields() {
  showing_ = true;
  setWindowTitle(Q(editor_.Caption));
  if (list_->count() != static_cast<int>(editor_.Lines.size())) {
    list_->clear();
    for (const std::string& line : editor_.Lines) list_->addItem(Q(line));
  } else {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setText(Q(editor_.Lines[static_cast<std::size_t>(i)]));
  }
  // An index outside the list, for example -1 after deletion or deselection, clears both the
  // selection and the current row.
  if (editor_.ListIndex >= 0 && editor_.ListIndex < list_->count()) {
    list_->setCurrentRow(editor_.ListIndex);
  } else {
    list_->clearSelection();
    list_->setCurrentRow(-1);
  }
  // The position choices are refilled on every call. The edit text is set after the items, because
  // clear and addItem change it.
  position_->clear();
  for (const std::string& item : editor_.PosItems) position_->addItem(Q(item));
  position_->setEditText(Q(editor_.PosText));
  position_->setEnabled(editor_.PosEnabled);
  size_->setEditText(Q(editor_.SizeText));
  size_->setEnabled(editor_.SizeEnabled);
  // A negative KindIndex leaves the kind box showing its previous choice.
  if (editor_.KindIndex >= 0) kind_->setCurrentIndex(editor_.KindIndex);
  variable_->clear();
  for (const std::string& item : editor_.VarItems) variable_->addItem(Q(item));
  // findText gives -1 when VarText is not among the items, so the box then shows no selection.
  variable_->setCurrentIndex(variable_->findText(Q(editor_.VarText)));
  variable_->setEnabled(editor_.VarEnabled);
  delete_->setEnabled(editor_.DeleteEnabled);
  preview_->update();
  showing_ = false;
}

void RegisterConnectorEditView() { RegisterPanelView<TConnectorEditF, TConnectorEditView>(); }
