#pragma once

#include <string>

class TObj;

// What executable parts need from the main window to open their targets.
// The main window registers its host at start-up; until then (and in this
// layer's tests) a neutral host stands in: no file-list board is shown.
class TLaunchHost {
 public:
  virtual ~TLaunchHost() = default;

  // The main window shows the file-list board.
  virtual bool ListBoardMode() const { return false; }
  // On the file-list board, the part asks for a target the program opens
  // itself ("?" or a ".jpeg" board): the main window opens it in this window.
  virtual void OpenListTarget(TObj* part, const std::string& target) {}
};

TLaunchHost& LaunchHost();
// Registers host (none puts the neutral one back).
void SetLaunchHost(TLaunchHost* host);
