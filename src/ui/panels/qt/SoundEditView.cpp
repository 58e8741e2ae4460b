/*
 * Qt dialogs for three forms: the waveform editor, the recording dialog and the media-file import.
 * Each view keeps a reference to its form and builds its widgets at fixed positions. Each user
 * action goes to one of the form's handlers, and then CloseIfAsked either ends the dialog, when
 * the form has set CloseRequested, or calls Refresh, which copies the form's public fields back
 * into the widgets. Timers call the form's periodic handlers and read back their results in the
 * same way. RegisterSoundViews ties each form type to its view.
 */
#include "ui/panels/qt/SoundEditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

#include "core/Img.h"
#include "platform/ModalResult.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/panels/DShow.h"
#include "ui/panels/RecSound.h"
#include "ui/panels/SoundEdit.h"

namespace {

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) { return QString::fromStdString(text); }

// A box that paints what paint gives and hands mouse presses, moves and
// releases on as (x, right button).
class TWaveBox final : public QWidget {
 public:
  TWaveBox(QWidget* parent, std::function<void(QPainter&, const QRect&)> paint)
      : QWidget(parent), paint_(std::move(paint)) {
    setCursor(Qt::SplitHCursor);
  }
  // The handlers below skip an empty callback, so each of these is optional and is set after
  // construction.
  std::function<void(int, bool)> Down;
  std::function<void(int)> Move;
  std::function<void(int)> Up;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    paint_(painter, event->rect());
  }
  void mousePressEvent(QMouseEvent* event) override {
    // The flag is true only when the right button caused the press, not when it is merely held
    // down.
    if (Down) Down(static_cast<int>(event->position().x()), event->button() == Qt::RightButton);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    // Mouse tracking is not turned on, so Qt delivers moves only while a button is held; Move
    // therefore sees drags, not hovering.
    if (Move) Move(static_cast<int>(event->position().x()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (Up) Up(static_cast<int>(event->position().x()));
  }

 private:
  std::function<void(QPainter&, const QRect&)> paint_;
};

// Draws at the widget's origin at natural size; a null or empty picture draws nothing and leaves
// the background showing.
void DrawPicture(QPainter& painter, const TImg* picture) {
  if (picture && picture->HasPixels()) painter.drawImage(0, 0, QImageOfPicture(*picture));
}

}  // namespace

// ---- The waveform editor ----

