#pragma once

#include <string>

#include "app/HintText.h"
#include "core/Geometry.h"
#include "core/Rect.h"

class TWindowHints;

// The application's pop-up hint: it filters hints by the hint level, wraps
// them at 320 pixels and places them below the cursor. Its view paints the
// lines of the hint last laid out.
class TMyHintWindow {
 public:
  explicit TMyHintWindow(TWindowHints& hints) : Hints(hints) {}

  // The hint's rectangle on the screen (the cursor's screen pixels), empty
  // when the hint is not to show.
  TRect CalcHintRect(int maxWidth, const std::string& hint);

  // What may close a shown hint: true closes it.
  enum class TMessage { MouseMove, ButtonDown, KeyDown, Other };
  bool IsHintMsg(TMessage message);

  // The hint is being painted: it records the cursor it shows for.
  void Paint();

  // Where the hint was laid out for; far away after a reset.
  static constexpr TIntPoint kNoPos{-10000, -10000};
  TIntPoint HintPos = kNoPos;
  std::string HintText;
  // The lines of the hint last laid out.
  THintLines Layout;

 private:
  void Reset();
  TWindowHints& Hints;
};
