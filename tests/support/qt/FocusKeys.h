#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>

// Keys go where the keyboard sends them: to the widget that has the focus,
// never straight into a control's inner parts.

// Shows the widget's window, makes it the active window and gives the
// widget the focus; the widget that then has it (a focus proxy's target),
// or null when the focus did not arrive within the deadline.
inline QWidget* GiveFocus(QWidget* widget) {
  QWidget* window = widget->window();
  if (!window->isVisible()) window->show();
  window->raise();
  window->activateWindow();
  // The offscreen platform keeps a hidden window as the focus window, so
  // shown again it is never reported activated: activate it by hand.
  if (QGuiApplication::focusWindow() == window->windowHandle() && !window->isActiveWindow())
    QApplication::setActiveWindow(window);
  if (!QTest::qWaitForWindowActive(window)) return nullptr;
  widget->setFocus(Qt::MouseFocusReason);
  QWidget* target = widget;
  while (target->focusProxy()) target = target->focusProxy();
  if (!QTest::qWaitFor([target] { return QApplication::focusWidget() == target; }, 5000)) return nullptr;
  return target;
}

// Typed and pressed on whatever has the focus when each key goes.
inline void TypeOnFocus(const QString& text) {
  for (const QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
}

inline void PressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
