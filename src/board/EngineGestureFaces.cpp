/*
 * Implements every gesture-side interface in one line or a few, each reading or writing the
 * engine's fields or calling its methods. The drawing layer hands out either the draw buffer or
 * the tool plane that StartToolPlane sizes, and BrushPlane falls back to the drawing when no tool
 * plane exists. Writes to a plane mark the drawing changed and widen the snapshot's dirty
 * rectangle. Press, bar and board answers come from the engine's press record, tool bar and board
 * part. Dragging a selected part hands this same object to the part drag as both of its hosts.
 */
#include "board/EngineGestureFaces.h"

#include <algorithm>

#include "board/ButtonLayoutHost.h"
#include "board/TmExeDM.h"
#include "journal/CommToBLink.h"
#include "model/Obj.h"
#include "script/RunSelection.h"

// ---- The drawing layer ----

TLayerMapping TEngineGestureFaces::Mapping() const { return Engine.Mapping(); }

TLayerPlane TEngineGestureFaces::Drawing() {
  // The last field is false for the drawing itself; BrushPlane passes true for the tool plane.
  return {Engine.DrawBuffer, Engine.DrawWidth, Engine.DrawHeight, Engine.ChangedPlaneOffset, false};
}

TLayerPlane TEngineGestureFaces::BrushPlane() {
  std::vector<std::uint8_t>& plane = Engine.BrushTarget;
  // With no tool plane started, or one cleared because the drawing was empty, dabs go to the
  // drawing.
  if (plane.empty()) return Drawing();
  // Widened to 64 bits before the product, so offset plus width times height cannot wrap.
  const std::int64_t w = Engine.DrawWidth, h = Engine.DrawHeight;
  // A tool plane not of the drawing's size takes no dabs.
  const bool fits = w > 0 && h > 0 && plane.size() >= static_cast<std::size_t>(Engine.ChangedPlaneOffset + w * h);
  // A plane too small for the drawing is still handed out with the drawing's size but a null
  // buffer, so a caller has to test the pointer before writing.
  return {fits ? plane.data() : nullptr, Engine.DrawWidth, Engine.DrawHeight, Engine.ChangedPlaneOffset, true};
}

void TEngineGestureFaces::StartToolPlane() {
  const std::int32_t w = Engine.DrawWidth, h = Engine.DrawHeight;
  // An empty drawing leaves no tool plane, which makes BrushPlane fall back to Drawing.
  if (w <= 0 || h <= 0) {
    Engine.BrushTarget.clear();
    return;
  }
  // Twice (height plus two) rows of width, plus four, all zero: a 100 by 50 drawing gives
  // 2*52*100+4 = 10404 elements, which passes the fit test in BrushPlane for any offset up to
  // 5404.
  Engine.BrushTarget.assign(2 * static_cast<std::size_t>(h + 2) * static_cast<std::size_t>(w) + 4, 0);
}

TStrokeTrace& TEngineGestureFaces::Trace() { return Engine.StrokeTrace; }

void TEngineGestureFaces::RevertToSnapshot() { Engine.RevertToDrawSnapshot(); }

// ---- The dirty areas ----

void TEngineGestureFaces::PlaneWritten(const TRect& plane) {
  // Marks the drawing unsaved and widens the snapshot's dirty rectangle to take in the written
  // area, as DrawingChangedAt in the window face also does.
  Engine.DrawingChanged = 1;
  Engine.Snapshot().SnapshotDirtyRect = UniteRects(Engine.Snapshot().SnapshotDirtyRect, plane);
}

void TEngineGestureFaces::Repaint(const TRect& window) { Engine.InvalidateBoardRect(window); }

void TEngineGestureFaces::DrawingChanged(const TRect& window) { Engine.CollectDrawingChange(window); }

// ---- The press ----

