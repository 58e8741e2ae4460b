#pragma once

#include <string>
#include <vector>

#include "model/TypeData.h"

class TObj;

// Type data of illustration (metafile) parts (kind 14).
class TWMFObjData : public TTypeData {
 public:
  explicit TWMFObjData(TObj* part) : Part(part) {}
  // Before a save: no raster is rendered yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) override {}
  void CompressImages(int) override {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
