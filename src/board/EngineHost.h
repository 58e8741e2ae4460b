#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/CommandValue.h"
#include "board/ShownPartItem.h"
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
};

// The host registered for the engine; registering none puts the neutral one
// back. A host unregisters itself before it goes.
void SetEngineHost(TEngineHost* host);
// The registered host, or the neutral one.
TEngineHost& EngineHost();