TPointD TEngineGestureFaces::PressPoint() const { return Engine.Press().PressPoint; }
// These press answers all read or write the engine's press record, Press().
int TEngineGestureFaces::PressTime() const { return Engine.Press().PressTime; }
int TEngineGestureFaces::Buttons() const { return Engine.Press().PressState; }
bool TEngineGestureFaces::Moved() const { return Engine.Press().Moved; }
bool TEngineGestureFaces::MovedFar() const { return Engine.Press().MovedFar; }
void TEngineGestureFaces::MarkMoved() { Engine.Press().Moved = true; }
TRect TEngineGestureFaces::Bounds() const { return Engine.Press().StrokeBounds; }
TPointerMode TEngineGestureFaces::Mode() const { return Engine.Press().PointerMode; }
void TEngineGestureFaces::SetMode(TPointerMode mode) { Engine.Press().PointerMode = mode; }

// ---- The swipe's and the part drag's board ----

bool TEngineGestureFaces::DragTurnsPages() const { return Engine.ArrowDragPaging != 0; }
ToolButtonCode TEngineGestureFaces::CurrentTool() const { return Engine.CurrentTool; }
bool TEngineGestureFaces::IsOnQuickButton(double x, double y) const { return Engine.IsOnQuickButton(x, y); }

bool TEngineGestureFaces::IsOnSelectedPart(double x, double y, int margin) const {
  return Engine.IsOnSelectedPart(x, y, margin);
}

void TEngineGestureFaces::DragSelectedPart(const TPenSample& sample) {
  // The gesture faces are passed twice, as both hosts the part drag's press takes, together with
  // the engine's board part.
  Engine.PartDrag.Press(sample, Engine.BoardPart, *this, *this);
}

void TEngineGestureFaces::BeginPageTurn(std::int32_t x, std::int32_t y, int direction) {
  Engine.BeginPageTurnDrag(x, y, direction);
}

void TEngineGestureFaces::ShowPagePosition(double position) {
  // With a board, its page position moves and the whole front image is repainted; without one, a
  // selected part, if any, is only flagged wholly changed.
  if (Engine.BoardPart) {
    Engine.BoardPart->SetPagePosition(position);
    RepaintBoard();
  } else if (TObj* selected = SelectedPart()) {
    selected->SetChangeFlags(selected->ChangeFlags | kChangedAll);
  }
}

void TEngineGestureFaces::RepaintBoard() {
  // Without a front image nothing is invalidated.
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

// Only the cursor name is stored; the window's view applies it.
void TEngineGestureFaces::SetCursor(const std::string& name) { Engine.Pointer().WindowCursor = name; }

void TEngineGestureFaces::KeepAppearanceOnReparent(TObj* part, TObj* source) {
  Engine.KeepAppearanceOnReparent(part, source);
}

// ---- The bar ----

ToolButtonCode TEngineGestureFaces::ButtonAt(double x, double y) const { return Engine.ToolButtonAt(x, y); }
int TEngineGestureFaces::FindSlot(ToolButtonCode code) const { return Engine.FindButtonSlot(code); }
ToolButtonCode TEngineGestureFaces::SlotCode(int slot) const { return Engine.SlotCode(slot); }
// Clamped to 0..kMaxToolButtons, so a negative or too large count cannot lead callers past the
// button arrays; a count of -1 answers 0.
int TEngineGestureFaces::SlotCount() const { return std::clamp(Engine.ButtonCount, 0, kMaxToolButtons); }
// The engine's int state counts as down when nonzero.
bool TEngineGestureFaces::IsDown(ToolButtonCode code) const { return Engine.IsButtonDown(code) != 0; }
void TEngineGestureFaces::SetDown(ToolButtonCode code, int state) { Engine.SetButtonDown(code, state); }

void TEngineGestureFaces::ShowSlotDown(int slot, bool down) {
  // A negative slot becomes a huge size_t here and fails the bounds test below.
  const auto i = static_cast<std::size_t>(slot);
  const int value = down ? 1 : 0;
  // An out-of-range slot, or one already in the asked state, does nothing and repaints nothing.
  if (i >= Engine.ToolBar().ButtonDown.size() || Engine.ToolBar().ButtonDown[i] == value) return;
  Engine.ToolBar().ButtonDown[i] = value;
  // Both of the slot's rectangles are repainted, the plain and the alternate one.
  Engine.InvalidateBoardRect(Engine.ToolBar().ButtonRects[i]);
  Engine.InvalidateBoardRect(Engine.ToolBar().ButtonRectsAlt[i]);
}

void TEngineGestureFaces::RepaintButton(ToolButtonCode code) { Engine.InvalidateToolButton(code); }

void TEngineGestureFaces::MakeButtonPart(ToolButtonCode code, double x, double y) {
  // Let go on the bar, it stays a button.
  if (Engine.ToolButtonAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) != ToolButtonCode::None) return;
  // The face is the image at index twice the slot; a code with no slot (negative) gives no face.
  const int slot = Engine.FindButtonSlot(code);
  const TImg* face = slot >= 0 ? Engine.ToolBar().ButtonFaces[static_cast<std::size_t>(2 * slot)].get() : nullptr;
  ButtonLayoutHost().MakeButtonPart(code, x, y, face);
}

