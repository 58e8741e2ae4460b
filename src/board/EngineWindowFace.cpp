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
  Engine.PendingViewRect = view;
  Engine.PendingViewSource = nullptr;
  Engine.ViewMovePending = true;
  if (Engine.FrontImage) Engine.InvalidateBoardRect(Engine.FrontImage->Bounds);
}

void TEngineWindowFace::PressOnPart(TPointD point, const TObjRef& part) {
  Engine.Pressed.PressPoint = point;
  Engine.Pressed.ViewRectAtPress = Engine.ViewRect;
  Engine.Pressed.PressPart = part;
}

void TEngineWindowFace::MarkPressMoved() { Engine.Pressed.Moved = Engine.Pressed.MovedFar = true; }

void TEngineWindowFace::KeepPenSlot() { Engine.LastPenSlot = Engine.CurrentTool; }

void TEngineWindowFace::SetAutoPageShow(bool on) { Engine.ToolBarShown.AutoPageShow = on; }

void TEngineWindowFace::DrawingSaved() { Engine.DrawingChanged = 0; }

void TEngineWindowFace::SettingsSaved() { Engine.SettingsModified = 0; }

void TEngineWindowFace::DrawingChangedAt(const TRect& rect) {
  Engine.DrawingChanged = 1;
  Engine.SnapshotHeld.SnapshotDirtyRect = UniteRects(Engine.SnapshotHeld.SnapshotDirtyRect, rect);
}

void TEngineWindowFace::WriteDrawingBack() {
  Engine.SaveCurrentDrawData();
  Engine.DrawingWritten = 1;
  Engine.DrawingChanged = 0;
}

void TEngineWindowFace::SetHintLevel(std::int32_t level) { Engine.HintMode = level; }

void TEngineWindowFace::ClearChosenModes() { Engine.ChosenWindowMode = Engine.ChosenPageMode = -1; }

void TEngineWindowFace::KeepTableEditorSize(std::int32_t width, std::int32_t height) {
  Engine.TableEditorWidth = width;
  Engine.TableEditorHeight = height;
}

void TEngineWindowFace::PlaceTextAtPointer() {
  const TEnginePointer& p = Engine.PointerSeen;
  Engine.LastStrokeRect = {p.PointerX, p.PointerY, p.PointerX, p.PointerY};
}

void TEngineWindowFace::SetSizeDialogRect(const TRect& rect) { Engine.SizeDialogRect = rect; }

void TEngineWindowFace::EndTextEditing() { Engine.TextEditorMode = 0; }

void TEngineWindowFace::ForgetNewTextPart() { Engine.LastNewTextPart = TObjRef(); }

void TEngineWindowFace::ForgetCarriedPart() { Engine.CarriedPart = TObjRef(); }

bool TEngineWindowFace::SetOffscreenRender(bool on) {
  const bool before = Engine.OffscreenRender;
  Engine.OffscreenRender = on;
  return before;
}

void TEngineWindowFace::DetachBoard() { Engine.BoardPart = nullptr; }

void TEngineWindowFace::EndPaints() { Engine.PaintNesting = 0; }
