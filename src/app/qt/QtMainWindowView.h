#pragma once

#include <QRegion>
#include <qnamespace.h>

#include "app/MainWindowView.h"

class QWidget;

// The main window's view over a top-level Qt widget: monitors from the
// application's screens, frames and stacking from the window flags.
class TQtMainWindowView : public TMainWindowView {
 public:
  explicit TQtMainWindowView(QWidget& window) : Window(window) {}

  std::vector<TMonitor> Monitors() override;
  TRect Bounds() override;
  void SetBounds(const TRect& bounds) override;
  TIntPoint BoardScreenOrigin() override;
  int ClientWidth() override;
  int ClientHeight() override;
  bool Borderless() override;
  void SetBorderless(bool on) override;
  void SetStayOnTop(bool on) override;
  void SetOpacity(int alpha) override;
  void Raise() override;
  bool Minimized() override;
  void Minimize() override;
  bool Maximized() override;
  void Maximize() override;
  void ShowNormal() override;
  bool HasSizeBoxes() override;
  void SetSizeBoxes(bool on) override;
  void SetCaption(const std::string& caption) override;
  void CloseWindow() override;
  void CloseOtherWindows() override;
  void SetBoardArea(const TRect& area, std::uint32_t colour) override;
  void UpdateRect(const TRect& rect) override;
  void SetCursor(int cursor) override;
  bool SetSeeThrough(bool on) override;
  void SetPointerArea(const TImg* picture) override;
  bool OwnWindowOver(int x, int y) override;

  // Where the board shows in the client area, and the colour around it.
  const TRect& BoardArea() const { return Area; }
  std::uint32_t BackdropColour() const { return Colour; }
  // The window shows the see-through picture over the desktop.
  bool ShowsSeeThrough() const { return SeeThrough; }
  // While on, the areas to update are gathered rather than posted to the
  // window as updates, for the caller to repaint at once: an input's paint
  // waits for no posted event. Taking them turns gathering off.
  void GatherUpdates() { Gathering = true; }
  QRegion TakeGatheredUpdates();

 private:
  // Changing flags hides a shown window; it is shown again as it was.
  void ChangeFlags(Qt::WindowFlags on, Qt::WindowFlags off);
  QWidget& Window;
  TRect Area{0, 0, 1, 1};
  std::uint32_t Colour = 0xFFFFFFFF;
  bool SeeThrough = false;
  bool Gathering = false;
  QRegion Gathered;
};

// Ends the session cleanly when the session manager asks for the data or the
// process gets SIGTERM: the main window's end-of-session handling runs on the
// main thread (after SIGTERM the application then quits).
void InstallSessionEndHandlers();