ToolButtonCode TEngineGestureFaces::PreviousTool() const { return Engine.PreviousTool; }
void TEngineGestureFaces::SetCurrentTool(ToolButtonCode code) { Engine.SetCurrentTool(code); }

void TEngineGestureFaces::RestorePreviousTool() {
  // Unlike SetCurrentTool, the field is assigned directly and only the restored tool's button is
  // marked down.
  Engine.CurrentTool = Engine.PreviousTool;
  Engine.SetButtonDown(Engine.CurrentTool, 1);
}

// ---- What the bar's buttons do ----

TObj* TEngineGestureFaces::Board() const { return Engine.BoardPart; }
// Tested on bit 0x20 of the option flags only.
bool TEngineGestureFaces::OneClickTools() const { return (Engine.OptionFlags & 0x20) != 0; }
int TEngineGestureFaces::EraserClearMode() const { return Engine.EraserClearMode; }
bool TEngineGestureFaces::UndoAvailable() const { return Engine.ToolBar().UndoAvailable; }
bool TEngineGestureFaces::RedoAvailable() const { return Engine.ToolBar().RedoAvailable; }
bool TEngineGestureFaces::FunctionKeyHeld() const { return Engine.Press().FunctionKeyPress; }
bool TEngineGestureFaces::QuickButtonPressed() const { return Engine.QuickButtons.PressedIndex >= 0; }
// Only bit 0 of SnapshotValid counts.
bool TEngineGestureFaces::SnapshotRestorable() const { return (Engine.Snapshot().SnapshotValid & 1) != 0; }
void TEngineGestureFaces::RestoreSnapshot() { Engine.RestoreDrawSnapshot(); }
bool TEngineGestureFaces::ClearPageDrawingIfAny() { return Engine.ClearPageDrawingIfAny(); }
bool TEngineGestureFaces::IsZoomed() const { return Engine.IsZoomed(); }

// The user's own zoom: undone, shared and recorded as any other.
void TEngineGestureFaces::ZoomOut() {
  // The whole front image is repainted afterwards, when there is one.
  Engine.ZoomToWholeBoard();
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

void TEngineGestureFaces::ToggleGrid() {
  // Flips the grid, writes the board configuration, rebuilds the grid and flags the board wholly
  // changed; ShowGrid in the window face does the first three only.
  Engine.GridOn = Engine.GridOn ? 0 : 1;
  Engine.WriteBoardConfig();
  Engine.UpdateGrid();
  if (TObj* board = Engine.BoardPart) board->SetChangeFlags(board->ChangeFlags | kChangedAll);
}

void TEngineGestureFaces::HideQuickButtons() { Engine.HideQuickButtons(); }
void TEngineGestureFaces::ShowRecordStopping() { Engine.UpdateRecordButton(-2, true); }
void TEngineGestureFaces::DiscardFigure() { Engine.Figure.Discard(); }
