#include "app/MainFormLaunchHost.h"

#include "app/MainForRun.h"

bool TMainFormLaunchHost::ListBoardMode() const { return MainForRunF && MainForRunF->ListBoardMode; }

void TMainFormLaunchHost::OpenListTarget(TObj* part, const std::string& target) {
  if (MainForRunF) MainForRunF->OpenListTarget(part, target);
}
