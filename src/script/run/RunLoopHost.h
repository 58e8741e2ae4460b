#pragma once

class TObj;

// What the run engine's main loop needs from the main window and the board
// engine above it. The program registers its host at start-up; until then
// (and in the run engine's own tests) a neutral host stands in.
class TRunLoopHost {
 public:
  virtual ~TRunLoopHost() = default;

  // The engine is inside a paint or a presentation: the tick waits.
  virtual bool EnginePainting() const { return false; }
  // The watchdog releases a paint hold that was never given back.
  virtual void ReleasePaintHold() {}
  // The run ended with its board: the board ends or the next one starts.
  virtual void EndBoardSession() {}
  // After a failed tick: the pointer, keys and holds of the main window start afresh.
  virtual void ResetInputState() {}
  // The main window takes up the work that changes left pending.
  virtual void RunPendingWork() {}
  // Whether changes left work pending for RunPendingWork.
  virtual bool PendingWork() const { return false; }
  // A statement ended the program.
  virtual void CloseMainWindow() {}
  // The running board turned from pageLeft to its current page: the board
  // engine carries the selected part along, shows the new page's drawing and
  // its page number.
  virtual void CarrySelectedPartToPage(TObj* board, int pageLeft) {}
  // The window title follows pages, selection, pause and speed.
  virtual void UpdateCaption() {}
  // The board's page number shows green while the board moves by itself.
  virtual void SetPageNumberHighlight(bool on) {}
  // The main window is closing: a pause then leaves sound and MIDI alone.
  virtual bool Closing() const { return false; }
  // A character typed while the board is edited goes onto the board: into
  // the part when it is a text part, else into a new text part.
  virtual void TypeCharOnBoard(TObj* part, char32_t character) {}
};

// The registered host, or the neutral one; registering none puts it back.
TRunLoopHost& RunLoopHost();
void SetRunLoopHost(TRunLoopHost* host);
