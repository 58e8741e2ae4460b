#pragma once

#include <memory>

class TMainForRunF;
class TNetF;

// Sharing as the window holds it: the sharing module, made with the window
// when no other exists, and mailing the board.
class TBoardSharing {
 public:
  // Registers mailing the board (63).
  explicit TBoardSharing(TMainForRunF& main);
  ~TBoardSharing();
  TBoardSharing(const TBoardSharing&) = delete;
  TBoardSharing& operator=(const TBoardSharing&) = delete;

  // Makes the sharing module when the process has none yet.
  void EnsureSharingModule();
  // Command 63: the board goes by mail; a see-through page keeps what shows
  // behind it first.
  void MailBoard();

 private:
  TMainForRunF& Main;
  std::unique_ptr<TNetF> NetForm;
};
