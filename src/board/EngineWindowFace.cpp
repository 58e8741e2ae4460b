/*
 * Lets the main window write its state into the board engine: window and board sizes, press and
 * hover, view moves, pen slots, settings and configuration values. Most setters store one field.
 * ShowGrid, SetInfoWindowSize and SetInfoWindowSplit also write the board configuration, while
 * MoveViewLater repaints. DrawingChanged is set and cleared here as the drawing is edited, written
 * back or saved, and SettingsModified likewise for the settings.
 */
#include "board/EngineWindowFace.h"

#include "board/TmExeDM.h"

void TEngineWindowFace::SetWindowRect(const TConfigRect& rect) { Engine.WindowRect = rect; }

void TEngineWindowFace::SetWindowMode(std::int32_t mode) { Engine.WindowMode = mode; }

void TEngineWindowFace::SetBoardSize(std::int32_t width, std::int32_t height) {
  Engine.BoardSizeWidth = width;
  Engine.BoardSizeHeight = height;
}

void TEngineWindowFace::SetPointerMode(TPointerMode mode) { Engine.Pressed.PointerMode = mode; }

void TEngineWindowFace::SetHover(bool onPart) { Engine.PointerSeen.PartHover = onPart ? 1 : 0; }

void TEngineWindowFace::SetCursor(const std::string& cursor) { Engine.PointerSeen.WindowCursor = cursor; }

void TEngineWindowFace::SetViewRect(const TRect& view) { Engine.ViewRect = view; }

void TEngineWindowFace::MoveViewLater(const TRect& view) {
  // The move is only recorded, as a pending rect with no source plus the pending flag; the whole
  // front image is invalidated when one exists.
  Engine.PendingViewRect = view;
  Engine.PendingViewSource = nullptr;
  Engine.ViewMovePending = true;
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

void TEngineWindowFace::PressOnPart(TPointD point, const TObjRef& part) {
  // Records the press point, the view rect at that moment and the pressed part; no other press
  // field changes.
  Engine.Pressed.PressPoint = point;
  Engine.Pressed.ViewRectAtPress = Engine.ViewRect;
  Engine.Pressed.PressPart = part;
}

// Sets both Moved and MovedFar, unlike the gesture faces' MarkMoved, which sets Moved only.
void TEngineWindowFace::MarkPressMoved() { Engine.Pressed.Moved = Engine.Pressed.MovedFar = true; }

// Stores the current tool code as the last pen slot.
void TEngineWindowFace::KeepPenSlot() { Engine.LastPenSlot = Engine.CurrentTool; }

void TEngineWindowFace::SetAutoPageShow(bool on) { Engine.ToolBarShown.AutoPageShow = on; }

void TEngineWindowFace::DrawingSaved() { Engine.DrawingChanged = 0; }

void TEngineWindowFace::SettingsSaved() { Engine.SettingsModified = 0; }

void TEngineWindowFace::DrawingChangedAt(const TRect& rect) {
  // Same effect as the gesture faces' PlaneWritten: the drawing is marked changed and the dirty
  // rectangle widened.
  Engine.DrawingChanged = 1;
  Engine.SnapshotHeld.SnapshotDirtyRect = UniteRects(Engine.SnapshotHeld.SnapshotDirtyRect, rect);
}

void TEngineWindowFace::WriteDrawingBack() {
  // The save runs first; only afterwards does the drawing count as written and unchanged.
  Engine.SaveCurrentDrawData();
  Engine.DrawingWritten = 1;
  Engine.DrawingChanged = 0;
}

void TEngineWindowFace::SetHintLevel(std::int32_t level) { Engine.HintMode = level; }

// Both chosen modes go back to -1 in one chained assignment.
void TEngineWindowFace::ClearChosenModes() { Engine.ChosenWindowMode = Engine.ChosenPageMode = -1; }

void TEngineWindowFace::ChooseWindowMode(std::int32_t mode) { Engine.ChosenWindowMode = mode; }

void TEngineWindowFace::ChoosePageMode(std::int32_t mode) { Engine.ChosenPageMode = mode; }

void TEngineWindowFace::ApplySettings(const BoardConfig& settings) {
  // Overwrites the whole BoardConfig base of the engine through the cast, every configuration
  // field at once, before SettingsChanged lets the engine react.
  static_cast<BoardConfig&>(Engine) = settings;
  Engine.SettingsChanged();
}

const BoardConfig& TEngineWindowFace::CurrentSettings() const { return Engine.Config(); }

void TEngineWindowFace::SettingsEdited() { Engine.SettingsModified = 1; }

void TEngineWindowFace::SetToolDisplay(std::int32_t display) { Engine.ToolDisplay = display; }

void TEngineWindowFace::ShowGrid(bool on) {
  // Unlike ToggleGrid, sets an explicit state and does not flag the board changed.
  Engine.GridOn = on ? 1 : 0;
  Engine.WriteBoardConfig();
  Engine.UpdateGrid();
}

void TEngineWindowFace::SetStartMode(std::int32_t mode) { Engine.StartMode = mode; }

void TEngineWindowFace::SetNamePrefix(const std::string& prefix) { Engine.NamePrefix = prefix; }

void TEngineWindowFace::TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging,
                                          bool passwordOn) {
  Engine.HideRunErrors = hideRunErrors ? 1 : 0;
  Engine.ShowCalcErrors = showCalcErrors ? 1 : 0;
  Engine.NoSpaceKeyPaging = noSpaceKeyPaging ? 1 : 0;
  Engine.PasswordOn = passwordOn ? 1 : 0;
}

