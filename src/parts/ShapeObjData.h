#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/TypeData.h"
#include "parts/StoredPicture.h"

class TImg;
class TObj;

// Type data of shape parts (kind 16): a drawn shape (rectangle, ellipse,
// triangle, pentagon, hexagon, line or arrow) described by the part's text
// attribute (ShapeText.h) and kept as a picture in P!0. The picture is drawn
// again, with a temporary figure, whenever the shape's inner size changes;
// the part's box is the shape's inner box grown by Inset on every side, so
// that thick lines and arrow heads fit.
class TShapeObjData : public TTypeData {
 public:
  explicit TShapeObjData(TObj* part);

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  // The box becomes box: the picture is cropped or extended (nothing while
  // the shape resizes itself).
  void SetContentBounds(const TRect& box, TObj* source) override;
  int GetInset() const override { return Inset; }
  void ReopenStreams() override { Picture.Reopen(); }
  void StoreContent(int quality, std::vector<std::string>& names) override { Picture.StoreContent(quality, names); }
  void CompressImages(int quality) override { Picture.Compress(quality); }

  // A box change replayed or received (change code 63): the shape is drawn
  // again for the inner size a x b and the part's box follows; reported to
  // the change hub with the box before and after.
  void SetShapeSize(int a, int b, TObj* origin);
  // The shape drawn for an inner size a x b: the canvas cut to the inner
  // box grown by the new inset, which the text attribute then holds. None
  // when the description asks for a picture too large to make (nothing
  // changes then).
  std::unique_ptr<TImg> BuildShapeImage(int a, int b);

  TObj* Part;
  TStoredPicture Picture;
  // Set while SetShapeSize resizes the part itself.
  std::uint8_t Resizing = 0;
  // Margin between the box and the shape's inner box, on every side.
  std::int32_t Inset = 0;
};
