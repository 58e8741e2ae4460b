#pragma once

#include <QDialog>

#include <memory>

#include "app/qt/PacedTimer.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TNetLinkPanel;

// The view of the connection dialog: the grid, the link-name box and the
// buttons show the panel's fields; every click, edit and tick goes to the
// panel's handlers, and the window closes when the panel asks.
class TNetLinkPanelView : public QDialog {
  Q_OBJECT

 public:
  TNetLinkPanelView(TNetLinkPanel& panel, QWidget* owner);

  QTableWidget* Grid() const { return grid_; }
  QLineEdit* LinkNameEdit() const { return linkName_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* StopButton() const { return stop_; }

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The fields into the controls; closes when the panel asked for it.
  void Show();

  TNetLinkPanel& panel_;
  QTableWidget* grid_ = nullptr;
  QLineEdit* linkName_ = nullptr;
  QCheckBox* dispLinkName_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* sendPage_ = nullptr;
  QPushButton* fetchPage_ = nullptr;
  // Ticks only while the panel wants it: a discovery answer or the
  // board's traffic wakes it through sharing's wake-ups.
  std::unique_ptr<TPacedTimer> tick_;
  bool showing_ = false;
};

void RegisterNetLinkPanelView();