void TEngineWindowFace::SetPenSlot(std::size_t slot, std::uint8_t kind, std::int32_t size, std::int32_t color,
                                   std::int32_t options) {
  // Slots at or past kPenSlotCount are ignored, so all four pen arrays stay in range.
  if (slot >= static_cast<std::size_t>(kPenSlotCount)) return;
  Engine.PenKind[slot] = kind;
  Engine.PenSize[slot] = size;
  Engine.PenColor[slot] = color;
  Engine.PenOptions[slot] = options;
}

void TEngineWindowFace::SetPenSize(std::size_t slot, std::int32_t size) {
  // Out-of-range slots are ignored, as in SetPenSlot.
  if (slot < static_cast<std::size_t>(kPenSlotCount)) Engine.PenSize[slot] = size;
}

void TEngineWindowFace::SetPenColor(std::size_t slot, std::int32_t color) {
  if (slot < static_cast<std::size_t>(kPenSlotCount)) Engine.PenColor[slot] = color;
}

void TEngineWindowFace::SetInfoWindowSize(std::int32_t packed) {
  // An equal value returns early, so the configuration is written only on a change.
  if (Engine.InfoWindowSize == packed) return;
  Engine.InfoWindowSize = packed;
  Engine.WriteBoardConfig();
}

void TEngineWindowFace::SetInfoWindowSplit(std::int32_t messageHeight) {
  // As with the info window size, the configuration is written only when the height changes.
  if (Engine.InfoWindowSplit == messageHeight) return;
  Engine.InfoWindowSplit = messageHeight;
  Engine.WriteBoardConfig();
}

void TEngineWindowFace::SetLinkName(const std::string& name, bool listed) {
  Engine.LinkName = name;
  Engine.DispLinkInList = listed ? 1 : 0;
}

void TEngineWindowFace::SetNetOptionBits(std::int32_t bits) { Engine.NetOptionBits = bits; }

void TEngineWindowFace::SetPageListState(std::int32_t state) { Engine.PageListState = state; }

void TEngineWindowFace::SetPageListRect(const TConfigRect& rect) { Engine.PageListRect = rect; }

void TEngineWindowFace::SetSlideShowSettings(std::int32_t settings) { Engine.SlideShowSettings = settings; }

void TEngineWindowFace::SetCameraDefaults(const std::array<std::int32_t, 4>& words) { Engine.CameraDefaults = words; }

void TEngineWindowFace::KeepTableEditorSize(std::int32_t width, std::int32_t height) {
  Engine.TableEditorWidth = width;
  Engine.TableEditorHeight = height;
}

void TEngineWindowFace::PlaceTextAtPointer() {
  // Collapses the last stroke rectangle to the pointer's last seen point, so the centre
  // EditTextPart takes becomes the pointer: a pointer at (120, 40) gives {120, 40, 120, 40},
  // centred at (120, 40).
  const TEnginePointer& p = Engine.PointerSeen;
  Engine.LastStrokeRect = {p.PointerX, p.PointerY, p.PointerX, p.PointerY};
}

void TEngineWindowFace::SetSizeDialogRect(const TRect& rect) { Engine.SizeDialogRect = rect; }

// Back to 0; EditTextPart sets -2 for a selected part or adds kFromTemplate for a part copied from
// the template.
void TEngineWindowFace::EndTextEditing() { Engine.TextEditorMode = 0; }

// Drops the engine's reference to the last text part EditTextPart made.
void TEngineWindowFace::ForgetNewTextPart() { Engine.LastNewTextPart = TObjRef(); }

void TEngineWindowFace::ForgetCarriedPart() { Engine.CarriedPart = TObjRef(); }

bool TEngineWindowFace::SetOffscreenRender(bool on) {
  // The previous value is answered so that a caller can put it back.
  const bool before = Engine.OffscreenRender;
  Engine.OffscreenRender = on;
  return before;
}

// Leaves the engine with no board, after which EditTextPart returns at once.
void TEngineWindowFace::DetachBoard() { Engine.BoardPart = nullptr; }

// Resets the paint nesting count to zero outright, whatever depth it had reached.
void TEngineWindowFace::EndPaints() { Engine.PaintNesting = 0; }
