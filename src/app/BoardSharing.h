#pragma once

#include <memory>

#include "app/MainFeature.h"

class TNetF;

// Sharing as the window holds it: the sharing module, made with the window
// when no other exists, and mailing the board.
class TBoardSharing : private TMainFeature {
 public:
  // Registers mailing the board (63).
  explicit TBoardSharing(TMainForRunF& main);
  ~TBoardSharing();

  // Makes the sharing module when the process has none yet.
  void EnsureSharingModule();
  // Command 63: the board goes by mail; a see-through page keeps what shows
  // behind it first.
  void MailBoard();

 private:
  std::unique_ptr<TNetF> NetForm;
};
