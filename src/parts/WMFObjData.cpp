/*
 * Keeps a metafile part's vector bytes in stream "!0" and turns them into a raster of the part's
 * box on demand. Loading writes the bytes, sizes the box and renders at once; later changes only
 * set NeedsRender, and Paint, GetImage, StoreContent and BeforeStreamCopy render first when it is
 * set. RenderRaster plays the metafile and mirrors the result. It then maps unpainted and
 * key-coloured pixels to 0 and writes both the compact "!1" and the raw cache "!2". ReadRaster and
 * Paint rebuild "!2" from "!1" whenever its size no longer fits the box, so storing, compressing
 * and reloading can empty "!2" at any time.
 */
#include "parts/WMFObjData.h"

#include <algorithm>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/ObjRef.h"
#include "model/PageEffectHost.h"
#include "model/PartTreeHosts.h"
#include "parts/MetafileReader.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "platform/Desktop.h"
#include "platform/MetafileRenderer.h"
#include "platform/SafeFile.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

// Keys are searched from 1 to this; past it the key is this.
constexpr std::uint32_t kLastKey = 300;
// kWhite is the key used without a palette; kOpaque is the alpha byte, also used to test whether
// the renderer painted a pixel.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// A vertical flip swaps rows in place, then a horizontal flip reverses each row. The middle row of
// an odd height stays put, and 64-bit indices keep w * h from overflowing.
void Mirror(TImg& image, bool horizontal, bool vertical) {
  const std::int64_t w = image.Width, h = image.Height;
  if (vertical)
    for (std::int64_t y = 0; y < h / 2; ++y)
      std::swap_ranges(image.Pixels + y * w, image.Pixels + (y + 1) * w, image.Pixels + (h - 1 - y) * w);
  if (horizontal)
    for (std::int64_t y = 0; y < h; ++y) std::reverse(image.Pixels + y * w, image.Pixels + (y + 1) * w);
}

}  // namespace

TWMFObjData::TWMFObjData(TObj* part) : Part(part) {
  ReopenStreams();
  // The mirror flags are read from the KindOption bits that ToggleMirror writes.
  MirrorHorizontal = (Part->KindOption & kMirrorHorizontal) != 0;
  MirrorVertical = (Part->KindOption & kMirrorVertical) != 0;
}

TWMFObjData::~TWMFObjData() = default;

std::string TWMFObjData::StreamName(const char* suffix) const { return Part->GetPath() + suffix; }

void TWMFObjData::ReopenStreams() {
  TPFile* file = Part->GetPFile();
  // With no file there is no pixel cache, and every use of the cache checks for null.
  PixelCache = file ? std::make_unique<TVFile>(file, StreamName("!2")) : nullptr;
}

bool TWMFObjData::LoadMetafile(const std::string& fileName, int width, int height) {
  std::vector<std::uint8_t> bytes;
  if (fileName.empty()) {
    TDesktop& desktop = CurrentDesktop();
    // Each clipboard type is tried in order, and the first whose text is nonempty, not too large
    // and readable as a metafile wins. If none wins, bytes stay empty and LoadMetafileBytes
    // returns false.
    for (const char* type : kClipboardTypes) {
      std::string text;
      if (!desktop.ReadClipboard(type, text) || text.empty() ||
          static_cast<std::int64_t>(text.size()) > kMaxMetafileBytes)
        continue;
      bytes.assign(text.begin(), text.end());
      if (ReadMetafileInfo(bytes).Kind != TMetafileKind::None) break;
      bytes.clear();
    }
  } else if (!ReadWholeFile(fileName, bytes, kMaxMetafileBytes)) {
    return false;
  }
  return LoadMetafileBytes(bytes, width, height);
}

