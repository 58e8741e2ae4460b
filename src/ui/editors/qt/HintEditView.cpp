/*
 * Shows and edits the held part's information in a stay-on-top tool window, with a left panel
 * (icon, name and page boxes, three flags, nine value boxes with menus, part memo) and a splitter
 * holding the equation memo over a message list. Data moves both ways through `THintEditF`:
 * `Changed` copies the form's fields into the controls with `filling_` set, so change signals
 * raised meanwhile write nothing back, while user edits are stored in form fields before a form
 * handler is called. While shown, a timer calls the form's update. An event filter on the watched
 * controls routes keys, focus, mouse and drag events to `BoxKey`, `MemoKey`, `ListKey`,
 * `ListMouse` and `TakeLineDrop`. `form_.Window` points at this view for its lifetime.
 */
#include "ui/editors/qt/HintEditView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "board/EngineHost.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/QtPictures.h"
#include "platform/qt/WindowFrame.h"
#include "script/CommandPosters.h"
#include "script/PrintF.h"
#include "ui/editors/qt/FindView.h"

namespace {

// Timer period in milliseconds for the form's display update.
constexpr int kRefreshInterval = 200;
// Side of both the icon label and the image `DrawIcon` draws into.
constexpr int kIconSize = 38;
// A press this close to the list's left edge toggles the line's watch.
constexpr int kWatchEdge = 16;
// The pointer moves this far with the button down before a line is dragged.
constexpr int kDragDistance = 5;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The memo shows line feeds; the window's text keeps CR LF.
QString MemoOf(const std::string& text) { return Text(text).replace("\r\n", "\n"); }
// Inverse of MemoOf: "a\nb" becomes "a\r\nb"; the copy keeps `memo` itself unchanged.
std::string TextOfMemo(const QString& memo) { return QString(memo).replace("\n", "\r\n").toStdString(); }

// Only differing text is written, so an unchanged edit keeps its caret and selection.
void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = Text(text);
  if (edit->text() != value) edit->setText(value);
}

// A list whose entry may also be typed: Enter hands the text to the form,
// which decides what it names, so nothing is added or completed here.
QComboBox* TypedChoice(QWidget* panel, const char* tip) {
  // NoInsert and no completer leave the typed text as it is until Enter hands it over.
  auto* box = new QComboBox(panel);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  box->setMaxVisibleItems(24);
  box->setToolTip(QString::fromUtf8(tip));
  return box;
}

// Brings a combo box's entries to the texts, touching only what differs.
void SyncEntries(QComboBox* box, const std::vector<std::string>& texts) {
  while (box->count() > static_cast<int>(texts.size())) box->removeItem(box->count() - 1);
  // For a box holding "a","b","c" and texts "a","x", the loop above drops "c", item 1 is renamed
  // "x" and item 0 is untouched.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const QString text = Text(texts[i]);
    if (static_cast<int>(i) < box->count()) {
      if (box->itemText(static_cast<int>(i)) != text) box->setItemText(static_cast<int>(i), text);
    } else {
      box->addItem(text);
    }
  }
}

// Label also becomes the edit's object name.
struct TBoxSpec {
  THintBox Box;
  const char* Label;
  const char* Hint;
};

// Sets the row order of the boxes; `boxes_` is indexed by `Box`, not by position here.
constexpr TBoxSpec kBoxes[] = {
    {THintBox::PosZ, "ﾚｲﾔ", "ﾚｲﾔ\n部品の重なり順です。親部品の上にﾚｲﾔ0、ﾚｲﾔ1,2...の順に重なって表示されます。右ｸﾘｯｸﾒﾆｭｰでも変更可能です。"},
    {THintBox::DrawRate, "透明度", "透明度(@R)\n部品の透明度です。255で不透明、128で半透明、0で完全に透明です。透明度０の部品は、ﾏｳｽ操作が無効になります。"},
    {THintBox::Angle, "角度", "角度(@A) \n部品の回転角度です。反時計回りで２π（３６０度）で一回転します。左側のアイコンをクリックして度とラジアンの表示を切り替えることが出来ます。右ｸﾘｯｸﾒﾆｭｰでも変更可能です。"},
    {THintBox::PosX, "X", "位置(@X)\n部品の横方向の位置です。親部品の中心を(0,0)として右側がプラスになります。"},
    {THintBox::PosY, "Y", "位置(@Ｙ)\n部品の縦方向の位置です。親部品の中心を(0,0)として上側がプラスです。"},
    {THintBox::Width, "幅", "幅\n部品の表示上の幅です。"},
    {THintBox::Height, "高さ", "高さ\n部品の表示上の高さです。"},
    {THintBox::MagX, "横倍率", "横倍率(@MX)\n部品の横方向の拡大率です。"},
    {THintBox::MagY, "縦倍率", "縦倍率(@MY)\n部品の縦方向の拡大率です。"},
};

