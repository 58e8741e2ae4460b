#pragma once

#include <QTimer>

#include "app/qt/PacedTimer.h"
#include <QWidget>
#include <map>
#include <memory>

#include "app/PopupViews.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class TMainForRunF;

// Fills the menu with the board menu's items (their captions, shown
// shortcuts, checks and default items, and their hints going to the main
// window as the pointer passes); answers which action stands for which item.
std::map<QAction*, const TMenuItem*> FillBoardMenu(QMenu& menu, const TMenuItem& root, TMainForRunF& main);

// The pop-up hint: a frameless window that paints the lines laid out for it.
class THintPopupView : public QWidget {
 public:
  THintPopupView();
  void ShowLines(const TRect& rect, const THintLines& lines, int fontSize);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  THintLines Lines;
  int FontSize = 15;
};

// The hint window's view: a stay-on-top window with a read-only memo. Its
// size and keys go to the form and the main window.
class THintWinView : public QWidget {
 public:
  explicit THintWinView(TMainForRunF& main);
  void Follow(const THintWinF& form);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TMainForRunF& Main;
  QPlainTextEdit* Memo = nullptr;
  bool Placed = false;
};

// The board menu, the pop-up hint and the hint window of the program. A
// timer gives the main window's hint its ticks.
class TQtPopupViews final : public TPopupViews {
 public:
  TQtPopupViews(QWidget& owner, TMainForRunF& main);
  ~TQtPopupViews() override;

  const TMenuItem* PopupBoardMenu(const TMenuItem& menu) override;
  void ShowHint(const TRect& rect, const THintLines& lines, int fontSize) override;
  void HideHint() override;
  void HintWindowChanged(const THintWinF& form) override;

 private:
  QWidget& Owner;
  TMainForRunF& Main;
  std::unique_ptr<THintPopupView> Hint;
  std::unique_ptr<THintWinView> HintWindow;
  TPacedTimer HintTimer;
};
