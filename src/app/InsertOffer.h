#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "model/ObjRef.h"

// A part on its way into the board (dropped, pasted, opened or offered in the
// edit panel) and where it goes: the part it goes into, the client point,
// the placement code the panel chose and the transparency it asked for.
// The drops, the edit panel and the engine's insertions share it.
struct TInsertOffer {
  TObjRef Part;
  TObjRef Target;
  TIntPoint Point;
  std::int32_t Placement = 0;
  std::int32_t Flags = 0;
};
