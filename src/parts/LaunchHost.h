#pragma once

#include <string>

class TObj;

// What executable parts need from the main window to open their targets.
// The main window registers its host at start-up; until then (and in this
// layer's tests) the parts run as in no window: no file-list board is shown.
class TLaunchHost {
 public:
  virtual ~TLaunchHost() = default;

  // The main window shows the file-list board.
  virtual bool ListBoardMode() const = 0;
  // On the file-list board, the part asks for a target the program opens
  // itself ("?" or a ".jpeg" board): the main window opens it in this window.
  virtual void OpenListTarget(TObj* part, const std::string& target) = 0;
};

TLaunchHost& LaunchHost();
// Registers host (none goes back to no main window).
void SetLaunchHost(TLaunchHost* host);
