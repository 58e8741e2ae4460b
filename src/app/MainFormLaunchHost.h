#pragma once

#include "parts/LaunchHost.h"

// Executable parts' launches as the main window (`MainForRunF`) answers them.
class TMainFormLaunchHost final : public TLaunchHost {
 public:
  bool ListBoardMode() const override;
  void OpenListTarget(TObj* part, const std::string& target) override;
};
