#pragma once

#include <QWidget>

#include "ui/panels/PageSelect.h"

class TMainView;

// The page list's window: a stay-on-top tool window whose strip shows what
// TPageSelectF composes, with the button panel below. Pointer, wheel and
// keys go to the page list's handlers and the main window's; it registers
// itself as the list's window while it lives. Its strip and buttons are made
// when it first shows: the buttons' texts load the desktop's fonts, which
// the board's first picture does not wait for.
class TPageSelectView : public QWidget, public TPageListWindow {
 public:
  TPageSelectView(TPageSelectF& list, QWidget& mainWindow);
  ~TPageSelectView() override;

  // Whether the strip and the buttons have been made.
  bool Built() const { return strip_ != nullptr; }

  void ShowWindow(const TRect& bounds) override;
  void HideWindow() override;
  void RepaintRect(const TRect& rect) override;
  void SetTitle(const std::string& title) override;
  std::vector<TRect> MonitorRects() override;
  TRect MainWindowRect() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Files, links, texts and pictures dropped on a page of the strip.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void Build();
  void Laid();

  TPageSelectF& list_;
  QWidget& main_;
  QWidget* strip_ = nullptr;
  QWidget* buttons_ = nullptr;
};
