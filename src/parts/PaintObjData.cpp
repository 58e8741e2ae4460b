#include "parts/PaintObjData.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "parts/FlagHold.h"
#include "parts/PartIcon.h"
#include "parts/PartRecordStream.h"
#include "parts/RadialRow.h"
#include "platform/LittleEndian.h"

namespace {

constexpr double kIconSampleLimit = 20;
constexpr int kShareIconOfPaints = 13;

std::uint32_t Rgb(std::uint32_t c) { return c & 0xFFFFFFu; }

// A position turned into a byte as a truncated integer wraps: the low byte
// of the truncated value; 0 for what is not a number.
int WrappedByte(double v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(std::clamp(v, -1e18, 1e18));
  return static_cast<int>(static_cast<std::int64_t>(t) & 0xFF);
}

// v mod n, taken non-negative, for a position that may lie far out.
std::int64_t WrappedIndex(double v, std::int64_t n) {
  if (!std::isfinite(v) || n <= 0) return 0;
  const auto t = static_cast<std::int64_t>(std::trunc(std::clamp(v, -1e18, 1e18)));
  const std::int64_t r = t % n;
  return r < 0 ? r + n : r;
}

std::uint32_t MixChannels(std::uint32_t a, std::uint32_t b, std::uint32_t weightA) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= ((ca * weightA + cb * (255 - weightA)) / 255) << shift;
  }
  return out;
}

// The rows of the mask that hold anything.
void MaskRows(const TImg& image, const std::vector<std::uint8_t>& mask, std::int64_t& first, std::int64_t& last) {
  first = 0, last = -1;
  const std::int64_t w = image.Width, h = image.Height;
  if (mask.size() < static_cast<std::size_t>(w * h)) return;
  first = h;
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* row = mask.data() + y * w;
    if (std::find_if(row, row + w, [](std::uint8_t b) { return b != 0; }) != row + w) {
      first = std::min(first, y);
      last = y;
    }
  }
}

// The columns [from, to) of a mask row between its first and last byte that
// is not 0 (from = to when there is none).
void MaskSpan(const std::uint8_t* row, std::int64_t width, std::int64_t& from, std::int64_t& to) {
  const auto nonZero = [](std::uint8_t b) { return b != 0; };
  const std::uint8_t* begin = std::find_if(row, row + width, nonZero);
  from = to = begin - row;
  if (begin == row + width) return;
  const auto end = std::find_if(std::make_reverse_iterator(row + width), std::make_reverse_iterator(begin), nonZero);
  to = end.base() - row;
}

// The places of a row's pixels in a radial gradient, a stretch at a time
// (see RadialRowPlaces), and for each pixel the place and its byte.
class TRadialRow {
 public:
  static constexpr int kChunk = kRadialChunk;

  void Fill(double d0, int count, double e, double cosA, double sinA, double wd, double hd, double f) {
    RadialRowPlaces({e, cosA, sinA, wd, hd, f}, d0, count, Square, Root, Position, Settled);
  }

  // The place of pixel i of the stretch ((u, v) the pixel turned by the
  // paint's angle about the centre) and its byte; false
  // beyond the gradient's edge (g > 0.5).
  bool Place(int i, double u, double v, double wd, double hd, double& g, int& position) const {
    if (Settled[i]) {
      g = Root[i], position = Position[i];
      return true;
    }
    if (Square[i] > kRadialEdge && std::isfinite(Square[i])) return false;
    g = std::hypot(u / wd, v / hd);
    if (g > 0.5) return false;
    position = WrappedByte(g * 510);
    return true;
  }

 private:
  double Square[kChunk];
  double Root[kChunk];
  std::int32_t Position[kChunk];
  std::int32_t Settled[kChunk];
};

}  // namespace

void LayColour(std::uint32_t& pixel, std::uint32_t colour, int k) {
  if (k <= 0) return;
  k = std::min(k, 255);
  const std::uint32_t a = pixel >> 24;
  const std::uint32_t w = a * static_cast<std::uint32_t>(255 - k) / 255;
  const auto ku = static_cast<std::uint32_t>(k);
  std::uint32_t out = std::max(a, ku) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (colour >> shift) & 0xFF, p = (pixel >> shift) & 0xFF;
    out |= ((ku * c + w * p) / (ku + w)) << shift;
  }
  pixel = out;
}

TPaintObjData::TPaintObjData(TObj* part) : Part(part) { Load(); }

void TPaintObjData::Load() { SetRecord(ReadPartRecord(*Part, "!0", kRecordSize)); }

void TPaintObjData::Save() { WritePartRecord(*Part, "!0", Record()); }

