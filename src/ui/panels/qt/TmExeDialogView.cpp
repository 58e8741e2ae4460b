/*
 * Qt view of the settings dialog: six tabs, each a scrolling form. The Basic tab has fixed size,
 * monitor, window-mode, background and colour controls, and every other control is built from the
 * SettingControls table. controls_[i] belongs to table row i and to dialog_.Values[i]. User edits
 * go through Changed, which copies the widget's value into Values and calls UpdateData. Fill does
 * the reverse for all state, with filling_ set, and runs after show, after reset and after each
 * sub-dialog. CloseIfAsked ends the dialog only when the form sets CloseRequested.
 */
#include "ui/panels/qt/TmExeDialogView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "board/EngineHost.h"
#include "platform/Desktop.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/SettingControls.h"
#include "ui/panels/TmBtnConfigF.h"
#include "ui/panels/TmExeDialogF.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Compares the table's control names; a match gets a browse button next to its edit.
bool IsFolderEdit(const char* name) {
  const std::string n = name;
  return n == "FolderNameEdit" || n == "LoadFileFolderEdit" || n == "RecFileFolderEdit";
}

}  // namespace

TTmExeDialogView::TTmExeDialogView(TTmExeDialogF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      dialog_(dialog) {
  // Font size in pixels, applied to every child that does not set its own.
  QFont font("Tahoma");
  font.setPixelSize(14);
  setFont(font);
  auto* tabs = new QTabWidget(this);
  std::vector<QFormLayout*> forms;
  // forms is later indexed by the numeric value of TSettingsTab, so this list has to follow the
  // enum's order; forms[0] is taken as Basic.
  for (TSettingsTab tab : {TSettingsTab::Basic, TSettingsTab::Options, TSettingsTab::Folders, TSettingsTab::Files,
                           TSettingsTab::Mail, TSettingsTab::Sharing}) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    // Resizable, so the form fills the tab's width and scrolls only vertically.
    scroll->setWidgetResizable(true);
    tabs->addTab(scroll, Text(SettingsTabCaption(tab)));
    forms.push_back(form);
  }
  QFormLayout* basic = forms[0];
  size_ = new QComboBox;
  monitor_ = new QComboBox;
  windowMode_ = new QComboBox;
  // The item order gives WindowModeIndex; the background list below gives PageBackIndex in the
  // same way.
  windowMode_->addItems({"標準ｳｨﾝﾄﾞｳ表示", "前面ｳｨﾝﾄﾞｳ表示", "全画面表示"});
  pageBack_ = new QComboBox;
  pageBack_->addItems({"白板背景", "透明背景", "カメラ背景", "ファイル背景"});
  basic->addRow("画像ｻｲｽﾞ", size_);
  basic->addRow("モニタ", monitor_);
  basic->addRow("表示設定", windowMode_);
  basic->addRow("背景", pageBack_);
  colour_ = new QPushButton;
  colour_->setFixedSize(64, 22);
  colour_->setToolTip("ボードの背景色です。クリックで変更します。");
  basic->addRow("背景色", colour_);
  // The colour picker runs through RunSubDialog, so the swatch is redrawn from BackColour
  // afterwards.
  connect(colour_, &QPushButton::clicked, this,
          [this] { RunSubDialog([this] { dialog_.BkColorShapeMouseDown(); }); });
  connect(size_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    dialog_.TmSizeCBoxSelect(index);
    // The custom entry's text follows the size it was just given.
    size_->setItemText(size_->count() - 1, Text(dialog_.Sizes.Items.back()));
  });
  connect(monitor_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    dialog_.MonitorIndex = index;
    // -1 marks a change that comes from no table control.
    dialog_.UpdateData(-1);
  });
  connect(windowMode_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    dialog_.WindowModeIndex = index;
    dialog_.UpdateData(-1);
  });
  connect(pageBack_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    dialog_.PageBackIndex = index;
    // The background choice has its own handler and does not go through UpdateData.
    dialog_.PageBackModeChanged();
  });

  const auto& table = SettingControls();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TSettingControl& control = table[i];
    // Each table row goes to the form of its tab; index is the row number, which Changed uses to
    // find both the widget and the value.
    QFormLayout* form = forms[static_cast<std::size_t>(control.Tab)];
    const int index = static_cast<int>(i);
    QWidget* widget = nullptr;
    switch (control.Kind) {
      case TControlKind::Check: {
        auto* box = new QCheckBox(Text(control.Caption));
        connect(box, &QCheckBox::clicked, this, [this, index] { Changed(index); });
        form->addRow(box);
        widget = box;
        break;
      }
      case TControlKind::Choice: {
        auto* box = new QComboBox;
        for (const std::string& item : control.Items) box->addItem(Text(item));
        connect(box, &QComboBox::activated, this, [this, index] { Changed(index); });
        form->addRow(Text(control.Caption), box);
        widget = box;
        break;
      }
      case TControlKind::Memo: {
        // The memo is read-only here; its text changes only through the edit button's sub-dialog,
        // followed by Fill.
        auto* memo = new QPlainTextEdit;
        memo->setReadOnly(true);
        memo->setMaximumHeight(6 * memo->fontMetrics().height());
        auto* edit = new QPushButton("説明文の編集");
        connect(edit, &QPushButton::clicked, this, [this] { RunSubDialog([this] { dialog_.MailDocEditBtnClick(); }); });
        form->addRow(Text(control.Caption), memo);
        form->addRow(edit);
        widget = memo;
        break;
      }
      case TControlKind::Text:
      case TControlKind::Number: {
        auto* edit = new QLineEdit;
        // A MaxLength of 0 or less leaves Qt's default limit.
        if (control.MaxLength > 0) edit->setMaxLength(control.MaxLength);
        if (std::string(control.Name) == "PassWordEdit") edit->setEchoMode(QLineEdit::Password);
        // textEdited fires only on user typing, not when Fill calls setText.
        connect(edit, &QLineEdit::textEdited, this, [this, index] { Changed(index); });
        if (IsFolderEdit(control.Name)) {
          auto* row = new QWidget;
          auto* line = new QHBoxLayout(row);
          line->setContentsMargins(0, 0, 0, 0);
          auto* browse = new QPushButton("変更");
          // The folder picker gets the row index, so the dialog knows which folder field to set.
          connect(browse, &QPushButton::clicked, this, [this, index] { ChooseFolder(index); });
          line->addWidget(edit);
          line->addWidget(browse);
          form->addRow(Text(control.Caption), row);
        } else {
          form->addRow(Text(control.Caption), edit);
        }
        widget = edit;
        break;
      }
    }
    // One entry is pushed for each table row, keeping controls_ aligned with the table.
    controls_.push_back(widget);
  }
  QFormLayout* options = forms[static_cast<std::size_t>(TSettingsTab::Options)];
  wheelPages_ = new QCheckBox("ﾏｳｽﾎｲｰﾙでページ変更");
  wheelZoom_ = new QCheckBox("ﾏｳｽﾎｲｰﾙで拡大縮小");
  options->addRow(wheelPages_);
  options->addRow(wheelZoom_);
  // The form may change other values in reaction, so the whole dialog is refilled.
  connect(wheelPages_, &QCheckBox::clicked, this, [this](bool on) {
    dialog_.WhellChangePageCBoxClick(on);
    Fill();
  });
  connect(wheelZoom_, &QCheckBox::clicked, this, [this](bool on) {
    dialog_.WhellChangeZoomCBoxClick(on);
    Fill();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  auto* buttons = new QHBoxLayout;
  auto* layoutButton = new QPushButton("ボタン配置");
  auto* gridButton = new QPushButton("ｸﾞﾘｯﾄﾞ・枠");
  auto* testRecording = new QPushButton("録音設定");
  auto* textLook = new QPushButton("テキスト設定");
  auto* cameraDefaults = new QPushButton("カメラ設定");
  auto* subDialogs = new QHBoxLayout;
  subDialogs->addWidget(layoutButton);
  subDialogs->addWidget(textLook);
  subDialogs->addWidget(gridButton);
  subDialogs->addWidget(testRecording);
  subDialogs->addWidget(cameraDefaults);
  subDialogs->addStretch();
  // The sub-dialog buttons sit in a row on the Basic tab, not in the bottom button row.
  basic->addRow(subDialogs);
  // The button layout dialog is called directly, not through dialog_, but it is still followed by
  // Fill.
  connect(layoutButton, &QPushButton::clicked, this, [this] { RunSubDialog([] { ShowButtonLayoutDialog(); }); });
  connect(gridButton, &QPushButton::clicked, this, [this] { RunSubDialog([this] { dialog_.GridBtnClick(); }); });
  connect(testRecording, &QPushButton::clicked, this,
          [this] { RunSubDialog([this] { dialog_.TestRecBtnClick(); }); });
  connect(textLook, &QPushButton::clicked, this,
          [this] { RunSubDialog([this] { dialog_.SetDefaultTextAttrBtnClick(); }); });
  connect(cameraDefaults, &QPushButton::clicked, this,
          [this] { RunSubDialog([this] { dialog_.SetDefaultCaptureBtnClick(); }); });
  auto* write = new QPushButton("保存");
  auto* read = new QPushButton("読込");
  connect(write, &QPushButton::clicked, this, [this] { RunSubDialog([this] { dialog_.WriteConfigBtnClick(); }); });
  connect(read, &QPushButton::clicked, this, [this] { RunSubDialog([this] { dialog_.ReadConfigBtnClick(); }); });
  auto* reset = new QPushButton("標準に戻す");
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ");
  ok->setDefault(true);
  buttons->addWidget(write);
  buttons->addWidget(read);
  buttons->addWidget(reset);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Reset replaces the settings in the form, and then every widget is reloaded.
  connect(reset, &QPushButton::clicked, this, [this] {
    dialog_.ResetConfigBtnClick();
    Fill();
  });
  connect(ok, &QPushButton::clicked, this, [this] {
    dialog_.OKBtnClick();
    CloseIfAsked();
  });
  // Cancel shares the reject path with Escape and the close box.
  connect(cancel, &QPushButton::clicked, this, &TTmExeDialogView::reject);
  resize(560, 560);
}

// run finishes before Fill, so any values a sub-dialog changed are shown at once.
void TTmExeDialogView::RunSubDialog(const std::function<void()>& run) {
  run();
  Fill();
}

void TTmExeDialogView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Fill();
}

