/*
 * Builds the animation editor's widgets, wires each one to the editor form (TAnimEditF), and
 * copies the form's fields back into them. Every user change takes the same path: a signal handler
 * writes a form field or calls a form handler, then Sync rewrites all widgets from the form. While
 * Sync writes, syncing_ is raised so that the signals fired by its own setters are ignored. Sync
 * also leaves the focused text box untouched so the user's typing survives. A 200 ms timer runs
 * only while the window shows; it tells the form which edit has focus, steps the preview and
 * resyncs.
 */
#include "ui/panels/qt/AnimEditView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "core/Img.h"
#include "platform/qt/FormPlacement.h"
#include "ui/panels/AnimEditF.h"
#include "ui/panels/PageTimeText.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Milliseconds between timer ticks that step the preview and pick up changes made elsewhere.
constexpr int kPreviewInterval = 200;

void Fill(QComboBox* box, std::initializer_list<const char*> items) {
  for (const char* item : items) box->addItem(Text(item));
}

// Rebuilds the list only when its texts differ, so the 200 ms resync does not reset the box's
// items each tick. Example: a box holding "1","2" given {"1","2"} returns untouched; given
// {"1","3"} it is cleared and refilled.
void FillIfDifferent(QComboBox* box, const std::vector<std::string>& items) {
  // A different count already means a rebuild; otherwise the loop compares item by item and stops
  // at the first mismatch.
  bool same = box->count() == static_cast<int>(items.size());
  for (int i = 0; same && i < box->count(); ++i) same = box->itemText(i) == Text(items[static_cast<size_t>(i)]);
  if (same) return;
  box->clear();
  for (const std::string& item : items) box->addItem(Text(item));
}

}  // namespace

