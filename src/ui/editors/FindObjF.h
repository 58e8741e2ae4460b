#pragma once

#include "ui/panels/Panel.h"

// The part search window. One for the whole process (FindObjF()).
class TFindObjF : public TPanel {
 public:
  bool Visible = false;
};

TFindObjF& FindObjF();
// Shown, or hidden when it shows and the menu asked.
void ToggleFindWindow(bool fromMenu);
