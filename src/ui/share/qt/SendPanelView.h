#pragma once

#include <QDialog>

#include <memory>

#include "app/qt/PacedTimer.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TSendPanel;

// The view of the send panel: the board list with its chosen marks, the
// buttons, and the progress page (label, bar, memo) the transfer fills. Every
// click, drag and tick goes to the panel's handlers; the window closes when
// the panel asks.
class TSendPanelView : public QDialog {
  Q_OBJECT

 public:
  TSendPanelView(TSendPanel& panel, QWidget* owner);

  QListWidget* List() const { return list_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* ProgressCloseButton() const { return progressClose_; }
  QLabel* ProgressLabel() const { return progressLabel_; }
  QPlainTextEdit* ProgressMemo() const { return memo_; }
  // The interval the panel is ticked at now; 0 while it wants no tick.
  int TickInterval() const { return tick_->CurrentInterval(); }

 protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show();
  int ItemAt(QEvent* event) const;
  // Keeps the window's centre and moves it back inside the screen's work
  // area; with centred, the centre of the work area.
  void Place(bool centred);

  TSendPanel& panel_;
  QStackedWidget* pages_ = nullptr;
  QListWidget* list_ = nullptr;
  QCheckBox* dispHost_ = nullptr;
  QCheckBox* autoReply_ = nullptr;
  QPushButton* fetch_ = nullptr;
  QPushButton* send_ = nullptr;
  QPushButton* replace_ = nullptr;
  QPushButton* request_ = nullptr;
  QLabel* progressLabel_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton* progressQuit_ = nullptr;
  QPushButton* progressClose_ = nullptr;
  // Ticks only while the panel wants it: a discovery answer or the
  // board's traffic wakes it through sharing's wake-ups.
  std::unique_ptr<TPacedTimer> tick_;
  int shownRevision_ = -1;
  int shownPage_ = -1;
  bool showing_ = false;
};

void RegisterSendPanelView();
