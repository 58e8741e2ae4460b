#pragma once

#include <string>
#include <vector>

class TObj;

// Type data of tool parts (kind 15): two images.
class TToolObjData {
 public:
  explicit TToolObjData(TObj* part) : Part(part) {}
  // Before a save: no image is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) {}
  void CompressImages(int) {}

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
