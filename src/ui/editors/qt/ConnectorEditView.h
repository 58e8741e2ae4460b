#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class TConnectorEditF;
class TConnectorPreview;

// The connector editor's window over TConnectorEditF: every user action goes
// to the editor's handler, then the widgets show the editor's fields again.
class TConnectorEditView : public QDialog {
 public:
  TConnectorEditView(TConnectorEditF& editor, QWidget* owner);

 private:
  void ShowFields();
  void TakeBoxes();
  bool eventFilter(QObject* watched, QEvent* event) override;

  TConnectorEditF& editor_;
  TConnectorPreview* preview_ = nullptr;
  QListWidget* list_ = nullptr;
  QComboBox* position_ = nullptr;
  QComboBox* size_ = nullptr;
  QComboBox* kind_ = nullptr;
  QComboBox* variable_ = nullptr;
  QPushButton* delete_ = nullptr;
  bool showing_ = false;
};

void RegisterConnectorEditView();