bool TWMFObjData::LoadMetafileBytes(std::span<const std::uint8_t> bytes, int width, int height) {
  const TMetafileInfo info = ReadMetafileInfo(bytes);
  TPFile* file = Part->GetPFile();
  // All checks run before any stream is touched, so a false result leaves the part as it was.
  if (info.Kind == TMetafileKind::None || !file || static_cast<std::int64_t>(bytes.size()) > kMaxMetafileBytes)
    return false;
  if (PixelCache) PixelCache->Clear();
  TVFile metafile(file, StreamName("!0"));
  metafile.Clear();
  metafile.Seek(0);
  metafile.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  // A box of no width takes the metafile's own size; no side is below the
  // two pixels every part keeps or above the largest.
  if (width <= 0) width = info.Width, height = info.Height;
  // For example, a request of 20000 x 1 becomes 10000 x 2.
  width = std::clamp(width, kMinSide, kMaxSide);
  height = std::clamp(height, kMinSide, kMaxSide);
  // If the part is gone after ApplyBoxSize, the load still reports success but nothing else is
  // touched.
  TObjRef self = Part;
  Part->ApplyBoxSize(width, height, nullptr);
  if (!self) return true;
  // The raster is rendered at once rather than marked due, and then all change flags are added.
  RenderRaster();
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
  return true;
}

std::uint32_t TWMFObjData::TransparentColour(bool hasPalette, const std::vector<std::uint32_t>& palette) {
  if (!hasPalette) return kWhite;
  // Only the low 16 bits (green and blue) of each entry are compared, and key 0 is never chosen.
  // For example, entries 0x000001 and 0x000002 give key 3.
  for (std::uint32_t key = 1; key < kLastKey; ++key)
    if (std::none_of(palette.begin(), palette.end(), [key](std::uint32_t c) { return (c & 0xFFFF) == key; }))
      return key;
  return kLastKey;
}

void TWMFObjData::RenderRaster() {
  // NeedsRender is cleared first, so an early return leaves no rendering due; a part without a
  // file or without a box keeps an empty cache.
  NeedsRender = false;
  TPFile* file = Part->GetPFile();
  if (!file) return;
  if (PixelCache) PixelCache->Clear();
  const std::int32_t w = Part->Width, h = Part->Height;
  if (w <= 0 || h <= 0) return;
  TVFile metafile(file, StreamName("!0"));
  const std::vector<std::uint8_t> bytes = ReadWholeStream(metafile);
  const TMetafileInfo info = ReadMetafileInfo(bytes);
  const std::uint32_t key = TransparentColour(info.HasPalette, info.Palette);

  TImg image(TRect{0, 0, w, h});
  if (!image.HasPixels()) return;
  // What the metafile does not paint stays transparent, as does all of a
  // metafile that cannot be drawn.
  image.Fill(0);
  if (info.Kind != TMetafileKind::None) CurrentMetafileRenderer().Render(bytes, info.Kind, w, h, image);
  if (MirrorHorizontal || MirrorVertical) Mirror(image, MirrorHorizontal, MirrorVertical);
  const std::int64_t count = std::int64_t{w} * h;
  for (std::int64_t i = 0; i < count; ++i) {
    std::uint32_t& p = image.Pixels[i];
    // Each pixel ends as 0 or fully opaque: unpainted pixels (alpha 0) and key-coloured pixels
    // become 0, and every other pixel gets alpha 255. For example, with key white 0xFFFFFFFF
    // becomes 0 and 0x80102030 becomes 0xFF102030.
    p = (p & kOpaque) == 0 || (p & ~kOpaque) == key ? 0 : p | kOpaque;
  }
  TVFile compact(file, StreamName("!1"));
  compact.Clear();
  // The compact copy keeps the raster after "!2" has been emptied.
  SaveCompressed(image, &compact, 100);
  if (PixelCache) WriteRawArea(image, PixelCache.get(), false);
}

void TWMFObjData::ReadRaster(TImg& image) {
  TPFile* file = Part->GetPFile();
  const TRect box = image.Bounds;
  if (!file || !PixelCache) return;
  // The raw cache is used only when it holds exactly 4 bytes per pixel of the image's bounds.
  if (PixelCache->Size() == std::int64_t{box.Width()} * box.Height() * 4) {
    ReadRawArea(image, PixelCache.get(), box);
    image.RawStream = nullptr;
    return;
  }
  TVFile compact(file, StreamName("!1"));
  // Otherwise "!1" is decoded and written back to "!2", so the next read takes the raw path.
  ReadRenderedPicture(image, compact);
  WriteRawArea(image, PixelCache.get(), false);
}

