#pragma once

#include "board/EngineBoardHost.h"

// The part tree's board host in the program: the engine's answers, and the
// main form's (`MainForRunF`) for the board it shows.
class TMainFormBoardHost final : public TEngineBoardHost {
 public:
  TObj* ShownBoard() const override;
  void SetPending() override;
  bool WorkPending() const override;
  void SetWorkPending(bool pending) override;
  void ForgetPartReferences(TObj* part, TObj* replacement, int page, TObj* source) override;
  void RebuildListPage() override;
  bool EditorMode() const override;
  bool TransparentBoard() const override;
  std::uint32_t CatchPixel() const override;
  TObj* GetPageBackdrop(int page) const override;
  bool PaintDesktopBehind(TImg& img, int page) override;
  int MainVolume() const override;
};
