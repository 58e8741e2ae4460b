#pragma once

#include <QDialog>
#include <QTimer>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class TRecSoundF;
class TSoundEditF;
class TDShowF;

// The view of the waveform editor: the three waveform boxes, the zoom bars,
// the format list, the editing buttons and the part's option boxes. Every
// press goes to the editor's handler; after it the widgets show what the
// editor says, and the window closes when the editor asks.
class TSoundEditView : public QDialog {
  Q_OBJECT

 public:
  TSoundEditView(TSoundEditF& editor, QWidget* owner);

  // The controls, for tests and trials.
  QWidget* MainBox() const { return main_; }
  QPushButton* Button(const QString& caption) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  // The start or the end position's group: its waveform box, scale and
  // zoom bar.
  void AddPositionPane(bool start, int left, int width);
  void Refresh();
  void CloseIfAsked();
  QPushButton* AddButton(const char* caption, int x, int y, int w, const std::function<void()>& action);

  TSoundEditF& editor_;
  QWidget* main_ = nullptr;
  QWidget* start_ = nullptr;
  QWidget* end_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* time_ = nullptr;
  QLabel* startScale_ = nullptr;
  QLabel* endScale_ = nullptr;
  QScrollBar* startBar_ = nullptr;
  QScrollBar* endBar_ = nullptr;
  QComboBox* formats_ = nullptr;
  std::array<QCheckBox*, 6> boxes_{};
  std::vector<QPushButton*> buttons_;
  QTimer timer1_;
  QTimer startTimer_;
};

// The view of the recording dialog: the level bars, the buttons, and the
// timers that take what the input captured.
class TRecSoundView : public QDialog {
  Q_OBJECT

 public:
  TRecSoundView(TRecSoundF& dialog, QWidget* owner);

 protected:
  void reject() override;

 private:
  void Refresh();
  void CloseIfAsked();

  TRecSoundF& dialog_;
  QProgressBar* left_ = nullptr;
  QProgressBar* right_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* load_ = nullptr;
  QTimer fast_;
  QTimer module_;
};

// The view of the media-file import: the movie's picture, the start, stop
// and frames-a-second bars, the test play and the import.
class TDShowView : public QDialog {
  Q_OBJECT

 public:
  TDShowView(TDShowF& dialog, QWidget* owner);

 protected:
  void reject() override;

 private:
  void Refresh();
  void CloseIfAsked();

  TDShowF& dialog_;
  QLabel* picture_ = nullptr;
  QLabel* action_ = nullptr;
  QLabel* time_ = nullptr;
  QCheckBox* playSound_ = nullptr;
  QScrollBar* startBar_ = nullptr;
  QScrollBar* stopBar_ = nullptr;
  QScrollBar* fpsBar_ = nullptr;
  QLabel* startEdit_ = nullptr;
  QLabel* stopEdit_ = nullptr;
  QLabel* fpsEdit_ = nullptr;
  QPushButton* testPlay_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Registers the views of the sound editor, the recording dialog and the
// media-file import with the desktop.
void RegisterSoundViews();
