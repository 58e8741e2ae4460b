#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;
class QToolButton;
class TPopupMouseCheckTimer;
class TTmExePanelF;

// The view of the pen and eraser panel: a stay-on-top window showing the pen
// page (kind and size buttons, the option button, the 64-colour grid with
// its marker, OK and "閉じる") or the eraser page (ten sizes, the five clear
// buttons and "キャンセル"). Every click goes to the panel's handler; the
// buttons show what the panel says after it; the window closes when the
// panel asks. Escape and the title bar's close button are the Cancel-marked
// button.
class TTmExePanelView : public QDialog {
  Q_OBJECT

 public:
  TTmExePanelView(TTmExePanelF& panel, QWidget* owner);

  // The controls, for tests.
  QToolButton* KindButton(int index) const { return kind_[static_cast<std::size_t>(index)]; }
  QToolButton* SizeButton(int index) const { return size_[static_cast<std::size_t>(index)]; }
  QLabel* SizeCaption() const { return sizeCaption_; }
  QToolButton* OptionButton() const { return option_; }
  QWidget* ColourGrid() const { return grid_; }
  QWidget* ColourMarker() const { return marker_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* PenCloseButton() const { return penClose_; }
  QWidget* PenPage() const { return penPage_; }
  QWidget* ErasePage() const { return erasePage_; }
  QToolButton* EraseSizeButton(int index) const { return eraseSize_[static_cast<std::size_t>(index)]; }
  QPushButton* ClearButton(int index) const { return clear_[static_cast<std::size_t>(index)]; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void reject() override;
  // Every key reaches the board's own key handling first, as from any of the
  // board's dialogs; Escape and Enter then reach the Cancel-marked and the
  // default button.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPenPage();
  void BuildErasePage();
  // The buttons as the panel's fields show them.
  void Refresh();
  // After every handler: ends the modal loop when the panel asked to close.
  void CloseIfAsked();

  TTmExePanelF& panel_;
  QWidget* penPage_;
  QWidget* erasePage_;
  std::array<QToolButton*, 8> kind_{};
  std::array<QToolButton*, 8> size_{};
  QLabel* sizeCaption_ = nullptr;
  QToolButton* option_ = nullptr;
  QWidget* grid_ = nullptr;
  QWidget* marker_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* penClose_ = nullptr;
  std::array<QToolButton*, 10> eraseSize_{};
  std::array<QPushButton*, 5> clear_{};
  QPushButton* cancel_ = nullptr;
  TPopupMouseCheckTimer* mouseCheck_;
};

// Registers the views of the panels of this folder with the desktop.
void RegisterPanelsViews();
