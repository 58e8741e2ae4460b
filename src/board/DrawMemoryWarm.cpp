// The memory a stroke writes, brought in before the stroke: a fresh page's
// planes, the snapshot and the stroke trace start as mappings nobody has
// touched (so that showing a board costs no clearing), and the pen would
// otherwise fault their pages in one by one as it first crosses them.

#include "board/TmDrawDataCache.h"
#include "board/TmExeDM.h"

bool TTmExeDM::DrawingMemoryCold() const {
  const TTmDrawDataCache* entry = CurrentDrawDataCache;
  return (entry && !entry->PlaneWarmed()) || !DrawSnapshot.Warmed() || !StrokeTrace.Warmed();
}

bool TTmExeDM::WarmDrawingMemory(std::chrono::steady_clock::time_point deadline) {
  // The planes first: the ink lands there before the snapshot and the trace
  // are read. Each buffer warms at least a page once begun, so the next one
  // waits for the next call when the time is up.
  TTmDrawDataCache* entry = CurrentDrawDataCache;
  if (entry && !entry->PlaneWarmed() && (entry->WarmPlane(deadline) || std::chrono::steady_clock::now() >= deadline))
    return DrawingMemoryCold();
  if (!DrawSnapshot.Warmed() && (DrawSnapshot.Warm(deadline) || std::chrono::steady_clock::now() >= deadline))
    return DrawingMemoryCold();
  return StrokeTrace.Warm(deadline);
}
