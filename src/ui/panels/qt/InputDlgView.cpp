/*
 * Builds the input dialog's window for the form's mode and ties its widgets to the form's fields
 * and handlers. The constructor reads the form's Mode and picks one Build*Panel. Each panel either
 * writes what the user types straight into the form's text fields through BoundEdit, or calls the
 * form's click handlers. After a handler runs, CloseIfAsked ends the dialog with OK only if the
 * form has set CloseRequested; otherwise the window stays open. Escape or the close box goes
 * through reject, which runs the form's cancel handler and ends with Cancel.
 */
#include "ui/panels/qt/InputDlgView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/InputDlg.h"

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// An edit whose every change lands in a text field of the dialog.
QLineEdit* BoundEdit(QWidget* parent, std::string& field) {
  auto* edit = new QLineEdit(Q(field), parent);
  QObject::connect(edit, &QLineEdit::textEdited, parent, [&field](const QString& text) { field = text.toStdString(); });
  return edit;
}

}  // namespace

TInputDlgView::TInputDlgView(TInputDlgF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::WindowStaysOnTopHint),
      dialog_(dialog) {
  QFont font("ＭＳ Ｐゴシック");
  font.setPixelSize(15);
  setFont(font);
  // FormShow runs before Caption and Mode are read, so the title and the chosen panel reflect
  // whatever it sets.
  dialog_.FormShow();
  setWindowTitle(Q(dialog_.Caption));
  auto* layout = new QVBoxLayout(this);
  QWidget* panel = nullptr;
  switch (dialog_.Mode) {
    case TInputMode::Password:
    case TInputMode::PasswordNoSave: panel = BuildPasswordPanel(); break;
    case TInputMode::ImageSize: panel = BuildImageSizePanel(); break;
    case TInputMode::PageRanges: panel = BuildPageRangePanel(); break;
    case TInputMode::SlideShow: panel = BuildSlideShowPanel(); break;
    // The value mode gets only an empty label.
    case TInputMode::Value: panel = new QLabel(this); break;
  }
  layout->addWidget(panel);
  adjustSize();
}

QWidget* TInputDlgView::BuildPasswordPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->addWidget(new QLabel("パスワードが設定されています", panel));
  layout->addWidget(new QLabel("正しいﾊﾟｽﾜｰﾄﾞを入力してからOKﾎﾞﾀﾝを押して下さい", panel));
  password_ = new QLineEdit(panel);
  password_->setEchoMode(QLineEdit::Password);
  password_->setAttribute(Qt::WA_InputMethodEnabled, false);
  layout->addWidget(password_);
  auto* remember = new QCheckBox("ﾃｷｽﾄﾌｧｲﾙに保存して次回から参照する", panel);
  remember->setToolTip(
      "ﾃｷｽﾄﾌｧｲﾙに保存して次回から参照することで次回から入力不要になります。"
      "ﾌｧｲﾙはこのﾌｧｲﾙと同じ場所に[ﾌｧｲﾙ名_Password.txt]で保存されます。");
  remember->setVisible(dialog_.SavePasswordVisible);
  remember->setChecked(dialog_.SavePasswordChecked);
  connect(remember, &QCheckBox::toggled, this, [this](bool on) { dialog_.SavePasswordChecked = on; });
  layout->addWidget(remember);
  auto* buttons = new QHBoxLayout;
  passwordOk_ = new QPushButton("OK", panel);
  // OK starts disabled and then follows the form's PasswordOkEnabled after each text change.
  // Auto-default is off on both buttons, so Return in the edit is handled only by the
  // returnPressed handler below and not by a default button.
  passwordOk_->setEnabled(false);
  passwordOk_->setAutoDefault(false);
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", panel);
  cancel->setToolTip("ｷｬﾝｾﾙﾎﾞﾀﾝで読み込みをｷｬﾝｾﾙ出来ます。");
  cancel->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(passwordOk_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(password_, &QLineEdit::textChanged, this, [this](const QString& text) {
    dialog_.MaskEdit1Change(text.toStdString());
    passwordOk_->setEnabled(dialog_.PasswordOkEnabled);
  });
  connect(password_, &QLineEdit::returnPressed, this, [this] {
    // When MaskEdit1KeyPress returns true, the form has acted on Return; only then is closing
    // checked.
    if (dialog_.MaskEdit1KeyPress()) CloseIfAsked();
  });
  connect(passwordOk_, &QPushButton::clicked, this, [this] {
    dialog_.PasswordOkBtnClick();
    // Clearing the edit fires textChanged, so MaskEdit1Change sees the empty text and OK is
    // disabled again.
    if (dialog_.PasswordText.empty()) password_->clear();
    CloseIfAsked();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    dialog_.CancleBtnClick();
    CloseIfAsked();
  });
  password_->setFocus();
  return panel;
}

QWidget* TInputDlgView::BuildImageSizePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QHBoxLayout(panel);
  layout->addWidget(new QLabel("W x H", panel));
  QLineEdit* width = BoundEdit(panel, dialog_.SizeWidthText);
  QLineEdit* height = BoundEdit(panel, dialog_.SizeHeightText);
  layout->addWidget(width);
  layout->addWidget(new QLabel("X", panel));
  layout->addWidget(height);
  auto* sizes = new QComboBox(panel);
  sizes->setToolTip("画像ｻｲｽﾞを選択します。選択後に直接値を設定することも可能です。");
  for (const std::string& item : dialog_.SizeItems) sizes->addItem(Q(item));
  // activated fires only on the user's choice. The form fills both size texts from the chosen
  // item. setText does not emit textEdited, so the bound fields keep the form's values and are not
  // written back.
  connect(sizes, &QComboBox::activated, this, [this, width, height](int index) {
    dialog_.SizeSelectCBoxClick(index);
    width->setText(Q(dialog_.SizeWidthText));
    height->setText(Q(dialog_.SizeHeightText));
  });
  layout->addWidget(sizes);
  auto* ok = new QPushButton("OK", panel);
  connect(ok, &QPushButton::clicked, this, [this] {
    dialog_.SizeOKBtnClick();
    CloseIfAsked();
  });
  layout->addWidget(ok);
  ok->setFocus();
  return panel;
}

