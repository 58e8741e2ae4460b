#pragma once

#include <string>
#include <vector>

class TObj;

// Type data of shape parts (kind 16): one image inside an inset box.
class TShapeObjData {
 public:
  explicit TShapeObjData(TObj* part) : Part(part) {}
  // Before a save: no image is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) {}
  void CompressImages(int) {}

  // Margin between the part's box and the shape's image, on every side.
  int Inset = 0;

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
