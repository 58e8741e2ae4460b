#pragma once

// The main window with the modules around it (file service, change hub, run
// engine, engine) and a window on two made-up screens side by side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandQueue.h"
#include "app/MainForRun.h"
#include "app/MainForRunEngineHost.h"
#include "app/FakeWindowView.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    // Saving records the last saved board among the user's settings.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME")) savedConfigHome = xdg;
    setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    // The part tree reports its changes to the hub, as to the program's.
    SetChangeHub(&hub);
    main.SetDataFolder(folder.Path);
    main.AttachEngine(&dm);
    main.SetView(&view);
    main.SetRunActive(true);
    main.SetPaintState(0);
    sim.RunStarted = true;
  }
  ~AppTest() override {
    main.SetView(nullptr);
    main.AttachEngine(nullptr);
    if (savedConfigHome)
      setenv("XDG_CONFIG_HOME", savedConfigHome->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }

  // A new board of width x height, shown and attached to the engine.
  TObj* Board(std::int32_t width, std::int32_t height) {
    auto board = std::make_unique<TObj>(nullptr, "Board", kKindImage, -1);
    board->Width = width;
    board->Height = height;
    dm.AttachBoard(board.get());
    main.SetShownBoard(board.get());
    main.SetBoardRoot(std::move(board));
    return main.BoardRoot();
  }

  // A new board seen one to one with its centre at the client's origin, so
  // that client pixels are board units.
  TObj* CentredBoard(std::int32_t width, std::int32_t height) {
    TObj* shown = Board(width, height);
    main.Viewport().BoardScaleX = main.Viewport().BoardScaleY = 1;
    main.Viewport().BoardOriginX = -width / 2, main.Viewport().BoardOriginY = -height / 2;
    return shown;
  }

  // A new board laid out in the window, with what its showing queued already
  // run, so that a test sees only the commands of its own steps.
  TObj* LaidOutBoard(std::int32_t width, std::int32_t height) {
    TObj* shown = Board(width, height);
    main.FormResize();
    main.ProcessPending();
    main.Commands().Clear();
    return shown;
  }

  // Ends the board's run and the states a test's run leaves behind, so that
  // the next start begins afresh.
  void EndRun() {
    sim.StopRun(true, true);
    sim.RunInProgress = false;
    sim.RunLive = false;
  }

  TTempDir folder;
  std::optional<std::string> savedConfigHome;
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TMainForRunF main;
  TMainForRunEngineHost engineHost{main};
  TCommToBLinkF hub;
  TSimMainF sim;
  TTmExeDM dm;
  TFakeWindowView view{main};
};
