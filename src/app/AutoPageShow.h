#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/MainFeature.h"
#include "app/PointerInput.h"

// The automatic page show: the pages turn by themselves (or by the mouse
// buttons) until a page button, the command dialog or the page list ends it.
class TAutoPageShow : private TMainFeature {
 public:
  // Registers the show's command (73).
  explicit TAutoPageShow(TMainForRunF& main);

  // The show from the engine's slide-show setting; ending it gives each page
  // back its own time (by page id) and the tool bar its display setting.
  void BeginAutoPageShow();
  void EndAutoPageShow();
  bool Running() const { return On; }
  // A release on the board while the show runs: the arrow's left button
  // turns to the next page, its right button back; the right button of
  // another tool brings the arrow back.
  void AutoPageShowRelease(TMouseButton button);

 private:
  bool On = false;
  std::vector<std::pair<std::int32_t, std::int32_t>> SavedShowPageTimes;
  std::int32_t SavedShowToolDisplay = 0;
};
