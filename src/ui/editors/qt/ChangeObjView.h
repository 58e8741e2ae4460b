#pragma once

#include <QDialog>
#include <array>

#include "ui/editors/ChangeObjF.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

// The view of the size dialog: four choices, the typed width and height,
// OK and キャンセル. Every choice and button goes through the form; Enter in
// an edit moves on to the next control instead of closing.
class TChangeObjView : public QDialog {
  Q_OBJECT

 public:
  TChangeObjView(TChangeObjF& form, QWidget* owner);

  QRadioButton* Choice(TResizeChoice choice) const { return choices_[static_cast<std::size_t>(choice)]; }
  QLineEdit* WidthEdit() const { return width_; }
  QLineEdit* HeightEdit() const { return height_; }
  QPushButton* OkButton() const { return ok_; }

  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The form's choice and texts into the controls.
  void Show();

  TChangeObjF& form_;
  std::array<QRadioButton*, 4> choices_{};
  QLineEdit* width_;
  QLineEdit* height_;
  QPushButton* ok_;
};

void RegisterChangeObjView();
