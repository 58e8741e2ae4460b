/*
 * Shows the print dialog for TPrinterF, with options on the left and zoom and sheet scroll bars
 * above a preview picture on the right. ShowFields copies the form's fields into the widgets, and
 * TakeFields copies them back. Each user change runs TakeFields, then one of the form's change
 * handlers, then ShowFields, so the form decides every value shown. While ShowFields writes the
 * widgets, showing_ is set and every handler returns at once, so updates made from code never feed
 * back into the form. A 250 ms timer ticks into the form while UpdateTimerOn is set.
 */
#include "ui/panels/qt/PrinterView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "platform/ModalResult.h"
#include "platform/qt/PanelViews.h"
#include "platform/qt/QtPictures.h"
#include "ui/panels/PrinterF.h"
#include "ui/panels/qt/DialogButtonRow.h"
#include "ui/panels/qt/GroupBox.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* kTypes[] = {"１ﾍﾟｰｼﾞを１枚に印刷", "２ﾍﾟｰｼﾞを１枚に印刷", "４ﾍﾟｰｼﾞを１枚に印刷",
                                  "６ﾍﾟｰｼﾞを１枚に印刷", "８ﾍﾟｰｼﾞを１枚に印刷", "９ﾍﾟｰｼﾞを１枚に印刷",
                                  "１２ﾍﾟｰｼﾞを１枚に印刷", "１６ﾍﾟｰｼﾞを１枚に印刷", "ﾍﾟｰｼﾞ一覧を印刷",
                                  "部品一覧を印刷"};
constexpr const char* kNumbers[] = {"なし", "下", "右下", "左下", "上", "右上", "左上"};
constexpr const char* kSizeModes[] = {"用紙に収まるｻｲｽﾞに調整して印刷", "用紙に合わせて縦横を変形して印刷",
                                      "画面と同じｻｲｽﾞで中央に印刷 (96dpi)", "画面と同じｻｲｽﾞで左上に印刷 (96dpi)"};
constexpr const char* kPages[] = {"全てのページを印刷", "現在、表示中の１ページを印刷", "指定範囲のページを印刷"};
constexpr const char* kMarginNames[] = {"左", "上", "右", "下"};
constexpr int kTimerMs = 250;

QSpinBox* NumberBox(int from, int to, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(from, to);
  return box;
}

}  // namespace

