/*
 * Holds an executable part's picture in the stream "!0" under the part's path. LoadImage decodes
 * it: a stream under 5 bytes, or of exactly width x height x 4 bytes, is raw; any other is compact
 * and sets Quality. Painting keeps the decoded picture in EditPicture and GetPixel keeps one in
 * DrawCache. Writers re-encode through SaveCompressed and then free one or both of them, so the
 * next read decodes the stream again. StoreContent and CompressImages re-encode only when asked
 * for a lower quality than the one stored. On destruction, a serial device is closed and a camera
 * part reports its release.
 */
#include "parts/ExeObjData.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/CameraPartEvents.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "parts/TimeLapse.h"
#include "parts/USBCommF.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

constexpr std::uint32_t kCameraGrey = 0x80808080;

// Values outside 10 to 100 become 100: 5 gives 100, 75 gives 75.
int SaneQuality(int quality) { return quality < 10 || quality > 100 ? 100 : quality; }

bool SamePixels(const TImg& a, const TImg& b) {
  if (!a.HasPixels() || !b.HasPixels() || a.Width != b.Width || a.Height != b.Height) return false;
  // Compares width x height pixels of four bytes each.
  return std::memcmp(a.Pixels, b.Pixels, static_cast<std::size_t>(a.Width) * static_cast<std::size_t>(a.Height) * 4) == 0;
}

}  // namespace

TExeObjData::TExeObjData(TObj* part) : Part(part) { ReopenStreams(); }

// A serial part leaving during a run lets go of its device, a camera part
// of its camera.
TExeObjData::~TExeObjData() {
  if (USBCommF) USBCommF->Close(Part, *this);
  if (Mode() == TExeDeviceMode::Camera) ReportCameraPartEvent(TCameraPartEvent::Released, *this);
}

TRect TExeObjData::Box() const { return CentredBox(Part->Width, Part->Height); }

std::string TExeObjData::PictureName() const { return Part->GetPath() + "!0"; }

void TExeObjData::ReopenStreams() {
  TPFile* file = Part->GetPFile();
  // Without a file, PictureStream is null and every writer below skips the stream.
  PictureStream = file ? std::make_unique<TVFile>(file, PictureName()) : nullptr;
  ApplyDeviceVariables();
}

std::unique_ptr<TImg> TExeObjData::LoadImage(const TRect& bounds) {
  auto image = std::make_unique<TImg>(bounds);
  // Quality is reset on every load, so a raw picture counts as 100. StoreContent and
  // CommitEditImage save and restore it around their loads.
  Quality = 100;
  if (PictureStream && image->HasPixels()) {
    TVFile& stream = *PictureStream;
    const std::int32_t size = stream.Size();
    // Short streams are one colour, and a stream of exactly the box's pixels
    // is raw; anything else is compact.
    if (size < 5 || std::int64_t{size} == std::int64_t{Part->Width} * Part->Height * 4)
      ReadRawArea(*image, &stream, bounds);
    else
      Quality = SaneQuality(DecodeStoredPicture(*image, stream));
  }
  // A camera part whose picture is fully transparent shows grey instead.
  if (Mode() == TExeDeviceMode::Camera && image->HasPixels() && IsImageTransparent(*image)) image->Fill(kCameraGrey);
  return image;
}

void TExeObjData::SetImage(const TImg* image) {
  std::unique_ptr<TImg> picture;
  // With an image, a copy is resized to the part's size. Without one, the stored picture is
  // decoded and written back at its own stored quality, because LoadImage has just set Quality.
  if (image) {
    picture = std::make_unique<TImg>(*image);
    if (picture->Width != Part->Width || picture->Height != Part->Height)
      picture->ResizeCanvas(Part->Width, Part->Height);
  } else {
    picture = LoadImage(Box());
  }
  if (PictureStream) SaveCompressed(*picture, PictureStream.get(), Quality);
  FreeDrawCache();
  FreeEditImage();
  // kChangedAll is added to the flags the part already has.
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TExeObjData::ReceivePicture(TImg& picture, TObj*) {
  // The streams are reopened first, so the picture goes to the stream named by the part's current
  // path.
  ReopenStreams();
  SetImage(&picture);
}

void TExeObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const std::int32_t w = Part->Width;
  const std::int32_t h = Part->Height;
  TPicturePlacement placement;
  // Nothing is drawn for zero opacity or a failed placement, and the edit picture is not loaded.
  if (opacity <= 0 || !PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  // The decoded picture is held so that painting does not decode it again.
  if (!EditPicture) EditPicture = LoadImage(TRect{0, 0, w, h});
  // A camera part on show takes its camera's pictures.
  if (Mode() == TExeDeviceMode::Camera && Part->PagePos != 0) ReportCameraPartEvent(TCameraPartEvent::Shown, *this);
  // A strip is prepared only for camera parts in DisplayMode 1; otherwise it is null.
  const std::unique_ptr<TImg> strip =
      Mode() == TExeDeviceMode::Camera && DisplayMode == 1 ? PrepareCameraPaint() : nullptr;
  const TStripOverlay overlay(*EditPicture, strip.get());
  DrawPlacedPicture(*EditPicture, 0, 0, target, placement, transform, opacity, w, h);
}

void TExeObjData::SetBounds(const TRect& rect) {
  const TRect old = Box();
  // An unchanged, empty or streamless box only frees the caches.
  if (rect != old && !rect.IsEmpty() && PictureStream) {
    const std::unique_ptr<TImg> picture = LoadImage(old);
    TImg moved(rect);
    // Only the overlap is copied, at its place relative to each box. From old -32..32 to new
    // -16..48, columns 16 to 63 of the old picture land in columns 0 to 47 of the new one.
    const TRect common = IntersectRects(old, rect);
    for (std::int32_t y = common.top; y < common.bottom && moved.HasPixels() && picture->HasPixels(); ++y) {
      std::memcpy(moved.Pixels + std::int64_t{y - rect.top} * moved.Width + (common.left - rect.left),
                  picture->Pixels + std::int64_t{y - old.top} * picture->Width + (common.left - old.left),
                  static_cast<std::size_t>(common.Width()) * 4);
    }
    SaveCompressed(moved, PictureStream.get(), Quality);
  }
  FreeDrawCache();
  FreeEditImage();
}

TRect TExeObjData::GetContentRect() {
  const TRect visible = GetOpaqueBounds(*LoadImage(Box()));
  return visible.IsEmpty() ? TRect{} : visible;
}

void TExeObjData::BakeTransform(const TPartTransform& transform, int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0 || !PictureStream) return;
  // Committing first makes unsaved edits part of what is baked.
  CommitEditImage();
  const std::unique_ptr<TImg> picture = LoadImage(Box());
  TImg baked(CentredBox(newWidth, newHeight));
  const std::array<double, 6> map = {transform.ia, transform.ib, transform.ic,
                                     transform.id, transform.ie, transform.if_};
  picture->DrawTransformedTo(baked, baked.Bounds, map, 255, 0, 0);
  SaveCompressed(baked, PictureStream.get(), Quality);
  FreeDrawCache();
}

