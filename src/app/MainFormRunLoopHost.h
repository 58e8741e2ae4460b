/*
 * Only overrides of TRunLoopHost are declared and no fields, so the run loop reaches the main form
 * and the board engine through these virtual calls alone, and this class keeps no state of its own
 * between them.
 */
#pragma once

#include "script/RunLoopHost.h"

// The run engine's main loop in the program: the main form (`MainForRunF`)
// and the board engine (`TmExeDM`).
class TMainFormRunLoopHost final : public TRunLoopHost {
 public:
  // Painting, pending work, closing, caption and board-session calls of the run loop.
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
  void AddNamedTextPart(TObj* parent, const std::string& name) override;
  int PressTime() const override;
  int ReleaseTime() const override;
  void DrawSoftKeyboard(TObj* part, int code) override;

  // The vector is handed out by non-const pointer, so callers can change the pen states in place.
  std::vector<std::unique_ptr<TPointerState>>* PenStates() override;
  const TBoardViewport& Viewport() const override;
  // Reports which zone was hit through the zone reference and returns the part found.
  TObj* HitTestParts(double x, double y, THitZone& zone, TObj* moving) override;
  TObj* FindDropTargetPart(TObj* part, double x, double y) override;
  bool LeftButtonHeld() const override;
  void SetPointerCursor(int cursor) override;
  int ChooseSizeCursor(const TObj* part, const TObj* frame, THitZone zone, int mode) const override;
  bool OwnCursorSwitch() const override;
  int GridSize() const override;
  bool TwoFingerGestures() const override;
  // A zoom by a factor around the given client point and offset, answering a double.
  double ZoomToFactor(double factor, std::int32_t x, std::int32_t y, double dx, double dy) override;
  TRect ViewRect() const override;
  void ViewChanged() override;
  void PostPendingGesture(bool forced) override;
  bool EditorMode() const override;
  void ZoomKey(int which) override;
  void PostLastPageCommand() override;
  bool PlayOnly() const override;
  void DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                      std::int32_t width) override;
  // Both half sizes come back through the two reference parameters.
  void LayerHalfSize(std::int32_t& width, std::int32_t& height) const override;
  TLayerAccess PageLayer() override;
  void LayerChanged(const TRect& rect) override;
  void RedrawPageDrawing() override;
};
