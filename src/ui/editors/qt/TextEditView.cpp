/*
 * Builds the text editor's tool window: a bar of part settings, a bar of character formats, a
 * QTextEdit, a status label and the OK and calculate buttons. Each control becomes either a
 * QTextCharFormat merged through MergeFormat or a call on the TTextEditF form; TextChanged writes
 * the document back into the form's Content, and SelectionChanged copies the caret's format back
 * into the controls. The flag filling_ stops that copying, and the filling of the document, from
 * coming back as edits, and restacking_ makes the show, hide and activation handlers ignore the
 * moments when the stay-on-top flag is changed. The form reaches the window through
 * TTextEditWindowHandle, whose factory RegisterTextEditorViews installs.
 */
#include "ui/editors/qt/TextEditView.h"

#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QMenu>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/MainForRun.h"
#include "app/qt/KeyCodes.h"
#include "app/CommandQueue.h"
#include "app/KeyRouting.h"
#include "core/Colors.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "platform/FontAliases.h"
#include "platform/qt/FormPlacement.h"
#include "platform/qt/WindowFrame.h"
#include "script/CommandPosters.h"
#include "ui/editors/ColorEditDialogF.h"
#include "ui/editors/EffectEditF.h"
#include "ui/editors/TextEditModal.h"
#include "ui/editors/TextBkColorEditF.h"
#include "ui/editors/qt/ColourBox.h"
#include "ui/editors/qt/RichTextDocument.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// The colour box's item that opens the colour dialog.
constexpr int kColourDialogItem = 8;

// The digit of Ctrl (without Alt) and a keypad digit, else -1.
int KeypadColourDigit(const QKeyEvent& key) {
  // Keypad and Ctrl must both be held and Alt not: Ctrl with keypad 3 gives 3, while Ctrl with the
  // main row's 3 gives -1 and is left to the menu's Ctrl+3.
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (!modifiers.testFlag(Qt::KeypadModifier) || !modifiers.testFlag(Qt::ControlModifier) ||
      modifiers.testFlag(Qt::AltModifier) || key.key() < Qt::Key_0 || key.key() > Qt::Key_9)
    return -1;
  return key.key() - Qt::Key_0;
}

// The Windows character set a face is asked for: Shift-JIS where it covers
// Japanese.
int CharsetOf(const QString& face) {
  // The alias is resolved first, so a board's font name is checked by the desktop family it stands
  // for; the result is 128 when that family has the Japanese writing system, else 0.
  const QString family = QString::fromStdString(ResolveFontAlias(face.toStdString()));
  return QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese) ? 128 : 0;
}

QToolButton* StyleButton(const char* caption, const char* tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(Text(caption));
  button->setToolTip(Text(tip));
  button->setCheckable(true);
  // The buttons are 24 by 24; the auto-size button is widened to 36 after it is made.
  button->setFixedSize(24, 24);
  return button;
}

}  // namespace

