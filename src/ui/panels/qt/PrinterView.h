#pragma once

#include <QDialog>

#include "ui/panels/PrinterF.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class QSpinBox;
class QTimer;

// The print dialog: what goes on a sheet, the page numbers, the size, the
// pages, the margins and copies on the left; the previewed sheet on the
// right. It shows the dialog's fields and writes the user's entries back
// before calling its handlers.
class TPrinterView : public QDialog, private TPrintSheetShown {
  Q_OBJECT

 public:
  TPrinterView(TPrinterF& form, QWidget* owner);
  ~TPrinterView() override;

  // While a job prints, closing only cancels it: the job still holds the part.
  void reject() override;

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowFields();
  void TakeFields();
  void ShowPreview();
  void Changed();
  // Paints the sheet's number now: the job does not return to the event loop
  // between sheets.
  void SheetShown() override;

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
