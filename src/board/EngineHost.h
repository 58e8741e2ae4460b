#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/CommandValue.h"
#include "board/ShownPartItem.h"
#include "core/Geometry.h"
#include "core/Rect.h"
#include "model/HitZone.h"
#include "script/CommandCode.h"

class TImg;
class TObj;

// What the engine needs of the window that shows its board: how the window
// maps client pixels to the board, the state the window is in, and its
// services (repaint, presentation, hit tests, the command queue). The main
// window implements it and registers it at start-up; until one is registered
// (and in the engine's own tests) a neutral host stands in: a board in editor
// mode shown in no window, at scale 1 with origin 0, where repaints,
// presentations and commands go nowhere.
class TEngineHost {
 public:
  virtual ~TEngineHost() = default;

  // ---- The window's state ----

  virtual bool EditorMode() const { return true; }
  virtual bool PlayOnly() const { return false; }
  // The file-list board runs.
  virtual bool ListBoardMode() const { return false; }
  virtual bool TransparentBoard() const { return false; }
  // The last window mode applied (-1 before the first, 2 borderless full
  // screen).
  virtual std::int32_t WindowMode() const { return -1; }
  virtual bool ZoomActive() const { return false; }
  // The client area's size.
  virtual std::int32_t ClientW() const { return 1; }
  virtual std::int32_t ClientH() const { return 1; }
  // Mouse buttons held down, as the window's pointer handlers track them.
  virtual std::uint8_t ButtonsDown() const { return 0; }
  // The part whose page is shown; none when the window shows no board.
  virtual TObj* ShownBoard() const { return nullptr; }
  // The board camera shown behind camera pages, or none.
  virtual TObj* BoardCameraPart() const { return nullptr; }
  // Client pixels to board units: ((x + BoardOriginX) / BoardScaleX,
  // -(y + BoardOriginY) / BoardScaleY).
  virtual double BoardScaleX() const { return 1; }
  virtual double BoardScaleY() const { return 1; }
  virtual std::int32_t BoardOriginX() const { return 0; }
  virtual std::int32_t BoardOriginY() const { return 0; }
  // A client pixel's place on the screen.
  virtual TIntPoint ClientToScreen(std::int32_t x, std::int32_t y) const { return {x, y}; }
  // Tool parts, painted by the engine over the board.
  virtual const std::vector<TShownPartItem>& ToolPartList() const;
  // The area the board may use (client pixels).
  virtual TRect GetUsableClientRect() { return {}; }
  // The user's data folder.
  virtual std::string DataFolder() const { return {}; }
  // The settings file (".tms") in use.
  virtual std::string SettingsPath() const { return {}; }
  virtual void SetSettingsPath(const std::string& path) {}

  // ---- The window's services ----

  // The next run-loop tick repaints and runs the pending work.
  virtual void SetPending() {}
  // The board shows its changed parts at once, from inside a modal dialog
  // that changes them live while the command that opened it (and the
  // run-loop tick that runs the commands) is still on the stack. Only the
  // repaint runs: no queued command, no step of the run loop.
  virtual void RepaintNow() {}
  // Shows a painted area of the board (the image's bounds, client pixels).
  virtual void PaintBoardImage(const TImg& image, const TRect& rect) {}
  // Queues a command for the idle pass of the main loop.
  virtual void PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) {}
  // Rebuilds the current page of the file-list board.
  virtual void RebuildListPage() {}
  // The configuration's switches reach the window: statement errors shown
  // or not, paging by the Space key, the hint level.
  virtual void TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, int hintMode) {}
  // Clears the window's stylus mark (the tool changed).
  virtual void ResetStylusMark() {}
  // The topmost part under a board point (client point plus the board origin)
  // and the zone of it there (0 none).
  virtual TObj* HitTestParts(double x, double y, THitZone& zone);
  // The topmost visible part whose box holds the point (a text or a table
  // only, with the flag).
  virtual TObj* HitTestVisibleParts(double x, double y, bool textOrTableOnly) { return nullptr; }

  // ---- What the menu, the keys, typing and the quick buttons ask of the window ----

  // Milliseconds of day of the window's last press and release.
  virtual int PressTime() const { return 0; }
  virtual int ReleaseTime() const { return 0; }
  // A press moves the window itself.
  virtual bool WindowDragging() const { return false; }
  // The pointer went 32 pixels from the window's last press with a button down.
  virtual bool Dragged() const { return false; }
  // The pointer's client position when it lies over the board's window.
  virtual bool PointerOverWindow(std::int32_t& x, std::int32_t& y) const { return false; }
  // The board runs from a packaged program of its own.
  virtual bool RunTimeExe() const { return false; }
  // The window is closing.
  virtual bool Closing() const { return false; }
  // The window has no frame (full screen).
  virtual bool Borderless() const { return false; }
  virtual int HintLevel() const { return 0; }
  virtual void SetHintLevel(int level) {}
  // Opens the help and the hint window.
  virtual void ShowHelp() {}
  // The menus' full-screen toggle.
  virtual void FullScreenMItemClick() {}
  virtual void PrintMItemClick() {}
  // The part information window, for the part; shown when hidden, hidden
  // when shown.
  virtual bool PartInfoVisible() const { return false; }
  virtual void TogglePartInfoWindow(TObj* part) {}
  // The part search window: a call from the menu hides it when it shows.
  virtual bool FindWindowVisible() const { return false; }
  virtual void ToggleFindWindow(bool fromMenu) {}
  // The pointer-move handling runs again at the pointer's position.
  virtual void RefreshPointer(std::uint16_t shift) {}
  // A visible window that is not active takes the focus.
  virtual void ActivateWindow() {}
  // Whether empty board pixels catch the pointer on a see-through board.
  virtual void SetCatchEmptyArea(bool on) {}
  // The two options parts are drawn into the board with (see-through
  // background colour, see-through outside) are cleared.
  virtual void ClearTransparencyOptions() {}
  // An action of the edit panel on one part (24 input on, 25 off).
  virtual void ApplyEditPanelAction(TObj* part, int action) {}
  // Places part into target at the window's drop point with the placement
  // code; answers the part placed, or none.
  virtual TObj* InsertObjects(TObj* part, TObj* target, int placement) { return nullptr; }
  // The parts of the shown board changed.
  virtual void SetPartsChanged() {}
  virtual void EndAutoPageShow() {}
  // Runs the commands waiting in the window's queue.
  virtual void RunPendingCommands() {}
};

// The host registered for the engine; registering none puts the neutral one
// back. A host unregisters itself before it goes.
void SetEngineHost(TEngineHost* host);
// The registered host, or the neutral one.
TEngineHost& EngineHost();
