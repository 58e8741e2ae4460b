// Image parts: painting, pixel reads and frame comparisons.

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PageEffectHost.h"
#include "parts/ImageObjData.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "parts/ScratchLayer.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace {

// Streams this short are compared as pictures only when both show nothing.
constexpr std::int32_t kSmallStream = 31;

std::uint32_t ReadOneColour(TVFile& stream) {
  std::uint8_t bytes[4] = {};
  stream.Seek(0);
  stream.Read(bytes, 4);
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

bool SamePixels(const TImg& a, const TImg& b) {
  if (!a.HasPixels() || !b.HasPixels() || a.Width != b.Width || a.Height != b.Height) return false;
  return std::memcmp(a.Pixels, b.Pixels, static_cast<std::size_t>(a.Width) * static_cast<std::size_t>(a.Height) * 4) == 0;
}

// During a page transition the same piece of the next page's frame comes in
// over the current one with the page's effect.
void BringInNextFrame(TImageObjData& image, TObj& part, TImg& piece) {
  constexpr double kNoProgress = 1e-10;
  if (part.PagePos - part.CurPage <= kNoProgress || part.GetActivePageEffect() == 0) return;
  const double d = part.GetBlendFactor();
  if (d <= kNoProgress) return;
  TVFile* next = image.GetFramePixels(part.GetNextPage(), false);
  if (!next) return;
  TImg incoming(piece.Bounds);
  ReadRawStreamOver(incoming, next, piece.Area);
  PageEffectHost().ApplyEffect(piece, &incoming, part.GetPageEffect(), d, &part);
}

}  // namespace

void TImageObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const std::int32_t w = owner->Width;
  const std::int32_t h = owner->Height;
  TPicturePlacement placement;
  if (opacity <= 0 || !PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  if (editImage) {
    DrawPlacedPicture(*editImage, 0, 0, target, placement, transform, opacity, w, h);
    return;
  }
  if (recolourPreview && recolourPreview->Picture->Width == w && recolourPreview->Picture->Height == h) {
    const TRect& s = placement.Source;
    TRecolourPreview& preview = *recolourPreview;
    if (!preview.Start || preview.Start->From != (preview.Shift.From & 0xFFFFFF))
      preview.Start = std::make_shared<const TRecolourStart>(preview.Shift.StartOf(*preview.Picture));
    if (placement.Plain) {
      // Pixel for pixel: the shifted rows go straight onto the target.
      preview.Shift.DrawOver(*preview.Picture, s.left, s.top, target, placement.Target, opacity, preview.Start.get());
      return;
    }
    TScratchLayer::TLoan loan(TScratchLayer::ForThread(), s, TScratchLayer::TClearing::Uncleared);
    TImg& piece = loan.Image();
    if (!piece.HasPixels()) return;
    preview.Shift.Area(*preview.Picture, s.left, s.top, s.right, s.bottom, piece, 0, 0, preview.Start.get());
    DrawPlacedPicture(piece, s.left, s.top, target, placement, transform, opacity, w, h);
    return;
  }
  TVFile* pixels = GetFramePixels(owner->CurPage, false);
  if (!pixels) return;
  if (pixels->Size() <= 4 && (ReadOneColour(*pixels) >> 24) == 0 && owner->GetActivePageEffect() == 0) return;
  // Only the pixels the paint reaches are read, into a picture kept from the
  // last paint: every pixel is read over, and a fresh one would be cleared
  // first for nothing.
  TScratchLayer::TLoan loan(TScratchLayer::ForThread(), placement.Source, TScratchLayer::TClearing::Uncleared);
  TImg& piece = loan.Image();
  ReadRawStreamOver(piece, pixels, TRect{0, 0, w, h});
  BringInNextFrame(*this, *owner, piece);
  DrawPlacedPicture(piece, placement.Source.left, placement.Source.top, target, placement, transform, opacity, w, h);
}

std::uint32_t TImageObjData::GetPixel(int x, int y) {
  const TImg* image = nullptr;
  if (editImage) {
    FreeCurrentImage();
    image = editImage.get();
  } else {
    const int page = CurrentFrame();
    if (!currentImage || currentImagePage != page) {
      TVFile* pixels = GetFramePixels(page, false);
      currentImage = pixels ? ReadPixels(*pixels) : std::make_unique<TImg>(Box());
      currentImagePage = page;
    }
    image = currentImage.get();
  }
  if (!image->HasPixels()) return 0;
  x = std::clamp(x, 0, image->Width - 1);
  y = std::clamp(y, 0, image->Height - 1);
  return image->Pixels[std::int64_t{y} * image->Width + x];
}