TAnimEditView::TAnimEditView(TAnimEditF& form, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint), form_(form) {
  using C = TAnimControl;
  auto* layout = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout();
  layout->addLayout(groups);

  basic_ = new QGroupBox(this);
  auto* b = new QGridLayout(basic_);
  startAnim_ = new QCheckBox(Text("表示開始時に実行"), basic_);
  autoAnim_ = new QCheckBox(Text("繰り返し実行"), basic_);
  loopCount_ = new QComboBox(basic_);
  // Editable so the user can type a loop count that is not in the list; the lineEdit handler below
  // takes that text.
  loopCount_->setEditable(true);
  b->addWidget(startAnim_, 0, 0, 1, 2);
  b->addWidget(autoAnim_, 1, 0);
  b->addWidget(loopCount_, 1, 1);
  auto* waits = new QHBoxLayout();
  time1_ = new QLineEdit(basic_);
  time2_ = new QLineEdit(basic_);
  waits->addWidget(new QLabel(Text("開始時間"), basic_));
  waits->addWidget(time1_);
  waits->addWidget(new QLabel(Text("～"), basic_));
  waits->addWidget(time2_);
  b->addLayout(waits, 2, 0, 1, 2);
  // Two columns and no headers; rows and their texts come from form_.GridRows in Sync, and only a
  // contiguous block of whole rows can be selected, matching the first/last pair the form
  // receives.
  grid_ = new QTableWidget(0, 2, basic_);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setMinimumHeight(140);
  b->addWidget(grid_, 3, 0, 1, 2);
  pageTime_ = new QLineEdit(basic_);
  total_ = new QLineEdit(basic_);
  timeScroll_ = new QScrollBar(Qt::Horizontal, basic_);
  totalScroll_ = new QScrollBar(Qt::Horizontal, basic_);
  // Both bars share the range 0 to kStopPosition; the form turns a bar position into a time in
  // TimeScrollBarChange.
  for (QScrollBar* bar : {timeScroll_, totalScroll_}) bar->setRange(0, kStopPosition);
  auto* times = new QGridLayout();
  times->addWidget(new QLabel(Text("時間"), basic_), 0, 0);
  times->addWidget(pageTime_, 0, 1);
  times->addWidget(timeScroll_, 0, 2);
  times->addWidget(new QLabel(Text("合計"), basic_), 1, 0);
  times->addWidget(total_, 1, 1);
  times->addWidget(totalScroll_, 1, 2);
  b->addLayout(times, 4, 0, 1, 2);
  // Index i of these buttons stands for ModeChecked value i + 1, both in the toggled handler and
  // in Sync.
  const char* modeNames[3] = {"繰り返し動作 (0-1-2-0)", "往復動作 (0-1-2-1-0)", "最終ﾍﾟｰｼﾞまで動作 (0-1-2-2)"};
  for (int i = 0; i < 3; ++i) {
    modes_[i] = new QRadioButton(Text(modeNames[i]), basic_);
    b->addWidget(modes_[i], 5 + i, 0, 1, 2);
  }
  autoZero_ = new QCheckBox(Text("先頭ﾍﾟｰｼﾞへ"), basic_);
  intPage_ = new QCheckBox(Text("こま送り"), basic_);
  b->addWidget(autoZero_, 8, 0);
  b->addWidget(intPage_, 8, 1);
  groups->addWidget(basic_);

  auto* right = new QVBoxLayout();
  groups->addLayout(right);
  mouse_ = new QGroupBox(this);
  auto* m = new QVBoxLayout(mouse_);
  mouseDrag_ = new QComboBox(mouse_);
  Fill(mouseDrag_, {"移動なし", "移動", "移動・回転", "移動・変形", "移動・変形・回転", "移動・変形・回転(背景用)",
                    "移動なし(背景用)", "移動なし(取込用)"});
  animType_ = new QComboBox(mouse_);
  Fill(animType_, {"何も行わない", "ｸﾘｯｸで次ﾍﾟｰｼﾞへ", "押している間だけ次ﾍﾟｰｼﾞへ", "ｸﾘｯｸで実行(指定回数)",
                   "ｸﾘｯｸで実行/停止", "押している間だけ実行"});
  parentAnimType_ = new QComboBox(mouse_);
  Fill(parentAnimType_, {"何も行わない", "ｸﾘｯｸで指定ﾍﾟｰｼﾞへ", "ｸﾘｯｸで実行(指定回数)", "ｸﾘｯｸで実行/停止",
                         "ｸﾘｯｸで停止", "移動とｸﾘｯｸでﾘﾝｸ先へ移動", "回転とｸﾘｯｸでﾘﾝｸ先へ移動", "ｸﾘｯｸでﾘﾝｸ先へ移動",
                         "ｸﾘｯｸでﾘﾝｸ先へｱﾆﾒｰｼｮﾝ開始", "移動でﾘﾝｸ先へ移動", "回転でﾘﾝｸ先へ移動", "ﾄﾞﾗｯｸﾞで親を移動",
                         "ﾄﾞﾗｯｸﾞで親を変形", "ﾄﾞﾗｯｸﾞで親を回転", "ｸﾘｯｸでのみﾘﾝｸ先へ移動", "ﾄﾞﾗｯｸﾞ受け入れでのみ移動"});
  parentAnimType_->setToolTip(Text("親部品へのﾏｳｽ操作(MouseParentMode)\n親部品に対してのﾏｳｽ操作を設定します。"
                                   "複数ページに異なる位置や角度で配置してﾄﾞﾗｯｸﾞによる親部品のﾍﾟｰｼﾞ変更等も可能です。"));
  jumpPage_ = new QComboBox(mouse_);
  nextAtCursor_ = new QCheckBox(Text("ﾏｳｽ通過時に次ﾍﾟｰｼﾞを表示"), mouse_);
  m->addWidget(mouseDrag_);
  m->addWidget(animType_);
  m->addWidget(new QLabel(Text("親部品に対するﾏｳｽ操作"), mouse_));
  m->addWidget(parentAnimType_);
  auto* jump = new QHBoxLayout();
  jump->addWidget(new QLabel(Text("指定"), mouse_));
  jump->addWidget(jumpPage_);
  m->addLayout(jump);
  m->addWidget(nextAtCursor_);
  right->addWidget(mouse_);

  effect_ = new QGroupBox(Text("アニメーション効果(背景画像)"), this);
  auto* e = new QGridLayout(effect_);
  preview_ = new QLabel(effect_);
  preview_->setFixedSize(80, 80);
  effectTime_ = new QSlider(Qt::Vertical, effect_);
  // Sixteen steps of effect time; the inverted appearance puts the minimum at the top of the
  // vertical slider instead of the bottom.
  effectTime_->setRange(0, 16);
  effectTime_->setInvertedAppearance(true);
  effectTime_->setToolTip(Text("ｱﾆﾒｰｼｮﾝ効果時間(AnimEffectTime)\nｱﾆﾒｰｼｮﾝ効果時間を設定します。ﾍﾟｰｼﾞ時間が10秒の"
                               "ﾍﾟｰｼﾞに対して効果時間を１秒に設定した場合は、ﾍﾟｰｼﾞ番号が0.9から1.0までの１秒間だけ"
                               "効果が有効となります。"));
  effectAtPage_ = new QCheckBox(Text("ﾍﾟｰｼﾞごとに効果を設定"), effect_);
  animEffect_ = new QComboBox(effect_);
  Fill(animEffect_, {"画像効果なし", "スクロール", "ワイプ（縦・横）", "ワイプ（丸・四角）", "合成・モザイク", "ランダム"});
  animParam_ = new QComboBox(effect_);
  e->addWidget(preview_, 0, 0, 3, 1);
  e->addWidget(effectTime_, 0, 1, 3, 1);
  e->addWidget(effectAtPage_, 0, 2, 1, 2);
  e->addWidget(animEffect_, 1, 2, 1, 2);
  e->addWidget(new QLabel(Text("ﾊﾟﾗﾒｰﾀ"), effect_), 2, 2);
  e->addWidget(animParam_, 2, 3);
  right->addWidget(effect_);

  auto* buttons = new QHBoxLayout();
  runStatus_ = new QCheckBox(Text("実行"), this);
  buttons->addWidget(runStatus_);
  // Each plain button runs its form handler and then resyncs, since a page added, copied, deleted
  // or moved changes the grid and most other fields.
  auto button = [&](const char* caption, auto action) {
    auto* push = new QPushButton(Text(caption), this);
    // Turning off auto-default keeps Enter in one of the time boxes from also clicking this
    // button.
    push->setAutoDefault(false);
    connect(push, &QPushButton::clicked, this, [this, action] {
      action();
      Sync();
    });
    buttons->addWidget(push);
  };
  pause_ = new QPushButton(Text("一時停止"), this);
  // Checkable so that Sync can show form_.PauseDown as the pressed state; a click still goes
  // through PauseBtnClick, which decides the new state.
  pause_->setCheckable(true);
  pause_->setAutoDefault(false);
  connect(pause_, &QPushButton::clicked, this, [this] {
    form_.PauseBtnClick();
    Sync();
  });
  buttons->addWidget(pause_);
  button("新規", [this] { form_.AddNewPageBtnClick(); });
  button("複写", [this] { form_.AddSamePageBtnClick(); });
  button("削除", [this] { form_.DeletePageBtnClick(); });
  button("前へ", [this] { form_.MoveBtnClick(true); });
  button("後へ", [this] { form_.MoveBtnClick(false); });
  button("閉じる", [this] { close(); });
  layout->addLayout(buttons);

  // A box or list the user changes writes its field, then the form answers.
  auto bind = [this]<typename TBox, typename TSender, typename TValue>(
                  TBox* box, void (TSender::*signal)(TValue), TValue TAnimEditF::*field, TAnimControl control) {
    connect(box, signal, this, [this, field, control](TValue value) {
      // toggled also fires when Sync calls setChecked; this guard keeps those echoes from being
      // written back and re-sent to the form.
      if (syncing_) return;
      form_.*field = value;
      Changed(control);
    });
  };
  // activated fires only on a user choice, not on setCurrentIndex, so the combo boxes do not echo
  // Sync's own writes.
  const auto activated = qOverload<int>(&QComboBox::activated);
  bind(startAnim_, &QCheckBox::toggled, &TAnimEditF::StartAnimChecked, C::StartAnim);
  bind(autoAnim_, &QCheckBox::toggled, &TAnimEditF::AutoAnimChecked, C::AutoAnim);
  bind(autoZero_, &QCheckBox::toggled, &TAnimEditF::AutoZeroPageChecked, C::AutoZeroPage);
  bind(intPage_, &QCheckBox::toggled, &TAnimEditF::IntPageChecked, C::IntPage);
  bind(nextAtCursor_, &QCheckBox::toggled, &TAnimEditF::NextPageAtCursorChecked, C::NextPageAtCursor);
  bind(effectAtPage_, &QCheckBox::toggled, &TAnimEditF::EffectAtPageChecked, C::EffectAtPage);
  bind(runStatus_, &QCheckBox::toggled, &TAnimEditF::RunStatusChecked, C::RunStatus);
  bind(loopCount_, activated, &TAnimEditF::LoopCountIndex, C::LoopCount);
  bind(mouseDrag_, activated, &TAnimEditF::MouseDragIndex, C::MouseDrag);
  bind(animType_, activated, &TAnimEditF::AnimTypeIndex, C::AnimType);
  bind(parentAnimType_, activated, &TAnimEditF::ParentAnimTypeIndex, C::ParentAnimType);
  bind(jumpPage_, activated, &TAnimEditF::JumpPageIndex, C::JumpPage);
  bind(animEffect_, activated, &TAnimEditF::EffectClassIndex, C::AnimEffect);
  bind(animParam_, activated, &TAnimEditF::ParamIndex, C::AnimParam);
  connect(loopCount_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // Leaving the box with the form's text unchanged sends nothing. Typed text sets the index to
    // -1 so the form reads LoopCountText instead of a list entry.
    if (syncing_ || loopCount_->lineEdit()->text() == Text(form_.LoopCountText)) return;
    form_.LoopCountIndex = -1;
    form_.LoopCountText = loopCount_->lineEdit()->text().toStdString();
    Changed(C::LoopCount);
  });
  connect(effectTime_, &QSlider::valueChanged, this, [this](int value) {
    if (syncing_) return;
    form_.EffectTimePosition = value;
    Changed(C::EffectTime);
  });
  for (int i = 0; i < 3; ++i)
    connect(modes_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // Switching modes fires toggled(false) on the old button and toggled(true) on the new one;
      // only the latter is acted on. Example: the second button turned on sets ModeChecked to 2
      // and reports Mode2.
      if (syncing_ || !on) return;
      form_.ModeChecked = i + 1;
      Changed(i == 0 ? C::Mode1 : i == 1 ? C::Mode2 : C::Mode3);
    });
  // A text box's value reaches the form only when editing finishes. Focus is cleared first so that
  // the following Sync rewrites that box with the value the form settled on.
  auto edit = [this](QLineEdit* line, std::string TAnimEditF::*field, auto exit) {
    connect(line, &QLineEdit::editingFinished, this, [this, line, field, exit] {
      if (syncing_) return;
      form_.*field = line->text().toStdString();
      form_.Focus = TAnimControl::None;
      exit();
      Sync();
    });
  };
  edit(time1_, &TAnimEditF::Time1Text, [this] { form_.EditExit(TAnimControl::Time1); });
  edit(time2_, &TAnimEditF::Time2Text, [this] { form_.EditExit(TAnimControl::Time2); });
  edit(pageTime_, &TAnimEditF::PageTimeText, [this] { form_.PageTimeEditExit(); });
  edit(total_, &TAnimEditF::TotalText, [this] { form_.TotalPageTimeEditExit(); });
  // The filter lets the Up and Down keys step the page time; see eventFilter.
  pageTime_->installEventFilter(this);
  connect(timeScroll_, &QScrollBar::valueChanged, this, [this](int position) {
    if (syncing_) return;
    form_.TimeScrollBarChange(TAnimControl::TimeScroll, position);
    Sync();
  });
  connect(totalScroll_, &QScrollBar::valueChanged, this, [this](int position) {
    if (syncing_) return;
    form_.TimeScrollBarChange(TAnimControl::TotalScroll, position);
    Sync();
  });
  // The top and bottom rows of the first selected range go to the form as the selected pages; an
  // empty selection sends nothing.
  connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.isEmpty()) return;
    form_.PageTimeGridClick(ranges.front().topRow(), ranges.front().bottomRow());
    Sync();
  });

  timer_ = new QTimer(this);
  timer_->setInterval(kPreviewInterval);
  connect(timer_, &QTimer::timeout, this, [this] {
    // The form learns which edit is being typed in before it steps, so that the tick does not
    // override that edit's value.
    form_.Focus = FocusedControl();
    form_.AnimTimerTimer();
    Sync();
  });
  // Fills the widgets once before adjustSize, so the size accounts for the list contents and the
  // visible groups.
  Sync();
  adjustSize();
  // Registers this window with the editor; the destructor passes nullptr so no pointer to a
  // destroyed view is left behind.
  SetAnimEditWindow(this);
}

