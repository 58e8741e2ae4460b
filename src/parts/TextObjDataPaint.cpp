// Text parts: rendering into the part's streams and painting.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PageEffectHost.h"
#include "model/PartPainter.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
#include "parts/ScratchLayer.h"
#include "parts/TextColourSpread.h"
#include "parts/TextLayout.h"
#include "parts/TextObjData.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/VFile.h"

namespace {

constexpr int kMaxMagnification = 4;

TTextBlockSize Layout(const TRichText& engine, TImg& image, const TTextObjData& text, double scale) {
  return text.Vertical ? TTextObjDataF::RenderVertical(engine, image, text.LineSpacing, text.CharSpacing, scale)
                       : TTextObjDataF::RenderHorizontal(engine, image, text.LineSpacing, text.CharSpacing, scale);
}

// The part's image effect, when its stream "!Effect" has one, applied at a
// size factor.
void ApplyStoredEffect(TObj& part, TImg& image, int factor) {
  TPFile* file = part.GetPFile();
  const std::string name = part.GetPath() + "!Effect";
  if (!file || !file->Exists(name)) return;
  TVFile stream(file, name);
  if (stream.Size() <= 0) return;
  stream.Seek(0);
  TEffect effect(&stream);
  effect.Scale = factor;
  effect.Apply(image);
}

// The magnification a transform draws the part at: the longer of its two
// rows, rounded; 0 for a transform that is not finite.
int DrawnMagnification(const TPartTransform& m) {
  const double a = std::hypot(m.fa, m.fb), b = std::hypot(m.fd, m.fe);
  const double larger = std::max(a, b);
  if (!std::isfinite(larger)) return 0;
  return static_cast<int>(std::min(larger + 0.5, 1e6));
}

// The picture a rendering into the streams lays the text out in. The last
// one is kept for the next rendering of its size, as when a part is rendered
// again and again while its text is typed: a fresh picture as large as the
// box costs more in the first touches of its memory than the layout itself.
// A rendering inside a rendering finds none kept and makes its own.
class TRenderPicture {
 public:
  explicit TRenderPicture(const TRect& box) {
    std::unique_ptr<TImg>& kept = Kept();
    if (kept && kept->Bounds == box && kept->Area == box && kept->Width == box.Width() && kept->Height == box.Height()) {
      picture_ = std::move(kept);
      std::fill_n(picture_->Pixels, std::int64_t{picture_->Width} * (std::int64_t{picture_->Height} + 2), 0u);
      picture_->Quality = 0;
      return;
    }
    kept.reset();
    picture_ = std::make_unique<TImg>(box);
  }
  ~TRenderPicture() {
    if (picture_->HasPixels() && std::int64_t{picture_->Width} * picture_->Height <= kKeptPixels)
      Kept() = std::move(picture_);
  }
  TRenderPicture(const TRenderPicture&) = delete;
  TRenderPicture& operator=(const TRenderPicture&) = delete;
  TImg& Picture() { return *picture_; }

 private:
  // Larger pictures are let go at once.
  static constexpr std::int64_t kKeptPixels = std::int64_t{16} << 20;
  static std::unique_ptr<TImg>& Kept() {
    static std::unique_ptr<TImg> kept;
    return kept;
  }
  std::unique_ptr<TImg> picture_;
};

}  // namespace

void TTextObjData::Render(TImg* target) {
  NeedsRender = false;
  TMessagePumpBlock block;
  EncodeDefaultRtf();
  TRichText engine;
  LoadInto(engine);
  std::optional<TRenderPicture> own;
  TImg* image = target ? target : &own.emplace(TRect{0, 0, Part->Width, Part->Height}).Picture();

  const TCharFormat& first = engine.LineFormat(0);
  FontSize = first.Points();
  TextColor = static_cast<std::int32_t>(first.Color);
  Bold = first.Bold;
  Italic = first.Italic;
  Underline = first.Underline;
  StrikeOut = first.StrikeOut;
  Alignment = static_cast<std::int32_t>(engine.Alignment(0));

  Layout(engine, *image, *this, 1);
  if (target) return;
  ApplyStoredEffect(*Part, *image, 1);
  TPFile* file = Part->GetPFile();
  if (!file) return;
  SpreadColoursIntoTransparency(*image);
  TVFile compact(file, StreamName("!1"));
  SaveCompressed(*image, &compact, 100);
  if (PixelCache) WriteRawArea(*image, PixelCache.get(), false);
}

