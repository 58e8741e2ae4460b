#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "core/ZeroedBuffer.h"

// The one-step snapshot of the current page's drawing.
struct TSnapshotState {
  // Copy of the drawing for the one-step restore, (h + 2) x w + 4 bytes.
  TZeroedBuffer DrawSnapshot;
  std::int32_t SnapshotWidth = 0;
  std::int32_t SnapshotHeight = 0;
  // Bit 0: DrawSnapshot holds a restorable copy.
  std::uint8_t SnapshotValid = 0;
  // Part of the drawing changed since the last snapshot (plane pixels).
  TRect SnapshotDirtyRect;
};
