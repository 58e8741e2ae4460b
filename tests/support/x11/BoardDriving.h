#pragma once

// Driving a running board's windows as the user does, for the tests that
// show them on an X server: keys to the widget that has the focus, commands
// posted as the board's buttons post them, buttons found by their captions.
#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

#include <utility>

#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "script/CommandCode.h"

// A button the user presses on the way to a window: in the window whose
// title starts so, the button captioned so.
struct TClick {
  const char* Window;
  const char* Button;
};

// The key goes where the keyboard sends it: to the widget that has the
// focus, else to the board. Its text is what the keyboard gives with the
// modifiers held (Ctrl+P gives the control character).
inline void KeyOnBoard(QWidget& board, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                       const QString& text = {}) {
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &board;
  if (text.isEmpty())
    QTest::keyClick(focus, key, modifiers);
  else
    QTest::sendKeyEvent(QTest::Click, focus, key, text, modifiers);
}

inline void Post(TCommandCode code, TCommandValue data = nullptr) {
  MainForRunF->Commands().PostCommand(std::move(data), nullptr, code);
}

inline QAbstractButton* ButtonCaptioned(QWidget& window, const char* caption) {
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->isVisible() && button->text() == QString::fromUtf8(caption)) return button;
  return nullptr;
}

// The shown top-level window whose title starts so, other than the board's.
inline QWidget* ShownWindowTitled(const char* title, const QWidget& board) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != &board && window->isVisible() && window->windowTitle().startsWith(QString::fromUtf8(title)))
      return window;
  return nullptr;
}
