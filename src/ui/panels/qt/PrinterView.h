#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QTimer;
class TPrinterF;

// The print dialog: what goes on a sheet, the page numbers, the size, the
// pages, the margins and copies on the left; the previewed sheet on the
// right. It shows the dialog's fields and writes the user's entries back
// before calling its handlers.
class TPrinterView : public QDialog {
  Q_OBJECT

 public:
  TPrinterView(TPrinterF& form, QWidget* owner);
  ~TPrinterView() override;

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowFields();
  void TakeFields();
  void ShowPreview();
  void Changed();

  TPrinterF& form_;
  bool showing_ = false;
  QComboBox* type_ = nullptr;
  QComboBox* numbers_ = nullptr;
  QSpinBox* textSize_ = nullptr;
  QButtonGroup* sizeModes_ = nullptr;
  QButtonGroup* pages_ = nullptr;
  QComboBox* start_ = nullptr;
  QComboBox* end_ = nullptr;
  QCheckBox* reverse_ = nullptr;
  QSpinBox* margins_[4] = {};
  QSpinBox* copies_ = nullptr;
  QLineEdit* printer_ = nullptr;
  QScrollBar* zoom_ = nullptr;
  QScrollBar* sheet_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QLabel* preview_ = nullptr;
  QTimer* timer_ = nullptr;
};

void RegisterPrinterView();
