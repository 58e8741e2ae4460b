/*
 * Shows TTableConfigF, the table settings dialog's model, in a Qt dialog: a preview, two pages of
 * base settings, a tab bar of displays and a panel for the active display's items. Each Add helper
 * binds a widget to a control struct in the model by reference and registers a closure in shows_
 * that copies that control into the widget. User input writes into the control, then Changed or a
 * model action runs. After that, ShowAll reruns every closure under syncing_, so the signals those
 * updates raise do not feed back. The model stays the only state, and the whole view is redrawn
 * after each action.
 */
#include "ui/tables/qt/TableConfigView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/tables/qt/TableButtonArt.h"

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }
QString Text(const std::string& text) { return QString::fromStdString(text); }

QStringList Items(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << Text(item);
  return list;
}

// QRgb keeps alpha in the top byte, so every swatch is opaque; the rectangle from 0,0 to 27,11
// outlines the edge pixels of the 28 x 12 pixmap.
QIcon Swatch(std::uint32_t colour) {
  QPixmap pixmap(28, 12);
  pixmap.fill(QColor::fromRgb(colour | 0xFF000000u));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, 27, 11);
  return QIcon(pixmap);
}

// The desktop's families: no "@" names, no duplicates, sorted.
std::vector<std::string> FontFamilies() {
  QStringList families;
  for (const QString& family : QFontDatabase::families())
    if (!family.startsWith('@') && !families.contains(family)) families << family;
  families.sort();
  std::vector<std::string> names;
  for (const QString& family : families) names.push_back(family.toStdString());
  return names;
}

// What each display kind's button is called; it shows the kind's picture.
constexpr const char* kKindNames[] = {"表", "折れ線", "面ｸﾞﾗﾌ", "棒ｸﾞﾗﾌ", "円ｸﾞﾗﾌ", "XY", "時間", "ﾁｪｯｸ", "ﾎﾞﾀﾝ"};

}  // namespace

TTableConfigView::TTableConfigView(TTableConfigF& dialog, QWidget* owner) : QDialog(owner), dialog_(dialog) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  setWindowTitle(Text(dialog_.Caption));
  // At least the form's 625 x 425; the item panel's rows need more.
  setMinimumSize(900, 640);
  // The font names are handed to the model before FormShow runs.
  dialog_.FontNames = FontFamilies();
  dialog_.FormShow();

  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  preview_ = new QLabel(this);
  preview_->setFixedSize(TTableConfigF::kPreviewWidth, TTableConfigF::kPreviewHeight);
  left->addWidget(preview_);
  auto* base = new QTabWidget(this);
  base->addTab(SettingsPage(), Text("文字・余白・背景"));
  base->addTab(LinesPage(), Text("枠・格子"));
  left->addWidget(base, 1);
  layout->addLayout(left);

  auto* right = new QVBoxLayout;
  tabs_ = new QTabBar(this);
  // PageControlChange switches the model to the chosen display; tab changes made by ShowAll itself
  // are skipped under syncing_.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    if (syncing_) return;
    dialog_.PageControlChange(tab);
    ShowAll();
  });
  right->addWidget(tabs_);
  right->addWidget(ItemPanel(), 1);
  auto* row = new QHBoxLayout;
  // Each button runs its model action and then redraws everything.
  const std::pair<const char*, std::function<void()>> actions[] = {
      {"標準 (表形式の表示) に戻す", [this] { dialog_.DefaultBtnClick(); }},
      {"表示追加", [this] { dialog_.AddButtonClick(); }},
      {"表示削除", [this] { dialog_.DeleteButtonClick(); }},
      {"<<", [this] { dialog_.LeftBtnClick(); }},
      {">>", [this] { dialog_.RightBtnClick(); }},
  };
  for (const auto& [caption, action] : actions) {
    auto* button = new QPushButton(Text(caption), this);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, action] {
      action();
      ShowAll();
    });
    buttons_.push_back(button);
    row->addWidget(button);
  }
  // Relies on the add button being second in actions; ShowAll enables it from AddEnabled.
  add_ = buttons_[1];
  right->addLayout(row);
  row = new QHBoxLayout;
  row->addStretch();
  auto* ok = new QPushButton(Text("OK"), this);
  auto* cancel = new QPushButton(Text("ｷｬﾝｾﾙ"), this);
  // done is overridden, so FormHide runs after OKBtnClick and before the dialog closes.
  connect(ok, &QPushButton::clicked, this, [this] {
    dialog_.OKBtnClick();
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, [this] {
    dialog_.CancelBtnClick();
    done(kModalCancel);
  });
  // OK and Cancel join buttons_ so that Button can find them by caption.
  buttons_.push_back(ok);
  buttons_.push_back(cancel);
  row->addWidget(ok);
  row->addWidget(cancel);
  right->addLayout(row);
  layout->addLayout(right, 1);
  ShowAll();
}