std::vector<std::uint8_t> TPaintObjData::Record() const {
  std::vector<std::uint8_t> b(kRecordSize, 0);
  b[0] = FillType;
  b[1] = BlendMode;
  PutLe32(&b[2], Color);
  PutLe32(&b[6], SecondColor);
  b[10] = KeptBytes[0];
  b[11] = KeptBytes[1];
  b[12] = RecolourPattern;
  b[13] = TwoColors;
  return b;
}

void TPaintObjData::SetRecord(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> b(bytes);
  b.resize(kRecordSize, 0);
  FillType = b[0];
  BlendMode = b[1];
  Color = GetLe32(&b[2]);
  SecondColor = GetLe32(&b[6]);
  KeptBytes[0] = b[10];
  KeptBytes[1] = b[11];
  RecolourPattern = b[12];
  TwoColors = b[13];
}

void TPaintObjData::FillMask(TImg& image, const std::vector<std::uint8_t>& mask, const TFillArea& area) {
  if (BlendMode == kTransparentMode || !image.HasPixels()) return;
  if (mask.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) return;
  // The paint counts as mode 0 while it fills.
  const std::uint8_t mode = BlendMode;
  BlendMode = 0;
  switch (Type()) {
    case TFillType::Solid: FillSolid(image, mask); break;
    case TFillType::LinearGradient:
    case TFillType::BoxGradient:
    case TFillType::RadialGradient: FillGradient(image, mask, area); break;
    case TFillType::Pattern: FillPattern(image, mask, area); break;
  }
  BlendMode = mode;
}

void TPaintObjData::FillSolid(TImg& image, const std::vector<std::uint8_t>& mask) {
  const std::int64_t count = std::int64_t{image.Width} * image.Height;
  const int opacity = std::clamp(Part->Alpha, 0, 255);
  const std::uint32_t colour = Rgb(Color);
  for (std::int64_t i = 0; i < count; ++i)
    if (const int c = mask[static_cast<std::size_t>(i)]) LayColour(image.Pixels[i], colour, (opacity * c + 128) / 255);
}

void TPaintObjData::FillGradient(TImg& image, const std::vector<std::uint8_t>& mask, const TFillArea& area) {
  const TFillType type = Type();
  std::int64_t w = area.Width, h = area.Height;
  const double angle = std::isfinite(Part->Angle) ? Part->Angle : 0;
  if (type == TFillType::RadialGradient) {
    w = static_cast<std::int64_t>(w * 1.5);
    h = static_cast<std::int64_t>(h * 1.5);
  } else if (angle != 0) {
    w = h = static_cast<std::int64_t>(1.5 * std::max(w, h));
  }
  if (w <= 0 || h <= 0) return;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  const int opacity = std::clamp(Part->Alpha, 0, 255);
  const double lsx = Part->GetLocalScaleX(), lsy = Part->GetLocalScaleY();
  const double ratio = lsx / lsy;
  const double f = 1 - 2.0 / static_cast<double>(std::max(w, h));
  const double wd = static_cast<double>(w), hd = static_cast<double>(h);

  // The colour and its weight depend on the pixel only through its place in
  // the gradient, a byte: both are laid out once for the 256 places.
  std::array<std::uint32_t, 256> colourAt{};
  std::array<int, 256> weightAt{};
  for (int position = 0; position < 256; ++position) {
    // The weight of the colour grows with the paint's width against its
    // height; a paint without height gives the colour its full weight.
    int j = 255;
    const double product = (255 - position) * ratio;
    if (std::isnan(product))
      j = 0;
    else if (product < 255)
      j = static_cast<int>(std::max(product, 0.0));
    weightAt[position] = j;
    colourAt[position] =
        TwoColors ? MixChannels(Rgb(Color), Rgb(SecondColor), static_cast<std::uint32_t>(j)) : Rgb(Color);
  }
  const bool radial = type == TFillType::RadialGradient;

  TRadialRow radialRow;
  std::int64_t first = 0, last = -1;
  MaskRows(image, mask, first, last);
  for (std::int64_t y = first; y <= last; ++y) {
    const std::uint8_t* m = mask.data() + y * image.Width;
    std::uint32_t* row = image.Pixels + y * image.Width;
    const double e = static_cast<double>(y - area.CentreY);
    std::int64_t from = 0, to = 0;
    MaskSpan(m, image.Width, from, to);
    for (std::int64_t x = from; x < to; ++x) {
      const std::int64_t at = x - from;
      if (radial && at % TRadialRow::kChunk == 0)
        radialRow.Fill(static_cast<double>(x - area.CentreX),
                       static_cast<int>(std::min<std::int64_t>(to - x, TRadialRow::kChunk)), e, cosA, sinA, wd, hd,
                       f);
      const int c = m[x];
      if (c == 0) continue;
      const double d = static_cast<double>(x - area.CentreX);
      const double u = d * cosA - e * sinA, v = d * sinA + e * cosA;
      double g = 0;
      int position = 0;
      if (type == TFillType::LinearGradient) {
        position = WrappedByte(v * 255 / hd + 128);
      } else if (type == TFillType::BoxGradient) {
        g = std::max(std::fabs(u) / wd, std::fabs(v) / hd);
        position = WrappedByte(g * 510);
      } else {
        if (!radialRow.Place(static_cast<int>(at % TRadialRow::kChunk), u, v, wd, hd, g, position)) continue;
      }
      const std::uint32_t colour = colourAt[static_cast<std::size_t>(position)];
      int k = 0;
      if (TwoColors) {
        k = (opacity * c + 128) / 255;
        if (radial && 2 * g > f) k = static_cast<int>(k * (1 - 2 * g) / (1 - f));
      } else {
        k = (opacity * c * weightAt[static_cast<std::size_t>(position)] + 32640) / 65025;
      }
      // Over a transparent pixel the colour is laid as it is.
      if ((row[x] >> 24) == 0) {
        if (k > 0) row[x] = static_cast<std::uint32_t>(std::min(k, 255)) << 24 | colour;
      } else {
        LayColour(row[x], colour, k);
      }
    }
  }
}

