#pragma once

#include <cstdint>

// The board interaction engine. One instance for the whole process
// (`TmExeDM`, null while none exists).
class TTmExeDM {
 public:
  TTmExeDM();
  ~TTmExeDM();
  TTmExeDM(const TTmExeDM&) = delete;
  TTmExeDM& operator=(const TTmExeDM&) = delete;

  // Tool-button code of the current tool: 3 the cutter, 5 the eraser, 6-10 pens.
  std::uint8_t CurrentTool = 5;
  // Board configuration: the grid is shown; connectors and see-through parts
  // are shown with it.
  std::uint8_t GridOn = 0;
  std::uint8_t ConnectorsOnGrid = 1;
};

extern TTmExeDM* TmExeDM;