struct TMenuSpec {
  const char* Caption;
  THintMenuEntry Entry;
};

}  // namespace

// The event filters are installed only once every control exists, and `form_.Window` is set last.
THintEditView::THintEditView(THintEditF& form, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form) {
  setWindowTitle(QString::fromUtf8("部品情報"));
  setMinimumSize(420, 240);
  resize(560, 420);
  setToolTip(QString::fromUtf8(
      "部品情報ｳｨﾝﾄﾞｳ\n部品名,ﾒﾓ,関係式等を編集します。ｳｨﾝﾄﾞｳを閉じる場合は右上の[X]をｸﾘｯｸして下さい。"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(BuildLeftPanel());

  // Stretch factor 1 on the memo gives it extra height; the list keeps its own.
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setChildrenCollapsible(false);
  equMemo_ = new QPlainTextEdit(splitter_);
  equMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  equMemo_->setMinimumHeight(24);
  equMemo_->setToolTip(QString::fromUtf8(
      "関係式の編集\nCtrlｷｰとｴﾝﾀｰｷｰを同時に押すことで構築と実行が行われます。F1キーでﾍﾙﾌﾟが表示されます。"));
  QFont fixed = equMemo_->font();
  fixed.setFamily(QString::fromUtf8("ＭＳ ゴシック"));
  fixed.setStyleHint(QFont::Monospace);
  equMemo_->setFont(fixed);
  // A tab is as wide as two spaces in the memo's font.
  equMemo_->setTabStopDistance(equMemo_->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  equMemo_->setContextMenuPolicy(Qt::CustomContextMenu);
  messages_ = new QListWidget(splitter_);
  messages_->setMinimumHeight(64);
  messages_->setFont(fixed);
  // A line dragged back onto the list opens its reference menu.
  messages_->setAcceptDrops(true);
  messages_->viewport()->setAcceptDrops(true);
  // Refilled from the form each time it pops up.
  referenceMenu_ = new QMenu(this);
  splitter_->setStretchFactor(0, 1);
  layout->addWidget(splitter_, 1);

  memoMenu_ = new QMenu(this);
  // Shortcuts shown here are also handled by MemoKey for Ctrl+Enter, Ctrl+F, Ctrl+W and Ctrl+R
  // while the memo has focus.
  memoMenu_->addAction(QString::fromUtf8("元に戻す(&U)"), QKeySequence::Undo, equMemo_, &QPlainTextEdit::undo);
  // The form restores EquMemoText first, then the memo reloads it.
  memoMenu_->addAction(QString::fromUtf8("構築時に戻す(&R)"), this, [this] {
    form_.EquResetMItemClick();
    equMemo_->setPlainText(MemoOf(form_.EquMemoText));
  });
  // The memo is taken first so the form runs the text now shown.
  memoMenu_->addAction(QString::fromUtf8("再実行"), QKeySequence(Qt::CTRL | Qt::Key_Return), this, [this] {
    TakeMemo();
    form_.ExecMItemClick();
  });
  memoMenu_->addSeparator();
  memoMenu_->addAction(QString::fromUtf8("切り取り(&T)"), QKeySequence::Cut, equMemo_, &QPlainTextEdit::cut);
  memoMenu_->addAction(QString::fromUtf8("コピー(&C)"), QKeySequence::Copy, equMemo_, &QPlainTextEdit::copy);
  memoMenu_->addAction(QString::fromUtf8("貼り付け(&P)"), QKeySequence::Paste, equMemo_, &QPlainTextEdit::paste);
  memoMenu_->addAction(QString::fromUtf8("全て選択(&L)"), QKeySequence::SelectAll, equMemo_, &QPlainTextEdit::selectAll);
  // Deleted through a cursor edit, which the memo's undo can take back.
  memoMenu_->addAction(QString::fromUtf8("全て削除(&D)"), this, [this] {
    equMemo_->selectAll();
    equMemo_->textCursor().removeSelectedText();
  });
  memoMenu_->addSeparator();
  memoMenu_->addAction(QString::fromUtf8("検索・置換(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F), this, [this] { OpenFind(); });
  memoMenu_->addAction(QString::fromUtf8("ﾒｯｾｰｼﾞｳｨﾝﾄﾞｳ(&M)"), this, [] {
    // Does nothing unless PrintF and its View exist.
    if (PrintF && PrintF->View) PrintF->View->ShowWindow(false);
  });
  memoMenu_->addAction(QString::fromUtf8("ﾌｧｲﾙから読込(&I)"), QKeySequence(Qt::CTRL | Qt::Key_R), this,
                       [this] { form_.LoadFromFileMItemClick(false); });
  memoMenu_->addAction(QString::fromUtf8("ﾌｧｲﾙに保存(&O)"), QKeySequence(Qt::CTRL | Qt::Key_W), this, [this] {
    TakeMemo();
    form_.SaveToFileMItemClick(false);
  });
  connect(equMemo_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { memoMenu_->exec(equMemo_->mapToGlobal(at) - QPoint(8, 8)); });
  // Each edit and each caret move copies text and selection to the form, except while Changed is
  // filling.
  connect(equMemo_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) TakeMemo();
  });
  connect(equMemo_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (!filling_) TakeMemo();
  });
  connect(messages_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    form_.GoToSelectedLine(messages_->row(item));
  });
  // The form keeps the list's height; ShowWindow restores it from MessageHeight.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] { form_.SplitterMoved(messages_->height()); });

  // Started only by ShowWindow; a tick while hidden is skipped, and the list's focus is handed
  // over before each update.
  timer_.setInterval(kRefreshInterval);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!isVisible()) return;
    form_.MessageListFocused = messages_->hasFocus();
    form_.UpdateDispTimerTimer();
  });
  // Last: the filters see the controls' events only once all of them exist.
  for (QObject* control : WatchedControls()) control->installEventFilter(this);
  form_.Window = this;
}

