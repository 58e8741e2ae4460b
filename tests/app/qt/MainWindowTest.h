#pragma once

// The program's main window with a home of its own, started as the program
// starts it.

#include <gtest/gtest.h>

#include "app/MainForRun.h"
#include "app/qt/MainView.h"
#include "app/qt/OwnHomeTest.h"
#include "platform/qt/QtDesktop.h"

class MainWindowTest : public OwnHomeTest {
 protected:
  // The window shown and the start-up run by its start timer.
  static TMainForRunF& Started(TQtDesktop& desktop, TMainView& view) {
    desktop.SetMainForm(&view);
    view.show();
    for (int tick = 0; tick < 3; ++tick) view.StartTick();
    EXPECT_EQ(MainForRunF->PaintState(), 0);
    return *MainForRunF;
  }
};
