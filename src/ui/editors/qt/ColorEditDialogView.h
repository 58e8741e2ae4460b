#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "ui/editors/ColorEditDialogF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;

// A picture of a sheet that hands its presses, drags and releases on.
class TSheetPictureWidget : public QWidget {
  Q_OBJECT

 public:
  TSheetPictureWidget(QWidget* parent, std::function<std::optional<TSheetPicture>(int, int)> draw);
  std::function<void(int x, int y)> Pressed;
  std::function<void(int x, int y, bool left)> Moved;
  std::function<void()> Released;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<std::optional<TSheetPicture>(int, int)> draw_;
  QImage last_;
};

// The view of the colour dialog: the three sheets (samples, RGB, HSB) with
// their edits, swatches and eyedropper, in part mode the target buttons and
// the transparent box, and OK and Cancel. Every pick goes to the dialog,
// which applies it; the view shows what the dialog then holds.
class TColorEditDialogView : public QDialog {
  Q_OBJECT

 public:
  TColorEditDialogView(TColorEditDialogF& dialog, QWidget* owner);

  QTabWidget* Sheets() const { return tabs_; }
  QLineEdit* Edit(int sheet, int index) const { return edits_[sheet][index]; }
  QPushButton* EyedropperButton(int sheet) const { return spoid_[sheet]; }
  QRadioButton* TargetButton(int index) const { return targets_[index]; }
  QWidget* Picture(int sheet) const { return pictures_[sheet]; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildSheet(TColourSheet sheet);
  void Refresh();
  void EditDone(int sheet, int index);
  void TrEditDone();
  void StartEyedropper();
  TColourSheet VisibleSheet() const;

  TColorEditDialogF& dialog_;
  QTabWidget* tabs_;
  std::array<std::array<QLineEdit*, 3>, 3> edits_{};
  std::array<QPushButton*, 3> spoid_{};
  std::array<QLabel*, 3> current_{};
  std::array<QLabel*, 3> old_{};
  std::array<QWidget*, 3> pictures_{};
  std::array<QRadioButton*, 8> targets_{};
  QCheckBox* transparent_ = nullptr;
  QCheckBox* oneHue_ = nullptr;
  QSlider* trSlider_ = nullptr;
  QLineEdit* trEdit_ = nullptr;
  QPushButton* backToClear_ = nullptr;
  bool refreshing_ = false;
};

void RegisterColorDialogView();
