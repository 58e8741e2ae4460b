#pragma once

#include "ui/panels/CommandDialogHost.h"

// The command dialog's and the button runner's requests as the main window
// (`MainForRunF`) answers them.
class TMainFormCommandDialogHost final : public TCommandDialogHost {
 public:
  std::string DocumentPath() const override;
  bool StayOnTop() const override;
  bool PresentationRunning() const override;
  void PostCommandText(TCommandCode code, const std::string& text) override;
  void SetPresentationFile(const std::string& path) override;
  std::vector<TRect> MonitorBounds() const override;
  void BoardResized() override;
  void OpenInNewInstance(const std::string& path) override;
  void AddFiles(const std::vector<std::string>& paths) override;
  void ApplyStylusSettings(bool useStylus) override;
  void SaveSeparateBoard(TObj* board) override;
};
