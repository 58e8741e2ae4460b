/*
 * Builds and runs the Qt window for the pop-up panels of TTmExePanel2F. The constructor calls the
 * panel's FormShow and then picks one builder by the panel's Mode: memo, grid, load settings, save
 * settings, or, for any other mode, a column of choice buttons. Widgets write into the panel's
 * fields as they change, and buttons call its click handlers. After each handler, CloseIfAsked
 * reads CloseRequested and Result to end the dialog. In Cutter mode, a 100 ms timer reports the
 * pointer and the frame to the panel, and an event filter turns a press released off a choice
 * button into BtnEndDrag.
 */
#include "ui/panels/qt/TmExePanel2View.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/WindowFrame.h"
#include "ui/panels/qt/DialogKeys.h"
#include "ui/panels/TmExePanel2F.h"

namespace {

using M = TPanel2Mode;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Reads the value as 0x00BBGGRR, with red in the low byte: 0x00FF8000 gives red 0x00, green 0x80
// and blue 0xFF.
QColor Shown(std::int32_t bgr) {
  const auto c = static_cast<std::uint32_t>(bgr);
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Colours the whole button face through a style sheet, with a fixed grey 1 px border around it.
void PaintSwatch(QPushButton* button, std::int32_t bgr) {
  button->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #606060;").arg(Shown(bgr).name()));
}

}  // namespace

TTmExePanel2View::TTmExePanel2View(TTmExePanel2F& panel, QWidget* owner) : QDialog(owner), panel_(panel) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  // Runs before Caption, Mode or any list is read, so every builder below sees the fields as
  // FormShow leaves them.
  panel_.FormShow();
  setWindowTitle(Text(panel_.Caption));
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(4);
  // Mode is held as an int; Exit, Cutter and any other mode not listed here fall to BuildChoices.
  switch (static_cast<M>(panel_.Mode)) {
    case M::MailMemo: BuildMemo(); break;
    case M::Grid: BuildGrid(); break;
    case M::LoadSettings: BuildLoad(); break;
    case M::SaveSettings: BuildSave(); break;
    default: BuildChoices(); break;
  }
  // Wide enough for the caption.
  setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 12 * fontMetrics().height());
  // The final size must be known before the move below, which centres the window by width().
  adjustSize();
  // Exit panels open 25 px below the pointer and Cutter panels 50 px below it; every other mode
  // opens level with it.
  const QPoint offset = panel_.Mode == static_cast<int>(M::Exit)     ? QPoint(0, 25)
                        : panel_.Mode == static_cast<int>(M::Cutter) ? QPoint(0, 50)
                                                                      : QPoint(0, 0);
  // Centres the frame horizontally on the pointer, with its top edge at the pointer's y plus the
  // offset.
  MoveFrameTo(*this, QCursor::pos() - QPoint(width() / 2, 0) + offset);
  if (panel_.Mode == static_cast<int>(M::Cutter)) {
    connect(&mouseCheck_, &QTimer::timeout, this, [this] {
      const QPoint at = QCursor::pos();
      const QRect frame = ExpectedFrameGeometry(*this);
      // QRect's right() and bottom() are inclusive, so one is added to pass an exclusive right and
      // bottom edge.
      panel_.DialogMouseCheckTimerTimer({at.x(), at.y()}, {frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1},
                                        MillisecondsOfDay());
      CloseIfAsked();
    });
    // Only Cutter panels watch the pointer, once every 100 ms.
    mouseCheck_.start(100);
  }
}

// Every button runs its action and then CloseIfAsked, so a handler only has to set CloseRequested
// to end the window. Buttons stack in the dialog's vertical layout in the order they are added.
QPushButton* TTmExePanel2View::AddButton(const QString& caption, const std::function<void()>& action) {
  auto* button = new QPushButton(caption, this);
  button->setMinimumHeight(32);
  connect(button, &QPushButton::clicked, this, [this, action] {
    action();
    CloseIfAsked();
  });
  layout()->addWidget(button);
  return button;
}

void TTmExePanel2View::BuildChoices() {
  for (std::size_t i = 0; i < panel_.Buttons.size(); ++i) {
    const TPanel2Button& b = panel_.Buttons[i];
    // The index is captured by value, so each button reports its own position in Buttons.
    QPushButton* button = AddButton(Text(b.Caption), [this, i] { panel_.ButtonClick(i); });
    button->setToolTip(Text(b.Hint));
    button->setEnabled(b.Enabled);
    // Lets eventFilter see the release of a Cutter button that was dragged away.
    button->installEventFilter(this);
    choices_.push_back(button);
  }
  // The first choice takes Enter; with no choices, only キャンセル is shown.
  if (!choices_.empty()) choices_.front()->setDefault(true);
  AddButton(QStringLiteral("キャンセル"), [this] { panel_.CancelClick(); });
}

