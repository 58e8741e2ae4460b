#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TObj;

// Type data of executable parts (kind 13): a stored picture, a device and a page action.
class TExeObjData {
 public:
  explicit TExeObjData(TObj* part) : Part(part) {}
  // The page action, run when the part turns page and, for a part with one
  // page, when its page position is applied.
  void Run();
  // Before a save: no picture is held in memory yet, so nothing is pending.
  void StoreContent(int, std::vector<std::string>&) {}
  void CompressImages(int) {}

  // 1 camera, 2 serial device, 0 or 3 a target to open.
  std::int32_t DeviceMode = 0;
  // 0 the stored picture, 1 a camera view, 2 recorded frames, -1 a part made
  // for a file, folder or address.
  std::int32_t DisplayMode = 0;

  // Closes the stream handles and opens them again by the part's current
  // path. No handle is kept yet.
  void ReopenStreams() {}

  TObj* Part;
};
