#pragma once

#include <string>
#include <vector>

#include "model/TypeData.h"

class TObj;

// Type data of tool parts (kind 15): two images.
class TToolObjData : public TTypeData {
 public:
  explicit TToolObjData(TObj* part) : Part(part) {}
  // Before a save: no image is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) override {}
  void CompressImages(int) override {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
