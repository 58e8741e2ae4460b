#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/CommandValue.h"
#include "board/ShownPartItem.h"
#include "core/BoardViewport.h"
#include "core/Geometry.h"
#include "core/Rect.h"
#include "model/HitZone.h"
#include "script/CommandCode.h"

class TImg;
class TObj;

// What the engine needs of the window that shows its board, one small face
// per kind of caller: presenting and repainting, the board-to-window mapping,
// the hit tests, the command queue, the window's state, its pointer, its
// settings and its window and menu actions. Every operation is pure, so that
// a window that forgets one does not compile. The main window implements all
// of them at once (`TEngineHost`) and registers itself at start-up.

// Presenting and repainting the board the window shows.
class TBoardPresenter {
 public:
  virtual ~TBoardPresenter() = default;
  // The part whose page is shown; none when the window shows no board.
  virtual TObj* ShownBoard() const = 0;
  // The board camera shown behind camera pages, or none.
  virtual TObj* BoardCameraPart() const = 0;
  // Tool parts, painted by the engine over the board.
  virtual const std::vector<TShownPartItem>& ToolPartList() const = 0;
  // The next run-loop tick repaints and runs the pending work.
  virtual void SetPending() = 0;
  // The board shows its changed parts at once, from inside a modal dialog
  // that changes them live while the command that opened it (and the
  // run-loop tick that runs the commands) is still on the stack. Only the
  // repaint runs: no queued command, no step of the run loop.
  virtual void RepaintNow() = 0;
  // Shows a painted area of the board (the image's bounds, client pixels).
  virtual void PaintBoardImage(const TImg& image, const TRect& rect) = 0;
  // The picture the window shows, when area (client pixels) is all of it and
  // the engine may paint the area straight into it instead of into a picture
  // of its own, then showing it with PaintBoardImage; none otherwise. The
  // engine writes every pixel of it.
  virtual TImg* BoardPictureFor(const TRect& area) = 0;
  // Rebuilds the current page of the file-list board.
  virtual void RebuildListPage() = 0;
  // The parts of the shown board changed.
  virtual void SetPartsChanged() = 0;
};

// How the window maps its client pixels to the board.
class TBoardWindowMapping {
 public:
  virtual ~TBoardWindowMapping() = default;
  // The board's area in the window, the zoom and the mapping, as the window
  // keeps them now.
  virtual const TBoardViewport& Viewport() const = 0;
  // The area the board may use (client pixels).
  virtual TRect GetUsableClientRect() = 0;
  // A client pixel's place on the screen.
  virtual TIntPoint ClientToScreen(std::int32_t x, std::int32_t y) const = 0;
};

// The parts under a point of the shown board.
class TPartHitTest {
 public:
  virtual ~TPartHitTest() = default;
  // The topmost part under a board point (client point plus the board origin)
  // and the zone of it there (0 none).
  virtual TObj* HitTestParts(double x, double y, THitZone& zone) = 0;
  // The topmost visible part whose box holds the point (a text or a table
  // only, with the flag).
  virtual TObj* HitTestVisibleParts(double x, double y, bool textOrTableOnly) = 0;
};

// The window's command queue.
class TEngineCommandQueue {
 public:
  virtual ~TEngineCommandQueue() = default;
  // Queues a command for the idle pass of the main loop.
  virtual void PostCommand(TCommandValue data, TCommandValue argument, TCommandCode code) = 0;
  // Runs the commands waiting in the queue.
  virtual void RunPendingCommands() = 0;
};

// The state the window is in.
class TWindowState {
 public:
  virtual ~TWindowState() = default;
  virtual bool EditorMode() const = 0;
  virtual bool PlayOnly() const = 0;
  // The file-list board runs.
  virtual bool ListBoardMode() const = 0;
  virtual bool TransparentBoard() const = 0;
  // The last window mode applied (-1 before the first, 2 borderless full
  // screen).
  virtual std::int32_t WindowMode() const = 0;
  // The board runs from a packaged program of its own.
  virtual bool RunTimeExe() const = 0;
  // The window is closing.
  virtual bool Closing() const = 0;
  // The window has no frame (full screen).
  virtual bool Borderless() const = 0;
};