void TExeObjData::StoreContent(int quality, std::vector<std::string>& names) {
  TPFile* file = Part->GetPFile();
  if (!file || !PictureStream) return;
  TVFile& stream = *PictureStream;
  const std::int32_t size = stream.Size();
  const bool compact = size > 4 && std::int64_t{size} != std::int64_t{Part->Width} * Part->Height * 4;
  // A compact picture already stored at this quality or lower stays: stored 80, asked 90, nothing
  // happens.
  if (compact && quality >= SaneQuality(StoredQuality(stream))) return;
  // LoadImage overwrites Quality, so it is kept and restored around the load.
  const int kept = Quality;
  const std::unique_ptr<TImg> picture = LoadImage(Box());
  Quality = kept;
  std::vector<std::uint8_t> block;
  // A picture the compact form cannot hold stays as it is.
  if (EncodeCompressed(*picture, quality, block) < 0) return;
  const std::string name = PictureName();
  // The old stream is renamed with a ":" prefix, and its name goes into names before a new stream
  // under that name receives the block.
  file->RenameStream(name, ":" + name);
  names.push_back(name);
  PictureStream = std::make_unique<TVFile>(file, name);
  PictureStream->Clear();
  PictureStream->Write(block.data(), static_cast<std::int32_t>(block.size()));
}

void TExeObjData::CompressImages(int quality) {
  if (!PictureStream) return;
  TVFile& stream = *PictureStream;
  const std::int32_t size = stream.Size();
  // The quality the picture is stored at decides, whether or not it has
  // been loaded since.
  const bool compact = size > 4 && std::int64_t{size} != std::int64_t{Part->Width} * Part->Height * 4;
  // A raw picture counts as quality 100, so any lower quality re-encodes it.
  const int stored = compact ? SaneQuality(StoredQuality(stream)) : 100;
  if (quality >= stored) return;
  const std::unique_ptr<TImg> picture = LoadImage(Box());
  SaveCompressed(*picture, &stream, quality);
  // The clamped quality is kept for later saves.
  Quality = SaneQuality(quality);
  FreeDrawCache();
  FreeEditImage();
}

// Painting takes the stored picture as edit picture: writing it back
// unchanged would only encode it once more, losing a little at every save.
void TExeObjData::CommitEditImage() {
  if (!EditPicture) return;
  if (PictureStream) {
    const int kept = Quality;
    // The load uses the same 0-origin box that Paint uses for EditPicture, so the pixel comparison
    // lines up; Quality is restored afterwards.
    const std::unique_ptr<TImg> stored = LoadImage(TRect{0, 0, Part->Width, Part->Height});
    Quality = kept;
    if (!SamePixels(*stored, *EditPicture)) SaveCompressed(*EditPicture, PictureStream.get(), Quality);
  }
  FreeEditImage();
}

void TExeObjData::FreeEditImage() { EditPicture.reset(); }

void TExeObjData::FreeDrawCache() { DrawCache.reset(); }

// Only the caches are dropped; the stream stays open.
void TExeObjData::ReloadTypeData() {
  FreeDrawCache();
  FreeEditImage();
  ApplyDeviceVariables();
}

void TExeObjData::DuplicateEditImage(const TTypeData& source) {
  // A source of another type, or one without an edit picture, leaves this one unchanged.
  const auto* exe = dynamic_cast<const TExeObjData*>(&source);
  if (exe && exe->EditPicture) EditPicture = std::make_unique<TImg>(*exe->EditPicture);
}

std::uint32_t TExeObjData::GetPixel(int x, int y) {
  const TImg* image = nullptr;
  if (EditPicture) {
    // The edit picture wins, and the cache is dropped because it may no longer match.
    FreeDrawCache();
    image = EditPicture.get();
  } else {
    if (!DrawCache) DrawCache = LoadImage(Box());
    image = DrawCache.get();
  }
  if (!image->HasPixels()) return 0;
  // Coordinates are clamped to the image: on a 64-wide picture, -5 reads column 0 and 100 reads
  // column 63.
  x = std::clamp(x, 0, image->Width - 1);
  y = std::clamp(y, 0, image->Height - 1);
  return image->Pixels[std::int64_t{y} * image->Width + x];
}
