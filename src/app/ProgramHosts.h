#pragma once

#include <memory>

class TScriptProgramHost;
class TSimMainHost;
class TMainFormBoardHost;
class TNetShareHost;
class TMainFormRunLoopHost;
class TBoardPartFunctionHost;
class TMainFormLaunchHost;
class TEngineFigureHost;
class TMainFormCommandDialogHost;
class TMainFormHintEditHost;
class TMainFormStillHost;

// What the program registers with its lower layers at start-up, before a
// board can open: the part kinds' type data, and the hosts of the part tree
// (compiler and stack machine, run engine, main form and engine, sharing),
// of the run loop, of figures built on the board and of page-transition
// effects (`AnimEffectDM`). They answer for the
// process's modules (`ProgF`, `SimMainF`, `MainForRunF`, `TmExeDM`, `NetF`)
// while those exist. The hosts stay registered for the object's life; the
// ones before come back after it. The change hub is a module of its own and
// registers itself.
class TProgramHosts {
 public:
  TProgramHosts();
  ~TProgramHosts();
  TProgramHosts(const TProgramHosts&) = delete;
  TProgramHosts& operator=(const TProgramHosts&) = delete;

 private:
  struct TPrevious;
  std::unique_ptr<TPrevious> Previous;
  std::unique_ptr<TScriptProgramHost> Program;
  std::unique_ptr<TSimMainHost> RunEngine;
  std::unique_ptr<TMainFormBoardHost> Board;
  std::unique_ptr<TNetShareHost> Share;
  std::unique_ptr<TMainFormRunLoopHost> RunLoop;
  std::unique_ptr<TBoardPartFunctionHost> PartFunctions;
  std::unique_ptr<TMainFormLaunchHost> Launch;
  std::unique_ptr<TEngineFigureHost> Figures;
  std::unique_ptr<TMainFormCommandDialogHost> CommandDialog;
  std::unique_ptr<TMainFormHintEditHost> HintEdit;
  std::unique_ptr<TMainFormStillHost> Still;
};
