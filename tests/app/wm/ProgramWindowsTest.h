#pragma once

// The program's board window and its pop-ups on a desktop with a window
// manager, made as the program makes them. A test makes the other windows it
// needs between OpenProgram and ShowBoard, and lets them go before
// CloseProgram.

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/GlobalModules.h"
#include "app/MainForRun.h"
#include "app/SessionTest.h"
#include "app/StartUp.h"
#include "app/WindowHints.h"
#include "app/qt/MainView.h"
#include "app/qt/PopupViews.h"
#include "app/qt/RunLoopTimer.h"
#include "platform/qt/QtDesktop.h"
#include "support/WaitUntil.h"

class ProgramWindowsTest : public SessionTest {
 protected:
  void OpenProgram() {
    RegisterViewsOnce();
    desktop = std::make_unique<TQtDesktop>();
    modules = std::make_unique<TGlobalModules>(home.File("tarmola"), "*****");
    view = std::make_unique<TMainView>(*MainForRunF);
    view->resize(1024, 768);
    popups = std::make_unique<TQtPopupViews>(*view, *MainForRunF);
    MainForRunF->Hints().SetPopups(popups.get());
  }

  // The board's window is the main form; true once the board runs and its
  // window is shown as shown says. The run loop's timer follows the loop's
  // pace when the event loop blocks, which the test's passes never do: made
  // now, it runs.
  bool ShowBoard(const std::function<bool(QWidget&)>& shown) {
    desktop->SetMainForm(view.get());
    const bool ready = WaitUntil([&] {
      QApplication::processEvents();
      return MainForRunF->BoardRoot() && MainForRunF->RunActive() && !MainForRunF->StartUp().StartTimerEnabled() &&
             view->isVisible() && shown(*view);
    });
    runLoop = std::make_unique<TRunLoopTimer>();
    return ready;
  }

  // The board's window takes the keyboard, as when the program starts.
  bool GiveBoardTheKeyboard() {
    view->activateWindow();
    return WaitUntil([&] {
      QApplication::processEvents();
      return QApplication::activeWindow() == view.get();
    });
  }

  void CloseProgram() {
    runLoop.reset();
    if (desktop) desktop->SetMainForm(nullptr);
    if (MainForRunF) MainForRunF->Hints().SetPopups(nullptr);
    popups.reset();
    view.reset();
    modules.reset();
    desktop.reset();
  }

  std::unique_ptr<TQtDesktop> desktop;
  std::unique_ptr<TGlobalModules> modules;
  std::unique_ptr<TMainView> view;
  std::unique_ptr<TQtPopupViews> popups;
  std::unique_ptr<TRunLoopTimer> runLoop;
};