void TImageObjData::PreviewRecolour(std::shared_ptr<const TImg> picture, const TRecolour& recolour) {
  if (!picture || !picture->HasPixels()) return;
  // The next shift of the same drag keeps the picture's start.
  std::shared_ptr<const TRecolourStart> start;
  if (recolourPreview && recolourPreview->Picture == picture) start = std::move(recolourPreview->Start);
  recolourPreview = TRecolourPreview{std::move(picture), recolour, std::move(start)};
}

std::optional<TRecolour> TImageObjData::PreviewedRecolour() const {
  if (!recolourPreview) return std::nullopt;
  return recolourPreview->Shift;
}

bool TImageObjData::IsCompressedFrame(int n) const {
  if (n < 0 || n >= FrameCount()) return false;
  const std::int32_t size = frames[static_cast<std::size_t>(n)]->Size();
  return PictureFormOf(size, owner->Width, owner->Height) == TPictureForm::Compact;
}

bool TImageObjData::IsTransparentFrame(int n) const {
  if (n < 0 || n >= FrameCount()) return true;
  return IsTransparentPicture(*frames[static_cast<std::size_t>(n)], owner->Width, owner->Height);
}

// Frames are compared as they are stored, through the caches of frames that
// have one (an edited cache is what the page shows). Streams of different
// forms are compared as decoded pictures: nothing is re-encoded to make their
// bytes comparable, so comparing never changes what is stored.
bool TImageObjData::IsSameAsNextFrame(int n) const {
  const int count = FrameCount();
  if (n < 0 || n >= count) return false;
  if (n + 1 < count && IsEmpty(n + 1)) return true;
  const int next = n + 1 < count ? n + 1 : 0;
  int current = n;
  while (current >= 0 && IsEmpty(current)) --current;
  const std::int32_t w = owner->Width;
  const std::int32_t h = owner->Height;
  TVFile& b = *ShownStream(next);
  const bool bIsCache = caches[static_cast<std::size_t>(next)].Decoded != nullptr;
  if (current < 0) return bIsCache ? IsImageTransparent(*ReadPixels(b)) : IsTransparentPicture(b, w, h);
  TVFile& a = *ShownStream(current);
  const bool aIsCache = caches[static_cast<std::size_t>(current)].Decoded != nullptr;
  if (a.SameContent(b)) return true;
  const std::int32_t aSize = a.Size();
  const std::int32_t bSize = b.Size();
  if (aSize <= kSmallStream && bSize <= kSmallStream && !aIsCache && !bIsCache &&
      IsTransparentPicture(a, w, h) && IsTransparentPicture(b, w, h))
    return true;
  const bool aCompact = !aIsCache && PictureFormOf(aSize, w, h) == TPictureForm::Compact;
  const bool bCompact = !bIsCache && PictureFormOf(bSize, w, h) == TPictureForm::Compact;
  // Two streams of one form and different bytes hold different pictures.
  if (aCompact && bCompact) return false;
  if (!aCompact && !bCompact && aSize == bSize) return false;
  const auto pictureA = aCompact ? ReadFrame(a) : ReadPixels(a);
  const auto pictureB = bCompact ? ReadFrame(b) : ReadPixels(b);
  return SamePixels(*pictureA, *pictureB);
}

bool TImageObjData::FrameEquals(int n, const TImg& image) {
  TVFile* pixels = GetFramePixels(n, false);
  if (!pixels || !image.HasPixels()) return false;
  const std::int64_t bytes = std::int64_t{image.Width} * image.Height * 4;
  const std::int64_t size = pixels->Size();
  if (size != bytes && size != bytes + 1) return false;
  // A fresh cache's extra byte meets the zeroed spare rows behind the pixels.
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.Pixels);
  return pixels->EqualsBuffer(std::span<const std::uint8_t>(data, static_cast<std::size_t>(bytes) + 1));
}

bool TImageObjData::SameFirstFrame(TImageObjData& other) {
  if (frames.empty() || other.frames.empty()) return false;
  return frames[0]->SameContent(*other.frames[0]);
}
