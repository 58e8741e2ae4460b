#pragma once

class TObj;

// Type data of illustration (metafile) parts (kind 14).
class TWMFObjData {
 public:
  explicit TWMFObjData(TObj* part) : Part(part) {}
  // Before a save: no raster is rendered yet, so nothing is pending.
  void StoreContent() {}
  void CompressImages(int) {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
