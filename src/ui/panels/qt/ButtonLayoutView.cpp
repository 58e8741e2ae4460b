/*
 * Shows the tool-button layout dialog (TTmBtnConfigF) as two icon lists: the bar's current slots
 * and the catalogue of every button code. All decisions live in the dialog object. Each list click
 * or button calls one of its handlers, and Refresh then rebuilds the slot list, the current rows
 * and the enabled state of the middle buttons from its fields. Faces are loaded once in the
 * constructor and kept in icons_, indexed by code number.
 */
#include "ui/panels/qt/ButtonLayoutView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "core/Img.h"
#include "platform/Desktop.h"
#include "platform/qt/PanelViews.h"
#include "ui/panels/ButtonCatalogue.h"
#include "ui/panels/TmBtnConfigF.h"

TButtonLayoutView::TButtonLayoutView(TTmBtnConfigF& dialog, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      dialog_(dialog) {
  setWindowTitle("ﾎﾞﾀﾝ配置設定 (ダイレクトアクセス)");
  slots_ = new QListWidget;
  catalogue_ = new QListWidget;
  for (QListWidget* list : {slots_, catalogue_}) list->setIconSize(QSize(25, 25));
  // Loads each code's face in code order, so icons_[n] and catalogue row n both belong to code n.
  // A code without pixels gets an empty icon.
  for (int code = 0; code < CodeNumber(ToolButtonCode::None); ++code) {
    dialog_.LoadButtonFace(static_cast<ToolButtonCode>(code));
    QIcon icon;
    if (dialog_.FaceImage && dialog_.FaceImage->HasPixels()) {
      const TImg& face = *dialog_.FaceImage;
      QImage image(reinterpret_cast<const uchar*>(face.Pixels), face.Width, face.Height, face.Width * 4,
                   QImage::Format_ARGB32);
      icon = QIcon(QPixmap::fromImage(image.scaled(25, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    icons_.push_back(icon);
    catalogue_->addItem(new QListWidgetItem(icon, QString::fromStdString(dialog_.FaceCaption)));
  }
  add_ = new QPushButton("<< 追加");
  del_ = new QPushButton("削除 >>");
  up_ = new QPushButton("△上へ");
  down_ = new QPushButton("▽下へ");
  auto* standard = new QPushButton("標準に戻す");
  auto* ok = new QPushButton("OK");
  auto* cancel = new QPushButton("ｷｬﾝｾﾙ");
  auto* middle = new QVBoxLayout;
  for (QPushButton* button : {add_, del_, up_, down_, standard}) middle->addWidget(button);
  middle->addStretch();
  auto* lists = new QHBoxLayout;
  lists->addWidget(slots_);
  lists->addLayout(middle);
  lists->addWidget(catalogue_);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists);
  layout->addLayout(bottom);
  resize(600, 457);

  connect(slots_, &QListWidget::currentRowChanged, this, [this](int row) {
    // The handler runs only when the row differs from the dialog's own selection, so the current
    // row set by Refresh is not taken as a new click.
    if (row != dialog_.SelectedSlot) dialog_.DispBtnListBoxClick(row);
    Refresh();
  });
  connect(catalogue_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row != dialog_.SelectedCode) dialog_.BtnListBoxClick(row);
    Refresh();
  });
  // The middle buttons run their handler, then the lists show what it left.
  const std::pair<QPushButton*, void (*)(TTmBtnConfigF&)> handlers[] = {
      {add_, [](TTmBtnConfigF& dialog) { dialog.AddBtnClick(); }},
      {del_, [](TTmBtnConfigF& dialog) { dialog.DelBtnClick(); }},
      {up_, [](TTmBtnConfigF& dialog) { dialog.MoveUpBtnClick(); }},
      {down_, [](TTmBtnConfigF& dialog) { dialog.MoveDownBtnClick(); }},
      {standard, [](TTmBtnConfigF& dialog) { dialog.Button1Click(); }}};
  for (const auto& [button, handler] : handlers)
    connect(button, &QPushButton::clicked, this, [this, handler] {
      handler(dialog_);
      Refresh();
    });
  connect(ok, &QPushButton::clicked, this, [this] {
    dialog_.OKBtnClick();
    // OK first lets the dialog apply its choices, then closes with the OK result.
    done(kModalOk);
  });
  connect(cancel, &QPushButton::clicked, this, &TButtonLayoutView::reject);
  Refresh();
}

// Cancel, Escape and the close box all arrive here, so each of them runs CancelBtnClick before the
// dialog closes.
void TButtonLayoutView::reject() {
  dialog_.CancelBtnClick();
  done(kModalCancel);
}

void TButtonLayoutView::Refresh() {
  // Blocks the lists' signals while they are refilled, so clear and setCurrentRow do not call the
  // handlers back.
  const QSignalBlocker blockSlots(slots_), blockCatalogue(catalogue_);
  slots_->clear();
  // Rebuilds the slot list from Slots on each refresh. A slot's icon is looked up by its code
  // number, so each code in Slots must be below None.
  for (ToolButtonCode code : dialog_.Slots)
    slots_->addItem(new QListWidgetItem(icons_[static_cast<std::size_t>(CodeNumber(code))],
                                        QString::fromStdString(ButtonCaption(code))));
  slots_->setCurrentRow(dialog_.SelectedSlot);
  catalogue_->setCurrentRow(dialog_.SelectedCode);
  add_->setEnabled(dialog_.AddEnabled);
  del_->setEnabled(dialog_.DelEnabled);
  up_->setEnabled(dialog_.MoveUpEnabled);
  down_->setEnabled(dialog_.MoveDownEnabled);
}

void RegisterButtonLayoutView() { RegisterPanelView<TTmBtnConfigF, TButtonLayoutView>(); }
