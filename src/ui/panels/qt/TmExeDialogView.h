#pragma once

#include <QDialog>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TTmExeDialogF;

// The view of the settings dialog: one tab a group of settings, a widget
// for each control of the dialog's table, and OK, "ｷｬﾝｾﾙ" and "標準に戻す".
// Every change goes to the dialog's UpdateData at once.
class TTmExeDialogView : public QDialog {
  Q_OBJECT

 public:
  TTmExeDialogView(TTmExeDialogF& dialog, QWidget* owner);

  // The widget of a control of the table, for tests.
  QWidget* Control(int index) const { return controls_[static_cast<std::size_t>(index)]; }
  QComboBox* SizeBox() const { return size_; }
  QPushButton* ColourShape() const { return colour_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void Fill();
  void Changed(int index);
  void ChooseFolder(int index);
  void CloseIfAsked();
  // Runs the dialog of a sub-button; the settings it changed are shown
  // afterwards.
  void RunSubDialog(const std::function<void()>& run);

  TTmExeDialogF& dialog_;
  std::vector<QWidget*> controls_;
  QComboBox* size_ = nullptr;
  QComboBox* monitor_ = nullptr;
  QComboBox* windowMode_ = nullptr;
  QComboBox* pageBack_ = nullptr;
  // The board's background colour; a click opens the colour dialog.
  QPushButton* colour_ = nullptr;
  QCheckBox* wheelPages_ = nullptr;
  QCheckBox* wheelZoom_ = nullptr;
  bool filling_ = false;
};

void RegisterSettingsDialogView();
