#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TObj;

// The state of one child on one page of its parent.
struct TObjPageState {
  TObj* Child = nullptr;
  std::int16_t Alpha = 255;
  // The child's TargetPage when the parent last applied this page; -1 none.
  std::int16_t TargetPage = -1;
  double X = 0;
  double Y = 0;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double Angle = 0;
  double PagePos = 0;
};

// The records of one page in stacking order (first drawn first). Records keep
// their address while the list changes around them.
using TStateList = std::vector<std::unique_ptr<TObjPageState>>;

// The part's state on page p of its parent (a page the parent has), appended
// when it has none.
TObjPageState& StateOnParentPage(TObj* part, int p);
// The state takes the part's own placement: opacity, angle, local scales,
// position and page position.
void TakePlacement(TObjPageState& state, const TObj* part);
