// Image parts: rewriting frames for saves, compression, resizing and baking.

#include <array>
#include <vector>

#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "parts/PictureStream.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// The low two bits of KindOption tell how the frames became compact. kStoredForSave is set by
// StoreContent and kCompressedForGood by CompressImages.
constexpr std::uint16_t kStorageMarkBits = 0x3;
constexpr std::uint16_t kStoredForSave = 1;
constexpr std::uint16_t kCompressedForGood = 2;

// Clearing first leaves the stream holding the block alone, even when the old content was longer.
void WriteBlock(TVFile& stream, const std::vector<std::uint8_t>& block) {
  stream.Clear();
  stream.Seek(0);
  stream.Write(block.data(), static_cast<std::int32_t>(block.size()));
}

// Only a plain image part changes, and it becomes the compressed kind. A part already of that kind
// keeps its marks.
void MarkKind(TObj& part, std::uint16_t mark) {
  if (part.Kind != kKindImage) return;
  part.KindOption = static_cast<std::uint16_t>((part.KindOption & ~kStorageMarkBits) | mark);
  part.Kind = kKindImageCompressed;
}

TRect Union(const TRect& a, const TRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

std::unique_ptr<TImg> TImageObjData::ReadPixels(TVFile& stream) const {
  auto image = std::make_unique<TImg>(Box());
  if (image->HasPixels()) ReadRawArea(*image, &stream, Box());
  return image;
}

// PictureFormOf judges the form from the stream's size and the part's size. A compact picture is
// decoded, and anything else is read as raw pixels over Box.
std::unique_ptr<TImg> TImageObjData::ReadFrame(TVFile& stream) const {
  if (PictureFormOf(stream.Size(), owner->Width, owner->Height) != TPictureForm::Compact) return ReadPixels(stream);
  auto image = std::make_unique<TImg>(Box());
  DecodeStoredPicture(*image, stream);
  return image;
}

// Every frame over 4 bytes is encoded at quality, unless it is already compressed at that quality
// or lower. The frame's old stream stays in the file under ":" plus its name, and that name goes
// into names. A new stream under the frame's own name takes the block.
void TImageObjData::StoreContent(int quality, std::vector<std::string>& names) {
  TPFile* file = owner->GetPFile();
  if (!file) return;
  CommitEditImage();
  FlushFrameCache(-1);
  const TObjRef self = owner;
  for (int i = 0; i < FrameCount(); ++i) {
    TVFile& frame = *frames[static_cast<std::size_t>(i)];
    if (frame.Size() <= 4) continue;
    // Only from the eleventh frame on does the progress window show and pump messages, and only
    // there can the user cancel.
    if (i >= 10) {
      const bool cancelled = UpdateProgress("画像ﾃﾞｰﾀ保存中 - " + owner->Name, i * 100 / FrameCount());
      // What ran while the progress window pumped may have deleted the part
      // or its pages.
      if (!self) return;
      if (cancelled || i >= FrameCount()) break;
    }
    if (IsCompressedFrame(i)) {
      const int stored = StoredQuality(frame);
      // A stored quality of 0 never counts as good enough, so that frame is encoded again.
      if (stored != 0 && stored <= quality) continue;
    }
    std::vector<std::uint8_t> block;
    // A picture the compact form cannot hold stays as it is.
    if (EncodeCompressed(*ReadFrame(frame), quality, block) < 0) continue;
    const std::string name = FrameName(i);
    file->RenameStream(name, ":" + name);
    names.push_back(name);
    frames[static_cast<std::size_t>(i)] = std::make_unique<TVFile>(file, name);
    WriteBlock(*frames[static_cast<std::size_t>(i)], block);
  }
  ReopenStreams();
  MarkKind(*owner, kStoredForSave);
}

// Works like StoreContent, except each frame is overwritten in place. Nothing shows progress, and
// no old stream is kept.
void TImageObjData::CompressImages(int quality) {
  FlushFrameCache(-1);
  for (int i = 0; i < FrameCount(); ++i) {
    TVFile& frame = *frames[static_cast<std::size_t>(i)];
    if (frame.Size() <= 4) continue;
    if (IsCompressedFrame(i)) {
      const int stored = StoredQuality(frame);
      if (stored != 0 && stored <= quality) continue;
    }
    std::vector<std::uint8_t> block;
    if (EncodeCompressed(*ReadFrame(frame), quality, block) < 0) continue;
    WriteBlock(frame, block);
  }
  FreeCurrentImage();
  MarkKind(*owner, kCompressedForGood);
}

// Each non-empty frame is read from the old box into rect and written back over its frame stream.
// The frame caches are then dropped so the next read sees the moved pictures. A rect that is equal
// or empty changes nothing.
void TImageObjData::SetBounds(const TRect& rect) {
  const TRect old = Box();
  if (rect == old || rect.IsEmpty()) return;
  for (int i = 0; i < FrameCount(); ++i) {
    if (IsEmpty(i)) continue;
    TVFile* pixels = GetFramePixels(i, false);
    if (!pixels) continue;
    TImg moved = ImgFromRawStream(pixels, old, rect);
    pixels->Clear();
    TVFile& frame = *frames[static_cast<std::size_t>(i)];
    frame.Clear();
    moved.Area = rect;
    WriteRawArea(moved, &frame, false);
  }
  FlushFrameCache(-1);
  FreeEditImage();
  FreeCurrentImage();
}

void TImageObjData::BakeTransform(const TPartTransform& transform, int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0) return;
  // A pending edit would otherwise cover the baked frames at the old size.
  CommitEditImage();
  const TRect old = Box();
  const TRect box = CentredBox(newWidth, newHeight);
  // The inverse coefficients of transform map each pixel of the new centred box back into the old
  // picture.
  const std::array<double, 6> map = {transform.ia, transform.ib, transform.ic,
                                     transform.id, transform.ie, transform.if_};
  for (int i = 0; i < FrameCount(); ++i) {
    if (IsEmpty(i)) continue;
    TVFile* pixels = GetFramePixels(i, false);
    if (!pixels) continue;
    const TImg source = ImgFromRawStream(pixels, old, old);
    pixels->Clear();
    TVFile& frame = *frames[static_cast<std::size_t>(i)];
    frame.Clear();
    TImg baked(box);
    source.DrawTransformedTo(baked, box, map, 255, 0, 0);
    WriteRawArea(baked, &frame, false);
  }
  FlushFrameCache(-1);
  FreeCurrentImage();
}

TRect TImageObjData::GetContentRect() {
  const TRect box = Box();
  TRect content;
  bool any = false;
  // Once the union covers the whole box it cannot grow, so the remaining frames are skipped.
  for (int i = 0; i < FrameCount() && !(any && content == box); ++i) {
    if (IsEmpty(i)) continue;
    TVFile* pixels = GetFramePixels(i, false);
    if (!pixels) continue;
    const TRect visible = GetOpaqueBounds(*ReadPixels(*pixels));
    if (visible.IsEmpty()) continue;
    content = any ? Union(content, visible) : visible;
    any = true;
  }
  return any ? content : TRect{};
}