// The controls go after this: their last events must not reach the form.
THintEditView::~THintEditView() {
  // Cleared first, so the form no longer reaches this view while it is torn down.
  form_.Window = nullptr;
  for (QObject* control : WatchedControls()) control->removeEventFilter(this);
}

// One list serves both install and removal, so the two always match. The list is watched for keys
// and its viewport for mouse and drag events.
std::vector<QObject*> THintEditView::WatchedControls() const {
  // An editable box keeps the focus for its line edit: its keys and focus
  // changes arrive at the box itself.
  std::vector<QObject*> controls{equMemo_, equMemo_->viewport(), objMemo_, icon_, name_, page_};
  controls.insert(controls.end(), boxes_.begin(), boxes_.end());
  controls.push_back(messages_->viewport());
  controls.push_back(messages_);
  return controls;
}

// Rows: icon and kind at 0, name 1, page 2, flags 3, one row per value box from 4, then the
// stretching part memo.
QWidget* THintEditView::BuildLeftPanel() {
  auto* panel = new QWidget(this);
  panel->setFixedWidth(210);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(2);
  icon_ = new QLabel(panel);
  icon_->setFixedSize(kIconSize, kIconSize);
  grid->addWidget(icon_, 0, 0);
  kind_ = new QLabel(panel);
  grid->addWidget(kind_, 0, 1, 1, 2);
  name_ = TypedChoice(panel,
      "部品名\n現在選択中の部品名です。上下矢印ｷｰ、右側の▼や右ｸﾘｯｸで部品選択が出来ます。新しい名前を入力してｴﾝﾀｰｷｰを押すことで変更出来ます。");
  grid->addWidget(name_, 1, 0, 1, 3);
  page_ = TypedChoice(panel,
      "ﾍﾟｰｼﾞ番号:ﾍﾟｰｼﾞ名\n上下矢印ｷｰや新しい数値を入力してｴﾝﾀｰｷｰを押すことでﾍﾟｰｼﾞ番号の変更が出来ます。新しいﾍﾟｰｼﾞ名を入力してｴﾝﾀｰｷｰを押すことで変更出来ます。");
  grid->addWidget(page_, 2, 0, 1, 3);
  auto* flagRow = new QHBoxLayout();
  const char* captions[] = {"Lock", "Local", "Clip"};
  const char* colours[] = {"color: blue", "color: red", ""};
  const char* hints[] = {
      "Lock(ﾛｯｸ)設定\nLock(ﾛｯｸ)した部品は親部品を変形しても同じ大きさに見えるよう拡大率を自動調整します。\n\n"
      "子部品に設定することで部品を拡大してもｻｲｽﾞが変わらない部品になります。",
      "Local(ﾛｰｶﾙ)設定\nLocal(ﾛｰｶﾙ)のみ設定した部品はﾏｳｽ操作は有効ですが見えなくなります。",
      "Clip(ｸﾘｯﾌﾟ)設定\nClip(ｸﾘｯﾌﾟ)のみを設定した部品は、親部品の外側に表示されません。Local(ﾛｰｶﾙ)とCLip(ｸﾘｯﾌﾟ)の両方を設定した部品は１つ上の階層までしか表示されません。"};
  using F = THintEditF::TFlag;
  const F flags[] = {F::Lock, F::Local, F::Clip};
  for (std::size_t i = 0; i < flags_.size(); ++i) {
    flags_[i] = new QCheckBox(QString::fromUtf8(captions[i]), panel);
    flags_[i]->setStyleSheet(colours[i]);
    flags_[i]->setToolTip(QString::fromUtf8(hints[i]));
    flagRow->addWidget(flags_[i]);
    // clicked fires only on user clicks, not on setChecked from Changed; `filling_` guards as
    // well.
    connect(flags_[i], &QCheckBox::clicked, this, [this, flag = flags[i]](bool checked) {
      if (!filling_) form_.ChkBoxClick(flag, checked);
    });
  }
  grid->addLayout(flagRow, 3, 0, 1, 3);
  int row = 4;
  for (const TBoxSpec& spec : kBoxes) {
    auto* label = new QLabel(QString::fromUtf8(spec.Label), panel);
    auto* edit = new QLineEdit(panel);
    edit->setToolTip(QString::fromUtf8(spec.Hint));
    // The ▼ button beside the box carries its menu instead.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setObjectName(QString::fromUtf8(spec.Label));
    auto* button = new QToolButton(panel);
    button->setText(QString::fromUtf8("▼"));
    button->setAutoRaise(true);
    button->setMenu(BuildBoxMenu(spec.Box));
    button->setPopupMode(QToolButton::InstantPopup);
    // Indexed by the enum value, the same index `FocusedBox` and `BoxTexts` use.
    boxes_[static_cast<std::size_t>(spec.Box)] = edit;
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    ++row;
  }
  objMemo_ = new QPlainTextEdit(panel);
  objMemo_->setToolTip(QString::fromUtf8(
      "部品メモ\n部品メモは、ﾏｳｽ操作が有効な部品の上へﾏｳｽｶｰｿﾙを持って行くことでﾋﾝﾄとしてﾋﾝﾄｳｨﾝﾄﾞｳやｳｨﾝﾄﾞｳのﾀｲﾄﾙ部分に表示されます。ﾋﾝﾄｳｨﾝﾄﾞｳ以外は空白行の手前までが表示されます。"));
  grid->addWidget(objMemo_, row, 0, 1, 3);
  grid->setRowStretch(row, 1);

  // activated fires on user choices only.
  connect(name_, &QComboBox::activated, this, [this](int index) {
    if (!filling_) form_.ObjNameCBoxSelect(index);
  });
  connect(page_, &QComboBox::activated, this, [this](int index) {
    if (!filling_) form_.PageCBoxSelect(index);
  });
  // Every change goes to the form with CR LF line ends; StorePartMemo runs later on focus loss.
  connect(objMemo_, &QPlainTextEdit::textChanged, this, [this] {
    if (filling_) return;
    form_.ObjMemoText = TextOfMemo(objMemo_->toPlainText());
    form_.ObjMemoChange();
  });
  return panel;
}