void TTmExePanel2View::BuildMemo() {
  auto* memo = new QPlainTextEdit(Text(panel_.MemoText), this);
  memo->setMinimumSize(360, 160);
  layout()->addWidget(memo);
  // Each edit copies the whole text into MemoText, so MemoOkClick reads the current text with no
  // further step.
  connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { panel_.MemoText = memo->toPlainText().toStdString(); });
  AddButton(QStringLiteral("OK"), [this] { panel_.MemoOkClick(); })->setDefault(true);
  AddButton(QStringLiteral("標準に戻す"), [this, memo] {
    panel_.SetDefaultMemoClick();
    // setPlainText fires textChanged, which writes the same restored text back into MemoText.
    memo->setPlainText(Text(panel_.MemoText));
  });
  AddButton(QStringLiteral("キャンセル"), [this] { panel_.CancelClick(); });
}

// Row 0 holds the headers in columns 1 to 4, and GridRows entry r takes row r + 1. Each widget
// also registers a reload closure that copies its panel field into the widget. These closures run
// once to show the current values and again after 標準に戻す.
void TTmExePanel2View::BuildGrid() {
  auto* grid = new QWidget(this);
  auto* g = new QGridLayout(grid);
  const char* headers[] = {"間隔", "色1", "色2", "透明度"};
  for (int c = 0; c < 4; ++c) g->addWidget(new QLabel(QString::fromUtf8(headers[c]), grid), 0, c + 1);
  std::vector<std::function<void()>> reloads;
  for (std::size_t r = 0; r < panel_.GridRows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    g->addWidget(new QLabel(QString::fromUtf8(panel_.GridRows[r].Label), grid), row, 0);
    if (panel_.GridRows[r].HasSpacing) {
      auto* spacing = new QComboBox(grid);
      spacing->setEditable(true);
      // The combo box is editable, so typed text as well as a picked item ends up in SpacingText.
      for (const char* item : TTmExePanel2F::kSpacingItems) spacing->addItem(QString::fromUtf8(item));
      connect(spacing, &QComboBox::currentTextChanged, this,
              [this, r](const QString& text) { panel_.GridRows[r].SpacingText = text.toStdString(); });
      g->addWidget(spacing, row, 1);
      reloads.push_back([this, r, spacing] { spacing->setCurrentText(Text(panel_.GridRows[r].SpacingText)); });
    }
    for (int which = 1; which <= 2; ++which) {
      auto* swatch = new QPushButton(grid);
      swatch->setFixedSize(40, 22);
      connect(swatch, &QPushButton::clicked, this, [this, r, which, swatch] {
        // which 1 edits Color1 and which 2 edits Color2; the swatch is repainted from the field
        // after the handler returns.
        panel_.GridColorShapeClick(r, which);
        PaintSwatch(swatch, which == 1 ? panel_.GridRows[r].Color1 : panel_.GridRows[r].Color2);
      });
      g->addWidget(swatch, row, which + 1);
      reloads.push_back([this, r, which, swatch] {
        PaintSwatch(swatch, which == 1 ? panel_.GridRows[r].Color1 : panel_.GridRows[r].Color2);
      });
    }
    auto* transparency = new QComboBox(grid);
    transparency->setEditable(true);
    transparency->setMaxVisibleItems(15);
    for (const char* item : TTmExePanel2F::kTransparencyItems) transparency->addItem(QString::fromUtf8(item));
    connect(transparency, &QComboBox::currentTextChanged, this,
            [this, r](const QString& text) { panel_.GridRows[r].TransparencyText = text.toStdString(); });
    g->addWidget(transparency, row, 4);
    reloads.push_back(
        [this, r, transparency] { transparency->setCurrentText(Text(panel_.GridRows[r].TransparencyText)); });
  }
  auto* connectors = new QCheckBox(QStringLiteral("ｸﾞﾘｯﾄﾞ表示中はｺﾈｸﾀや透明部品を表示する"), grid);
  connect(connectors, &QCheckBox::toggled, this, [this](bool on) { panel_.ConnectorsWithGrid = on; });
  reloads.push_back([this, connectors] { connectors->setChecked(panel_.ConnectorsWithGrid); });
  // The check box takes the row after the last grid row and spans all five columns.
  g->addWidget(connectors, static_cast<int>(panel_.GridRows.size()) + 1, 0, 1, 5);
  layout()->addWidget(grid);
  // Copies the closures by value, so they outlive the local vector once this builder returns.
  const auto reload = [reloads] {
    for (const auto& f : reloads) f();
  };
  reload();
  // Runs the panel's reset and then pushes every restored field back into its widget.
  AddButton(QStringLiteral("標準に戻す"), [this, reload] {
    panel_.SetDefaultGridClick();
    reload();
  });
  AddButton(QStringLiteral("OK"), [this] { panel_.GridOkClick(); })->setDefault(true);
  AddButton(QStringLiteral("キャンセル"), [this] { panel_.CancelClick(); });
}