void TPaintObjData::DrawChildren(TImg& image, double sx, double sy, double x, double y) {
  const std::int8_t kind = Part->Kind;
  const double px = Part->X, py = Part->Y, angle = Part->Angle;
  const std::int32_t alpha = Part->Alpha;
  Part->Kind = kKindBlank;
  Part->X = x, Part->Y = y, Part->Angle = 0, Part->Alpha = 255;
  struct TRestore {
    TObj* P;
    std::int8_t K;
    double X, Y, A;
    std::int32_t Alpha;
    ~TRestore() { P->Kind = K, P->X = X, P->Y = Y, P->Angle = A, P->Alpha = Alpha; }
  } restore{Part, kind, px, py, angle, alpha};
  Part->Draw(Part, image, -1, sx, sy);
}

std::unique_ptr<TImg> TPaintObjData::MakeTile(std::int64_t tw, std::int64_t th) {
  if (!IsSanePictureSize(tw, th)) return nullptr;
  const auto w = static_cast<std::int32_t>(tw), h = static_cast<std::int32_t>(th);
  auto tile = std::make_unique<TImg>(TRect{-(w / 2), -(h / 2), w - w / 2, h - h / 2});
  if (!tile->HasPixels()) return nullptr;
  if (Part->Width != 0 && Part->Height != 0)
    DrawChildren(*tile, static_cast<double>(w) / Part->Width, static_cast<double>(h) / Part->Height,
                 (w - 2 * (w / 2)) * 0.5, (h - 2 * (h / 2)) * -0.5);
  return tile;
}

void TPaintObjData::FillPattern(TImg& image, const std::vector<std::uint8_t>& mask, const TFillArea& area) {
  const double rw = std::fabs(Part->Width * Part->GetLocalScaleX() * area.MeanScale);
  const double rh = std::fabs(Part->Height * Part->GetLocalScaleY() * area.MeanScale);
  if (!(rw < 1e9) || !(rh < 1e9)) return;
  const auto tw = static_cast<std::int64_t>(std::round(rw)), th = static_cast<std::int64_t>(std::round(rh));
  if (tw <= 0 || th <= 0) return;
  const std::unique_ptr<TImg> tile = MakeTile(tw, th);
  if (!tile) return;
  const double angle = std::isfinite(Part->Angle) ? Part->Angle : 0;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  const int opacity = std::clamp(Part->Alpha, 0, 255);

  std::int64_t first = 0, last = -1;
  MaskRows(image, mask, first, last);
  for (std::int64_t y = first; y <= last; ++y) {
    const std::uint8_t* m = mask.data() + y * image.Width;
    std::uint32_t* row = image.Pixels + y * image.Width;
    const double e = static_cast<double>(y - area.CentreY);
    for (std::int64_t x = 0; x < image.Width; ++x) {
      const int c = m[x];
      if (c == 0) continue;
      const double d = static_cast<double>(x - area.CentreX);
      const double u = d * cosA - e * sinA, v = d * sinA + e * cosA;
      // The tiles repeat with a tile's centre on the fill's centre.
      const std::int64_t column = WrappedIndex(static_cast<double>(tw) * 1000.5 + u, tw);
      const std::int64_t line = WrappedIndex(static_cast<double>(th) * 1000.5 + v, th);
      const std::uint32_t t = tile->Pixels[line * tw + column];
      const int beta = static_cast<int>(t >> 24);
      const std::uint32_t colour = RecolourPattern ? Rgb(Color) : Rgb(t);
      if (TwoColors) {
        LayColour(row[x], MixChannels(colour, Rgb(SecondColor), static_cast<std::uint32_t>(beta)),
                  (opacity * c + 128) / 255);
      } else {
        LayColour(row[x], colour, (c * beta * opacity + 32640) / 65025);
      }
    }
  }
}