TSoundEditView::TSoundEditView(TSoundEditF& editor, QWidget* owner) : QDialog(owner), editor_(editor) {
  // Keeps the editor above other windows; the title is set again on each Refresh because the
  // editor may change Caption.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(Text(editor_.Caption));
  resize(630, 412);
  // Draws the full main picture first, then copies only the selected columns from MainSelected
  // over it, at the same place, so the selection shows in the other picture's look.
  auto* mainBox = new TWaveBox(this, [this](QPainter& painter, const QRect&) {
    DrawPicture(painter, editor_.MainView.get());
    // The selected columns from the selected picture.
    if (editor_.MainSelected && editor_.MainSelected->HasPixels()) {
      const std::int64_t perColumn = editor_.FramesPerColumn();
      // Sample frames map to pixel columns by integer division. For example, with 100 frames per
      // column, SelStart 250 and SelEnd 1020 give from 2 and to 11, so 9 columns are copied; to
      // has 1 added so that the column holding SelEnd is included.
      const int from = static_cast<int>(editor_.SelStart / perColumn);
      const int to = static_cast<int>(editor_.SelEnd / perColumn) + 1;
      const QImage selected = QImageOfPicture(*editor_.MainSelected);
      painter.drawImage(QRect(from, 0, to - from, TSoundEditF::kViewHeight), selected,
                        QRect(from, 0, to - from, TSoundEditF::kViewHeight));
    }
  });
  main_ = mainBox;
  main_->setGeometry(8, 8, TSoundEditF::kMainWidth, TSoundEditF::kViewHeight);
  // A press can change the selection and other state, so the box repaints and every widget is
  // reloaded.
  mainBox->Down = [this](int x, bool right) {
    editor_.MainPaintBoxMouseDown(x, right);
    main_->update();
    Refresh();
  };
  // During a drag only the waveform and the time label are updated, not the whole Refresh.
  mainBox->Move = [this](int x) {
    editor_.MainPaintBoxMouseMove(x);
    main_->update();
    time_->setText(Text(editor_.TimeLabel));
  };
  mainBox->Up = [this](int x) {
    editor_.MainPaintBoxMouseUp(x);
    Refresh();
  };
  progress_ = new QProgressBar(this);
  progress_->setGeometry(8, 140, TSoundEditF::kMainWidth, 8);
  // The range is the main box's width, so PlayProgress is read as a pixel column of the waveform.
  progress_->setRange(0, TSoundEditF::kMainWidth);
  progress_->setTextVisible(false);

  // The start pane is 245 wide at x 8 and the end pane is 246 wide at x 262; both sit at y 150.
  AddPositionPane(true, 8, 245);
  AddPositionPane(false, 262, 246);

  time_ = new QLabel(this);
  time_->setGeometry(8, 324, 500, 16);
  formats_ = new QComboBox(this);
  formats_->setGeometry(8, 342, 200, 22);
  // The list's order has to match the editor's format indices, because Refresh selects by
  // FormatIndex.
  for (const char* caption : TSoundEditF::kFormatCaptions) formats_->addItem(caption);
  // activated fires only on a user choice, not on the setCurrentIndex call in Refresh.
  connect(formats_, &QComboBox::activated, this, [this](int index) {
    editor_.SoundTypeComboBoxChange(index);
    Refresh();
  });

  const int bx = 516, bw = 106;
  int by = 8;
  // Stacks buttons 24 pixels apart from y 8: the first is at 8, the second at 32, and the
  // thirteenth ("停止") at 296, above the fixed OK at 330 and Cancel at 360.
  auto next = [&by] {
    const int y = by;
    by += 24;
    return y;
  };
  AddButton("音量を上げる", bx, next(), bw, [this] { editor_.VolumeBtnClick(TVolumeOp::Up); });
  AddButton("音量を下げる", bx, next(), bw, [this] { editor_.VolumeBtnClick(TVolumeOp::Down); });
  AddButton("音量０にする", bx, next(), bw, [this] { editor_.VolumeBtnClick(TVolumeOp::ToZero); });
  AddButton("フェードイン", bx, next(), bw, [this] { editor_.FadeBtnClick(TFadeOp::In); });
  AddButton("フェードアウト", bx, next(), bw, [this] { editor_.FadeBtnClick(TFadeOp::Out); });
  AddButton("滑らかにする", bx, next(), bw, [this] { editor_.FadeBtnClick(TFadeOp::Smooth); });
  AddButton("範囲内を削除", bx, next(), bw, [this] { editor_.CutOutSideBtnClick(TCutOp::InSide); });
  AddButton("範囲外を削除", bx, next(), bw, [this] { editor_.CutOutSideBtnClick(TCutOp::OutSide); });
  AddButton("範囲内を複写", bx, next(), bw, [this] { editor_.CutOutSideBtnClick(TCutOp::Duplicate); });
  AddButton("無音を挿入", bx, next(), bw, [this] { editor_.CutOutSideBtnClick(TCutOp::InsertSilence); });
  AddButton("読込み、録音", bx, next(), bw, [this] { editor_.RecBtnClick(); });
  AddButton("範囲内を再生", bx, next(), bw, [this] { editor_.PlayBtnClick(); });
  AddButton("停止", bx, next(), bw, [this] { editor_.StopBtnClick(); });
  // Only OK is the default button; AddButton turns off auto-default, so Enter goes to OK and not
  // to the focused button.
  QPushButton* ok = AddButton("OK", bx, 330, bw, [this] { editor_.OkBtnClick(); });
  ok->setDefault(true);
  AddButton("ｷｬﾝｾﾙ", bx, 360, bw, [this] { editor_.CancelBtnClick(); });

  struct TBoxPlace {
    const char* caption;
    int x, y, w;
  };
  // Entry i belongs to boxes_[i], and to the same index in the click handler below and in
  // Refresh's values array; the three lists must keep one order.
  const TBoxPlace places[6] = {{"繰返し再生", 214, 342, 100},
                               {"部品位置で左右の音量ﾊﾞﾗﾝｽを変化させる", 8, 366, 300},
                               {"表示なし（ﾛｰｶﾙ）", 310, 366, 110},
                               {"ﾏｳｽ操作なし", 420, 366, 90},
                               {"自動実行", 8, 388, 80},
                               {"OKﾎﾞﾀﾝで親部品のﾍﾟｰｼﾞ時間をｻｳﾝﾄﾞに合わせる", 90, 388, 400}};
  // boxes_ holds six entries, which matches places.
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i] = new QCheckBox(places[i].caption, this);
    boxes_[i]->setGeometry(places[i].x, places[i].y, places[i].w, 20);
  }
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    // Stores the new state in the matching editor field, then runs that box's handler: the first
    // four share CheckBoxClick, while AutoPlay and AdjustParentPageTime each have their own.
    connect(boxes_[i], &QCheckBox::clicked, this, [this, i](bool checked) {
      if (i == 0) editor_.LoopPlay = checked;
      if (i == 1) editor_.StereoPlay = checked;
      if (i == 2) editor_.LocalBox = checked;
      if (i == 3) editor_.NoMouse = checked;
      if (i == 4) editor_.AutoPlay = checked;
      if (i == 5) editor_.AdjustParentPageTime = checked;
      if (i < 4) editor_.CheckBoxClick();
      if (i == 4) editor_.AutoPlayCBoxClick();
      if (i == 5) editor_.AdjustParentPageTimeCBoxClick();
      CloseIfAsked();
    });
  }
  // Every 200 ms the editor advances playback; the progress bar follows, and the timer stops
  // itself once the editor clears Timer1Enabled. Refresh starts it again when the editor turns it
  // back on.
  timer1_.setInterval(200);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    editor_.Timer1Timer();
    progress_->setValue(editor_.PlayProgress);
    if (!editor_.Timer1Enabled) timer1_.stop();
  });
  // Single shot, started from showEvent. It checks StartTimerEnabled again on firing, in case the
  // editor turned it off during the 100 ms wait.
  startTimer_.setInterval(100);
  startTimer_.setSingleShot(true);
  connect(&startTimer_, &QTimer::timeout, this, [this] {
    if (!editor_.StartTimerEnabled) return;
    editor_.StartTimerTimer();
    CloseIfAsked();
  });
}