// X and Y share one menu, as do width and height. Each action passes its entry to
// ChangeMItemClick.
QMenu* THintEditView::BuildBoxMenu(THintBox box) {
  using E = THintMenuEntry;
  std::vector<TMenuSpec> entries;
  switch (box) {
    case THintBox::PosX:
    case THintBox::PosY:
      entries = {{"中央に移動(&C)", E::ToCentre}, {"左右の中央に移動(&X)", E::ToCentreX}, {"上下の中央に移動(&Y)", E::ToCentreY}};
      break;
    case THintBox::Width:
    case THintBox::Height:
      entries = {{"縦横１倍に戻す", E::SizeReset}, {"縦横２倍に拡大", E::SizeDouble}, {"縦横1/2に縮小", E::SizeHalve},
                 {"拡大縮小の適用", E::SizeApply}, {"ｻｲｽﾞ調整・透明削除", E::SizeAdjust}};
      break;
    case THintBox::MagX:
      entries = {{"横を１倍に戻す", E::MagXReset}, {"横を２倍に拡大", E::MagXDouble}, {"横を1/2に縮小", E::MagXHalve},
                 {"左右反転", E::MagXMirror}, {"縦の倍率と同じにする", E::MagXFromY}};
      break;
    case THintBox::MagY:
      entries = {{"縦を１倍に戻す", E::MagYReset}, {"縦を２倍に拡大", E::MagYDouble}, {"縦を1/2に縮小", E::MagYHalve},
                 {"上下反転", E::MagYMirror}, {"横の倍率と同じにする", E::MagYFromX}};
      break;
    case THintBox::Angle:
      entries = {{"０度に戻す", E::AngleReset},
                 {"左回転 １５度", E::TurnLeft15}, {"左回転 ４５度", E::TurnLeft45}, {"左回転 ９０度", E::TurnLeft90},
                 {"左回転 １８０度", E::TurnLeft180}, {"左回転 ３６０度", E::TurnLeft360},
                 {"右回転 １５度", E::TurnRight15}, {"右回転 ４５度", E::TurnRight45}, {"右回転 ９０度", E::TurnRight90},
                 {"右回転 １８０度", E::TurnRight180}, {"右回転 ３６０度", E::TurnRight360},
                 {"度 ( 0～360 ）", E::DegreeDisplay}, {"ﾗｼﾞｱﾝ ( 0～2π )", E::RadianDisplay}};
      break;
    case THintBox::PosZ:
      entries = {{"一番手前のﾚｲﾔへ", E::LayerTop}, {"一番後ろのﾚｲﾔへ", E::LayerBottom}, {"１つ手前のﾚｲﾔへ", E::LayerUp},
                 {"１つ後ろのﾚｲﾔへ", E::LayerDown}, {"一番手前へ(全ﾍﾟｰｼﾞ)", E::LayerTopAllPages},
                 {"一番後ろへ(全ﾍﾟｰｼﾞ)", E::LayerBottomAllPages}};
      break;
    case THintBox::DrawRate:
      entries = {{"不透明 (255) に設定", E::Opaque}, {"75% 不透明 (192) に設定", E::Opacity192},
                 {"50% 不透明 (128) に設定", E::Opacity128}, {"25% 不透明 (64) に設定", E::Opacity64},
                 {"完全に透明 (0) に設定", E::Transparent}};
      break;
  }
  auto* menu = new QMenu(this);
  for (const TMenuSpec& spec : entries) {
    QAction* action = menu->addAction(QString::fromUtf8(spec.Caption), this,
                                      [this, entry = spec.Entry] { form_.ChangeMItemClick(entry); });
    // Each time the menu opens, the radian entry is checked when RadianDisplay is true and the
    // degree entry when it is false.
    if (spec.Entry == E::DegreeDisplay || spec.Entry == E::RadianDisplay) {
      action->setCheckable(true);
      connect(menu, &QMenu::aboutToShow, action, [this, action, entry = spec.Entry] {
        action->setChecked(form_.RadianDisplay == (entry == E::RadianDisplay));
      });
    }
  }
  return menu;
}