std::unique_ptr<TImg> TPaintObjData::MakeSwatchImage(double k) {
  const TFillType type = Type();
  if (type != TFillType::Pattern) {
    auto image = std::make_unique<TImg>(TRect{-16, -16, 17, 17});
    if (!image->HasPixels()) return image;
    if (type == TFillType::Solid) {
      image->Fill(0xFF000000u | Rgb(Color));
      return image;
    }
    const double angle = std::isfinite(Part->Angle) ? Part->Angle : 0;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const std::uint32_t base = TwoColors ? Rgb(SecondColor) : 0x808080u;
    for (int j = -16; j <= 16; ++j) {
      for (int i = -16; i <= 16; ++i) {
        const double u = i * cosA - j * sinA, v = i * sinA + j * cosA;
        if (u < -16 || u > 16 || v < -16 || v > 16) continue;
        double p = 0;
        if (type == TFillType::LinearGradient) {
          p = (16 - v) * 0.03125;
        } else if (type == TFillType::BoxGradient) {
          p = 1 - std::max(std::fabs(u), std::fabs(v)) * 0.0625;
        } else {
          const double d = std::hypot(u, v) * 0.0625;
          if (d > 1) continue;
          p = 1 - d;
        }
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const double b = (base >> shift) & 0xFF, c = (Color >> shift) & 0xFF;
          out |= static_cast<std::uint32_t>(std::clamp(b * (1 - p) + p * c, 0.0, 255.0)) << shift;
        }
        std::uint32_t alpha = 255;
        if (type == TFillType::RadialGradient && p < 0.1) alpha = static_cast<std::uint32_t>(p * 2550);
        image->Pixels[(j + 16) * 33 + (i + 16)] = alpha << 24 | out;
      }
    }
    return image;
  }

  const TRect rect = Part->GetBounds(Part->Parent, k, nullptr);
  const std::int64_t w = std::int64_t{rect.right} - rect.left - 1;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top - 1;
  const std::int64_t f = w > 0 ? (w + 1) / 2 : 0, g = h > 0 ? (h + 1) / 2 : 0;
  if (f == 0 || g == 0 || !IsSanePictureSize(2 * f, 2 * g)) return nullptr;
  const auto fi = static_cast<std::int32_t>(f), gi = static_cast<std::int32_t>(g);
  auto image = std::make_unique<TImg>(TRect{-fi, -gi, fi, gi});
  if (!image->HasPixels()) return nullptr;
  if (Part->Width != 0 && Part->Height != 0)
    DrawChildren(*image, static_cast<double>(image->Width) / Part->Width,
                 static_cast<double>(image->Height) / Part->Height, 0, 0);
  const std::int64_t count = std::int64_t{image->Width} * image->Height;
  if (RecolourPattern)
    for (std::int64_t i = 0; i < count; ++i) image->Pixels[i] = (image->Pixels[i] & 0xFF000000u) | Rgb(Color);
  if (TwoColors) {
    auto ground = std::make_unique<TImg>(image->Bounds);
    if (!ground->HasPixels()) return image;
    ground->Fill(0xFF000000u | Rgb(SecondColor));
    ground->DrawCentredOver(0, 0, *image);
    return ground;
  }
  return image;
}

void TPaintObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  if (&target != IconTarget || PaintGuard) return;
  const TFlagHold guard(PaintGuard);

  TImg icon(32, 32);
  if (!icon.HasPixels()) return;
  const bool pattern = Type() == TFillType::Pattern;
  double k = 1.0;
  if (pattern) {
    const double w = std::fabs(Part->Width * Part->GetLocalScaleX());
    const double h = std::fabs(Part->Height * Part->GetLocalScaleY());
    if (w > kIconSampleLimit) k = kIconSampleLimit / w;
    if (h * k > kIconSampleLimit) k = kIconSampleLimit / h;
  }
  if (std::unique_ptr<TImg> swatch = MakeSwatchImage(k)) {
    if (pattern)
      icon.DrawCentredOver(-7, 6, *swatch);
    else
      icon.DrawCentredOver(0, 0, *swatch);
  }
  const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(Part->Alpha, 0, 255)) * 3 / 4;
  const std::uint32_t key = Part->Alpha == 0 ? 0 : ((v + 64) << 8 | (v + 64));
  LaySymbolIcon(icon, kShareIconOfPaints + BlendMode, {0, 0}, {8, 15}, key);
  if (k < 1) MarkIconReduced(icon);
  DrawIconImage(icon, target, clip, transform, opacity);
}
