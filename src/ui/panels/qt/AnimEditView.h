#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;
class QTableWidget;
class QTimer;
class QGroupBox;
#include "ui/panels/AnimEditF.h"

// The window of the animation editor: its widgets show the editor's fields,
// each edit becomes one handler call, and the 200 ms timer runs the preview
// and follows changes made elsewhere while it shows. Nothing is decided
// here. One is made at start-up and shown beside the board (modeless).
class TAnimEditView : public QDialog, public TAnimEditWindow {
  Q_OBJECT

 public:
  TAnimEditView(TAnimEditF& form, QWidget* owner);
  ~TAnimEditView() override;
  void ShowWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Fills the widgets from the editor's fields.
  void Sync();
  // After the user changed a control: the editor takes it, then the widgets
  // show what it made of it.
  void Changed(TAnimControl control);
  TAnimControl FocusedControl() const;

  TAnimEditF& form_;
  bool syncing_ = false;
  QGroupBox* basic_ = nullptr;
  QGroupBox* mouse_ = nullptr;
  QGroupBox* effect_ = nullptr;
  QCheckBox* startAnim_ = nullptr;
  QCheckBox* autoAnim_ = nullptr;
  QComboBox* loopCount_ = nullptr;
  QLineEdit* time1_ = nullptr;
  QLineEdit* time2_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QLineEdit* pageTime_ = nullptr;
  QLineEdit* total_ = nullptr;
  QScrollBar* timeScroll_ = nullptr;
  QScrollBar* totalScroll_ = nullptr;
  QRadioButton* modes_[3] = {};
  QCheckBox* autoZero_ = nullptr;
  QCheckBox* intPage_ = nullptr;
  QComboBox* mouseDrag_ = nullptr;
  QComboBox* animType_ = nullptr;
  QComboBox* parentAnimType_ = nullptr;
  QComboBox* jumpPage_ = nullptr;
  QCheckBox* nextAtCursor_ = nullptr;
  QLabel* preview_ = nullptr;
  QSlider* effectTime_ = nullptr;
  QCheckBox* effectAtPage_ = nullptr;
  QComboBox* animEffect_ = nullptr;
  QComboBox* animParam_ = nullptr;
  QCheckBox* runStatus_ = nullptr;
  QPushButton* pause_ = nullptr;
  QTimer* timer_ = nullptr;
};