void THintEditView::ShowWindow(bool nearCursor) {
  // The stored size is cut to the room the frame leaves on the screen.
  const QRect work = (screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024))
                         .marginsRemoved(ExpectedFrameMargins(*this));
  const THintWindowSize size = form_.FormShow(work.width(), work.height(), height());
  // A stored size of zero leaves the window as it is; a smaller one is raised to the minimum, e.g.
  // 300 by 200 becomes 420 by 240.
  if (size.Width > 0 && size.Height > 0) resize(std::max(size.Width, minimumWidth()), std::max(size.Height, minimumHeight()));
  if (nearCursor) PlaceFormNearCursor(*this);
  show();
  raise();
  // Filled after show and before the splitter is sized, since the splitter's height is known only
  // once shown.
  Changed();
  const int total = splitter_->height();
  // For a total of 380 and MessageHeight 100 the parts become 280 and 100; if the total is not
  // larger, the split stays.
  if (total > size.MessageHeight) splitter_->setSizes({total - size.MessageHeight, size.MessageHeight});
  timer_.start();
}

void THintEditView::HideWindow() {
  timer_.stop();
  hide();
}

// The memo reaches the form and EquMemoExit runs before the form is marked hidden.
void THintEditView::closeEvent(QCloseEvent* event) {
  TakeMemo();
  form_.EquMemoExit();
  form_.Visible = false;
  timer_.stop();
  QWidget::closeEvent(event);
}

bool THintEditView::event(QEvent* event) {
  // Tracks activation for the form.
  if (event->type() == QEvent::WindowActivate) form_.Active = true;
  if (event->type() == QEvent::WindowDeactivate) form_.Active = false;
  return QWidget::event(event);
}

void THintEditView::keyPressEvent(QKeyEvent* event) {
  // F1 opens the help at the word at the memo's caret.
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    // The memo and caret are stored first so the help finds the word.
    TakeMemo();
    EngineCommandQueue().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::PartInfoHelp));
    return;
  }
  QWidget::keyPressEvent(event);
}

void THintEditView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizes before the window shows are not reported.
  if (isVisible()) form_.FormResize(width(), height());
}

