#pragma once

#include "script/PrintF.h"

// The message window's view as the test sets it: hidden until shown, and
// counting how often it was shown.
class TRecordingPrintFView : public TPrintFView {
 public:
  bool IsVisible() const override { return Visible; }
  void ShowWindow(bool) override {
    Visible = true;
    ++Shown;
  }
  bool MouseButtonHeld() const override { return Held; }
  void Changed() override {}

  bool Visible = false;
  bool Held = false;
  int Shown = 0;
};