// Returns the first button whose shown text equals caption, or nullptr when none matches.
QPushButton* TTableConfigView::Button(const char* caption) const {
  for (QPushButton* button : buttons_)
    if (button->text() == Text(caption)) return button;
  return nullptr;
}

// Redraws during ShowAll raise no DataChange.
void TTableConfigView::Changed() {
  if (syncing_) return;
  dialog_.DataChange();
  ShowAll();
}

// The label, if any, takes column and the widget the next one. shows_ keeps creation order, which
// is the order ShowAll updates widgets in.
void TTableConfigView::Place(QGridLayout* grid, int row, int column, const char* label, QWidget* widget,
                             std::function<void()> show) {
  if (label) grid->addWidget(new QLabel(Text(label)), row, column);
  grid->addWidget(widget, row, column + 1);
  shows_.push_back(std::move(show));
}

QComboBox* TTableConfigView::AddChoice(QGridLayout* grid, int row, int column, const char* label,
                                       TChoiceControl& control) {
  auto* combo = new QComboBox;
  combo->setMaxVisibleItems(32);
  // control is held by reference, so it must live as long as this view.
  Place(grid, row, column, label, combo, [combo, &control] {
    const QStringList items = Items(control.Items);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    // Items are replaced only when they differ, so a redraw does not clear and refill an unchanged
    // list.
    if (shown != items) {
      combo->clear();
      combo->addItems(items);
    }
    combo->setCurrentIndex(control.Index);
    combo->setEnabled(control.Enabled);
  });
  // activated fires only for the user's choice, not for setCurrentIndex in the show closure, so no
  // syncing_ test is needed.
  connect(combo, &QComboBox::activated, this, [this, &control](int index) {
    control.Index = index;
    Changed();
  });
  return combo;
}

QSpinBox* TTableConfigView::AddNumber(QGridLayout* grid, int row, int column, const char* label,
                                      TNumberControl& control) {
  auto* spin = new QSpinBox;
  spin->setRange(control.Min, control.Max);
  Place(grid, row, column, label, spin, [spin, &control] {
    // The range is set again on each redraw because the control's Min and Max can change; the
    // value comes from the leading integer of the control's text.
    spin->setRange(control.Min, control.Max);
    spin->setValue(LeadingInteger(control.Text));
    spin->setEnabled(control.Enabled);
  });
  // valueChanged also fires for setValue and setRange in the show closure, hence the syncing_
  // test.
  connect(spin, &QSpinBox::valueChanged, this, [this, &control](int value) {
    if (syncing_) return;
    control.Text = std::to_string(value);
    Changed();
  });
  return spin;
}

QCheckBox* TTableConfigView::AddCheck(QGridLayout* grid, int row, int column, TCheckControl& control) {
  auto* box = new QCheckBox(Text(control.Caption));
  // The box spans both the label column and the widget column.
  grid->addWidget(box, row, column, 1, 2);
  shows_.push_back([box, &control] {
    box->setText(Text(control.Caption));
    box->setChecked(control.Checked);
    box->setEnabled(control.Enabled);
  });
  // clicked, unlike toggled, fires only for the user, so setChecked in the show closure does not
  // come back here.
  connect(box, &QCheckBox::clicked, this, [this, &control](bool on) {
    control.Checked = on;
    Changed();
  });
  return box;
}

QLineEdit* TTableConfigView::AddText(QGridLayout* grid, int row, int column, const char* label, TTextControl& control) {
  auto* edit = new QLineEdit;
  Place(grid, row, column, label, edit, [edit, &control] {
    // The text is set only when it differs, which leaves the cursor where it is while the text
    // matches.
    if (edit->text() != Text(control.Text)) edit->setText(Text(control.Text));
    edit->setEnabled(control.Enabled);
  });
  // Written when the edit is left or on Enter.
  connect(edit, &QLineEdit::editingFinished, this, [this, edit, &control] {
    control.Text = edit->text().toStdString();
    Changed();
  });
  return edit;
}

