#pragma once

#include <string>
#include <vector>

class TObj;

// Type data of image parts (kinds 1 and 8): one frame per page, stored in the part's streams.
class TImageObjData {
 public:
  explicit TImageObjData(TObj* part) : Part(part) {}
  // Whether frame n looks the same as the next one. Without stored frames
  // nothing is known alike, so callers redraw.
  bool IsSameAsNextFrame(int) const { return false; }
  // Before a save: pending content into the streams (the names of the streams
  // used go into the list); empty frames equal to the one before; re-encoding
  // at a quality. No frame is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) {}
  void CollapseRepeatedFrames(int) {}
  void CompressImages(int) {}

  // Frame bookkeeping of the page operations: a new frame at n (empty, or a
  // copy of sourceFrame), frame n removed, a frame moved. No frame is held in
  // memory yet, so there is nothing to keep in step.
  void InsertFrame(int, int) {}
  void DeleteFrame(int) {}
  void MoveFrame(int, int) {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}
  // Writes the edited decoded pixels of frame n (-1 every frame) back and
  // drops the decode caches. No decoded frame is held yet.
  void FlushFrameCache(int) {}

  TObj* Part;
};
