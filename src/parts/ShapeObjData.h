#pragma once

#include <string>
#include <vector>

#include "model/TypeData.h"

class TObj;

// Type data of shape parts (kind 16): one image inside an inset box.
class TShapeObjData : public TTypeData {
 public:
  explicit TShapeObjData(TObj* part) : Part(part) {}
  // Before a save: no image is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) override {}
  void CompressImages(int) override {}

  // Margin between the part's box and the shape's image, on every side.
  int Inset = 0;
  int GetInset() const override { return Inset; }

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() override {}

  TObj* Part;
};