// Each button runs its action and then CloseIfAsked, so every editor command ends with either
// closing or a full Refresh. The button is kept in buttons_ so that Button can find it by caption.
QPushButton* TSoundEditView::AddButton(const char* caption, int x, int y, int w, const std::function<void()>& action) {
  auto* button = new QPushButton(caption, this);
  button->setGeometry(x, y, w, 22);
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, action] {
    action();
    CloseIfAsked();
  });
  buttons_.push_back(button);
  return button;
}

// Linear search by visible text; returns the first match, or nullptr when no caption matches.
QPushButton* TSoundEditView::Button(const QString& caption) const {
  for (QPushButton* button : buttons_)
    if (button->text() == caption) return button;
  return nullptr;
}

// The position and the first Refresh come after the base show, so that the dialog has its size
// when it is placed. The start timer begins only if the editor asked for it.
void TSoundEditView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  PlaceFormNearCursor(*this);
  Refresh();
  if (editor_.StartTimerEnabled) startTimer_.start();
}

// Escape and the close box go through the editor's cancel handler; the window closes only if the
// editor then sets CloseRequested.
void TSoundEditView::reject() {
  editor_.CancelBtnClick();
  CloseIfAsked();
}

// Builds one pane: the waveform box, the scale label and the zoom bar, each inside a group box. It
// then stores them in the start or end members picked by start, which Refresh later reads.
void TSoundEditView::AddPositionPane(bool start, int left, int width) {
  auto* group = new QGroupBox(start ? " 開始位置 " : " 終了位置 ", this);
  group->setGeometry(left, 150, width, 172);
  auto* box = new TWaveBox(group, [this, start](QPainter& painter, const QRect&) {
    DrawPicture(painter, (start ? editor_.StartView : editor_.EndView).get());
  });
  box->setGeometry(8, 20, start ? TSoundEditF::kStartWidth : TSoundEditF::kEndWidth, TSoundEditF::kViewHeight);
  // The press position is ignored; only the release position reaches the editor.
  box->Down = [this, start](int, bool) {
    if (start) editor_.StartPaintBoxMouseDown();
    else editor_.EndPaintBoxMouseDown();
  };
  box->Up = [this, start](int x) {
    if (start) editor_.StartPaintBoxMouseUp(x);
    else editor_.EndPaintBoxMouseUp(x);
    Refresh();
  };
  auto* scale = new QLabel(group);
  scale->setGeometry(8, 152, 100, 16);
  auto* bar = new QScrollBar(Qt::Horizontal, group);
  bar->setGeometry(110, 152, width - 118, 16);
  // The zoom bar has 64 steps, 0 to 63. Both panes call the same editor handler, with start
  // telling them apart.
  bar->setRange(0, 63);
  connect(bar, &QScrollBar::valueChanged, this, [this, start](int value) {
    editor_.StartScaleScrollBarChange(start, value);
    Refresh();
  });
  (start ? start_ : end_) = box;
  (start ? startScale_ : endScale_) = scale;
  (start ? startBar_ : endBar_) = bar;
}

