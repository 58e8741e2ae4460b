/*
 * Declares one object that implements seven gesture-side interfaces (drawing layer, dirty sink,
 * press record, swipe host, part-drag host, tool bar and bar actions) over a reference to the
 * engine. It holds no state but that reference, so it must not outlive the engine it was built on.
 * Copying is deleted, and gestures are handed it by reference at their press.
 */
#pragma once

#include "board/gestures/ButtonGesture.h"
#include "board/gestures/DirtySink.h"
#include "board/gestures/DrawingLayer.h"
#include "board/gestures/PartDragGesture.h"
#include "board/gestures/PressRecord.h"
#include "board/gestures/SwipeGesture.h"

// A forward declaration is enough, since only a reference is held.
class TTmExeDM;

// The engine as its gestures see it: each face a gesture is handed at its
// press, answered from the engine's own state. One object serves them all,
// so that every face of the engine is written in one place.
class TEngineGestureFaces final : public TDrawingLayer,
                                  public TDirtySink,
                                  public TPressRecord,
                                  public TSwipeHost,
                                  public TPartDragHost,
                                  public TToolBar,
                                  public TBarActions {
 public:
  // The engine is kept by reference and must outlive this object.
  explicit TEngineGestureFaces(TTmExeDM& engine) : Engine(engine) {}
  // Not copyable or assignable; gestures receive this object by reference.
  TEngineGestureFaces(const TEngineGestureFaces&) = delete;
  TEngineGestureFaces& operator=(const TEngineGestureFaces&) = delete;

  // The drawing layer.
  TLayerMapping Mapping() const override;
  TLayerPlane Drawing() override;
  // Falls back to Drawing when no tool plane exists, and hands out a null buffer when the plane is
  // too small.
  TLayerPlane BrushPlane() override;
  // Allocates a zeroed tool plane sized from the drawing, or clears it when the drawing is empty.
  void StartToolPlane() override;
  TStrokeTrace& Trace() override;
  void RevertToSnapshot() override;

  // The dirty areas.
  void PlaneWritten(const TRect& plane) override;
  void Repaint(const TRect& window) override;
  void DrawingChanged(const TRect& window) override;

  // The press.
  TPointD PressPoint() const override;
  int PressTime() const override;
  int Buttons() const override;
  bool Moved() const override;
  bool MovedFar() const override;
  // Sets Moved only; the window face's MarkPressMoved sets MovedFar too.
  void MarkMoved() override;
  TRect Bounds() const override;
  TPointerMode Mode() const override;
  void SetMode(TPointerMode mode) override;

  // The swipe's and the part drag's board.
  bool DragTurnsPages() const override;
  ToolButtonCode CurrentTool() const override;
  bool IsOnQuickButton(double x, double y) const override;
  bool IsOnSelectedPart(double x, double y, int margin) const override;
  // Starts the engine's part drag with this object as both of its hosts.
  void DragSelectedPart(const TPenSample& sample) override;
  void BeginPageTurn(std::int32_t x, std::int32_t y, int direction) override;
  // Moves the board's page, or with no board flags the selected part changed.
  void ShowPagePosition(double position) override;
  void RepaintBoard() override;
  void SetCursor(const std::string& name) override;
  void KeepAppearanceOnReparent(TObj* part, TObj* source) override;

  // The bar.
  ToolButtonCode ButtonAt(double x, double y) const override;
  int FindSlot(ToolButtonCode code) const override;
  ToolButtonCode SlotCode(int slot) const override;
  // Clamped to 0..kMaxToolButtons.
  int SlotCount() const override;
  bool IsDown(ToolButtonCode code) const override;
  void SetDown(ToolButtonCode code, int state) override;
  // Does nothing for an out-of-range slot or an unchanged state.
  void ShowSlotDown(int slot, bool down) override;
  void RepaintButton(ToolButtonCode code) override;
  // Does nothing when released over a bar button.
  void MakeButtonPart(ToolButtonCode code, double x, double y) override;
  ToolButtonCode PreviousTool() const override;
  void SetCurrentTool(ToolButtonCode code) override;
  // Assigns the previous tool directly and marks its button down.
  void RestorePreviousTool() override;

  // What the bar's buttons do.
  TObj* Board() const override;
  bool OneClickTools() const override;
  int EraserClearMode() const override;
  bool UndoAvailable() const override;
  bool RedoAvailable() const override;
  bool FunctionKeyHeld() const override;
  bool QuickButtonPressed() const override;
  bool SnapshotRestorable() const override;
  void RestoreSnapshot() override;
  bool ClearPageDrawingIfAny() override;
  bool IsZoomed() const override;
  void ZoomOut() override;
  void ToggleGrid() override;
  void HideQuickButtons() override;
  void ShowRecordStopping() override;
  void DiscardFigure() override;

 private:
  // Every method reads or writes through this reference.
  TTmExeDM& Engine;
};
