#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BoardViewport.h"
#include "core/Rect.h"
#include "model/HitZone.h"

class TObj;
struct TPointerState;

// A page's drawing layer as the run engine writes into it: one byte a pixel
// (alpha level in bits 6-7, blue, green and red levels in bits 4-5, 2-3 and
// 0-1), and the changed plane of the same size (bit 0: the pixel changed).
struct TLayerAccess {
  std::uint8_t* Colour = nullptr;
  std::uint8_t* Changed = nullptr;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// What the run engine needs from the main window and the board engine above
// it, one small face per kind of caller. Every operation is pure, so that a
// program host that forgets one does not compile. The program implements all
// of them at once (`TRunLoopHost`) and registers it at start-up.

// The main loop's work beside the run: the engine's paint hold, the pending
// work of the main window, and the end of a board and of the program.
class TRunLoopWork {
 public:
  virtual ~TRunLoopWork() = default;
  // The engine is inside a paint or a presentation: the tick waits.
  virtual bool EnginePainting() const = 0;
  // The watchdog releases a paint hold that was never given back.
  virtual void ReleasePaintHold() = 0;
  // The run ended with its board: the board ends or the next one starts.
  virtual void EndBoardSession() = 0;
  // After a failed tick: the pointer, keys and holds of the main window start afresh.
  virtual void ResetInputState() = 0;
  // The main window takes up the work that changes left pending.
  virtual void RunPendingWork() = 0;
  // Whether changes left work pending for RunPendingWork.
  virtual bool PendingWork() const = 0;
  // A statement ended the program.
  virtual void CloseMainWindow() = 0;
  // The main window is closing: a pause then leaves sound and MIDI alone.
  virtual bool Closing() const = 0;
};

// What the window shows of the running board's page.
class TRunPagePresenter {
 public:
  virtual ~TRunPagePresenter() = default;
  // The running board turned from pageLeft to its current page: the board
  // engine carries the selected part along, shows the new page's drawing and
  // its page number.
  virtual void CarrySelectedPartToPage(TObj* board, int pageLeft) = 0;
  // The window title follows pages, selection, pause and speed.
  virtual void UpdateCaption() = 0;
  // The board's page number shows green while the board moves by itself.
  virtual void SetPageNumberHighlight(bool on) = 0;
};

// Typing onto the board while it runs.
class TRunBoardTyping {
 public:
  virtual ~TRunBoardTyping() = default;
  // A character typed while the board is edited goes onto the board: into
  // the part when it is a text part, else into a new text part.
  virtual void TypeCharOnBoard(TObj* part, char32_t character) = 0;
  // A statement names a child of the part that it does not have: the main
  // window makes a text part of that name under it once the compile is over.
  virtual void AddNamedTextPart(TObj* parent, const std::string& name) = 0;
  // The on-screen keyboard for the part's selected cell: code -1 the numeric
  // keypad, -2 the kana keyboard.
  virtual void DrawSoftKeyboard(TObj* part, int code) = 0;
};

// The pointer as the main window tracks it.
class TRunPointerSource {
 public:
  virtual ~TRunPointerSource() = default;
  // The states of the pen and touch contacts the main window keeps; none
  // without a main window.
  virtual std::vector<std::unique_ptr<TPointerState>>* PenStates() = 0;
  // The main window's clocks (milliseconds of the day) of the last press and
  // release of the pointer.
  virtual int PressTime() const = 0;
  virtual int ReleaseTime() const = 0;
  // The main window holds the left button.
  virtual bool LeftButtonHeld() const = 0;
  // Two fingers on a part or the board pinch and turn.
  virtual bool TwoFingerGestures() const = 0;
  // The grid dragged parts snap to, in pixels; 0 while the grid is off.
  virtual int GridSize() const = 0;
};

// The parts under a point of the board image.
class TRunPartFinder {
 public:
  virtual ~TRunPartFinder() = default;
  // The part under a board-image point (moving: a part to look through).
  virtual TObj* HitTestParts(double x, double y, THitZone& zone, TObj* moving) = 0;
  // The part that can take the dragged part at the board-image point.
  virtual TObj* FindDropTargetPart(TObj* part, double x, double y) = 0;
};

// The cursor the window shows for the pointer.
class TRunPointerCursor {
 public:
  virtual ~TRunPointerCursor() = default;
  // The cursor the engine chose for the pointer (a cursor id of
  // core/CursorIds.h, or a desktop cursor), and the resize cursor for a
  // handle of a part (mode -1 resizing, -2 turning, >= 0 a drag mode).
  virtual void SetPointerCursor(int cursor) = 0;
  virtual int ChooseSizeCursor(const TObj* part, const TObj* frame, THitZone zone, int mode) const = 0;
  // The board's own cursor stands for the default one.
  virtual bool OwnCursorSwitch() const = 0;
};

// The view of the board: how board units map to the board image, and the
// zoom.
class TRunView {
 public:
  virtual ~TRunView() = default;
  // The window's mapping: board-image pixels per board unit (its scales)
  // and the board-image pixel of the window's top-left corner (its origin).
  virtual const TBoardViewport& Viewport() const = 0;
  // The view: the zoom factor (factor -1 asks it), keeping board point
  // (dx, dy), units from the board's centre, under board-image point (x, y).
  virtual double ZoomToFactor(double factor, std::int32_t x, std::int32_t y, double dx, double dy) = 0;
  virtual TRect ViewRect() const = 0;
  // The view changed outside the engine's own zoom: zoom state, tool buttons
  // and the board's picture follow.
  virtual void ViewChanged() = 0;
  // A pending page turn by swipe (gesture 102).
  virtual void PostPendingGesture(bool forced) = 0;
};

// What the keys of the running board ask of the window.
class TRunKeyActions {
 public:
  virtual ~TRunKeyActions() = default;
  // The board is edited (not only played): zoom keys and the last-page command.
  virtual bool EditorMode() const = 0;
  virtual bool PlayOnly() const = 0;
  // The zoom menu items: 0 100 %, 1 in, 2 out.
  virtual void ZoomKey(int which) = 0;
  // A page key past the last page of the edited board.
  virtual void PostLastPageCommand() = 0;
};

// The shown page's drawing layer, as statements draw into it.
class TRunPageLayer {
 public:
  virtual ~TRunPageLayer() = default;
  // A statement line from pixel (x0, y0) to (x1, y1) of the layer's doubled
  // grid, with the layer byte ink (below 0 erases) and the pen width.
  virtual void DrawLineOnPage(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t ink,
                              std::int32_t width) = 0;
  // Half the doubled grid of lines: the layer's width and height.
  virtual void LayerHalfSize(std::int32_t& width, std::int32_t& height) const = 0;
  // The current page's layer (during offline stepping the page's stored
  // drawing), empty when there is none.
  virtual TLayerAccess PageLayer() = 0;
  // The layer changed inside rect (layer pixels): the board repaints there.
  virtual void LayerChanged(const TRect& rect) = 0;
  // The shown page's drawing is drawn again from what is stored.
  virtual void RedrawPageDrawing() = 0;
};

// Every face at once: what the program registers for the run engine.
class TRunLoopHost : public TRunLoopWork,
                     public TRunPagePresenter,
                     public TRunBoardTyping,
                     public TRunPointerSource,
                     public TRunPartFinder,
                     public TRunPointerCursor,
                     public TRunView,
                     public TRunKeyActions,
                     public TRunPageLayer {};

// The registered host, or the one of no window (the run engine's own tests,
// fuzz targets, benchmarks, the program's last moments); registering none
// goes back to it.
TRunLoopHost& RunLoopHost();
void SetRunLoopHost(TRunLoopHost* host);

// Each face of the registered host.
TRunLoopWork& RunLoopWork();
TRunPagePresenter& RunPagePresenter();
TRunBoardTyping& RunBoardTyping();
TRunPointerSource& RunPointerSource();
TRunPartFinder& RunPartFinder();
TRunPointerCursor& RunPointerCursor();
TRunView& RunView();
TRunKeyActions& RunKeyActions();
TRunPageLayer& RunPageLayer();