void TTmExePanel2View::BuildLoad() {
  // Each radio button is checked when LoadChoice already equals its choice.
  const std::pair<const char*, TLoadChoice> radios[] = {
      {"ｲﾝｽﾄｰﾙ時の標準設定に戻す", TLoadChoice::ResetStandard},
      {"ｲﾝｽﾄｰﾙ時のヒント表示ありに戻す", TLoadChoice::ResetWithHints},
      {"ｲﾝｽﾄｰﾙ時の簡単操作モードに戻す", TLoadChoice::ResetSimple},
      {"ファイルから読込む", TLoadChoice::FromFile}};
  for (const auto& [caption, choice] : radios) {
    auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
    radio->setChecked(panel_.LoadChoice == choice);
    // A plain copy is captured, as structured bindings cannot be captured by a lambda before
    // C++20.
    const TLoadChoice c = choice;
    connect(radio, &QRadioButton::toggled, this, [this, c](bool on) {
      // Only the button turning on writes, so the one switching off cannot overwrite the new
      // choice.
      if (on) panel_.LoadChoice = c;
    });
    layout()->addWidget(radio);
  }
  AddCheck(QStringLiteral("画面サイズと背景色も更新する"), panel_.UpdateSizeAndColor);
  AddHidingOkAndCancel([this] { panel_.LoadConfigOkClick(); });
}

void TTmExePanel2View::BuildSave() {
  auto* standard = new QRadioButton(QStringLiteral("標準設定のファイル名で保存"), this);
  standard->setToolTip(QStringLiteral(
      "標準設定として設定ファイルに保存します。標準設定は、新しいボードを作成する場合に使用されます。すでに保存済み"
      "のファイルを開く場合は保存時の設定が優先されます。"));
  auto* named = new QRadioButton(QStringLiteral("ファイル名を指定して保存"), this);
  // The two radio buttons share a parent and so exclude each other. Only the first is connected:
  // checking the second turns the first off, which sets SaveToDefault to false.
  standard->setChecked(panel_.SaveToDefault);
  named->setChecked(!panel_.SaveToDefault);
  connect(standard, &QRadioButton::toggled, this, [this](bool on) { panel_.SaveToDefault = on; });
  layout()->addWidget(standard);
  layout()->addWidget(named);
  AddCheck(QStringLiteral("ﾃﾞｽｸﾄｯﾌﾟにｼｮｰﾄｶｯﾄを作成する"), panel_.CreateShortcut);
  AddHidingOkAndCancel([this] { panel_.SaveConfigOkClick(); });
}

// The field is captured by reference, so it must outlive the dialog.
void TTmExePanel2View::AddCheck(const QString& caption, bool& field) {
  auto* check = new QCheckBox(caption, this);
  check->setChecked(field);
  connect(check, &QCheckBox::toggled, this, [&field](bool on) { field = on; });
  layout()->addWidget(check);
}

void TTmExePanel2View::AddHidingOkAndCancel(const std::function<void()>& ok) {
  AddButton(QStringLiteral("OK"), [this, ok] {
    // Hidden before the handler runs, so nothing of this window covers what the handler opens.
    hide();
    ok();
  })->setDefault(true);
  AddButton(QStringLiteral("キャンセル"), [this] { panel_.CancelClick(); });
}

void TTmExePanel2View::CloseIfAsked() {
  // A Result of -1 closes with Cancel; any other value closes with OK.
  if (panel_.CloseRequested) done(panel_.Result == -1 ? kModalCancel : kModalOk);
}

// Escape and the title bar's close button reach here. The panel's cancel runs first, and the
// window then closes whatever CloseRequested says.
void TTmExePanel2View::reject() {
  panel_.CancelClick();
  QDialog::reject();
}

void TTmExePanel2View::keyPressEvent(QKeyEvent* event) {
  // A key that ForwardKeyToBoard takes stops here; others get the dialog's usual Enter and Escape
  // handling.
  if (ForwardKeyToBoard(event)) return;
  QDialog::keyPressEvent(event);
}

bool TTmExePanel2View::eventFilter(QObject* watched, QEvent* event) {
  // A cutter button dragged off itself runs when let go inside the window.
  if (event->type() == QEvent::MouseButtonRelease && panel_.Mode == static_cast<int>(M::Cutter)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    for (std::size_t i = 0; i < choices_.size(); ++i) {
      QPushButton* button = choices_[i];
      // Only a left-button release on this very button, landing outside the button's own rect,
      // counts as a drag.
      if (watched != button || mouse->button() != Qt::LeftButton || button->rect().contains(at)) continue;
      button->setDown(false);
      // The button never sees this release, so its pressed look is cleared by hand. The panel is
      // told whether the release point lies inside the dialog. Returning true consumes the event.
      panel_.BtnEndDrag(i, rect().contains(button->mapTo(this, at)));
      CloseIfAsked();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Registers TTmExePanel2View as the view for TTmExePanel2F.
void RegisterEditorPanelsView() { RegisterPanelView<TTmExePanel2F, TTmExePanel2View>(); }
