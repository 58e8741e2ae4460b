// Text parts: rendering into the part's streams and painting.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Effect.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "parts/PicturePainter.h"
#include "parts/PictureStream.h"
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

// The compact picture codes colours in blocks that cross the glyphs' edges:
// transparent pixels take the colour of the text next to them (its
// neighbours first, then the nearest in their row or, for rows without text,
// the nearest row that has some), so that the edges keep their colour.
void SpreadColoursIntoTransparency(TImg& image) {
  if (!image.HasPixels()) return;
  const std::int64_t w = image.Width, h = image.Height;
  std::uint32_t* pixels = image.Pixels;
  // Text of one colour is stored without blocks of colours.
  std::uint32_t seen = 0;
  bool several = false, any = false;
  for (std::int64_t i = 0; i < w * h && !several; ++i) {
    if ((pixels[i] >> 24) == 0) continue;
    several = any && (pixels[i] & 0x00FFFFFF) != seen;
    seen = pixels[i] & 0x00FFFFFF, any = true;
  }
  if (!several) return;
  std::vector<std::uint8_t> coloured(static_cast<std::size_t>(w * h));
  for (std::int64_t i = 0; i < w * h; ++i) coloured[static_cast<std::size_t>(i)] = (pixels[i] >> 24) != 0;
  // Two rings around the text from its direct neighbours, as far as colours
  // are sampled together.
  for (int ring = 1; ring <= 2; ++ring) {
    for (std::int64_t y = 0; y < h; ++y)
      for (std::int64_t x = 0; x < w; ++x) {
        const std::int64_t i = y * w + x;
        if (coloured[static_cast<std::size_t>(i)]) continue;
        for (const std::int64_t j : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1}) {
          if (j < 0 || coloured[static_cast<std::size_t>(j)] == 0 || coloured[static_cast<std::size_t>(j)] > ring) continue;
          pixels[i] = pixels[j] & 0x00FFFFFF;
          coloured[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ring + 1);
          break;
        }
      }
  }
  std::vector<bool> inked(static_cast<std::size_t>(h), false);
  std::vector<std::int64_t> nearest(static_cast<std::size_t>(w));
  for (std::int64_t y = 0; y < h; ++y) {
    std::uint32_t* row = pixels + y * w;
    const std::uint8_t* done = coloured.data() + y * w;
    std::int64_t last = -1;
    for (std::int64_t x = 0; x < w; ++x) {
      if (done[x]) last = x;
      nearest[static_cast<std::size_t>(x)] = last;
    }
    if (last < 0) continue;
    inked[static_cast<std::size_t>(y)] = true;
    std::int64_t next = -1;
    for (std::int64_t x = w - 1; x >= 0; --x) {
      if (done[x]) {
        next = x;
        continue;
      }
      std::int64_t from = nearest[static_cast<std::size_t>(x)];
      if (next >= 0 && (from < 0 || next - x < x - from)) from = next;
      row[x] = row[from] & 0x00FFFFFF;
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    const std::int64_t from = pass == 0 ? 1 : h - 2, to = pass == 0 ? h : -1, step = pass == 0 ? 1 : -1;
    for (std::int64_t y = from; y != to; y += step) {
      const auto here = static_cast<std::size_t>(y), before = static_cast<std::size_t>(y - step);
      if (inked[here] || !inked[before]) continue;
      std::copy_n(pixels + (y - step) * w, w, pixels + y * w);
      for (std::int64_t x = 0; x < w; ++x) pixels[y * w + x] &= 0x00FFFFFF;
      inked[here] = true;
    }
  }
}

}  // namespace

void TTextObjData::Render(TImg* target) {
  NeedsRender = false;
  TMessagePumpBlock block;
  EncodeDefaultRtf();
  TRichText engine;
  LoadInto(engine);
  std::unique_ptr<TImg> own;
  TImg* image = target;
  if (!image) {
    own = std::make_unique<TImg>(TRect{0, 0, Part->Width, Part->Height});
    image = own.get();
  }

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
    if (PictureFormOf(compact.Size(), w, h) == TPictureForm::Raw) {
      ReadRawArea(image, &compact, box);
    } else {
      DecodeStoredPicture(image, compact);
    }
    WriteRawArea(image, PixelCache.get(), false);
  }
  TPicturePlacement placement;
  if (!PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  const TImg piece = ImgFromRawStream(PixelCache.get(), box, placement.Source);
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
  const std::array<double, 6> map = {m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
  big.DrawTransformedTo(target, placement.Target, map, opacity, w * sx / 2, h * sy / 2);
}
