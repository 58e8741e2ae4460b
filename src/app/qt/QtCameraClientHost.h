#pragma once

#include <string>

#include "media/camera/CaptureImageF.h"

class QWidget;

// The camera client's view of the program: the main window's visibility
// and camera servers started as detached copies of the executable.
class TQtCameraClientHost : public TCameraClientHost {
 public:
  TQtCameraClientHost(QWidget& window, std::string executable);
  bool MainWindowShown() override;
  std::uint32_t StartCameraServer(const std::string& startSwitch) override;

 private:
  QWidget& Window;
  std::string Executable;
};