std::unique_ptr<TImg> TWMFObjData::GetImage() {
  if (NeedsRender) RenderRaster();
  // Negative sides become 0, so a part without a box yields an image with no pixels, left unread.
  auto image = std::make_unique<TImg>(TRect{0, 0, std::max(Part->Width, 0), std::max(Part->Height, 0)});
  if (image->HasPixels()) ReadRaster(*image);
  return image;
}

void TWMFObjData::StorePixels(TImg& image) {
  const TRect box{0, 0, Part->Width, Part->Height};
  // Only an image exactly the size of the box is taken; its Area is widened to the whole box for
  // the write and then put back.
  if (!PixelCache || image.Bounds != box || !image.HasPixels()) return;
  const TRect area = image.Area;
  image.Area = box;
  WriteRawArea(image, PixelCache.get(), false);
  image.Area = area;
}

void TWMFObjData::ToggleMirror(bool horizontal, bool vertical) {
  if (horizontal) MirrorHorizontal = !MirrorHorizontal;
  if (vertical) MirrorVertical = !MirrorVertical;
  // KindOption is rewritten to hold just the two mirror bits, so any other bits it held are
  // cleared.
  Part->KindOption = static_cast<std::uint16_t>((MirrorHorizontal ? kMirrorHorizontal : 0) |
                                                (MirrorVertical ? kMirrorVertical : 0));
}

void TWMFObjData::MarkChanged(TObj* changer) {
  // What arrives from live sharing shows as it came.
  if (changer && changer == ShareHost().ShareSource()) return;
  // The rendering waits for the next paint, store or stream copy.
  NeedsRender = true;
  ShareHost().AddChangedPart(Part);
}

void TWMFObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  if (NeedsRender) RenderRaster();
  const std::int32_t w = Part->Width, h = Part->Height;
  // A paint needs a cache, a box and some opacity; the render above has already rebuilt the cache
  // if one was due.
  if (!PixelCache || w <= 0 || h <= 0 || opacity <= 0) return;
  const TRect box{0, 0, w, h};
  // A cache of another size (after a store, a copy or a resize) is
  // rebuilt from the compact raster, without playing the metafile.
  if (PixelCache->Size() != std::int64_t{w} * h * 4) {
    TImg image(box);
    if (!image.HasPixels()) return;
    ReadRaster(image);
  }
  TPicturePlacement placement;
  // Only the visible source rectangle is read from the cache, and the page transition applies to
  // that piece alone.
  if (!PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  TImg piece = ImgFromRawStream(PixelCache.get(), box, placement.Source);
  ApplyPageTransition(*Part, piece);
  DrawPlacedPicture(piece, placement.Source.left, placement.Source.top, target, placement, transform, opacity, w, h);
}

void TWMFObjData::BakeContent(const TPartTransform&, int, int, TObj*) {
  // The scales before the bake; FinishBake compares the signs after it.
  bakeFlipHorizontal_ = Part->ScaleX < 0;
  bakeFlipVertical_ = Part->ScaleY < 0;
}

void TWMFObjData::FinishBake(int, int, TObj* source) {
  // The part is checked again after MarkChanged, before its scales are read.
  TObjRef self = Part;
  MarkChanged(source);
  if (!self) return;
  // For example, ScaleX -1 before the bake and 1 after flips the horizontal flag, so the mirroring
  // now lives in the raster.
  ToggleMirror(bakeFlipHorizontal_ != (Part->ScaleX < 0), bakeFlipVertical_ != (Part->ScaleY < 0));
  RenderRaster();
}

void TWMFObjData::StoreContent(int, std::vector<std::string>&) {
  if (NeedsRender) RenderRaster();
  // "!1" rebuilds the emptied raw cache on the next paint.
  if (PixelCache) PixelCache->Clear();
}

void TWMFObjData::CompressImages(int) {
  // The next paint rebuilds "!2" from "!1".
  if (PixelCache) PixelCache->Clear();
}

void TWMFObjData::BeforeStreamCopy() {
  if (NeedsRender) RenderRaster();
}

void TWMFObjData::ReloadTypeData() {
  if (PixelCache) PixelCache->Clear();
}
