#pragma once

// The main window with the modules around it (file service, change hub, run
// engine, engine) and a window on two made-up screens side by side.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/MainForRun.h"
#include "app/FakeWindowView.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    main.DataFolder = folder.Path;
    main.View = &view;
    main.RunActive = true;
    main.PaintState = 0;
    sim.RunStarted = true;
  }
  ~AppTest() override { main.View = nullptr; }

  // A new board of width x height, shown and attached to the engine.
  TObj* Board(std::int32_t width, std::int32_t height) {
    auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
    board->Width = width;
    board->Height = height;
    dm.AttachBoard(board.get());
    main.ShownBoard = board.get();
    main.BoardRoot = std::move(board);
    return main.BoardRoot.get();
  }

  TTempDir folder;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TMainForRunF main;
  TCommToBLinkF hub;
  TSimMainF sim;
  TTmExeDM dm;
  TFakeWindowView view{main};
};
