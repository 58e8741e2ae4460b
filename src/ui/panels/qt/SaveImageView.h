#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QVBoxLayout;
class TSaveImageF;

// The picture export's window. Its image panel: the file kind, the size, the
// transparency, pages and masks, the JPEG compression and the two options;
// its movie panel: the movie kind, the size, the page range, the animation's
// transparency, frames a second and loops. It shows the dialog's fields and
// writes the user's choices back before calling its handlers.
class TSaveImageView : public QDialog {
  Q_OBJECT

 public:
  TSaveImageView(TSaveImageF& form, QWidget* owner);

 private:
  // The panel the dialog shows: the image panel, or the movie panel.
  void BuildImagePanel(QVBoxLayout& layout);
  void BuildMoviePanel(QVBoxLayout& layout);
  // The width and height boxes and the size list, after an optional label.
  void AddSizeBox(QVBoxLayout& layout, const char* title, const char* label);
  // The size list's items, the given one chosen, without running its handler.
  void ShowSizeItems(int index);
  void ShowFields();
  void TakeFields();
  void ShowEnabling();
  void ShowImageFields();
  void TakeImageFields();
  void ShowImageEnabling();
  void ShowMovieFields();
  void TakeMovieFields();
  void ShowMovieEnabling();

  TSaveImageF& form_;
  // The file kinds of the panel shown.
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

  QButtonGroup* range_ = nullptr;
  QLineEdit* startPage_ = nullptr;
  QLineEdit* endPage_ = nullptr;
  QSpinBox* fps_ = nullptr;
  QComboBox* loops_ = nullptr;
};

void RegisterSaveImageView();
