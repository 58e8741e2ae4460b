#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class TAviCompressF;
class TSaveAVIF;

// The AVI export's window: size and frames a second, the split times, the
// options; OK runs the export.
class TSaveAVIView : public QDialog {
  Q_OBJECT

 public:
  TSaveAVIView(TSaveAVIF& form, QWidget* owner);

 private:
  void ShowFields();
  void TakeFields();

  TSaveAVIF& form_;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QComboBox* sizes_ = nullptr;
  QSpinBox* fps_ = nullptr;
  QCheckBox* split_ = nullptr;
  QLineEdit* minTime_ = nullptr;
  QLineEdit* maxTime_ = nullptr;
  QCheckBox* options_ = nullptr;
  QCheckBox* hideMedia_ = nullptr;
  QCheckBox* openAfter_ = nullptr;
};

// The list of frame codings the AVI writer offers.
class TAviCompressView : public QDialog {
  Q_OBJECT

 public:
  TAviCompressView(TAviCompressF& form, QWidget* owner);
};

void RegisterSaveAVIViews();
