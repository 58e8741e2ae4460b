#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class TSaveImageF;

// The image panel of the picture export: the file kind, the size, the
// transparency, pages and masks, the JPEG compression and the two options.
// It shows the dialog's fields and writes the user's choices back before
// calling its handlers.
class TSaveImageView : public QDialog {
  Q_OBJECT

 public:
  TSaveImageView(TSaveImageF& form, QWidget* owner);

 private:
  void ShowFields();
  void TakeFields();
  void ShowEnabling();

  TSaveImageF& form_;
  QButtonGroup* kinds_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QComboBox* sizes_ = nullptr;
  QCheckBox* gifTransparent_ = nullptr;
  QCheckBox* pngTransparent_ = nullptr;
  QCheckBox* allPages_ = nullptr;
  QCheckBox* mask_ = nullptr;
  QSlider* comp_ = nullptr;
  QLabel* compHigh_ = nullptr;
  QLabel* compLow_ = nullptr;
  QCheckBox* hideMedia_ = nullptr;
  QCheckBox* openAfter_ = nullptr;
};

void RegisterSaveImageView();
