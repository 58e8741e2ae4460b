#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TClipPreview;
class TSaveClipF;

// The clip settings' window: the board's preview with the area framed, the
// area and size lists and edits, and the GIF choices when asked for.
class TSaveClipView : public QDialog {
  Q_OBJECT

 public:
  TSaveClipView(TSaveClipF& form, QWidget* owner);

  // Shows the plain class's fields again after a handler ran.
  void ShowFields();

 private:
  void TakeAreaEdits();
  void Confirm();

  TSaveClipF& form_;
  TClipPreview* preview_ = nullptr;
  QComboBox* area_ = nullptr;
  QComboBox* size_ = nullptr;
  QLineEdit* width_ = nullptr;
  QLineEdit* height_ = nullptr;
  QSpinBox* edges_[4] = {};
  QCheckBox* transparent_ = nullptr;
  QCheckBox* autoAdjust_ = nullptr;
  QLabel* loopLabel_ = nullptr;
  QLabel* fpsLabel_ = nullptr;
  QComboBox* loops_ = nullptr;
  QSpinBox* fps_ = nullptr;
  bool showing_ = false;
};

void RegisterSaveClipView();
