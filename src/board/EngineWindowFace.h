#pragma once

#include <cstdint>
#include <string>

#include "board/PointD.h"
#include "board/PointerMode.h"
#include "core/Rect.h"
#include "model/ObjRef.h"

class TTmExeDM;
struct TConfigRect;

// What the main window and its panels tell the engine: where the window
// stands, the board's size, the pointer's state and cursor, the view, and
// what became of the board's drawing and settings. The engine's own
// follow-ups of each stay here.
class TEngineWindowFace {
 public:
  explicit TEngineWindowFace(TTmExeDM& engine) : Engine(engine) {}
  TEngineWindowFace(const TEngineWindowFace&) = delete;
  TEngineWindowFace& operator=(const TEngineWindowFace&) = delete;

  // Where the window stands on the desktop (empty: not placed yet), and its
  // mode.
  void SetWindowRect(const TConfigRect& rect);
  void SetWindowMode(std::int32_t mode);
  // The board's size as the configuration keeps it.
  void SetBoardSize(std::int32_t width, std::int32_t height);
  // What the press under way has started.
  void SetPointerMode(TPointerMode mode);
  // Whether the pointer rests on a part that takes a press.
  void SetHover(bool onPart);
  // The cursor resource the window shows ("" the default arrow).
  void SetCursor(const std::string& cursor);
  // The part of the board image the window shows.
  void SetViewRect(const TRect& view);
  // A view the window's next idle pass shows; the board repaints whole.
  void MoveViewLater(const TRect& view);
  // The part under the pointer takes the press at a window point.
  void PressOnPart(TPointD point, const TObjRef& part);
  // The press went far enough to count as a drag.
  void MarkPressMoved();
  // The pen slot the stylus's eraser end goes back to.
  void KeepPenSlot();
  // The main window's automatic page show runs or stops.
  void SetAutoPageShow(bool on);
  // The board's drawing, or its settings, were written where they belong.
  void DrawingSaved();
  void SettingsSaved();
  // The run engine changed the drawing in rect (plane pixels).
  void DrawingChangedAt(const TRect& rect);
  // The current page's drawing goes into the board now.
  void WriteDrawingBack();
  // The hint level the window shows.
  void SetHintLevel(std::int32_t level);
  // No window mode or page background is chosen.
  void ClearChosenModes();
  // The table editor's size, kept for its next use.
  void KeepTableEditorSize(std::int32_t width, std::int32_t height);
  // A new text part goes where the pointer is.
  void PlaceTextAtPointer();
  // The rectangle the size dialog returned.
  void SetSizeDialogRect(const TRect& rect);
  // The text editor closed; the part it made last is forgotten.
  void EndTextEditing();
  void ForgetNewTextPart();
  // The part the last page turn carried stays where it is.
  void ForgetCarriedPart();
  // Renderings leave out the desktop and the drawing layer (the engine draws
  // a page itself); answers the setting before.
  bool SetOffscreenRender(bool on);
  // The window lets go of the board.
  void DetachBoard();
  // After a failure: no paint is under way any more.
  void EndPaints();

 private:
  TTmExeDM& Engine;
};