// Copies all displayed state out of the editor. It runs after each action, so anything the editor
// changes becomes visible here.
void TSoundEditView::Refresh() {
  setWindowTitle(Text(editor_.Caption));
  time_->setText(Text(editor_.TimeLabel));
  startScale_->setText(Text(editor_.StartScaleLabel));
  endScale_->setText(Text(editor_.EndScaleLabel));
  // Setting the bars and the list here must not feed back into the editor's change handlers, which
  // would call Refresh again; the blockers silence their signals until the end of this scope.
  const QSignalBlocker a(startBar_), b(endBar_), c(formats_);
  startBar_->setValue(editor_.StartScalePosition);
  endBar_->setValue(editor_.EndScalePosition);
  formats_->setCurrentIndex(editor_.FormatIndex);
  const bool values[6] = {editor_.LoopPlay, editor_.StereoPlay, editor_.LocalBox, editor_.NoMouse, editor_.AutoPlay,
                          editor_.AdjustParentPageTime};
  for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(values[i]);
  progress_->setValue(editor_.PlayProgress);
  // Restarts the playback timer when the editor has turned it on since the last time it stopped.
  if (editor_.Timer1Enabled && !timer1_.isActive()) timer1_.start();
  main_->update();
  start_->update();
  end_->update();
}

// When the editor asks, playback polling stops and the dialog ends with OK or Cancel, according to
// OkPressed. Otherwise the view is refreshed.
void TSoundEditView::CloseIfAsked() {
  if (editor_.CloseRequested) {
    timer1_.stop();
    done(editor_.OkPressed ? kModalOk : kModalCancel);
    return;
  }
  Refresh();
}

// ---- The recording dialog ----

TRecSoundView::TRecSoundView(TRecSoundF& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  // The size is fixed and the tool tip covers the whole dialog; placement and the first Refresh
  // come at the end of the constructor.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(383, 178);
  setToolTip("録音\n録音ﾚﾍﾞﾙを確認してから、録音開始ﾎﾞﾀﾝを押して録音を開始します。ﾌｧｲﾙからの読み込みも可能です。");
  // The helper makes a 28-pixel-high button with a hint. It moves the handler into the slot and
  // runs CloseIfAsked after it, like AddButton in the editor.
  auto button = [this](const char* caption, const char* hint, int x, int y, int w, std::function<void()> handler) {
    auto* b = new QPushButton(caption, this);
    b->setGeometry(x, y, w, 28);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, handler = std::move(handler)] {
      handler();
      CloseIfAsked();
    });
    return b;
  };
  button("録音ﾎﾞﾘｭｰﾑ調整", "録音ﾎﾞﾘｭｰﾑ調整\n録音ﾎﾞﾘｭｰﾑのミキサーが呼ばれます。録音ﾚﾍﾞﾙの調整に使用します。再生ﾎﾞﾘｭｰﾑの調整とセットで使用します。",
         8, 8, 130, [this] { dialog_.RecVolumeBtnClick(); });
  button("再生ﾎﾞﾘｭｰﾑ調整", "再生ﾎﾞﾘｭｰﾑ調整\n再生ﾎﾞﾘｭｰﾑのミキサーが呼ばれます。録音ﾚﾍﾞﾙの調整に使用します。録音ﾎﾞﾘｭｰﾑの調整とセットで使用します。",
         8, 40, 130, [this] { dialog_.PlayVolumeBtnClick(); });
  load_ = button("ﾌｧｲﾙから読込み", "ﾌｧｲﾙからの読込みを行います。", 8, 72, 130, [this] { dialog_.LoadFromFileClick(); });
  start_ = button("録音開始", "録音を開始します。", 150, 8, 130, [this] { dialog_.StartRecBtnClick(); });
  stop_ = button("録音終了", "録音を終了します。", 150, 40, 130, [this] { dialog_.StopRecBtnClick(); });
  button("録音キャンセル", "録音キャンセル\nこのﾀﾞｲｱﾛｸﾞを閉じて、戻ります。", 150, 140, 130, [this] { dialog_.CancelBtnClick(); });
  // The left and right level bars share their setup: vertical, a range of 0 to 128, no text.
  for (QProgressBar** bar : {&left_, &right_}) {
    *bar = new QProgressBar(this);
    (*bar)->setOrientation(Qt::Vertical);
    (*bar)->setRange(0, 128);
    (*bar)->setTextVisible(false);
    (*bar)->setToolTip("現在のﾚﾍﾞﾙ（音量）");
  }
  left_->setGeometry(300, 8, 30, 160);
  right_->setGeometry(340, 8, 30, 160);
  // Every 10 ms the fast handler runs and the whole view is refreshed, so the level bars and the
  // button states track the captured input almost at once.
  fast_.setInterval(10);
  connect(&fast_, &QTimer::timeout, this, [this] {
    dialog_.RecSoundModuleFastTimerTimer();
    Refresh();
  });
  // The slower 100 ms handler does not refresh by itself; its effects show on the next fast tick.
  module_.setInterval(100);
  connect(&module_, &QTimer::timeout, this, [this] { dialog_.RecSoundModuleTimerTimer(); });
  fast_.start();
  module_.start();
  PlaceFormNearCursor(*this);
  Refresh();
}