TTextEditView::TTextEditView(TTextEditF& editor) : QWidget(nullptr), editor_(editor) {
  // The stay-on-top hint is taken off and put back by runBelow while a modal part editor runs.
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setWindowTitle(Text("ﾃｷｽﾄ -"));
  setMinimumSize(365, 160);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  // The part's own settings on the first row, the character formats on the
  // second.
  auto* partBar = new QHBoxLayout();
  partBar->setSpacing(2);
  layout->addLayout(partBar);
  auto* bar = new QHBoxLayout();
  bar->setSpacing(2);
  layout->addLayout(bar);

  clear_ = new QToolButton(this);
  clear_->setText(Text("ｸﾘｱ"));
  partBar->addWidget(clear_);
  effectButton_ = new QToolButton(this);
  effectButton_->setText(Text("画像効果"));
  effectButton_->setToolTip(Text("画像効果\n文字の枠や影などの画像効果を設定します。"));
  partBar->addWidget(effectButton_);
  frameButton_ = new QToolButton(this);
  frameButton_->setText(Text("枠・背景"));
  frameButton_->setToolTip(Text("ﾃｷｽﾄ枠・背景等の設定\nﾃｷｽﾄ全体に対しての枠や背景等の設定を行ないます。"));
  partBar->addWidget(frameButton_);
  oneToOne_ = new QToolButton(this);
  oneToOne_->setText(Text("１倍に調整"));
  partBar->addWidget(oneToOne_);
  autoSize_ = StyleButton("自動", "自動ｻｲｽﾞ", this);
  autoSize_->setFixedSize(36, 24);
  partBar->addWidget(autoSize_);
  vertical_ = StyleButton("縦", "縦書き", this);
  partBar->addWidget(vertical_);
  const auto spacingEdit = [this, partBar](const char* caption) {
    auto* label = new QLabel(Text(caption), this);
    partBar->addWidget(label);
    auto* edit = new QSpinBox(this);
    // The range matches the clamp in ShowPartSettings, so a stored spacing of 150 is shown as 99.
    edit->setRange(-99, 99);
    edit->setToolTip(Text(caption));
    partBar->addWidget(edit);
    return edit;
  };
  lineSpace_ = spacingEdit("行間隔");
  charSpace_ = spacingEdit("字間隔");
  partBar->addStretch(1);

  fontName_ = new QComboBox(this);
  fontName_->setToolTip(Text("ﾌｫﾝﾄ"));
  QStringList families;
  for (const QString& family : QFontDatabase::families())
    if (!family.startsWith('@') && !families.contains(family)) families.push_back(family);
  const QString standard = Text(kDefaultTextFontName);
  // The default face is listed even when the desktop lacks it, so findText in SelectionChanged can
  // still find it.
  if (!families.contains(standard)) families.push_back(standard);
  families.sort();
  fontName_->addItems(families);
  fontName_->setMinimumWidth(160);
  bar->addWidget(fontName_);

  fontSize_ = new QSpinBox(this);
  fontSize_->setRange(1, 999);
  fontSize_->setToolTip(Text("ﾌｫﾝﾄｻｲｽﾞ"));
  bar->addWidget(fontSize_);

  colorBox_ = MakeColourBox(this);
  colorBox_->setToolTip(Text("文字の色"));
  bar->addWidget(colorBox_);

  bold_ = StyleButton("B", "太字", this);
  italic_ = StyleButton("I", "斜体", this);
  underline_ = StyleButton("U", "ｱﾝﾀﾞｰﾗｲﾝ(下線)", this);
  strike_ = StyleButton("S", "打ち消し線", this);
  QFont boldFont = bold_->font();
  boldFont.setBold(true);
  bold_->setFont(boldFont);
  for (QToolButton* button : {bold_, italic_, underline_, strike_}) bar->addWidget(button);
  const char* alignCaptions[3] = {"左", "中", "右"};
  const char* alignTips[3] = {"左揃え", "中央揃え", "右揃え"};
  for (int i = 0; i < 3; ++i) {
    align_[i] = StyleButton(alignCaptions[i], alignTips[i], this);
    align_[i]->setAutoExclusive(true);
    bar->addWidget(align_[i]);
  }
  gray_ = StyleButton("灰", "灰色の背景", this);
  bar->addWidget(gray_);
  bar->addStretch(1);

  edit_ = new QTextEdit(this);
  edit_->setLineWrapMode(QTextEdit::NoWrap);
  // Only plain text is taken in, by paste too; formats come from the controls alone.
  edit_->setAcceptRichText(false);
  // The filter lets eventFilter see the edit's keys before the QTextEdit handles them.
  edit_->installEventFilter(this);
  edit_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(edit_, 1);

  auto* bottom = new QHBoxLayout();
  status_ = new QLabel(this);
  bottom->addWidget(status_, 1);
  ok_ = new QPushButton(Text("OK (Ctrl+Enter)"), this);
  calc_ = new QPushButton(Text("計算 (Shift+Enter)"), this);
  bottom->addWidget(ok_);
  bottom->addWidget(calc_);
  layout->addLayout(bottom);

  connect(edit_, &QTextEdit::textChanged, this, &TTextEditView::TextChanged);
  connect(edit_, &QTextEdit::cursorPositionChanged, this, &TTextEditView::SelectionChanged);
  connect(fontName_, &QComboBox::textActivated, this, [this](const QString& face) {
    MergeFormat(FaceFormat(face, CharsetOf(face)));
    edit_->setFocus();
  });
  // valueChanged also fires when SelectionChanged sets the box; filling_ keeps that from being
  // merged back as a change. With the caret only, wholeText makes a new size apply to the whole
  // text.
  connect(fontSize_, &QSpinBox::valueChanged, this, [this](int points) {
    if (filling_) return;
    QTextCharFormat format;
    format.setFontPointSize(points);
    MergeFormat(format, true);
  });
  connect(colorBox_, &QComboBox::activated, this, &TTextEditView::ColourChosen);
  // The style buttons react to clicked, not toggled, so the setChecked calls in SelectionChanged
  // merge no formats.
  connect(bold_, &QToolButton::clicked, this, [this](bool on) {
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(format);
  });
  connect(italic_, &QToolButton::clicked, this, [this](bool on) {
    QTextCharFormat format;
    format.setFontItalic(on);
    MergeFormat(format);
  });
  connect(underline_, &QToolButton::clicked, this, [this](bool on) {
    QTextCharFormat format;
    format.setFontUnderline(on);
    MergeFormat(format);
  });
  connect(strike_, &QToolButton::clicked, this, [this](bool on) {
    QTextCharFormat format;
    format.setFontStrikeOut(on);
    MergeFormat(format);
  });
  for (int i = 0; i < 3; ++i) connect(align_[i], &QToolButton::clicked, this, [this, i] { Align(i); });
  // The modal editors of the part: this window gives up its place on top
  // while one runs.
  const auto runBelow = [this](void (*editor)(TObj*)) {
    // What was typed is stored before the editor copies the part, and is
    // a change of its own.
    editor_.RichEditChange();
    editor_.CloseEditStep(true);
    TObj* part = editor_.TargetPart.Get();
    // Without a target part nothing runs, though the edit step has already been closed.
    if (!part) return;
    // Changing a window flag hides the window, so it is shown again; restacking_ keeps showEvent
    // and hideEvent from calling FormShow and FormHide for it.
    restacking_ = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    restacking_ = false;
    // The part editor runs on the part, and its changes end the edit step before the window is put
    // back on top.
    editor(part);
    editor_.CloseEditStep(false);
    restacking_ = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    restacking_ = false;
  };
  connect(effectButton_, &QToolButton::clicked, this, [runBelow] { runBelow(&ShowEffectEditor); });
  connect(frameButton_, &QToolButton::clicked, this, [runBelow] { runBelow(&ShowTextBackgroundEditor); });
  connect(clear_, &QToolButton::clicked, this, [this] { editor_.ClrAttrBtnClick(); });
  connect(oneToOne_, &QToolButton::clicked, this, [this] { editor_.ApplayMagBtnClick(); });
  connect(autoSize_, &QToolButton::clicked, this, [this](bool on) { editor_.AutoSizeBtnClick(on); });
  connect(vertical_, &QToolButton::clicked, this, [this](bool on) { editor_.VerticalBtnClick(on); });
  connect(lineSpace_, &QSpinBox::valueChanged, this, [this](int pixels) {
    // Spin box changes made by code while filling_ is set are not sent to the form.
    if (!filling_) editor_.ApplyLineSpacing(pixels);
  });
  connect(charSpace_, &QSpinBox::valueChanged, this, [this](int pixels) {
    if (!filling_) editor_.ApplyCharSpacing(pixels);
  });
  connect(gray_, &QToolButton::clicked, this, [this](bool on) {
    editor_.GrayBtnClick(on);
    // The form's flag and the edit's background are set together; ShowPartSettings does the same
    // from the part's data.
    ShowGrayBackground(on);
  });
  connect(ok_, &QPushButton::clicked, this, [this] { editor_.OKBtnClick(); });
  connect(calc_, &QPushButton::clicked, this, [this] {
    // The command is posted to the main form's queue, not run here, and nothing is posted when
    // MainForRunF is null.
    if (MainForRunF) MainForRunF->Commands().PostCommand(nullptr, nullptr, PostedCode(TCommandPoster::TextEditorApplyAndSelect));
  });
  BuildPopupMenu();
  connect(edit_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& point) { menu_->popup(edit_->viewport()->mapToGlobal(point)); });
  resize(kTextEditorWidth, kTextEditorHeight);
}

