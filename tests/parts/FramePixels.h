#pragma once

#include <cstdint>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "storage/ImgRawStream.h"

// What frame n of an image part shows, as a picture of its box (no pixels
// when the part has no frames).
inline TImg FramePicture(TObj* part, int n) {
  TImg picture(part->Width, part->Height);
  TImageObjData* image = part->GetTypeData<TImageObjData>();
  TVFile* pixels = image ? image->GetFramePixels(n, false) : nullptr;
  if (pixels) ReadRawArea(picture, pixels, picture.Bounds);
  return picture;
}

// Pixel (x, y) from the top-left corner of what frame n shows.
inline std::uint32_t FramePixel(TObj* part, int n, int x, int y) {
  const TImg picture = FramePicture(part, n);
  return picture.HasPixels() ? picture.Pixels[y * picture.Width + x] : 0xDEADBEEF;
}

// A picture of one colour over the part's box, stored as frame n.
inline void StoreSolidFrame(TObj* part, int n, std::uint32_t colour) {
  TImg picture(part->Width, part->Height);
  picture.Fill(colour);
  part->GetTypeData<TImageObjData>()->SetFrameImage(n, &picture, nullptr);
}