// Escape and the close box go through the dialog's cancel handler, as the cancel button does.
void TRecSoundView::reject() {
  dialog_.CancelBtnClick();
  CloseIfAsked();
}

// Level values beyond 0 to 128 are outside the bars' range; the three buttons follow the dialog's
// enabled flags.
void TRecSoundView::Refresh() {
  setWindowTitle(Text(dialog_.Caption));
  left_->setValue(dialog_.LeftLevel);
  right_->setValue(dialog_.RightLevel);
  start_->setEnabled(dialog_.StartEnabled);
  stop_->setEnabled(dialog_.StopEnabled);
  load_->setEnabled(dialog_.LoadEnabled);
}

// Both timers stop before done, so no tick reaches the dialog after it closes. This view always
// ends with kModalOk, whatever button asked to close.
void TRecSoundView::CloseIfAsked() {
  if (dialog_.CloseRequested) {
    fast_.stop();
    module_.stop();
    done(kModalOk);
    return;
  }
  Refresh();
}

// ---- The media-file import ----

TDShowView::TDShowView(TDShowF& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  // Fixed size 288 by 384; the title is constant here, while the other captions come from the
  // dialog in Refresh.
  setWindowTitle("ﾌｧｲﾙ読込");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(288, 384);
  (new QLabel("ファイルを動画やサウンドとして読み込みます。", this))->setGeometry(8, 4, 272, 16);
  (new QLabel("環境や種類によって読み込めない場合があります。", this))->setGeometry(8, 20, 272, 16);
  picture_ = new QLabel(this);
  picture_->setGeometry(8, 40, 272, 150);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setStyleSheet("background: white");
  action_ = new QLabel(this);
  action_->setGeometry(8, 194, 180, 18);
  action_->setStyleSheet("color: red; font-weight: bold");
  time_ = new QLabel(this);
  time_->setGeometry(190, 194, 90, 18);
  time_->setAlignment(Qt::AlignCenter);
  playSound_ = new QCheckBox("ｻｳﾝﾄﾞ再生", this);
  playSound_->setGeometry(8, 214, 120, 18);
  // The box's new state is written to the dialog before its handler runs, so the handler reads the
  // current value.
  connect(playSound_, &QCheckBox::clicked, this, [this](bool checked) {
    dialog_.PlaySound = checked;
    dialog_.PlaySoundCBoxClick();
  });
  // Adds one row: a caption, a bar with the given range, and a label showing the dialog's text for
  // that value. The created widgets are written back through the reference parameters.
  auto row = [this](const char* caption, int y, QScrollBar*& bar, QLabel*& edit, int low, int high) {
    (new QLabel(caption, this))->setGeometry(8, y, 60, 18);
    bar = new QScrollBar(Qt::Horizontal, this);
    bar->setGeometry(70, y, 130, 18);
    bar->setRange(low, high);
    edit = new QLabel(this);
    edit->setGeometry(206, y, 74, 18);
  };
  row("開始", 240, startBar_, startEdit_, 0, 100);
  row("終了", 262, stopBar_, stopEdit_, 0, 100);
  row("ﾌﾚｰﾑ/秒", 284, fpsBar_, fpsEdit_, 1, 30);
  // Each bar stores its value in the dialog, runs the matching handler, then refreshes. Refresh
  // blocks these signals while it sets the bars, so this does not loop.
  connect(startBar_, &QScrollBar::valueChanged, this, [this](int v) {
    dialog_.StartBar = v;
    dialog_.StartScrollBarChange();
    Refresh();
  });
  connect(stopBar_, &QScrollBar::valueChanged, this, [this](int v) {
    dialog_.StopBar = v;
    dialog_.StopScrollBarChange();
    Refresh();
  });
  connect(fpsBar_, &QScrollBar::valueChanged, this, [this](int v) {
    dialog_.FpsBar = v;
    dialog_.FpsScrollBarChange();
    Refresh();
  });
  testPlay_ = new QPushButton(this);
  testPlay_->setGeometry(8, 320, 88, 28);
  connect(testPlay_, &QPushButton::clicked, this, [this] {
    dialog_.TestPlayBtnClick();
    CloseIfAsked();
  });
  ok_ = new QPushButton(this);
  ok_->setGeometry(100, 320, 88, 28);
  connect(ok_, &QPushButton::clicked, this, [this] {
    dialog_.OkBtnClick();
    CloseIfAsked();
  });
  cancel_ = new QPushButton("閉じる", this);
  cancel_->setGeometry(192, 320, 88, 28);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    dialog_.CancelBtnClick();
    CloseIfAsked();
  });
  // Lets the dialog ask for a redraw at times of its own, outside any widget event.
  dialog_.Changed = [this] { Refresh(); };
  Refresh();
}

