/*
 * Keeps one picture in a named stream of the part's file, reading it over any sub-rectangle and
 * writing it whole. Each read goes through Load, which first calls MakeRaw so that only raw pixels
 * are ever read. Paint, PixelAt and SetBounds all build on Load. StoreContent and Compress turn a
 * raw picture into the compact form. Without a file, Reopen leaves no stream, and every method
 * then does nothing or returns an empty or transparent result.
 */
#include "parts/StoredPicture.h"

#include <utility>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

TStoredPicture::TStoredPicture(TObj* part, std::string suffix) : Part(part), Suffix(std::move(suffix)) { Reopen(); }

TStoredPicture::~TStoredPicture() = default;

std::string TStoredPicture::Name() const { return Part->GetPath() + Suffix; }

TRect TStoredPicture::Box() const { return {0, 0, Part->Width, Part->Height}; }

void TStoredPicture::Reopen() {
  TPFile* file = Part->GetPFile();
  // The handle is rebuilt from the part's current path, so it follows a renamed part.
  Stream = file ? std::make_unique<TVFile>(file, Name()) : nullptr;
}

bool TStoredPicture::IsCompressed() {
  if (!Stream) return false;
  // The stored length alone, set against the box size, decides the form.
  return PictureFormOf(Stream->Size(), Part->Width, Part->Height) == TPictureForm::Compact;
}

void TStoredPicture::MakeRaw() {
  if (!IsCompressed() || !IsSanePictureSize(Part->Width, Part->Height)) return;
  TImg picture(Box());
  if (!picture.HasPixels()) return;
  DecodeStoredPicture(picture, *Stream);
  WriteRawArea(picture, Stream.get(), false);
}

std::unique_ptr<TImg> TStoredPicture::Load(const TRect& bounds) {
  MakeRaw();
  auto image = std::make_unique<TImg>(bounds);
  // A stream that is still compact here, because decoding was skipped for an implausible size,
  // yields only transparent pixels.
  if (Stream && image->HasPixels() && !IsCompressed()) ReadRawArea(*image, Stream.get(), Box());
  return image;
}

std::uint32_t TStoredPicture::PixelAt(std::int32_t x, std::int32_t y) {
  if (!Stream || x < 0 || y < 0 || x >= Part->Width || y >= Part->Height) return 0;
  // Loading a 1 × 1 rectangle reads just the one pixel.
  const std::unique_ptr<TImg> pixel = Load({x, y, x + 1, y + 1});
  return pixel->HasPixels() ? pixel->Pixels[0] : 0;
}

void TStoredPicture::WriteRaw(TImg& image) {
  if (!Stream || !image.HasPixels()) return;
  const TRect bounds = image.Bounds, area = image.Area;
  // Bounds and Area are moved to the origin for the write, so the image is stored as a whole box
  // of its own size. They are restored afterwards for the caller.
  image.Bounds = image.Area = {0, 0, image.Width, image.Height};
  WriteRawArea(image, Stream.get(), false);
  image.Bounds = bounds, image.Area = area;
}

void TStoredPicture::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const std::int32_t w = Part->Width, h = Part->Height;
  TPicturePlacement placement;
  if (!Stream || opacity <= 0 || !PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement))
    return;
  // Only the piece the paint reads is taken from the stream.
  const std::unique_ptr<TImg> piece = Load(placement.Source);
  DrawPlacedPicture(*piece, placement.Source.left, placement.Source.top, target, placement, transform, opacity, w, h);
}

void TStoredPicture::SetBounds(const TRect& box) {
  // The old picture is read over its old box in centred coordinates, so the pixels the two boxes
  // share keep their place. Everything new around them stays transparent.
  const TRect old = CentredBox(Part->Width, Part->Height);
  if (!Stream || box == old || box.IsEmpty() || !IsSanePictureSize(box.Width(), box.Height())) return;
  MakeRaw();
  TImg moved(box);
  if (!moved.HasPixels()) return;
  ReadRawArea(moved, Stream.get(), old);
  WriteRaw(moved);
}

bool TStoredPicture::StoreContent(int quality, std::vector<std::string>& names) {
  TPFile* file = Part->GetPFile();
  if (!file || !Stream || IsCompressed()) return false;
  const std::unique_ptr<TImg> picture = Load(Box());
  std::vector<std::uint8_t> block;
  // A picture the compact form cannot hold stays raw.
  if (EncodeCompressed(*picture, quality, block) < 0) return true;
  const std::string name = Name();
  // The raw stream moves to ":" + name, where the open handle keeps reading it. The compact block
  // then takes the plain name.
  file->RenameStream(name, ":" + name);
  names.push_back(name);
  TVFile compact(file, name);
  compact.Clear();
  compact.Seek(0);
  compact.Write(block.data(), static_cast<std::int32_t>(block.size()));
  return true;
}

bool TStoredPicture::Compress(int quality) {
  if (!Stream || IsCompressed()) return false;
  const std::unique_ptr<TImg> picture = Load(Box());
  // The compact form is written into the picture's own stream.
  if (picture->HasPixels()) SaveCompressed(*picture, Stream.get(), quality);
  return true;
}
