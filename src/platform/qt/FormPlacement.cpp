#include "platform/qt/FormPlacement.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include "core/Messages.h"
#include "core/Placement.h"
#include "platform/Desktop.h"
#include "platform/qt/WindowFrame.h"

void PlaceFormInFreeArea(QWidget& form, int dx, int dy) {
  TDesktop& desktop = CurrentDesktop();
  std::vector<TDesktopRect> topmost;
  for (const TTopmostWindow& window : desktop.TopmostWindows()) topmost.push_back(window.rect);
  // A form not shown yet takes the size its contents ask for, or the one it
  // was given if its contents fit.
  if (!form.isVisible()) {
    if (QLayout* layout = form.layout()) layout->activate();
    if (!form.testAttribute(Qt::WA_Resized)) form.adjustSize();
  }
  const QSize size = ExpectedFrameGeometry(form).size();
  const TDesktopPoint place = FreeAreaPosition(desktop.WorkArea(), desktop.CursorPos(), size.width(),
                                               size.height(), topmost, dx, dy);
  MoveFrameTo(form, QPoint(place.x, place.y));
}

void PlaceFormNearCursor(QWidget& form) { PlaceFormInFreeArea(form, 0, 0); }

void KeepAboveStayOnTopWindows(QWidget& form) {
  if (form.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = window->windowType();
    // Tips and pop-up menus come and go by themselves.
    if (window == &form || !window->isVisible() || type == Qt::ToolTip || type == Qt::Popup) continue;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
      form.setWindowFlag(Qt::WindowStaysOnTopHint, true);
      return;
    }
  }
}

int ShowModalTracked(QDialog& form) {
  KeepAboveStayOnTopWindows(form);
  const QPointer<QWidget> keyboardWasAt = QApplication::activeWindow();
  const int result = ShowModalTracked(ControlRef(&form), [&form] { return form.exec(); });
  // The keyboard goes back to the window it was at. The window manager
  // hands the focus to a closed dialog's owner by itself, but when a chain
  // of dialogs closes at once it may hand it to an owner that is closing
  // too, and the focus is left nowhere until the user clicks.
  QWidget* modal = QApplication::activeModalWidget();
  if (keyboardWasAt && keyboardWasAt->isVisible() && (!modal || modal == keyboardWasAt))
    keyboardWasAt->activateWindow();
  return result;
}

TDesktopControl* ControlRef(QWidget* widget) { return reinterpret_cast<TDesktopControl*>(widget); }

QWidget* WidgetOf(TDesktopControl* control) { return reinterpret_cast<QWidget*>(control); }
