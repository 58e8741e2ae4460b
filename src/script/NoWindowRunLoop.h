/*
 * Runs a board without any window: every override does nothing and answers a neutral value, false,
 * zero, null, an empty rect or layer, or 1 for a zoom. Script code that asks about pointers,
 * views, cursors, captions or the drawing layer thus gets fixed answers, and none of these calls
 * touches a display.
 */
#pragma once

// The hosts a process without that module answers with: registered until
// the program registers its own, and the neutral doubles tests derive from.

#include "script/RunLoopHost.h"

// The run engine in a process without a window: nothing is shown, no
// pointer is known, the board is played at scale 1 and has no drawing layer.
class TNoWindowRunLoop : public TRunLoopHost {
 public:
  bool EnginePainting() const override { return false; }
  void ReleasePaintHold() override {}
  void EndBoardSession() override {}
  void ResetInputState() override {}
  void RunPendingWork() override {}
  bool PendingWork() const override { return false; }
  void CloseMainWindow() override {}
  bool Closing() const override { return false; }

  void CarrySelectedPartToPage(TObj* board, int pageLeft) override {}
  void UpdateCaption() override {}
  void SetPageNumberHighlight(bool on) override {}

  void TypeCharOnBoard(TObj* part, char32_t character) override {}
  void AddNamedTextPart(TObj* parent, const std::string& name) override {}
  void DrawSoftKeyboard(TObj* part, int code) override {}

  // Answers null: there is no list of pen states to walk.
  std::vector<std::unique_ptr<TPointerState>>* PenStates() override { return nullptr; }
  int PressTime() const override { return 0; }
  int ReleaseTime() const override { return 0; }
  bool LeftButtonHeld() const override { return false; }
  bool TwoFingerGestures() const override { return false; }
  int GridSize() const override { return 0; }

  // The zone is still written, as None, so the caller's out-parameter is set even with no hit.
  TObj* HitTestParts(double x, double y, THitZone& zone, TObj* moving) override {
    zone = THitZone::None;
    return nullptr;
  }
  TObj* FindDropTargetPart(TObj* part, double x, double y) override { return nullptr; }

  void SetPointerCursor(int cursor) override {}
  int ChooseSizeCursor(const TObj* part, const TObj* frame, THitZone zone, int mode) const override { return 0; }
  bool OwnCursorSwitch() const override { return false; }

  // Hands out a reference to this host's own default-constructed member, valid as long as the host
  // lives.
  const TBoardViewport& Viewport() const override { return NoViewport; }
  double ZoomToFactor(double factor, std::int32_t x, std::int32_t y, double dx, double dy) override { return 1; }
  TRect ViewRect() const override { return {}; }
  void ViewChanged() override {}
  void PostPendingGesture(bool forced) override {}

  bool EditorMode() const override { return false; }
  bool PlayOnly() const override { return false; }
  void ZoomKey(int which) override {}
  void PostLastPageCommand() override {}

  void DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                      std::int32_t width) override {}
  // Both out-parameters are written with 0.
  void LayerHalfSize(std::int32_t& width, std::int32_t& height) const override { width = height = 0; }
  TLayerAccess PageLayer() override { return {}; }
  void LayerChanged(const TRect& rect) override {}
  void RedrawPageDrawing() override {}

 private:
  // The default viewport that Viewport answers with.
  const TBoardViewport NoViewport{};
};