TAnimEditView::~TAnimEditView() { SetAnimEditWindow(nullptr); }

void TAnimEditView::ShowWindow() {
  // Only a hidden window is moved near the cursor; a window already open stays where the user put
  // it.
  if (!isVisible()) PlaceFormNearCursor(*this);
  Sync();
  show();
  raise();
  activateWindow();
}

void TAnimEditView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // One tick runs right away so the first frame and fields are current without waiting 200 ms for
  // the timer.
  form_.AnimTimerTimer();
  Sync();
  timer_->start();
}

TAnimControl TAnimEditView::FocusedControl() const {
  const QWidget* focused = QApplication::focusWidget();
  if (focused == time1_) return TAnimControl::Time1;
  if (focused == time2_) return TAnimControl::Time2;
  if (focused == pageTime_) return TAnimControl::PageTime;
  if (focused == total_) return TAnimControl::TotalTime;
  // An editable combo box's focus usually sits on its inner line edit, so both widgets count as
  // the loop-count control.
  if (focused == loopCount_ || focused == loopCount_->lineEdit()) return TAnimControl::LoopCount;
  return TAnimControl::None;
}

void TAnimEditView::Changed(TAnimControl control) {
  form_.CBoxClick(control);
  Sync();
}

bool TAnimEditView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pageTime_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // The typed text is stored first so that the step starts from what is in the box, not from
      // the last committed value.
      form_.PageTimeText = pageTime_->text().toStdString();
      form_.PageTimeEditKeyDown(key->key() == Qt::Key_Up, key->modifiers() & Qt::ControlModifier,
                                key->modifiers() & Qt::ShiftModifier);
      Sync();
      // Returning true keeps the line edit from also handling the arrow key; selecting all leaves
      // the new value ready to be typed over.
      pageTime_->selectAll();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TAnimEditView::hideEvent(QHideEvent* event) {
  // The timer stops before FormHide so that no tick reaches the form after it has been told the
  // window is hidden.
  timer_->stop();
  form_.FormHide();
  QDialog::hideEvent(event);
}

