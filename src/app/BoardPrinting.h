#pragma once

#include "app/MainFeature.h"

// The print request of the menus and the print command.
class TBoardPrinting : private TMainFeature {
 public:
  // Registers the print command (19).
  explicit TBoardPrinting(TMainForRunF& main);

  // The print request of the menus: the board is printed by command 19.
  void PrintMItemClick();
  // Command 19.
  void PrintBoard();

 private:
};