// Everything runs with `filling_` set. An open popup keeps its entries, a focused name or page
// edit keeps its text, the box in FocusedBox is skipped and a focused part memo keeps its text, so
// typing is never overwritten.
void THintEditView::Changed() {
  filling_ = true;
  ApplyFontSize();
  setWindowTitle(Text(form_.Caption));
  kind_->setText(Text(form_.KindLabel));
  if (form_.IconChanged) DrawIcon();
  if (!name_->view()->isVisible()) {
    std::vector<std::string> names;
    for (const auto& [text, part] : form_.NameEntries) names.push_back(text);
    SyncEntries(name_, names);
    if (!name_->lineEdit()->hasFocus()) {
      // setCurrentIndex puts the item's text in the edit; NameText then overrides it.
      name_->setCurrentIndex(form_.NameIndex);
      SetText(name_->lineEdit(), form_.NameText);
    }
  }
  if (!page_->view()->isVisible()) {
    SyncEntries(page_, form_.PageEntries);
    if (!page_->lineEdit()->hasFocus()) SetText(page_->lineEdit(), form_.PageText);
  }
  const bool checks[] = {form_.LockChkBox, form_.LocalChkBox, form_.ClipChkBox};
  for (std::size_t i = 0; i < flags_.size(); ++i)
    if (flags_[i]->isChecked() != checks[i]) flags_[i]->setChecked(checks[i]);
  for (std::size_t i = 0; i < kHintBoxCount; ++i)
    if (form_.FocusedBox != static_cast<int>(i)) SetText(boxes_[i], form_.BoxTexts[i]);
  boxes_[static_cast<std::size_t>(THintBox::PosZ)]->setEnabled(form_.LayerEnabled);
  if (!objMemo_->hasFocus() && TextOfMemo(objMemo_->toPlainText()) != form_.ObjMemoText)
    objMemo_->setPlainText(MemoOf(form_.ObjMemoText));
  if (TextOfMemo(equMemo_->toPlainText()) != form_.EquMemoText) equMemo_->setPlainText(MemoOf(form_.EquMemoText));
  if (form_.EquSelectionMoved) {
    form_.EquSelectionMoved = false;
    // characterCount includes the final paragraph separator, so `end` is the last caret position:
    // for "abc" it is 4 - 1 = 3, and Start 2 with Length 5 selects 2 to 3.
    const int end = static_cast<int>(equMemo_->document()->characterCount()) - 1;
    QTextCursor cursor = equMemo_->textCursor();
    cursor.setPosition(std::clamp(form_.EquSelection.Start, 0, end));
    cursor.setPosition(std::clamp(form_.EquSelection.Start + form_.EquSelection.Length, 0, end),
                       QTextCursor::KeepAnchor);
    equMemo_->setTextCursor(cursor);
  }
  FillMessages();
  if (form_.ListIndexMoved) {
    form_.ListIndexMoved = false;
    // An index outside the list is ignored.
    if (form_.ListIndex >= 0 && form_.ListIndex < messages_->count()) messages_->setCurrentRow(form_.ListIndex);
  }
  filling_ = false;
}

// Rebuilt from ReferenceEntries each time; each action passes its entry's index.
void THintEditView::PopupReferenceMenu() {
  referenceMenu_->clear();
  for (std::size_t i = 0; i < form_.ReferenceEntries.size(); ++i)
    referenceMenu_->addAction(Text(form_.ReferenceEntries[i]), this,
                              [this, entry = static_cast<int>(i)] { form_.PopupMItemClick(entry); });
  referenceMenu_->exec(QCursor::pos() - QPoint(8, 8));
}

void THintEditView::DrawIcon() {
  // Cleared first, so a failed draw is not retried on every Changed.
  form_.IconChanged = false;
  TObj* part = form_.HeldPart();
  TImg image(kIconSize, kIconSize);
  // With no held part or no pixels, the icon is emptied.
  if (!part || !image.HasPixels()) {
    icon_->clear();
    return;
  }
  image.Fill(0xFFFFFFFFu);
  part->DrawIcon(image, false);
  icon_->setPixmap(QPixmap::fromImage(QImageOfPicture(image)));
}

void THintEditView::ApplyFontSize() {
  // At least 1 pixel; an unchanged size does nothing.
  const int size = std::max(1, form_.EditorFontSize);
  if (shownFontSize_ == size) return;
  shownFontSize_ = size;
  for (QWidget* widget : {static_cast<QWidget*>(objMemo_), static_cast<QWidget*>(equMemo_),
                          static_cast<QWidget*>(messages_)}) {
    QFont font = widget->font();
    font.setPixelSize(size);
    widget->setFont(font);
  }
  equMemo_->setTabStopDistance(equMemo_->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);
  // Every line takes the new height.
  shownListVersion_ = -1;
}

// Runs only when MessageListVersion changed. With the same line count items are reused; otherwise
// the list is cleared and rebuilt.
void THintEditView::FillMessages() {
  if (shownListVersion_ == form_.MessageListVersion) return;
  shownListVersion_ = form_.MessageListVersion;
  // Font size 12 gives 14-pixel lines.
  const int lineHeight = shownFontSize_ + 2;
  const auto& lines = form_.MessageLines;
  const bool sameCount = messages_->count() == static_cast<int>(lines.size());
  if (!sameCount) messages_->clear();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QString text = Text(lines[i].first);
    QListWidgetItem* item = sameCount ? messages_->item(static_cast<int>(i)) : new QListWidgetItem(messages_);
    if (item->text() != text) item->setText(text);
    // An empty line is treated as starting with a space and stays black.
    const QChar first = text.isEmpty() ? QChar(' ') : text[0];
    // Messages red, headers green, watched values bold.
    QColor colour = Qt::black;
    if (first == '*') colour = QColor(255, 0, 0);
    if (first == '-') colour = QColor(0, 128, 0);
    item->setForeground(colour);
    QFont font = messages_->font();
    font.setBold(first == '?');
    item->setFont(font);
    // A size hint needs a width too, or the list drops it.
    item->setSizeHint(QSize(QFontMetrics(font).horizontalAdvance(text) + 8, lineHeight));
  }
}

