#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class TCameraSettingsF;

// The camera settings' window: the camera, mirroring, display and capture
// size lists, the recording group and the transparent colour, with the
// standard, OK and Cancel buttons.
class TCameraSettingsView : public QDialog {
  Q_OBJECT

 public:
  TCameraSettingsView(TCameraSettingsF& form, QWidget* owner);

 protected:
  void reject() override;

 private:
  // Shows the plain class's fields.
  void ShowFields();
  // Takes the controls into the plain class's fields.
  void TakeFields();
  void FillColours();

  TCameraSettingsF& form_;
  QComboBox* devices_ = nullptr;
  QCheckBox* mirrorLeftRight_ = nullptr;
  QCheckBox* mirrorTopBottom_ = nullptr;
  QComboBox* display_ = nullptr;
  QComboBox* capture_ = nullptr;
  QCheckBox* matchScreen_ = nullptr;
  QComboBox* interval_ = nullptr;
  QComboBox* recording_ = nullptr;
  QCheckBox* transparent_ = nullptr;
  QComboBox* colours_ = nullptr;
};

void RegisterCameraSettingsView();
