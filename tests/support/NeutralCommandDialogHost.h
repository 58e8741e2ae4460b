#pragma once

// A main window for the command dialog's host that has no document, no
// presentation and no monitors, and lets every request go: tests override
// the one or two answers they look at.

#include <string>
#include <vector>

#include "ui/panels/CommandDialogHost.h"

class TNeutralCommandDialogHost : public TCommandDialogHost {
 public:
  std::string DocumentPath() const override { return {}; }
  bool StayOnTop() const override { return false; }
  bool PresentationRunning() const override { return false; }
  void PostCommandText(TCommandCode, const std::string&) override {}
  void SetPresentationFile(const std::string&) override {}
  std::vector<TRect> MonitorBounds() const override { return {}; }
  void BoardResized() override {}
  void OpenInNewInstance(const std::string&) override {}
  void AddFiles(const std::vector<std::string>&) override {}
  void ApplyStylusSettings(bool) override {}
  void SaveSeparateBoard(TObj*) override {}
};
