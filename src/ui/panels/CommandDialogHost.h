#pragma once

#include <string>
#include <vector>

#include "core/Rect.h"
#include "script/CommandCode.h"

class TObj;

// What the command dialog and the button runner ask of the main window that
// the engine's faces do not offer. The program's main window registers
// itself; while none is registered, the absent window answers: no document,
// nothing opened.
class TCommandDialogHost {
 public:
  virtual ~TCommandDialogHost() = default;
  // The document the window shows ("" for a board without a file).
  virtual std::string DocumentPath() const = 0;
  // The window is framed and kept in front of other windows.
  virtual bool StayOnTop() const = 0;
  // A presentation runs as the backdrop of the board.
  virtual bool PresentationRunning() const = 0;
  // Queues a command that carries a text.
  virtual void PostCommandText(TCommandCode code, const std::string& text) = 0;
  // The presentation a file background shows.
  virtual void SetPresentationFile(const std::string& path) = 0;
  // The monitors' whole rectangles, the first the main one.
  virtual std::vector<TRect> MonitorBounds() const = 0;
  // The board took a new size: the window fits it.
  virtual void BoardResized() = 0;
  // Opens the file in another instance of the program.
  virtual void OpenInNewInstance(const std::string& path) = 0;
  // Adds the files to the board as a drop of them would.
  virtual void AddFiles(const std::vector<std::string>& paths) = 0;
  // The settings changed whether pen and touch input is taken: the tablet
  // module follows.
  virtual void ApplyStylusSettings(bool useStylus) = 0;
  // The save-as of a board made apart from the one shown (a range of its
  // pages); the caller keeps and frees it.
  virtual void SaveSeparateBoard(TObj* board) = 0;
};

void SetCommandDialogHost(TCommandDialogHost* host);
TCommandDialogHost& CommandDialogHost();