void TAnimEditView::Sync() {
  syncing_ = true;
  const TAnimControl focus = FocusedControl();
  setWindowTitle(Text(form_.Caption));
  // All three groups show or hide together according to GroupsShown.
  for (QGroupBox* group : {basic_, mouse_, effect_}) group->setVisible(form_.GroupsShown);
  startAnim_->setChecked(form_.StartAnimChecked);
  autoAnim_->setChecked(form_.AutoAnimChecked);
  for (QWidget* w : std::initializer_list<QWidget*>{startAnim_, autoAnim_, loopCount_, time1_, time2_})
    w->setEnabled(form_.RunSettingsEnabled);
  for (QWidget* w : std::initializer_list<QWidget*>{animType_, parentAnimType_, jumpPage_, nextAtCursor_})
    w->setEnabled(form_.ParentActionsEnabled);
  mouseDrag_->setEnabled(form_.MouseDragEnabled);
  // While the loop-count box has focus, its list and text are not rewritten, so a half-typed value
  // is not lost on the next tick.
  if (focus != TAnimControl::LoopCount) {
    FillIfDifferent(loopCount_, form_.LoopCountItems);
    loopCount_->setCurrentIndex(form_.LoopCountIndex);
  }
  if (focus != TAnimControl::Time1) time1_->setText(Text(form_.Time1Text));
  if (focus != TAnimControl::Time2) time2_->setText(Text(form_.Time2Text));
  const int rows = static_cast<int>(form_.GridRows.size());
  grid_->setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) {
      const QString text = Text(form_.GridRows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
      QTableWidgetItem* item = grid_->item(r, c);
      if (!item)
        grid_->setItem(r, c, new QTableWidgetItem(text));
      else if (item->text() != text)
        item->setText(text);
    }
  // The selection is rebuilt from SelectionFirst to SelectionLast across both columns; the
  // itemSelectionChanged this fires is ignored because syncing_ is set.
  if (rows > 0) {
    grid_->clearSelection();
    grid_->setRangeSelected(QTableWidgetSelectionRange(form_.SelectionFirst, 0, form_.SelectionLast, 1), true);
  }
  if (focus != TAnimControl::PageTime) pageTime_->setText(Text(form_.PageTimeText));
  if (focus != TAnimControl::TotalTime) total_->setText(Text(form_.TotalText));
  timeScroll_->setValue(form_.TimeScrollPosition);
  totalScroll_->setValue(form_.TotalScrollPosition);
  for (int i = 0; i < 3; ++i) {
    // With auto-exclusive on, a checked radio button cannot be unchecked by setChecked(false).
    // Turning it off lets ModeChecked values outside 1 to 3 leave all three clear.
    modes_[i]->setAutoExclusive(false);
    modes_[i]->setChecked(form_.ModeChecked == i + 1);
    modes_[i]->setAutoExclusive(true);
  }
  autoZero_->setChecked(form_.AutoZeroPageChecked);
  intPage_->setChecked(form_.IntPageChecked);
  mouseDrag_->setCurrentIndex(form_.MouseDragIndex);
  animType_->setCurrentIndex(form_.AnimTypeIndex);
  parentAnimType_->setCurrentIndex(form_.ParentAnimTypeIndex);
  FillIfDifferent(jumpPage_, form_.JumpPageItems());
  jumpPage_->setCurrentIndex(form_.JumpPageIndex);
  nextAtCursor_->setChecked(form_.NextPageAtCursorChecked);
  effectTime_->setValue(form_.EffectTimePosition);
  effectAtPage_->setChecked(form_.EffectAtPageChecked);
  animEffect_->setCurrentIndex(form_.EffectClassIndex);
  FillIfDifferent(animParam_, form_.ParamItems);
  animParam_->setCurrentIndex(form_.ParamIndex);
  runStatus_->setChecked(form_.RunStatusChecked);
  pause_->setChecked(form_.PauseDown);
  // With no preview pixels the label keeps its last picture.
  if (const TImg* picture = form_.Preview.get(); picture && picture->HasPixels()) {
    // Wraps the preview's 32-bit ARGB pixels, 4 bytes per pixel per row, without copying them;
    // copy() gives the pixmap its own data.
    const QImage image(reinterpret_cast<const uchar*>(picture->Pixels), picture->Width, picture->Height,
                       picture->Width * 4, QImage::Format_ARGB32);
    preview_->setPixmap(QPixmap::fromImage(image.copy()));
  }
  syncing_ = false;
}