QComboBox* TTableConfigView::AddColour(QGridLayout* grid, int row, int column, const char* label,
                                       TColourControl& control) {
  auto* combo = new QComboBox;
  combo->setMaxVisibleItems(9);
  // Entries before kOtherEntry show fixed colours; the last entry is captioned, and its icon shows
  // the control's own colour on every redraw.
  for (int entry = 0; entry < TColourControl::kOtherEntry; ++entry)
    combo->addItem(Swatch(TColourControl::EntryColour(entry)), QString());
  combo->addItem(Text("設定"));
  Place(grid, row, column, label, combo, [combo, &control] {
    combo->setItemIcon(TColourControl::kOtherEntry, Swatch(control.Colour));
    combo->setCurrentIndex(control.Entry);
    combo->setEnabled(control.Enabled);
  });
  connect(combo, &QComboBox::activated, this, [this, &control](int entry) {
    if (syncing_) return;
    // The entry goes to ColorComboBoxChange instead of being stored here, and no DataChange
    // follows.
    dialog_.ColorComboBoxChange(control, entry);
    ShowAll();
  });
  return combo;
}

QWidget* TTableConfigView::SettingsPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  AddChoice(grid, 0, 0, "ﾌｫﾝﾄ", dialog_.FontCBox);
  fontSize_ = AddNumber(grid, 1, 0, "ｻｲｽﾞ", dialog_.FontSizeEdit);
  AddColour(grid, 2, 0, "色", dialog_.FontColor1CBox);
  AddCheck(grid, 3, 0, dialog_.BoldTextCBox);
  AddCheck(grid, 3, 2, dialog_.ItalicTextCBox);
  const char* offsets[] = {"余白（％） 左", "上", "右", "下"};
  for (std::size_t i = 0; i < dialog_.OffEdits.size(); ++i)
    AddNumber(grid, 4 + static_cast<int>(i / 2), static_cast<int>(i % 2) * 2, offsets[i], dialog_.OffEdits[i]);
  AddChoice(grid, 6, 0, "背景", dialog_.BkTypeCBox);
  backColour_ = AddColour(grid, 7, 0, "色１", dialog_.BkColor1CBox);
  AddColour(grid, 7, 2, "色２", dialog_.BkColor2CBox);
  return page;
}

QWidget* TTableConfigView::LinesPage() {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  const char* labels[kGridLineCount] = {"枠線", "軸線", "横線", "縦線", "副線"};
  // Each line kind takes one row: type, then colour and width in columns 2 and 4 with no labels.
  for (int i = 0; i < kGridLineCount; ++i) {
    const auto n = static_cast<std::size_t>(i);
    AddChoice(grid, i, 0, labels[i], dialog_.LineTypeCBoxes[n]);
    AddColour(grid, i, 2, nullptr, dialog_.LineColorCBoxes[n]);
    AddNumber(grid, i, 4, nullptr, dialog_.LineWidthEdits[n]);
  }
  AddChoice(grid, kGridLineCount, 0, "横副線の数", dialog_.HSubLineCountCBox);
  AddChoice(grid, kGridLineCount + 1, 0, "縦副線の数", dialog_.VSubLineCountCBox);
  return page;
}

