#pragma once

#include "ui/camera/StillCameraLink.h"

// A camera still offered by the main window (`MainForRunF`) for inserting,
// at the middle of its client area.
class TMainFormStillHost final : public TStillInsertHost {
 public:
  void InsertStill(TObj* part) override;
};