// Escape and the close box go through the dialog's cancel handler.
void TDShowView::reject() {
  dialog_.CancelBtnClick();
  CloseIfAsked();
}

void TDShowView::Refresh() {
  // The preview is replaced only when a picture with pixels exists; otherwise the previous pixmap
  // stays. It is scaled smoothly into the 272 by 150 label, keeping its proportions.
  if (dialog_.Picture && dialog_.Picture->HasPixels())
    picture_->setPixmap(QPixmap::fromImage(QImageOfPicture(*dialog_.Picture))
                            .scaled(picture_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  action_->setText(Text(dialog_.ActionLabel));
  time_->setText(Text(dialog_.TimeLabel));
  playSound_->setChecked(dialog_.PlaySound);
  // Setting the bars from the dialog must not re-enter the valueChanged handlers above.
  const QSignalBlocker a(startBar_), b(stopBar_), c(fpsBar_);
  startBar_->setValue(dialog_.StartBar);
  stopBar_->setValue(dialog_.StopBar);
  fpsBar_->setValue(dialog_.FpsBar);
  fpsBar_->setEnabled(dialog_.FpsEnabled);
  startEdit_->setText(Text(dialog_.StartEdit));
  stopEdit_->setText(Text(dialog_.StopEdit));
  fpsEdit_->setText(Text(dialog_.FpsEdit));
  testPlay_->setText(Text(dialog_.TestPlayCaption));
  testPlay_->setEnabled(dialog_.TestPlayEnabled);
  ok_->setText(Text(dialog_.OkCaption));
  ok_->setEnabled(dialog_.OkEnabled);
  cancel_->setEnabled(dialog_.CancelEnabled);
}

void TDShowView::CloseIfAsked() {
  if (dialog_.CloseRequested) {
    // The callback is cleared before done, so the dialog no longer calls into this view once it
    // has closed. The result follows Result.
    dialog_.Changed = nullptr;
    done(dialog_.Result ? kModalOk : kModalCancel);
    return;
  }
  Refresh();
}

// Each call binds a form type to the Qt view that shows it.
void RegisterSoundViews() {
  RegisterPanelView<TSoundEditF, TSoundEditView>();
  RegisterPanelView<TRecSoundF, TRecSoundView>();
  RegisterPanelView<TDShowF, TDShowView>();
}
