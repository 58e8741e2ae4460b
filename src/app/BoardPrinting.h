#pragma once

class TMainForRunF;

// The print request of the menus and the print command.
class TBoardPrinting {
 public:
  // Registers the print command (19).
  explicit TBoardPrinting(TMainForRunF& main);
  TBoardPrinting(const TBoardPrinting&) = delete;
  TBoardPrinting& operator=(const TBoardPrinting&) = delete;

  // The print request of the menus: the board is printed by command 19.
  void PrintMItemClick();
  // Command 19.
  void PrintBoard();

 private:
  TMainForRunF& Main;
};