QWidget* TTableConfigView::ItemPanel() {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  auto* kinds = new QHBoxLayout;
  // One checkable button per display kind, with picture kindN; kKindNames must cover every kind up
  // to kLastDisplayKind.
  for (int kind = 0; kind <= kLastDisplayKind; ++kind) {
    auto* button = new QPushButton;
    ShowAsPicture(*button, ("kind" + std::to_string(kind)).c_str(), kKindNames[kind]);
    button->setCheckable(true);
    button->setAutoDefault(false);
    // The button's own check flip is overwritten by ShowAll, which checks only the model's
    // KindButton.
    connect(button, &QPushButton::clicked, this, [this, kind] {
      if (syncing_) return;
      dialog_.DispTypeChange(kind);
      ShowAll();
    });
    kinds_.push_back(button);
    kinds->addWidget(button);
  }
  layout->addLayout(kinds);
  auto* grid = new QGridLayout;
  AddChoice(grid, 0, 0, "列範囲", dialog_.ColSComboBox);
  AddChoice(grid, 0, 2, "～", dialog_.ColEComboBox);
  AddChoice(grid, 1, 0, "項目名", dialog_.ColNameComboBox);
  AddChoice(grid, 1, 2, "選択列", dialog_.SelectComboBox);
  AddChoice(grid, 2, 0, "行範囲", dialog_.RowSComboBox);
  AddChoice(grid, 2, 2, "～", dialog_.RowEComboBox);
  AddChoice(grid, 3, 0, "背面ｲﾒｰｼﾞ", dialog_.BkWallTypeCBox);
  AddColour(grid, 4, 0, "色１", dialog_.BkWallColor1CBox);
  AddColour(grid, 4, 2, "色２", dialog_.BkWallColor2CBox);
  // The label takes row 5, column 0, which AddChoice with no label leaves empty; its text comes
  // from the model's LabelLineType on each redraw.
  lineLabel_ = new QLabel;
  grid->addWidget(lineLabel_, 5, 0);
  AddChoice(grid, 5, 0, nullptr, dialog_.LineComboBox);
  AddNumber(grid, 5, 2, "幅", dialog_.LineWidthEdit);
  AddColour(grid, 6, 0, "色１", dialog_.LineColorSCBox);
  AddColour(grid, 6, 2, "色２", dialog_.LineColorECBox);
  AddChoice(grid, 7, 0, "表示ｲﾒｰｼﾞ", dialog_.ImageComboBox);
  AddNumber(grid, 7, 2, "ｻｲｽﾞ", dialog_.ImageSizeEdit);
  AddColour(grid, 8, 0, "色１", dialog_.ImgColorSCBox);
  AddColour(grid, 8, 2, "色２", dialog_.ImgColorECBox);
  AddCheck(grid, 9, 0, dialog_.ChangeColor1CheckBox);
  AddCheck(grid, 9, 2, dialog_.ChangeColor2CheckBox);
  AddCheck(grid, 10, 0, dialog_.StackCheckBox);
  AddCheck(grid, 10, 2, dialog_.HorzDispCheckBox);
  AddCheck(grid, 11, 0, dialog_.InputEnable2CheckBox);
  layout->addLayout(grid);
  auto* scales = new QTabWidget;
  // The same page layout serves both axes, each bound to its own TScaleControls.
  scales->addTab(ScalePage(dialog_.YScale), Text("縦軸・目盛り （Ｙ側）"));
  scales->addTab(ScalePage(dialog_.XScale), Text("横軸・目盛り　(Ｘ側)"));
  layout->addWidget(scales);
  shows_.push_back([this] {
    lineLabel_->setText(Text(dialog_.LabelLineType));
    for (int kind = 0; kind <= kLastDisplayKind; ++kind)
      kinds_[static_cast<std::size_t>(kind)]->setChecked(kind == dialog_.KindButton);
  });
  return panel;
}

QWidget* TTableConfigView::ScalePage(TScaleControls& scale) {
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);
  AddText(grid, 0, 0, "ﾗﾍﾞﾙ", scale.Title);
  AddNumber(grid, 0, 2, nullptr, scale.TitleSize);
  AddText(grid, 1, 0, "最小", scale.Min);
  AddText(grid, 1, 2, "最大", scale.Max);
  AddText(grid, 2, 0, "増分", scale.Inc);
  AddText(grid, 2, 2, "書式", scale.Format);
  AddChoice(grid, 3, 0, nullptr, scale.Align);
  AddNumber(grid, 4, 0, "表示位置(%)", scale.DispSPos);
  AddNumber(grid, 4, 2, "～", scale.DispEPos);
  AddNumber(grid, 5, 0, "軸位置(%)", scale.DispAxisPos);
  AddCheck(grid, 6, 0, scale.Inner);
  AddCheck(grid, 6, 2, scale.HideScale);
  AddCheck(grid, 7, 0, scale.HideLattice);
  return page;
}

void TTableConfigView::ShowAll() {
  syncing_ = true;
  while (tabs_->count() < dialog_.TabCount) tabs_->addTab(QStringLiteral("表示 %1").arg(tabs_->count() + 1));
  while (tabs_->count() > dialog_.TabCount) tabs_->removeTab(tabs_->count() - 1);
  // setCurrentIndex raises currentChanged, which the handler skips under syncing_.
  tabs_->setCurrentIndex(dialog_.ActiveTab);
  add_->setEnabled(dialog_.AddEnabled);
  for (const auto& show : shows_) show();
  // The preview keeps its last picture while the model has none.
  if (dialog_.Preview) preview_->setPixmap(QPixmap::fromImage(QImageOfPicture(*dialog_.Preview)));
  syncing_ = false;
}

void TTableConfigView::done(int result) {
  // QDialog's accept and reject also end in done, so FormHide runs however the dialog closes,
  // before QDialog hides it.
  dialog_.FormHide();
  QDialog::done(result);
}

void RegisterTableConfigView() { RegisterPanelView<TTableConfigF, TTableConfigView>(); }
