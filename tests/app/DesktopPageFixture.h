#pragma once

#include "AppFixture.h"
#include "app/WindowModes.h"

// The main window showing a desktop page (background kind 1) in full screen
// on the first screen.
class DesktopPageTest : public AppTest {
 protected:
  // A board of 800 x 600 whose page shows the desktop, rendered.
  TObj* DesktopPage() {
    TObj* board = Board(800, 600);
    board->SetPageBackground(1, nullptr);
    main.WindowModes().SetWindowMode(2);
    main.FormResize();
    main.ProcessPending();
    return board;
  }
};