int TTextObjData::MagnifiedFactor(int f, int width, int height) {
  if (width > 0 && std::int64_t{f} * width > kMaxMagnifiedSide) f = kMaxMagnifiedSide / width;
  if (height > 0 && std::int64_t{f} * height > kMaxMagnifiedSide) f = kMaxMagnifiedSide / height;
  return std::min(f, kMaxMagnification);
}

void TTextObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const int shown = DrawDecoration(target, clip, transform, opacity);
  opacity = opacity * shown / 255;
  if (opacity <= 0) return;
  const std::int32_t w = Part->Width, h = Part->Height;
  if (SharpText) {
    const int f = MagnifiedFactor(DrawnMagnification(transform), w, h);
    if (f > 1) {
      PaintMagnified(target, clip, transform, opacity, f);
      return;
    }
  }
  if (RenderDue()) Render(nullptr);
  TPFile* file = Part->GetPFile();
  if (!file || !PixelCache || w <= 0 || h <= 0) return;
  const TRect box{0, 0, w, h};
  if (PixelCache->Size() != std::int64_t{w} * h * 4) {
    TImg image(box);
    TVFile compact(file, StreamName("!1"));
    ReadRenderedPicture(image, compact);
    WriteRawArea(image, PixelCache.get(), false);
  }
  TPicturePlacement placement;
  if (!PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  // Into a picture kept from the last paint, as an image part's: every
  // pixel the paint reaches is read over.
  TScratchLayer::TLoan loan(TScratchLayer::ForThread(), placement.Source, TScratchLayer::TClearing::Uncleared);
  TImg& piece = loan.Image();
  if (!piece.HasPixels()) return;
  ReadRawStreamOver(piece, PixelCache.get(), box);
  ApplyPageTransition(*Part, piece);
  DrawPlacedPicture(piece, placement.Source.left, placement.Source.top, target, placement, transform, opacity, w, h);
}

void TTextObjData::PaintMagnified(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity,
                                  int magnification) {
  const std::int32_t w = Part->Width, h = Part->Height;
  const int f = MagnifiedFactor(magnification, w, h);
  if (f < 1 || w <= 0 || h <= 0) return;
  TMessagePumpBlock block;
  TRichText engine;
  LoadInto(engine);
  TImg one(TRect{0, 0, w, h});
  const TTextBlockSize plain = Layout(engine, one, *this, 1);
  TImg big(TRect{0, 0, f * w, f * h});
  if (!big.HasPixels()) return;
  TTextBlockSize grown = Layout(engine, big, *this, f);
  double sx = static_cast<double>(grown.Width) / plain.Width;
  double sy = static_cast<double>(grown.Height) / plain.Height;
  // Text that grew more than f times is laid out again a little smaller.
  if (f < sx || f < sy) {
    big.Fill(0);
    grown = Layout(engine, big, *this, static_cast<double>(f) * f / std::max(sx, sy));
    sx = static_cast<double>(grown.Width) / plain.Width;
    sy = static_cast<double>(grown.Height) / plain.Height;
  }
  ApplyStoredEffect(*Part, big, f);

  // The part's frame measured in the magnified picture's pixels.
  TPartTransform m = transform;
  m.ia *= sx, m.ib *= sx, m.ic *= sx;
  m.id *= sy, m.ie *= sy, m.if_ *= sy;
  m.fa /= sx, m.fd /= sx;
  m.fb /= sy, m.fe /= sy;
  TPicturePlacement placement;
  if (!PlacePicture(IntersectRects(clip, target.Bounds), m, big.Width, big.Height, placement)) return;
  ApplyPageTransition(*Part, big);
  const std::array<double, 6> map = {m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
  big.DrawTransformedTo(target, placement.Target, map, opacity, w * sx / 2, h * sy / 2, m.Sampling);
}
