#pragma once

#include <memory>

#include "app/MainFeature.h"

class TObj;

// Ending a board: the close request, the exit command with its saving
// setting, the end of a run (restart or end of the program), the end of the
// desktop session, and another board taking the shown one's place.
class TBoardEnding : private TMainFeature {
 public:
  // Registers closing the window (10), the exit command (18) and replacing
  // the board (71).
  explicit TBoardEnding(TMainForRunF& main);

  // A close request: answers whether the window may close now.
  bool FormCloseQuery();
  // The window closes; answers whether it is freed (else it stays until the
  // end of the run closes it again).
  bool FormClose();
  // 2: the next close frees the window and ends the process.
  int CloseAction() const { return Action; }
  void SetCloseAction(int action) { Action = action; }
  // Closing a play-only board asks first.
  void SetExitConfirm(bool on) { ExitConfirm = on; }
  // The run that was asked to stop has stopped: restart with the board
  // chosen in the file-list board, or end the program.
  void EndBoardSession();
  // The exit command: save, ask or quit as the configuration's AutoSaveMode
  // says; a save that fails or is cancelled leaves the board running.
  void ExitByAutoSaveMode();
  // The session ends (logging off, shutting down, SIGTERM): the board is
  // saved as AutoSaveMode says, or kept as a copy where it would ask, before
  // the run stops.
  void OnQueryEndSession();
  // Asks the run engine to stop; the end of the run calls EndBoardSession.
  void EndBoard();
  // Makes board the shown and running board: the run of the old one stops
  // and the old board is freed. restoreWindow puts a framed window back to
  // its normal place.
  void ReplaceBoard(std::unique_ptr<TObj> board, bool restoreWindow);

 private:
  // The run is asked to stop and the window to close with it.
  void EndClosing();
  // The board and the engine's caches of its drawing are let go.
  void FreeBoard();

  int Action = 0;
  bool ExitConfirm = false;
};
