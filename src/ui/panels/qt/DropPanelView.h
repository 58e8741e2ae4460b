#pragma once

#include <QDialog>
#include <vector>

class QPushButton;
class TPopupMouseCheckTimer;
class TTmExePanel3F;

// The views of the edit panel form's drop and add panel (Mode 7) and
// new-board panel (Mode 9): the buttons and boxes the panel's fields
// describe; every click goes to the panel's handler, and the window closes
// when the panel asks.
class TDropPanelView : public QDialog {
  Q_OBJECT

 public:
  TDropPanelView(TTmExePanel3F& panel, QWidget* owner);

  const std::vector<QPushButton*>& Buttons() const { return buttons_; }

 protected:
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void BuildDrop();
  void BuildNewBoard();
  void Refresh();
  void CloseIfAsked();

  TTmExePanel3F& panel_;
  std::vector<QPushButton*> buttons_;
  // The drop panel's pointer check (none for the new-board panel).
  TPopupMouseCheckTimer* mouseCheck_ = nullptr;
};

// Registers the edit panel form's views: this one for these two modes, the
// edit panel's own for the others.
void RegisterEditPanelForms();