// The selection is stored as start and length, counted in the memo's text where each line break is
// one character; a bare caret gives length 0.
void THintEditView::TakeMemo() {
  form_.EquMemoText = TextOfMemo(equMemo_->toPlainText());
  const QTextCursor cursor = equMemo_->textCursor();
  form_.EquSelection = {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void THintEditView::OpenFind() {
  // Modal over the equation memo with the shared FindF form; the dialog is destroyed at the end of
  // this scope, which unregisters its target.
  TFindView dialog(FindF(), *equMemo_, this);
  dialog.exec();
  // Replacements reach the form only through this copy.
  TakeMemo();
}

// FocusedBox is cleared around each form call so the refresh writes the box's new text, which
// Changed skips for the focused box, then set back since focus stays; the text is then selected.
// True consumes the key.
bool THintEditView::BoxKey(THintBox box, QKeyEvent* key) {
  QLineEdit* edit = boxes_[static_cast<std::size_t>(box)];
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      form_.FocusedBox = -1;
      form_.ApplyEditValue(box, edit->text().toStdString());
      form_.FocusedBox = static_cast<int>(box);
      edit->selectAll();
      return true;
    case Qt::Key_Escape:
      form_.FocusedBox = -1;
      form_.RefreshPartInfo();
      form_.FocusedBox = static_cast<int>(box);
      edit->selectAll();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Stored first so the step starts from the typed value, not the last applied one.
      form_.BoxTexts[static_cast<std::size_t>(box)] = edit->text().toStdString();
      form_.FocusedBox = -1;
      form_.StepBox(box, key->key() == Qt::Key_Up, true, key->modifiers() & Qt::ControlModifier,
                    key->modifiers() & Qt::ShiftModifier);
      form_.FocusedBox = static_cast<int>(box);
      edit->selectAll();
      return true;
    default: return false;
  }
}

bool THintEditView::MemoKey(QKeyEvent* key, bool press) {
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  if (press) {
    // Ctrl+Enter builds when the key is released; the Enter inserts nothing.
    if (enter && ctrl) {
      TakeMemo();
      form_.EquMemoCtrlEnterPress();
      return true;
    }
    if (ctrl && key->key() == Qt::Key_F) {
      OpenFind();
      return true;
    }
    if (ctrl && key->key() == Qt::Key_W) {
      TakeMemo();
      form_.SaveToFileMItemClick(false);
      return true;
    }
    if (ctrl && key->key() == Qt::Key_R) {
      form_.LoadFromFileMItemClick(false);
      return true;
    }
    if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
      // Forwarded because the filter consumes the key before the window would see it.
      keyPressEvent(key);
      return true;
    }
    // Insert alone would leave insert mode.
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) return true;
    return false;
  }
  // After a Ctrl+Enter press sets PendingBuild, the first release that is not auto-repeat runs the
  // build.
  if (form_.PendingBuild && !key->isAutoRepeat()) {
    TakeMemo();
    form_.EquMemoKeyRelease();
    return true;
  }
  return false;
}

// Only a left press records a row for dragging. A left or middle press on empty space clears the
// selection; one within 16 pixels of the left edge toggles the line's watch. Presses return false
// so the list still selects.
bool THintEditView::ListMouse(QMouseEvent* mouse) {
  const QPoint at = mouse->position().toPoint();
  const int row = messages_->indexAt(at).row();
  if (mouse->type() == QEvent::MouseButtonPress) {
    const bool leftOrMiddle = mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton;
    listPressRow_ = mouse->button() == Qt::LeftButton ? row : -1;
    listPress_ = at;
    if (!leftOrMiddle) return false;
    if (row < 0) {
      messages_->clearSelection();
      return false;
    }
    if (at.x() < kWatchEdge) {
      messages_->setCurrentRow(row);
      form_.ToggleWatchOfSelectedLine(row);
    }
    return false;
  }
  if (mouse->type() == QEvent::MouseButtonRelease) {
    listPressRow_ = -1;
    if (mouse->button() == Qt::RightButton && row >= 0) {
      messages_->setCurrentRow(row);
      form_.ShowReferenceMenu(row);
      return true;
    }
    return false;
  }
  // E.g. press at (20,10) and move to (23,12): 3 + 2 = 5 starts the drag; the row is cleared
  // first, so one press starts one drag.
  if (mouse->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && listPressRow_ >= 0 &&
      (at - listPress_).manhattanLength() >= kDragDistance) {
    const int pressed = listPressRow_;
    listPressRow_ = -1;
    DragVariable(pressed);
    return true;
  }
  return false;
}