// Builds the popup menu; eventFilter matches the keys of its actions through MenuActionFor and
// triggers them directly.
void TTextEditView::BuildPopupMenu() {
  menu_ = new QMenu(this);
  const auto item = [](QMenu* menu, const char* caption, QKeySequence keys, auto action) {
    QAction* added = menu->addAction(Text(caption));
    added->setShortcut(keys);
    // The menu is the connection's context, so the action lambdas are tied to the menu.
    QObject::connect(added, &QAction::triggered, menu, action);
    return added;
  };
  item(menu_, "元に戻す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { edit_->undo(); });
  item(menu_, "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X), [this] { edit_->cut(); });
  item(menu_, "ｺﾋﾟｰ(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), [this] { edit_->copy(); });
  // The rich edit takes plain text only: what the clipboard holds as text.
  item(menu_, "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V), [this] { edit_->paste(); });
  item(menu_, "全て選択(&A)", QKeySequence(Qt::CTRL | Qt::Key_A), [this] { edit_->selectAll(); });

  QMenu* colours = menu_->addMenu(Text("文字色"));
  static constexpr const char* kColourNames[8] = {"黒", "赤", "緑", "黄", "青", "紫", "水色", "白"};
  static constexpr Qt::Key kDigits[10] = {Qt::Key_0, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4,
                                          Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9};
  // Colour item i takes Ctrl and digit i+1: the first palette entry is Ctrl+1 and the eighth is
  // Ctrl+8.
  for (int i = 0; i < 8; ++i)
    item(colours, kColourNames[i], QKeySequence(Qt::CTRL | kDigits[i + 1]), [this, i] { PickColour(i, false); });
  item(colours, "選択", QKeySequence(Qt::CTRL | Qt::Key_9), [this] { PickColour(kColourDialogItem, false); });
  // Ctrl+0 selects the whole text before the colour dialog item is chosen, so the colour goes to
  // all of it.
  item(colours, "全選択", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { PickColour(kColourDialogItem, true); });

  QMenu* font = menu_->addMenu(Text("ﾌｫﾝﾄ・字体(&F)"));
  item(font, "ﾌｫﾝﾄ選択", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { ChooseFont(); });
  item(font, "文字拡大", QKeySequence(Qt::CTRL | Qt::Key_Up), [this] { StepFontSize(1); });
  item(font, "文字縮小", QKeySequence(Qt::CTRL | Qt::Key_Down), [this] { StepFontSize(-1); });
  // A style item toggles its button and runs the button's click.
  item(font, "ﾎﾞｰﾙﾄﾞ(太字)", QKeySequence(Qt::CTRL | Qt::Key_B), [this] { bold_->click(); });
  item(font, "ｲﾀﾘｯｸ(斜体)", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { italic_->click(); });
  item(font, "ｱﾝﾀﾞｰﾗｲﾝ(下線)", QKeySequence(Qt::CTRL | Qt::Key_U), [this] { underline_->click(); });
  item(font, "打ち消し線", QKeySequence(Qt::CTRL | Qt::Key_K), [this] { strike_->click(); });

  QMenu* align = menu_->addMenu(Text("文字揃え・効果(&L)"));
  item(align, "左揃え(&L)", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { align_[0]->click(); });
  item(align, "中央揃え(&C)", QKeySequence(Qt::CTRL | Qt::Key_E), [this] { align_[1]->click(); });
  item(align, "右揃え(&R)", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { align_[2]->click(); });
  item(align, "画像効果(&E)", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { effectButton_->click(); });
  item(align, "枠・背景(&F)", QKeySequence(Qt::CTRL | Qt::Key_W), [this] { frameButton_->click(); });

  item(menu_, "編集終了・計算(&E)", QKeySequence(Qt::SHIFT | Qt::Key_Return), [this] {
    // In the standard look mode the calculate button is hidden, and this item then does nothing.
    if (!editor_.StandardAttrMode) calc_->click();
  });
  item(menu_, "編集終了(&E)", QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { editor_.OKBtnClick(); });
}

// Walks the menu and its submenus with a stack, depth first, and returns the first action whose
// shortcut equals the pressed keys, or null.
QAction* TTextEditView::MenuActionFor(const QKeyEvent& key) const {
  // The keypad's digits are colours of their own, and its Enter is Enter.
  Qt::KeyboardModifiers modifiers = key.modifiers();
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Keypad keys other than Enter are never matched, which leaves Ctrl with a keypad digit to
  // KeypadColour.
  if (keypad && key.key() != Qt::Key_Enter) return nullptr;
  modifiers &= ~Qt::KeypadModifier;
  // Enter is taken as Return with the keypad flag removed, so Ctrl with the keypad's Enter matches
  // the Ctrl+Return item.
  const int code = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
  const QKeySequence pressed(QKeyCombination(modifiers, static_cast<Qt::Key>(code)));
  std::vector<QMenu*> menus{menu_};
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* action : menu->actions()) {
      // A submenu is pushed and searched after the items of the current menu.
      if (action->menu()) menus.push_back(action->menu());
      else if (!action->shortcut().isEmpty() && action->shortcut() == pressed) return action;
    }
  }
  return nullptr;
}

bool TTextEditView::KeypadColour(const QKeyEvent& key) {
  const int digit = KeypadColourDigit(key);
  if (digit < 0) return false;
  // 0-7 the palette, 8 the colour dialog, 9 the whole text and the dialog.
  PickColour(std::min(digit, kColourDialogItem), digit == 9);
  return true;
}

// Sets the colour box as a user choice would, then handles it through ColourChosen.
void TTextEditView::PickColour(int item, bool all) {
  if (all) edit_->selectAll();
  colorBox_->setCurrentIndex(item);
  ColourChosen(item);
}

void TTextEditView::ChooseFont() {
  const QTextCharFormat current = edit_->currentCharFormat();
  // The dialog lists the desktop's families: a board's font name shows as the
  // family it stands for, and stays the board's name when that is kept.
  const QString boardFace = QString::fromStdString(FromQtFormat(current).FontName);
  const QString shownFace = QString::fromStdString(ResolveFontAlias(boardFace.toStdString()));
  QFont initial = current.font();
  initial.setFamilies({shownFace});
  QFontDialog dialog(initial, this);
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(Text("ﾌｫﾝﾄ選択"));
  // The window is activated and the edit focused again whether the dialog was accepted or not.
  const bool chosen = ShowModalTracked(dialog) == QDialog::Accepted;
  activateWindow();
  edit_->setFocus();
  if (!chosen) return;
  const QFont font = dialog.selectedFont();
  // If the dialog's family is the one shown for the board's name, the board's name is kept; any
  // other family is stored under its desktop name.
  const QString face = font.family() == shownFace ? boardFace : font.family();
  QTextCharFormat format = FaceFormat(face, CharsetOf(face));
  format.setFontWeight(font.bold() ? QFont::Bold : QFont::Normal);
  format.setFontItalic(font.italic());
  format.setFontUnderline(font.underline());
  format.setFontStrikeOut(font.strikeOut());
  // A font set by pixel size has no positive point size, and then the text keeps its size.
  if (font.pointSizeF() > 0) format.setFontPointSize(font.pointSizeF());
  MergeFormat(format);
  // The controls are refreshed from the merged format.
  SelectionChanged();
}

void TTextEditView::Show() {
  // Only a window not yet visible is placed, so an open window stays where it is.
  if (!isVisible()) {
    // Beside the part, inside the work area of the screen that shows it.
    const TRect& part = editor_.PartScreenRect;
    // The screen is the one under the centre of the part's rectangle, with the primary screen as a
    // fallback.
    QScreen* screen = QGuiApplication::screenAt(QPoint((part.left + part.right) / 2, (part.top + part.bottom) / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
      const QRect area = screen->availableGeometry();
      // The work area is given as left, top, right and bottom, right and bottom being left plus
      // width and top plus height.
      const TRect workArea{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
      const QSize frame = ExpectedFrameGeometry(*this).size();
      const TIntPoint place = editor_.WindowPosition(frame.width(), frame.height(), workArea);
      MoveFrameTo(*this, QPoint(place.x, place.y));
    }
    // The standard look is edited in a modal window, over the dialog that
    // opened it.
    setWindowModality(editor_.StandardAttrMode ? Qt::ApplicationModal : Qt::NonModal);
  }
  show();
  raise();
  // Typing goes to the editor as soon as it opens.
  activateWindow();
}

void TTextEditView::Hide() { hide(); }

void TTextEditView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A show caused by runBelow's flag change starts no editing.
  if (restacking_) return;
  // The calculate button is hidden in the standard look mode, matching the Shift+Enter checks.
  calc_->setVisible(!editor_.StandardAttrMode);
  editor_.FormShow();
  edit_->setFocus();
}

void TTextEditView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Changing the window's place on top hides it for a moment: no ending.
  if (restacking_) return;
  editor_.FormHide();
}

void TTextEditView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Only losing the activation counts, and never while restacking.
  if (event->type() != QEvent::ActivationChange || isActiveWindow() || restacking_) return;
  // Where the focus went is known once the activation has settled: a dialog
  // the editor opened (its colours, its fonts, its frame) keeps it open.
  QTimer::singleShot(0, this, [this] {
    // Nothing ends while the window is hidden, active again or a modal widget is up.
    if (!isVisible() || isActiveWindow() || QApplication::activeModalWidget()) return;
    // Walking the active window's parents finds a window this view owns, which keeps editing
    // going.
    for (QWidget* active = QApplication::activeWindow(); active; active = active->parentWidget())
      if (active == this) return;
    editor_.FormDeactivate();
  });
}

void TTextEditView::closeEvent(QCloseEvent* event) {
  // The close box ends editing as OK does.
  event->ignore();
  editor_.OKBtnClick();
}

// Fills the edit from the form's Content and selection, and the part settings from the part, with
// filling_ set so textChanged and the spin boxes write nothing back.
void TTextEditView::ContentLoaded() {
  filling_ = true;
  FillDocument(*edit_->document(), editor_.Content);
  QTextCursor cursor(edit_->document());
  // The document counts its final paragraph mark, so "abc" has 4 characters and end 3; a SelStart
  // of 10 is then clamped to 3, and an empty text has end 0.
  const int end = edit_->document()->characterCount() - 1;
  cursor.setPosition(std::clamp(editor_.SelStart, 0, end));
  // The anchor is SelStart and the caret SelStart plus SelLength, both clamped the same way.
  cursor.setPosition(std::clamp(editor_.SelStart + editor_.SelLength, 0, end), QTextCursor::KeepAnchor);
  edit_->setTextCursor(cursor);
  // Typing into an empty text takes the format of its mark.
  if (end == 0) edit_->setCurrentCharFormat(ToQtFormat(editor_.Content.Format(0, 0)));
  ShowPartSettings();
  // filling_ is cleared before SelectionChanged, which returns at once while it is set.
  filling_ = false;
  SelectionChanged();
}

// On each change, reads the whole document back into Content and stores the selection, marking the
// form modified.
void TTextEditView::TextChanged() {
  if (filling_) return;
  ReadDocument(*edit_->document(), editor_.Content);
  const QTextCursor cursor = edit_->textCursor();
  editor_.SelStart = cursor.selectionStart();
  editor_.SelLength = cursor.selectionEnd() - cursor.selectionStart();
  editor_.Modified = true;
  editor_.RichEditChange();
  RefreshCaption();
}

// Applies a format in one of four ways: to the whole text in the standard look mode; to the whole
// text when wholeText is set and nothing is selected; to the selection when there is one; and else
// only to what is typed next at the caret.
void TTextEditView::MergeFormat(const QTextCharFormat& format, bool wholeText) {
  if (filling_) return;
  QTextCursor cursor = edit_->textCursor();
  if (editor_.StandardAttrMode) {
    // The whole text is selected for the change only: the caret stays.
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    // The caret's format is merged too, so typing after the change looks like the rest.
    edit_->mergeCurrentCharFormat(format);
    cursor.clearSelection();
    edit_->setTextCursor(cursor);
  } else if (wholeText && !cursor.hasSelection()) {
    // The caret stays where it was, and what is typed there looks alike.
    const int caret = cursor.position();
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(format);
    // Setting the position drops the whole-document selection made for the merge.
    cursor.setPosition(caret);
    edit_->setTextCursor(cursor);
    edit_->mergeCurrentCharFormat(format);
  } else if (cursor.hasSelection()) {
    cursor.mergeCharFormat(format);
  } else {
    edit_->mergeCurrentCharFormat(format);
  }
}

void TTextEditView::ShowPartSettings() {
  TObj* part = editor_.CurrentPart();
  // Data is read only from a text part; for any other part, or none, only the clear button's tip
  // is set.
  const auto* data = part && part->Kind == kKindText ? part->GetTypeData<TTextObjData>() : nullptr;
  clear_->setToolTip(Text(editor_.StandardAttrMode
                              ? "ﾃｷｽﾄ属性ｸﾘｱ\n設定中の標準のﾃｷｽﾄ属性をｸﾘｱします。"
                              : "ﾃｷｽﾄ属性ｸﾘｱ\n文字の色やｻｲｽﾞ、ﾌｫﾝﾄ、影、枠、拡大、回転、透明度、背景（子部品は除く）等の属性を標準のﾃｷｽﾄ属性"
                                "に戻します。標準のﾃｷｽﾄ属性は設定ﾀﾞｲｱﾛｸﾞで変更可能です。"));
  if (!data) return;
  vertical_->setChecked(data->Vertical != 0);
  autoSize_->setChecked(data->AutoSize != 0);
  // These setValue calls fire valueChanged, but ContentLoaded has set filling_, so no spacing is
  // sent back to the form.
  lineSpace_->setValue(std::clamp(data->LineSpacing, -99, 99));
  charSpace_->setValue(std::clamp(data->CharSpacing, -99, 99));
  gray_->setChecked(data->GrayEditorBackground != 0);
  ShowGrayBackground(data->GrayEditorBackground != 0);
}

void TTextEditView::ShowGrayBackground(bool on) {
  QPalette palette = edit_->palette();
  // Gray is 0xC0 in each channel; off restores the application palette's base colour.
  palette.setColor(QPalette::Base, on ? QColor(0xC0, 0xC0, 0xC0) : QApplication::palette().color(QPalette::Base));
  edit_->setPalette(palette);
}

void TTextEditView::StepFontSize(int step) {
  // The new value reaches the text through fontSize_'s valueChanged, which fires only when the
  // value changes.
  fontSize_->setValue(TTextEditF::SteppedFontSize(fontSize_->value(), step));
}

void TTextEditView::Align(int index) {
  // The indices match align_: 0 left, 1 centre, 2 right.
  static constexpr Qt::Alignment kAlign[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
  if (!editor_.StandardAttrMode) {
    // Outside the standard look mode, the alignment goes to the paragraphs of the caret or
    // selection only.
    edit_->setAlignment(kAlign[index]);
    return;
  }
  QTextCursor cursor = edit_->textCursor();
  // In the standard look mode every paragraph is aligned, and the caret is not moved.
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(kAlign[index]);
  cursor.mergeBlockFormat(format);
}

void TTextEditView::ColourChosen(int index) {
  const std::optional<std::uint32_t> rgb = ChooseColour(*colorBox_, index);
  // With no colour returned, the controls are set back from the text's format, so the box shows
  // its colour again.
  if (!rgb) {
    SelectionChanged();
    return;
  }
  QTextCharFormat format;
  format.setForeground(QColor::fromRgb(*rgb));
  // wholeText is set: a colour chosen with the caret only goes to the whole text.
  MergeFormat(format, true);
  edit_->setFocus();
}

void TTextEditView::SelectionChanged() {
  if (filling_) return;
  // filling_ is held while the controls are set, so their signals merge no formats.
  filling_ = true;
  const QTextCharFormat format = edit_->currentCharFormat();
  const TCharFormat shown = FromQtFormat(format);
  bold_->setChecked(shown.Bold);
  italic_->setChecked(shown.Italic);
  underline_->setChecked(shown.Underline);
  strike_->setChecked(shown.StrikeOut);
  // A size is not written into the box while the user is typing in it.
  if (!fontSize_->hasFocus()) fontSize_->setValue(std::clamp(shown.Points(), 1, 999));
  const QString face = QString::fromStdString(shown.FontName);
  const int item = fontName_->findText(face);
  if (item >= 0)
    fontName_->setCurrentIndex(item);
  else
    fontName_->setEditText(face);
  SelectColorItem(*colorBox_, shown.Color);
  const Qt::Alignment align = edit_->alignment();
  // The button is 1 for centred, 2 for right-aligned, and 0 otherwise.
  align_[(align & Qt::AlignHCenter) ? 1 : (align & Qt::AlignRight) ? 2 : 0]->setChecked(true);
  const QTextCursor cursor = edit_->textCursor();
  // The caret's paragraph and column go to the form, and the caption is then rebuilt from the
  // form.
  editor_.CaretLine = cursor.blockNumber();
  editor_.CaretColumn = cursor.positionInBlock();
  filling_ = false;
  RefreshCaption();
}

void TTextEditView::RefreshCaption() {
  const QString caption = QString::fromStdString(editor_.UpdateCaption());
  // The title is set only when it differs.
  if (windowTitle() != caption) setWindowTitle(caption);
}

void TTextEditView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Ctrl+Enter is OK and Shift+Enter is calculate, except in the standard look mode, where
  // Shift+Enter goes on to the other handling.
  if (enter && (event->modifiers() & Qt::ControlModifier)) {
    editor_.OKBtnClick();
    return;
  }
  if (enter && (event->modifiers() & Qt::ShiftModifier) && !editor_.StandardAttrMode) {
    calc_->click();
    return;
  }
  // A key with no virtual key code is not forwarded.
  int key = VirtualKeyFromQt(event->key(), event->nativeScanCode());
  if (key != 0 && MainForRunF) {
    MainForRunF->Keys().ForwardDialogKeyDown(key, true, ShiftStateFromQt(event->modifiers(), QGuiApplication::mouseButtons()));
    // A key left at 0 after forwarding does not go on to the widget.
    if (key == 0) return;
  }
  QWidget::keyPressEvent(event);
}

bool TTextEditView::eventFilter(QObject* watched, QEvent* event) {
  // The menu's keys are the editor's own: no shortcut of the rich edit or of
  // the application takes them first.
  if (watched == edit_ && event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (MenuActionFor(*key) || KeypadColourDigit(*key) >= 0) {
      key->accept();
      return true;
    }
  }
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Ctrl or Shift with Enter goes to keyPressEvent, so the edit never inserts a line for it.
    if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
      keyPressEvent(key);
      return true;
    }
    if (KeypadColour(*key)) return true;
    if (QAction* action = MenuActionFor(*key)) {
      action->trigger();
      return true;
    }
    // Page keys in an empty editor turn the board's page.
    const bool pageKey = key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp;
    // A page key without Ctrl or Alt is taken only when TurnBoardPage returns true; Shift is
    // passed on to it.
    if (pageKey && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        editor_.TurnBoardPage(key->key() == Qt::Key_PageDown, key->modifiers() & Qt::ShiftModifier))
      return true;
    // A tab is typed as a blank; Insert does nothing.
    if (key->key() == Qt::Key_Tab) {
      edit_->insertPlainText(" ");
      return true;
    }
    if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) return true;
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Set once the process has begun to exit without leaving the event loop, as
// when the X server went away: the windows' connection is gone, and taking
// a window down then (it gives up the focus, which lays out its text) would
// reach fonts that went with the connection.
bool ProcessExiting = false;