void TTmExeDialogView::reject() {
  dialog_.CancelBtnClick();
  CloseIfAsked();
}

// Ignored during Fill. The value is copied by widget type: a check box sets Checked, a list sets
// Index, a line edit sets Text. The title is then reread, since UpdateData can change it.
void TTmExeDialogView::Changed(int index) {
  if (filling_) return;
  TSettingValue& value = dialog_.Values[static_cast<std::size_t>(index)];
  QWidget* widget = controls_[static_cast<std::size_t>(index)];
  if (auto* box = qobject_cast<QCheckBox*>(widget)) value.Checked = box->isChecked();
  if (auto* box = qobject_cast<QComboBox*>(widget)) value.Index = box->currentIndex();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) value.Text = edit->text().toStdString();
  dialog_.UpdateData(index);
  setWindowTitle(Text(dialog_.Title));
}

// Uses Qt's own directory dialog; an empty result means the user cancelled, and nothing changes.
// Otherwise the chosen path goes to the form along with the data folder and the desktop path, and
// the widgets are refilled.
void TTmExeDialogView::ChooseFolder(int index) {
  const QString folder = QFileDialog::getExistingDirectory(this, "フォルダを選択してください", QString(),
                                                           QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  if (folder.isEmpty()) return;
  dialog_.FolderChosen(index, folder.toStdString(), WindowSettings().DataFolder(),
                       QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString());
  Fill();
}

void TTmExeDialogView::Fill() {
  // filling_ is set for the whole fill, so handlers that check it ignore the changes made here.
  filling_ = true;
  setWindowTitle(Text(dialog_.Title));
  // The size and monitor lists are rebuilt each time, because the form can change their items.
  size_->clear();
  for (const std::string& item : dialog_.Sizes.Items) size_->addItem(Text(item));
  size_->setCurrentIndex(dialog_.SizeIndex);
  monitor_->clear();
  for (const std::string& item : dialog_.Monitors) monitor_->addItem(Text(item));
  monitor_->setCurrentIndex(dialog_.MonitorIndex);
  windowMode_->setCurrentIndex(dialog_.WindowModeIndex);
  pageBack_->setCurrentIndex(dialog_.PageBackIndex);
  // The low 24 bits become six hex digits padded with zeros; a value of 0x123 gives "#000123".
  colour_->setStyleSheet(QString("background-color: #%1; border: 1px solid black;")
                             .arg(static_cast<unsigned>(dialog_.BackColour) & 0xFFFFFFu, 6, 16, QChar('0')));
  wheelPages_->setChecked(dialog_.WheelPages);
  wheelZoom_->setChecked(dialog_.WheelZoom);
  // Stops at the shorter of controls_ and Values.
  for (std::size_t i = 0; i < controls_.size() && i < dialog_.Values.size(); ++i) {
    const TSettingValue& value = dialog_.Values[i];
    if (auto* box = qobject_cast<QCheckBox*>(controls_[i])) box->setChecked(value.Checked);
    if (auto* box = qobject_cast<QComboBox*>(controls_[i])) box->setCurrentIndex(value.Index);
    if (auto* edit = qobject_cast<QLineEdit*>(controls_[i])) edit->setText(Text(value.Text));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(controls_[i])) memo->setPlainText(Text(value.Text));
  }
  filling_ = false;
}

void TTmExeDialogView::CloseIfAsked() {
  // Unlike the other views, no refresh happens when the form does not ask to close; the result
  // follows OkPressed.
  if (dialog_.CloseRequested) done(dialog_.OkPressed ? kModalOk : kModalCancel);
}

// Binds the settings form to this view.
void RegisterSettingsDialogView() { RegisterPanelView<TTmExeDialogF, TTmExeDialogView>(); }