// The form decides whether the line can be dragged and supplies the reference text. exec blocks
// until the drop ends, and TakeLineDrop records the place meanwhile.
void THintEditView::DragVariable(int row) {
  if (!form_.BeginVariableDrag(row)) return;
  auto* drag = new QDrag(messages_);
  auto* data = new QMimeData;
  data->setData(kVariableDragMimeType, QByteArray::fromStdString(form_.DragRecord.ReferenceText));
  drag->setMimeData(data);
  if (QListWidgetItem* item = messages_->item(row)) {
    const QRect line = messages_->visualItemRect(item);
    drag->setPixmap(messages_->viewport()->grab(line));
  }
  droppedOn_ = TDropPlace::None;
  drag->exec(Qt::CopyAction);
  // The drop itself is over before the list's menu or the connector editor
  // opens.
  const TDropPlace place = droppedOn_;
  droppedOn_ = TDropPlace::None;
  if (form_.Visible) raise();
  if (place == TDropPlace::List) form_.ShowReferenceMenu(row);
  if (place == TDropPlace::Memo) form_.EquMemoDragDrop();
}

// On release the memo follows a newly selected row. On press the key is classified and the form
// returns whether it is consumed.
bool THintEditView::ListKey(QKeyEvent* key, bool press) {
  const int row = messages_->currentRow();
  if (!press) {
    // Arrow keys move the selection: the memo follows the line.
    if (row >= 0 && row != form_.ListIndex) form_.GoToSelectedLine(row);
    return false;
  }
  using K = THintEditF::TListKey;
  const bool ctrl = key->modifiers() & Qt::ControlModifier;
  K which = K::Other;
  if (key->key() == Qt::Key_Space) which = K::Space;
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) which = K::Enter;
  if (ctrl && key->key() == Qt::Key_F) which = K::CtrlF;
  if (ctrl && key->key() == Qt::Key_S) which = K::CtrlS;
  return form_.MsgListBoxKeyDown(which, row);
}

// Only drags of this type from this window's own list are taken. Enter and move are accepted so a
// drop is allowed; only the drop records its place.
bool THintEditView::TakeLineDrop(QEvent* event, bool onList) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData() || !drop->mimeData()->hasFormat(kVariableDragMimeType) ||
      drop->source() != static_cast<QObject*>(messages_))
    return false;
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (event->type() == QEvent::Drop) droppedOn_ = onList ? TDropPlace::List : TDropPlace::Memo;
  return true;
}

// Checked in order: list viewport, memo viewport, list keys, memo, icon, part memo, value boxes,
// name and page. True consumes the event.
bool THintEditView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  const bool dragging = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
  if (watched == messages_->viewport()) {
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove)
      return ListMouse(static_cast<QMouseEvent*>(event));
    return dragging && TakeLineDrop(event, true);
  }
  if (watched == equMemo_->viewport()) return dragging && TakeLineDrop(event, false);
  if (watched == messages_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
    return ListKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress);
  if (watched == equMemo_) {
    if (type == QEvent::FocusOut) {
      TakeMemo();
      form_.EquMemoExit();
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
      return MemoKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress);
    return false;
  }
  if (watched == icon_) {
    if (type == QEvent::MouseButtonRelease) form_.IconImgPaintBoxClick();
    return false;
  }
  if (watched == objMemo_) {
    if (type == QEvent::FocusOut) form_.StorePartMemo();
    return false;
  }
  for (std::size_t i = 0; i < kHintBoxCount; ++i) {
    if (watched != boxes_[i]) continue;
    const auto box = static_cast<THintBox>(i);
    // Marks the box so Changed leaves its text alone; on focus loss the value is applied only if
    // still marked, since BoxKey may have cleared it.
    if (type == QEvent::FocusIn) form_.FocusedBox = static_cast<int>(i);
    if (type == QEvent::FocusOut && form_.FocusedBox == static_cast<int>(i)) {
      form_.FocusedBox = -1;
      form_.ApplyEditValue(box, boxes_[i]->text().toStdString());
    }
    if (type == QEvent::KeyPress) return BoxKey(box, static_cast<QKeyEvent*>(event));
    return false;
  }
  if (watched == name_ || watched == page_) {
    const bool isName = watched == name_;
    QLineEdit* edit = static_cast<QComboBox*>(watched)->lineEdit();
    // Focus is reported to the form.
    if (type == QEvent::FocusIn) (isName ? form_.NameBoxFocused : form_.PageBoxFocused) = true;
    if (type == QEvent::FocusOut) (isName ? form_.NameBoxFocused : form_.PageBoxFocused) = false;
    if (type != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The typed text, and for the name also the current index, are stored before the enter handler
    // runs; Escape reloads the part's values instead.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (isName) {
        form_.NameText = name_->lineEdit()->text().toStdString();
        form_.NameIndex = name_->currentIndex();
        form_.ObjNameCBoxEnter();
      } else {
        form_.PageText = page_->lineEdit()->text().toStdString();
        form_.PageCBoxEnter();
      }
      edit->selectAll();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      form_.RefreshPartInfo();
      edit->selectAll();
      return true;
    }
  }
  return false;
}
