#pragma once

// Driving a running board's windows as the user does, for the tests that
// show them on an X server: keys to the widget that has the focus, commands
// posted as the board's buttons post them, buttons found by their captions.
#include <QAbstractButton>
#include <QApplication>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "script/CommandCode.h"
#include "support/WaitUntil.h"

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

// Where a walk to a window ended.
enum class TWindowWalk {
  Done,         // the window was reached, acted on, and is gone
  NoButton,     // a button on the way did not show
  NoWindow,     // the window did not show ready
  StillOpen,    // the window did not go after the act
  LoopHeld,     // a modal loop was still running at the end
};

// Opens a window as the user does (open, then the buttons on the way), acts
// on it once ready says it may, and waits until no modal loop and no window
// so titled remain. The steps run from a timer in whichever loop runs (a
// panel's modal loop, inside another's); each acts from a call of its own,
// so that a loop it opens does not hold the timer. What is still open at the
// deadline is hidden, so that the test goes on.
inline TWindowWalk WalkToWindow(QWidget& board, const std::function<void()>& open, const std::vector<TClick>& through,
                                const char* title, const std::function<bool(QWidget&)>& ready,
                                const std::function<void(QWidget&)>& act) {
  enum class TStep { ClickThrough, Act, Closing, Done } step = through.empty() ? TStep::Act : TStep::ClickThrough;
  TWindowWalk end = TWindowWalk::Done;
  std::size_t clicks = 0;
  const auto start = std::chrono::steady_clock::now();
  QTimer script;
  QObject::connect(&script, &QTimer::timeout, [&] {
    if (step == TStep::ClickThrough) {
      const TClick& click = through[clicks];
      QWidget* window = ShownWindowTitled(click.Window, board);
      if (QAbstractButton* button = window ? ButtonCaptioned(*window, click.Button) : nullptr) {
        if (++clicks == through.size()) step = TStep::Act;
        QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        return;
      }
    } else if (step == TStep::Act) {
      QWidget* target = ShownWindowTitled(title, board);
      if (target && ready(*target)) {
        step = TStep::Closing;
        QTimer::singleShot(0, target, [&act, target] { act(*target); });
        return;
      }
    } else if (step == TStep::Closing) {
      if (!QApplication::activeModalWidget() && !ShownWindowTitled(title, board)) {
        step = TStep::Done;
        return;
      }
    }
    if (step == TStep::Done || std::chrono::steady_clock::now() - start < kWaitDeadline) return;
    end = step == TStep::ClickThrough ? TWindowWalk::NoButton
          : step == TStep::Act        ? TWindowWalk::NoWindow
                                      : TWindowWalk::StillOpen;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != &board && window->isVisible()) window->hide();
    step = TStep::Done;
  });
  script.start(5);
  open();
  const bool ended = WaitUntil(
      [&] {
        QApplication::processEvents();
        return step == TStep::Done && !QApplication::activeModalWidget();
      },
      std::chrono::seconds(30));
  return ended ? end : TWindowWalk::LoopHeld;
}
