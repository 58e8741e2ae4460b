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

// One picture a shape or tool part keeps in a stream P + suffix (P the
// part's path) for the part's box: raw pixels of the box, one colour (at
// most 4 bytes), or the compact image format (any other length). While the
// board is open the picture stays raw: the first read of a compact stream
// decodes it and writes it back raw; it is compressed only when the board is
// stored. Picture coordinates count pixels from the box's top-left corner.
class TStoredPicture {
 public:
  TStoredPicture(TObj* part, std::string suffix);
  ~TStoredPicture();
  TStoredPicture(const TStoredPicture&) = delete;
  TStoredPicture& operator=(const TStoredPicture&) = delete;

  // Closes the handle and opens it again by the part's current path.
  void Reopen();
  std::string Name() const;
  // Whether the stream holds the compact form for the part's box.
  bool IsCompressed();
  // The picture over bounds (picture coordinates; the rest of the box
  // transparent), decoded and written back raw first when it was compact.
  std::unique_ptr<TImg> Load(const TRect& bounds);
  // The pixel at (x, y) of the picture; 0 outside the box.
  std::uint32_t PixelAt(std::int32_t x, std::int32_t y);
  // Writes image as the raw picture of a box of its size.
  void WriteRaw(TImg& image);
  // Paints the picture into target through transform.
  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity);
  // The box (part coordinates) becomes box: the picture is cropped or
  // extended with transparent pixels around what stays.
  void SetBounds(const TRect& box);
  // Before a compressing save: a raw picture moves to ":" + its name (listed
  // in names) and a compact one at quality takes the name; the handle keeps
  // reading the raw one. False when the picture was compact already.
  bool StoreContent(int quality, std::vector<std::string>& names);
  // Rewrites a raw picture in the compact form at quality; false when it
  // was compact already.
  bool Compress(int quality);

 private:
  TRect Box() const;
  // Makes the stream raw when it is compact.
  void MakeRaw();
  TObj* Part;
  std::string Suffix;
  std::unique_ptr<TVFile> Stream;
};