// The pointer as the window's own handlers track it.
class TWindowPointer {
 public:
  virtual ~TWindowPointer() = default;
  // Mouse buttons held down.
  virtual std::uint8_t ButtonsDown() const = 0;
  // Milliseconds of day of the window's last press and release.
  virtual int PressTime() const = 0;
  virtual int ReleaseTime() const = 0;
  // A press moves the window itself.
  virtual bool WindowDragging() const = 0;
  // The pointer went 32 pixels from the window's last press with a button down.
  virtual bool Dragged() const = 0;
  // The pointer's client position when it lies over the board's window.
  virtual bool PointerOverWindow(std::int32_t& x, std::int32_t& y) const = 0;
};

// What the window keeps for the user: folders, the settings file, the hint
// level and the configuration's switches.
class TWindowSettings {
 public:
  virtual ~TWindowSettings() = default;
  // The user's data folder.
  virtual std::string DataFolder() const = 0;
  // The settings file (".tms") in use.
  virtual std::string SettingsPath() const = 0;
  virtual void SetSettingsPath(const std::string& path) = 0;
  virtual int HintLevel() const = 0;
  virtual void SetHintLevel(int level) = 0;
  // The configuration's switches reach the window: statement errors shown
  // or not, paging by the Space key, the hint level.
  virtual void TakeBoardSwitches(bool hideRunErrors, bool showCalcErrors, bool noSpaceKeyPaging, int hintMode) = 0;
  // The font height of the hint, part information and message windows.
  virtual void SetEditorFontSize(int size) = 0;
};

// What the menu, the keys, typing and the quick buttons ask the window to do.
class TWindowActions {
 public:
  virtual ~TWindowActions() = default;
  // Opens the help and the hint window.
  virtual void ShowHelp() = 0;
  // The menus' full-screen toggle.
  virtual void FullScreenMItemClick() = 0;
  virtual void PrintMItemClick() = 0;
  // The part information window, for the part; shown when hidden, hidden
  // when shown.
  virtual bool PartInfoVisible() const = 0;
  virtual void TogglePartInfoWindow(TObj* part) = 0;
  // The part search window: a call from the menu hides it when it shows.
  virtual bool FindWindowVisible() const = 0;
  virtual void ToggleFindWindow(bool fromMenu) = 0;
  // The pointer-move handling runs again at the pointer's position.
  virtual void RefreshPointer(std::uint16_t shift) = 0;
  // A visible window that is not active takes the focus.
  virtual void ActivateWindow() = 0;
  // Whether empty board pixels catch the pointer on a see-through board.
  virtual void SetCatchEmptyArea(bool on) = 0;
  // The two options parts are drawn into the board with (see-through
  // background colour, see-through outside) are cleared.
  virtual void ClearTransparencyOptions() = 0;
  // An action of the edit panel on one part (24 input on, 25 off).
  virtual void ApplyEditPanelAction(TObj* part, int action) = 0;
  // Places part into target at the window's drop point with the placement
  // code; answers the part placed, or none.
  virtual TObj* InsertObjects(TObj* part, TObj* target, int placement) = 0;
  virtual void EndAutoPageShow() = 0;
  // Clears the window's stylus mark (the tool changed).
  virtual void ResetStylusMark() = 0;
};

// Every face at once: what a window registers for the engine.
class TEngineHost : public TBoardPresenter,
                    public TBoardWindowMapping,
                    public TPartHitTest,
                    public TEngineCommandQueue,
                    public TWindowState,
                    public TWindowPointer,
                    public TWindowSettings,
                    public TWindowActions {};

// The host registered for the engine; registering none goes back to a board
// in editor mode shown in no window (fuzz targets, benchmarks, the program's
// last moments after its window went). A host unregisters itself before it
// goes.
void SetEngineHost(TEngineHost* host);
// The registered host, or the one of no window.
TEngineHost& EngineHost();

// Each face of the registered host.
TBoardPresenter& BoardPresenter();
TBoardWindowMapping& BoardWindowMapping();
TPartHitTest& PartHitTest();
TEngineCommandQueue& EngineCommandQueue();
TWindowState& WindowState();
TWindowPointer& WindowPointer();
TWindowSettings& WindowSettings();
TWindowActions& WindowActions();
