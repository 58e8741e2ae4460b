#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QTimer;
class TAddCameraImageF;
class TStillPreview;

// The camera still dialog's window: the live preview with the selection
// frames and the bold OK at its corner, and the button row below it.
class TAddCameraImageView : public QDialog {
  Q_OBJECT

 public:
  TAddCameraImageView(TAddCameraImageF& form, QWidget* owner);

  // Shows the plain class's fields again after a handler ran.
  void ShowFields();
  void Confirm();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void reject() override;

 private:
  TAddCameraImageF& form_;
  TStillPreview* preview_ = nullptr;
  QComboBox* devices_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* stopLater_ = nullptr;
  QTimer* timer_ = nullptr;
};

void RegisterAddCameraImageView();
