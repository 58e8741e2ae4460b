#pragma once

#include "script/run/RunLoopHost.h"

// The run engine's main loop in the program: the main form (`MainForRunF`)
// and the board engine (`TmExeDM`).
class TMainFormRunLoopHost final : public TRunLoopHost {
 public:
  bool EnginePainting() const override;
  void ReleasePaintHold() override;
  void EndBoardSession() override;
  void ResetInputState() override;
  void RunPendingWork() override;
  bool PendingWork() const override;
  void CloseMainWindow() override;
  void CarrySelectedPartToPage(TObj* board, int pageLeft) override;
  void UpdateCaption() override;
  void SetPageNumberHighlight(bool on) override;
  bool Closing() const override;
  void TypeCharOnBoard(TObj* part, char32_t character) override;
};
