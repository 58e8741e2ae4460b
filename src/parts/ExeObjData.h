#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Rect.h"
#include "model/PartTransform.h"

class TImg;
class TObj;
class TVFile;

// Type data of executable parts (kind 13): a picture in the stream P!0 (P
// the part's path), raw pixels of the box (width x height x 4 bytes, or at
// most 4 bytes of one colour) or the compact image format, a device and a
// page action.
class TExeObjData {
 public:
  explicit TExeObjData(TObj* part);
  ~TExeObjData();
  TExeObjData(const TExeObjData&) = delete;
  TExeObjData& operator=(const TExeObjData&) = delete;

  // The page action, run when the part turns page and, for a part with one
  // page, when its page position is applied.
  void Run();

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity);
  // The stored picture decoded over bounds (the box's size; pixel (0, 0) the
  // box's top-left); Quality takes the quality it is stored at. A camera part
  // without a picture shows half-transparent grey.
  std::unique_ptr<TImg> LoadImage(const TRect& bounds);
  // Stores image (cropped or padded around its centre to the box) at
  // Quality; none re-encodes the stored picture.
  void SetImage(const TImg* image);
  // The box becomes rect (part coordinates, the size not yet changed): the
  // picture is cropped or extended with transparent pixels.
  void SetBounds(const TRect& rect);
  // The visible pixels of the picture in part coordinates; (0, 0, 0, 0) when
  // there are none.
  TRect GetContentRect();
  // Redraws the picture into a newWidth x newHeight box through transform's
  // inverse map (new content to old), resampling smoothly.
  void BakeTransform(const TPartTransform& transform, int newWidth, int newHeight);
  // Before a save with compression: a picture stored raw or above quality
  // moves to ":" + its name (listed in names for the saver to move back) and
  // a compact one at quality takes its place.
  void StoreContent(int quality, std::vector<std::string>& names);
  // Re-encodes the picture when it is stored above quality.
  void CompressImages(int quality);
  void ReopenStreams();

  // Writes the edit picture into P!0 when it differs from the stored one,
  // and frees it.
  void CommitEditImage();
  void FreeEditImage();
  void FreeDrawCache();
  // The pixel shown at (x, y) from the box's top-left, clamped into the picture.
  std::uint32_t GetPixel(int x, int y);

  // JPEG quality of the stored picture, 10 to 100.
  std::int32_t Quality = 100;
  // 1 camera, 2 serial device, 0 or 3 a target to open.
  std::int32_t DeviceMode = 0;
  // 0 the stored picture; 1 once the part has become a camera part.
  std::int32_t DisplayMode = 0;

  TObj* Part;
  std::unique_ptr<TVFile> PictureStream;
  // The picture that is drawn, taken from the stored one at the first paint.
  std::unique_ptr<TImg> EditPicture;
  // The stored picture kept for pixel reads while there is no edit picture.
  std::unique_ptr<TImg> DrawCache;

 private:
  TRect Box() const;
  std::string PictureName() const;
};
