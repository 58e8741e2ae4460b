#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/TypeData.h"

class TImg;
class TObj;
class TVFile;

// Type data of illustration (metafile) parts (kind 14): a vector picture
// kept as the metafile's bytes in "!0" and played into a raster of the
// part's box only when its look changes: "!1" holds that raster in the
// compact picture format, "!2" as raw pixels (the cache every paint reads).
// What the metafile leaves unpainted is transparent, and so is white (with
// a palette, a colour no palette entry has instead);
// the raster can be mirrored either way (bits 0x10 and 0x20 of the part's
// KindOption).
class TWMFObjData : public TTypeData {
 public:
  explicit TWMFObjData(TObj* part);
  ~TWMFObjData() override;
  TWMFObjData(const TWMFObjData&) = delete;
  TWMFObjData& operator=(const TWMFObjData&) = delete;

  // Fills the part from a metafile file, or with an empty name from the
  // clipboard's metafile; width and height (each at most 10000) give the
  // box, a width of 0 the metafile's own size. False, and nothing changed,
  // when there is no metafile to read.
  bool LoadMetafile(const std::string& fileName, int width, int height);
  // The same from metafile bytes already read.
  bool LoadMetafileBytes(std::span<const std::uint8_t> bytes, int width, int height);
  // Plays the metafile into "!1" and "!2" now.
  void RenderRaster();
  // The rendered raster of the box; the caller owns it.
  std::unique_ptr<TImg> GetImage();
  // Writes the image's pixels as the raster "!2" (the next rendering
  // replaces them).
  void StorePixels(TImg& image);
  // Inverts the requested mirror flags and writes them to the part; the
  // caller renders.
  void ToggleMirror(bool horizontal, bool vertical);
  // A rendering is due, and the part goes to live sharing unless the
  // change came from there.
  void MarkChanged(TObj* changer);

  // The colour (0x00RRGGBB) that turns transparent where the metafile paints
  // it: white without a palette; with one (0x00RRGGBB entries), red 0 and
  // green x 256 + blue the smallest number from 1 to 299 that is no entry's
  // green x 256 + blue, 300 when each is taken.
  static std::uint32_t TransparentColour(bool hasPalette, const std::vector<std::uint32_t>& palette);

  // ---- Requests of the part object ----

  void Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) override;
  void SetContentBounds(const TRect&, TObj*) override { NeedsRender = true; }
  // A negative scale baked into the box mirrors the raster instead.
  void BakeContent(const TPartTransform& sample, int width, int height, TObj* source) override;
  void FinishBake(int width, int height, TObj* source) override;
  // Renders when due, then empties "!2": the board keeps "!0" and "!1".
  void StoreContent(int, std::vector<std::string>&) override;
  void CompressImages(int) override;
  // A due rendering reaches the streams before they are copied or sent.
  void BeforeStreamCopy() override;
  void ReloadTypeData() override;
  void ReopenStreams() override;

  // Sides of a box a metafile is loaded into.
  static constexpr int kMinSide = 2;
  static constexpr int kMaxSide = 10000;
  // KindOption bits of the mirroring.
  static constexpr std::uint16_t kMirrorHorizontal = 0x10;
  static constexpr std::uint16_t kMirrorVertical = 0x20;
  // The clipboard types a metafile may come in, the enhanced form first.
  static constexpr const char* kClipboardTypes[] = {"image/x-emf", "image/emf", "image/x-wmf", "image/wmf"};
  // Metafiles larger than this are not read.
  static constexpr std::int64_t kMaxMetafileBytes = std::int64_t{64} << 20;

  TObj* Part;
  std::unique_ptr<TVFile> PixelCache;
  bool NeedsRender = false;
  bool MirrorHorizontal = false;
  bool MirrorVertical = false;

 private:
  std::string StreamName(const char* suffix) const;
  // The raster from "!2" when it holds the box, else from "!1" (which then
  // refreshes "!2").
  void ReadRaster(TImg& image);
  // The mirror flips a bake found, applied when it finishes.
  bool bakeFlipHorizontal_ = false;
  bool bakeFlipVertical_ = false;
};