// The editor's hold on its window: the window goes with the application
// (the editors live for the whole process), after which the hold does nothing.
class TTextEditWindowHandle : public TTextEditorWindow {
 public:
  explicit TTextEditWindowHandle(TTextEditF& editor) : view_(new TTextEditView(editor)) {
    // Registered after the editors' own holders, so it runs before them.
    static const bool watched = std::atexit([] { ProcessExiting = true; }) == 0;
    (void)watched;
    // The view is deleted when the application quits, and the QPointer then reads null, so every
    // later call on the handle does nothing.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, view_.data(), [view = view_] { delete view.data(); });
  }
  ~TTextEditWindowHandle() override {
    // The view is deleted only if it still exists, the application object still exists and the
    // process has not begun to exit.
    if (view_ && QCoreApplication::instance() && !ProcessExiting) delete view_.data();
  }
  void Show() override {
    if (view_) view_->Show();
  }
  void Hide() override {
    if (view_) view_->Hide();
  }
  bool Visible() const override { return view_ && view_->Visible(); }
  void ContentLoaded() override {
    if (view_) view_->ContentLoaded();
  }

 private:
  QPointer<TTextEditView> view_;
};

std::unique_ptr<TTextEditorWindow> MakeTextEditView(TTextEditF& editor) {
  return std::make_unique<TTextEditWindowHandle>(editor);
}

}  // namespace

// Searches the top-level widgets for the view whose form is this editor; null when there is none.
TTextEditView* TextEditViewOf(TTextEditF& editor) {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* view = qobject_cast<TTextEditView*>(widget); view && &view->Editor() == &editor) return view;
  return nullptr;
}

// Installs the factory, so each text editor form gets its window from MakeTextEditView.
void RegisterTextEditorViews() { RegisterTextEditorWindow(&MakeTextEditView); }