QWidget* TInputDlgView::BuildPageRangePanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  // One row of the page tools: a caption, its help text, the label and field of each edit, and the
  // button with the handler it calls.
  struct Group {
    const char* title;
    const char* text;
    std::vector<std::pair<const char*, std::string*>> edits;
    const char* button;
    void (*click)(TInputDlgF&);
  };
  TInputDlgF& d = dialog_;
  const Group groups[] = {
      {"移動", "開始ページから終了ページまでのページを移動先に移動します。",
       {{"開始", &d.MoveStart}, {"終了", &d.MoveEnd}, {"移動先", &d.MoveTo}}, "移動", [](TInputDlgF& x) { x.MovePageBtnClick(); }},
      {"シャッフル", "開始ページから終了ページまでページ間隔でシャッフルします。",
       {{"開始", &d.ShuffleStart}, {"終了", &d.ShuffleEnd}, {"間隔", &d.ShuffleInterval}}, "シャッフル",
       [](TInputDlgF& x) { x.ShufflePageBtnClick(); }},
      {"保存", "開始ページから終了ページまでファイルに保存します。",
       {{"開始", &d.SaveStart}, {"終了", &d.SaveEnd}}, "保存", [](TInputDlgF& x) { x.SavePageBtnClick(); }},
      {"削除", "開始ページから終了ページまで削除します。",
       {{"開始", &d.DeleteStart}, {"終了", &d.DeleteEnd}}, "削除", [](TInputDlgF& x) { x.DelPageBtnClick(); }},
  };
  for (const Group& g : groups) {
    auto* box = new QGroupBox(g.title, panel);
    auto* grid = new QGridLayout(box);
    auto* text = new QLabel(g.text, box);
    text->setWordWrap(true);
    // Row 0 holds the text across all 7 columns. Row 1 takes label/edit pairs from column 0: three
    // edits fill columns 0 to 5, two fill 0 to 3. The button always sits in column 6.
    grid->addWidget(text, 0, 0, 1, 7);
    int column = 0;
    for (const auto& [label, field] : g.edits) {
      grid->addWidget(new QLabel(label, box), 1, column++);
      grid->addWidget(BoundEdit(box, *field), 1, column++);
    }
    auto* button = new QPushButton(g.button, box);
    // The handler pointer is copied out because groups is a local array that is gone once this
    // function returns, while the connection lives on.
    const auto click = g.click;
    connect(button, &QPushButton::clicked, this, [this, click] {
      click(dialog_);
      CloseIfAsked();
    });
    grid->addWidget(button, 1, 6);
    layout->addWidget(box);
  }
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", panel);
  connect(cancel, &QPushButton::clicked, this, [this] {
    dialog_.CancleBtnClick();
    CloseIfAsked();
  });
  layout->addWidget(cancel, 0, Qt::AlignRight);
  return panel;
}

QWidget* TInputDlgView::BuildSlideShowPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  auto* memo = new QPlainTextEdit(panel);
  memo->setReadOnly(true);
  memo->setPlainText("スライドショーを開始します。一定時間ごとにページが変わります。\nページボタンやダイアログボタンで終了します。");
  memo->setFixedHeight(60);
  layout->addWidget(memo);
  auto* times = new QComboBox(panel);
  for (const std::string& item : TInputDlgF::PageTimeItems()) times->addItem(Q(item));
  // The list comes from TInputDlgF itself, and the form's stored index picks the entry shown
  // first.
  times->setCurrentIndex(dialog_.PageTimeIndex);
  connect(times, &QComboBox::activated, this, [this](int index) { dialog_.PageTimeIndex = index; });
  layout->addWidget(times);
  auto* full = new QCheckBox("スライドショー中は全画面表示、道具ﾎﾞﾀﾝを一時的に隠す。", panel);
  full->setChecked(dialog_.FullScreen);
  connect(full, &QCheckBox::toggled, this, [this](bool on) { dialog_.FullScreen = on; });
  layout->addWidget(full);
  auto* buttons = new QHBoxLayout;
  auto* start = new QPushButton("開始", panel);
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ", panel);
  connect(start, &QPushButton::clicked, this, [this] {
    dialog_.SlideShowOKBtnClick();
    CloseIfAsked();
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    dialog_.CancleBtnClick();
    CloseIfAsked();
  });
  buttons->addStretch();
  buttons->addWidget(start);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  return panel;
}

void TInputDlgView::CloseIfAsked() {
  // If a handler leaves CloseRequested false, the dialog stays open.
  if (dialog_.CloseRequested) done(kModalOk);
}

void TInputDlgView::reject() {
  // Cancel runs before done so the form sees the cancel. Here the dialog always ends with
  // kModalCancel, whatever the form decides.
  dialog_.CancleBtnClick();
  done(kModalCancel);
}

void RegisterInputDlgView() { RegisterPanelView<TInputDlgF, TInputDlgView>(); }