TPrinterView::TPrinterView(TPrinterF& form, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      form_(form) {
  auto* layout = new QHBoxLayout(this);
  auto* left = new QVBoxLayout();
  layout->addLayout(left);

  type_ = new QComboBox(this);
  for (const char* item : kTypes) type_->addItem(QString::fromUtf8(item));
  left->addWidget(type_);

  auto* numbersRow = new QHBoxLayout();
  numbers_ = new QComboBox(this);
  for (const char* item : kNumbers) numbers_->addItem(QString::fromUtf8(item));
  textSize_ = NumberBox(1, 50, this);
  numbersRow->addWidget(new QLabel(QString::fromUtf8("ﾍﾟｰｼﾞ番号"), this));
  numbersRow->addWidget(numbers_);
  numbersRow->addWidget(new QLabel(QString::fromUtf8("文字ｻｲｽﾞ(mm)"), this));
  numbersRow->addWidget(textSize_);
  left->addLayout(numbersRow);

  sizeModes_ = new QButtonGroup(this);
  std::vector<QWidget*> sizeButtons;
  // Radio ids are the size mode indexes 0 to 3, so checkedId maps straight to SizeMode.
  for (int i = 0; i < 4; ++i) sizeButtons.push_back(AddRadioButton(*sizeModes_, this, kSizeModes[i], i));
  AddGroupBox(*left, this, "", sizeButtons, true);

  auto* pageBox = new QGroupBox(this);
  auto* pageLayout = new QGridLayout(pageBox);
  pages_ = new QButtonGroup(this);
  // The page choices take ids 0 to 2, which are cast to and from TPrintPages.
  for (int i = 0; i < 3; ++i) pageLayout->addWidget(AddRadioButton(*pages_, pageBox, kPages[i], i), i, 0, 1, 3);
  start_ = new QComboBox(pageBox);
  end_ = new QComboBox(pageBox);
  pageLayout->addWidget(start_, 3, 0);
  pageLayout->addWidget(new QLabel(QString::fromUtf8("～"), pageBox), 3, 1);
  pageLayout->addWidget(end_, 3, 2);
  reverse_ = new QCheckBox(QString::fromUtf8("後ろのページから先に印刷"), pageBox);
  pageLayout->addWidget(reverse_, 4, 0, 1, 3);
  left->addWidget(pageBox);

  auto* marginBox = new QGroupBox(QString::fromUtf8("余白 (mm)"), this);
  auto* marginLayout = new QGridLayout(marginBox);
  for (int i = 0; i < 4; ++i) {
    margins_[i] = NumberBox(-500, 500, marginBox);
    // Two margins go on each row: left and top on row 0, right and bottom on row 1. Each label
    // sits at column 0 or 2 with its box beside it.
    marginLayout->addWidget(new QLabel(QString::fromUtf8(kMarginNames[i]), marginBox), i / 2, (i % 2) * 2);
    marginLayout->addWidget(margins_[i], i / 2, (i % 2) * 2 + 1);
  }
  left->addWidget(marginBox);

  auto* copiesRow = new QHBoxLayout();
  copies_ = NumberBox(1, 999, this);
  copiesRow->addWidget(new QLabel(QString::fromUtf8("部数"), this));
  copiesRow->addWidget(copies_);
  left->addLayout(copiesRow);

  auto* printerRow = new QHBoxLayout();
  printer_ = new QLineEdit(this);
  printer_->setReadOnly(true);
  auto* setup = new QPushButton(QString::fromUtf8("プリンタ設定"), this);
  printerRow->addWidget(printer_);
  printerRow->addWidget(setup);
  left->addLayout(printerRow);

  left->addStretch();
  const auto [standard, print, close] = AddDialogButtonRow(*left, this, "標準に戻す", "印刷", "閉じる");

  auto* right = new QVBoxLayout();
  layout->addLayout(right, 1);
  zoomLabel_ = new QLabel(this);
  zoom_ = new QScrollBar(Qt::Horizontal, this);
  zoom_->setRange(5, 200);
  pageLabel_ = new QLabel(this);
  sheet_ = new QScrollBar(Qt::Horizontal, this);
  sheet_->setRange(0, 999);
  auto* scroll = new QScrollArea(this);
  scroll->setFixedSize(TPrinterF::kPreviewBoxWidth + 4, TPrinterF::kPreviewBoxHeight + 4);
  scroll->setAlignment(Qt::AlignCenter);
  preview_ = new QLabel(scroll);
  preview_->setScaledContents(true);
  scroll->setWidget(preview_);
  right->addWidget(zoomLabel_);
  right->addWidget(zoom_);
  right->addWidget(pageLabel_);
  right->addWidget(sheet_);
  right->addWidget(scroll);

  timer_ = new QTimer(this);
  timer_->setInterval(kTimerMs);

  // SheetView is set before FormActivate. The connections are made only after ShowFields fills the
  // widgets, so the first fill calls no handler.
  form_.SheetView = this;
  form_.FormActivate();
  ShowFields();

  for (QComboBox* box : {type_, numbers_}) connect(box, &QComboBox::activated, this, [this](int) { Changed(); });
  connect(textSize_, &QSpinBox::valueChanged, this, [this](int) { Changed(); });
  connect(sizeModes_, &QButtonGroup::idClicked, this, [this](int) { Changed(); });
  connect(pages_, &QButtonGroup::idClicked, this, [this](int) { Changed(); });
  for (QComboBox* box : {start_, end_})
    connect(box, &QComboBox::activated, this, [this](int) {
      // Page choices go through PageComboBoxChange and then refresh, rather than the general
      // SheetEvent path.
      if (showing_) return;
      TakeFields();
      form_.PageComboBoxChange();
      ShowFields();
    });
  connect(reverse_, &QCheckBox::toggled, this, [this](bool on) { form_.Reverse = on; });
  for (QSpinBox* box : margins_)
    connect(box, &QSpinBox::valueChanged, this, [this](int) {
      if (showing_) return;
      TakeFields();
      form_.SpaceEditChange();
      ShowFields();
    });
  // Unlike the other handlers, a change to the copies does not refresh the widgets afterwards.
  connect(copies_, &QSpinBox::valueChanged, this, [this](int) {
    if (showing_) return;
    TakeFields();
    form_.OutputNumEditChange();
  });
  connect(zoom_, &QScrollBar::valueChanged, this, [this](int position) {
    if (showing_) return;
    form_.ZoomScrollBarChange(position);
    ShowFields();
  });
  connect(sheet_, &QScrollBar::valueChanged, this, [this](int position) {
    if (showing_) return;
    form_.PageScrollBarChange(position);
    ShowFields();
  });
  connect(timer_, &QTimer::timeout, this, [this] {
    // Each tick tells the form whether the left mouse button is held, then shows what the form
    // changed.
    form_.UpDateTimerTimer(QGuiApplication::mouseButtons() & Qt::LeftButton);
    ShowFields();
  });
  connect(setup, &QPushButton::clicked, this, [this] {
    // Stay-on-top is lifted while the printer setup runs, so other windows can come above this
    // one. Changing a window flag hides the window, which is why show() follows each change.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
    form_.PrinterSetupBtnClick();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    ShowFields();
  });
  connect(standard, &QPushButton::clicked, this, [this] {
    form_.SetDefaultButtonClick();
    ShowFields();
  });
  connect(print, &QPushButton::clicked, this, [this] {
    TakeFields();
    // The dialog closes with OK only when PrintBtnClick reports success; otherwise the fields show
    // the form's state again.
    if (form_.PrintBtnClick()) done(kModalOk);
    else ShowFields();
  });
  connect(close, &QPushButton::clicked, this, [this] {
    form_.CancelBtnClick();
    reject();
  });
}

TPrinterView::~TPrinterView() {
  // SheetView is cleared only if it still points at this view, so a newer view set in the meantime
  // is not detached.
  if (form_.SheetView == this) form_.SheetView = nullptr;
}

void TPrinterView::reject() {
  // While Printing is set, rejecting only runs the cancel handler and the dialog stays open.
  if (form_.Printing) {
    form_.CancelBtnClick();
    return;
  }
  QDialog::reject();
}

void TPrinterView::SheetShown() {
  {
    // Signals are blocked so that moving the bar here does not run PageScrollBarChange.
    const QSignalBlocker quiet(sheet_);
    sheet_->setMaximum(form_.SheetMax);
    sheet_->setValue(form_.SheetPosition);
  }
  pageLabel_->setText(Text(form_.PageLabel));
  // repaint draws at once instead of queuing an update, so the label and bar show the new sheet
  // without waiting for the event loop.
  pageLabel_->repaint();
  sheet_->repaint();
}

void TPrinterView::Changed() {
  // This is the shared path for changes to the type, page numbers, text size, size mode and page
  // choice: read all widgets, let SheetEvent recompute, then show the result.
  if (showing_) return;
  TakeFields();
  form_.SheetEvent();
  ShowFields();
}

void TPrinterView::ShowFields() {
  showing_ = true;
  setWindowTitle(Text(form_.Caption));
  type_->setCurrentIndex(form_.PrintType);
  numbers_->setCurrentIndex(form_.PageNumbers);
  // A text size of 0 or less is shown as 1, the spin box's minimum.
  textSize_->setValue(form_.TextSize > 0 ? form_.TextSize : 1);
  if (QAbstractButton* button = sizeModes_->button(form_.SizeMode)) button->setChecked(true);
  if (QAbstractButton* button = pages_->button(static_cast<int>(form_.Pages))) button->setChecked(true);
  // The page lists are rebuilt only when the item count changes, which keeps both boxes from being
  // cleared on every refresh.
  if (start_->count() != static_cast<int>(form_.PageItems.size())) {
    start_->clear(), end_->clear();
    for (const std::string& item : form_.PageItems) start_->addItem(Text(item)), end_->addItem(Text(item));
  }
  start_->setCurrentIndex(form_.StartPage);
  end_->setCurrentIndex(form_.EndPage);
  reverse_->setChecked(form_.Reverse);
  const int margins[] = {form_.Left, form_.Top, form_.Right, form_.Bottom};
  for (int i = 0; i < 4; ++i) margins_[i]->setValue(margins[i]);
  copies_->setValue(form_.Copies);
  printer_->setText(Text(form_.PrinterName));
  zoom_->setValue(form_.ZoomPosition);
  zoomLabel_->setText(Text(form_.ZoomLabel));
  sheet_->setMaximum(form_.SheetMax);
  sheet_->setValue(form_.SheetPosition);
  pageLabel_->setText(Text(form_.PageLabel));
  // The timer follows UpdateTimerOn on every refresh.
  if (form_.UpdateTimerOn) timer_->start();
  else timer_->stop();
  ShowPreview();
  showing_ = false;
}

void TPrinterView::ShowPreview() {
  if (form_.Preview) preview_->setPixmap(QPixmap::fromImage(QImageOfPicture(*form_.Preview)));
  else preview_->setPixmap(QPixmap());
  // The label is sized to the form's preview size, with its contents scaled to fit, inside the
  // fixed scroll area.
  preview_->resize(form_.PreviewWidth, form_.PreviewHeight);
}

void TPrinterView::TakeFields() {
  form_.PrintType = type_->currentIndex();
  form_.PageNumbers = numbers_->currentIndex();
  // Numbers go back as texts in the form's *Text fields, not in its numeric ones.
  form_.TextSizeText = std::to_string(textSize_->value());
  // checkedId is -1 when no button is checked; max turns that into option 0.
  form_.SizeMode = std::max(0, sizeModes_->checkedId());
  form_.Pages = static_cast<TPrintPages>(std::max(0, pages_->checkedId()));
  form_.StartPage = start_->currentIndex();
  form_.EndPage = end_->currentIndex();
  form_.Reverse = reverse_->isChecked();
  std::string* texts[] = {&form_.LeftText, &form_.TopText, &form_.RightText, &form_.BottomText};
  for (int i = 0; i < 4; ++i) *texts[i] = std::to_string(margins_[i]->value());
  form_.CopiesText = std::to_string(copies_->value());
}

void TPrinterView::changeEvent(QEvent* event) {
  // The board keeps how it was printed whenever the dialog gives up the focus.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) form_.FormDeactivate();
  QDialog::changeEvent(event);
}

void TPrinterView::hideEvent(QHideEvent* event) {
  // Hiding runs the deactivate step before FormHide; it is the same step that runs when the dialog
  // loses focus.
  form_.FormDeactivate();
  form_.FormHide();
  QDialog::hideEvent(event);
}

void RegisterPrinterView() { RegisterPanelView<TPrinterF, TPrinterView>(); }
