#include "parts/PaintMaskFill.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/FigureSplit.h"
#include "parts/RadialRow.h"

namespace {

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
    RadialRowPlaces({e, cosA, sinA, wd, hd, f}, d0, count, Square, Root, PositionAt, SettledAt);
  }

  // The place of pixel i of the stretch ((u, v) the pixel turned by the
  // paint's angle about the centre) and its byte; false
  // beyond the gradient's edge (g > 0.5).
  // The pixels of the stretch its settled places decide alone (see
  // RadialRowLaySettled).
  int LaySettled(const std::uint8_t* mask, std::uint32_t* pixels, int count, const std::uint32_t* whole,
                 std::uint8_t* done) const {
    return RadialRowLaySettled(mask, pixels, PositionAt, SettledAt, count, whole, done);
  }

  bool Place(int i, double u, double v, double wd, double hd, double& g, int& position) const {
    if (SettledAt[i]) {
      g = Root[i], position = PositionAt[i];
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
  std::int32_t PositionAt[kChunk];
  std::int32_t SettledAt[kChunk];
};

}  // namespace

std::unique_ptr<TMaskFill> TMaskFill::Make(TPaintObjData& paint, const TFillArea& area) {
  TObj& part = *paint.Part;
  auto fill = std::make_unique<TMaskFill>();
  fill->Type = paint.Type();
  fill->Area = area;
  fill->Opacity = std::clamp(part.Alpha, 0, 255);
  fill->TwoColors = paint.TwoColors != 0;
  fill->RecolourPattern = paint.RecolourPattern != 0;
  fill->Color = Rgb(paint.Color);
  fill->SecondColor = Rgb(paint.SecondColor);
  const double angle = std::isfinite(part.Angle) ? part.Angle : 0;
  fill->Cos = std::cos(angle), fill->Sin = std::sin(angle);

  if (fill->Type == TFillType::Pattern) {
    const double rw = std::fabs(part.Width * part.GetLocalScaleX() * area.MeanScale);
    const double rh = std::fabs(part.Height * part.GetLocalScaleY() * area.MeanScale);
    if (!(rw < 1e9) || !(rh < 1e9)) return nullptr;
    const auto tw = static_cast<std::int64_t>(std::round(rw)), th = static_cast<std::int64_t>(std::round(rh));
    if (tw <= 0 || th <= 0) return nullptr;
    fill->Tile = paint.MakeTile(tw, th);
    if (!fill->Tile) return nullptr;
    fill->TileWidth = tw, fill->TileHeight = th;
    return fill;
  }
  if (fill->Type == TFillType::Solid) return fill;

  std::int64_t w = area.Width, h = area.Height;
  if (fill->Type == TFillType::RadialGradient) {
    w = static_cast<std::int64_t>(w * 1.5);
    h = static_cast<std::int64_t>(h * 1.5);
  } else if (angle != 0) {
    w = h = static_cast<std::int64_t>(1.5 * std::max(w, h));
  }
  if (w <= 0 || h <= 0) return nullptr;
  fill->GradientWidth = static_cast<double>(w), fill->GradientHeight = static_cast<double>(h);
  fill->Soft = 1 - 2.0 / static_cast<double>(std::max(w, h));
  const double ratio = part.GetLocalScaleX() / part.GetLocalScaleY();
  // The colour and its weight depend on the pixel only through its place in
  // the gradient, a byte: both are laid out once for the 256 places.
  for (int position = 0; position < 256; ++position) {
    // The weight of the colour grows with the paint's width against its
    // height; a paint without height gives the colour its full weight.
    int j = 255;
    const double product = (255 - position) * ratio;
    if (std::isnan(product))
      j = 0;
    else if (product < 255)
      j = static_cast<int>(std::max(product, 0.0));
    fill->WeightAt[static_cast<std::size_t>(position)] = j;
    fill->ColourAt[static_cast<std::size_t>(position)] =
        fill->TwoColors ? MixChannels(fill->Color, fill->SecondColor, static_cast<std::uint32_t>(j)) : fill->Color;
    // Inside the figure, on a transparent pixel and where the plain root
    // decides the place (never on the softened edge), the colour goes in as
    // it is.
    const int k = fill->TwoColors ? (fill->Opacity * 255 + 128) / 255 : (fill->Opacity * 255 * j + 32640) / 65025;
    fill->SettledPixel[static_cast<std::size_t>(position)] =
        k > 0 ? static_cast<std::uint32_t>(std::min(k, 255)) << 24 | fill->ColourAt[static_cast<std::size_t>(position)]
              : 0;
  }
  return fill;
}

void TMaskFill::Lay(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const {
  first = std::max<std::int64_t>(first, 0), end = std::min<std::int64_t>(end, image.Height);
  DrawBands(SplitRowsEvenly(first, end, image.Width),
            [&](const TRowBand& band) { Rows(image, mask, band.Top, band.Bottom); });
}

void TMaskFill::Rows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const {
  switch (Type) {
    case TFillType::Solid: SolidRows(image, mask, first, end); break;
    case TFillType::LinearGradient:
    case TFillType::BoxGradient:
    case TFillType::RadialGradient: GradientRows(image, mask, first, end); break;
    case TFillType::Pattern: PatternRows(image, mask, first, end); break;
  }
}

void TMaskFill::SolidRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const {
  for (std::int64_t i = first * image.Width; i < end * image.Width; ++i)
    if (const int c = mask[i]) LayColour(image.Pixels[i], Color, (Opacity * c + 128) / 255);
}

void TMaskFill::GradientRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const {
  const bool radial = Type == TFillType::RadialGradient;
  const double wd = GradientWidth, hd = GradientHeight, f = Soft;
  TRadialRow radialRow;
  std::uint8_t done[TRadialRow::kChunk] = {};
  for (std::int64_t y = first; y < end; ++y) {
    const std::uint8_t* m = mask + y * image.Width;
    std::uint32_t* row = image.Pixels + y * image.Width;
    const double e = static_cast<double>(y - Area.CentreY);
    std::int64_t from = 0, to = 0;
    MaskSpan(m, image.Width, from, to);
    for (std::int64_t start = from; start < to; start += TRadialRow::kChunk) {
      const int count = static_cast<int>(std::min<std::int64_t>(to - start, TRadialRow::kChunk));
      if (radial) {
        radialRow.Fill(static_cast<double>(start - Area.CentreX), count, e, Cos, Sin, wd, hd, f);
        // Inside the figure most stretches are laid whole here.
        if (radialRow.LaySettled(m + start, row + start, count, SettledPixel.data(), done) == 0) continue;
      }
      for (int i = 0; i < count; ++i) {
        const std::int64_t x = start + i;
        const int c = m[x];
        if (c == 0 || done[i]) continue;
        const double d = static_cast<double>(x - Area.CentreX);
        const double u = d * Cos - e * Sin, v = d * Sin + e * Cos;
        double g = 0;
        int position = 0;
        if (Type == TFillType::LinearGradient) {
          position = WrappedByte(v * 255 / hd + 128);
        } else if (Type == TFillType::BoxGradient) {
          g = std::max(std::fabs(u) / wd, std::fabs(v) / hd);
          position = WrappedByte(g * 510);
        } else {
          if (!radialRow.Place(i, u, v, wd, hd, g, position)) continue;
        }
        const std::uint32_t colour = ColourAt[static_cast<std::size_t>(position)];
        int k = 0;
        if (TwoColors) {
          k = (Opacity * c + 128) / 255;
          if (radial && 2 * g > f) k = static_cast<int>(k * (1 - 2 * g) / (1 - f));
        } else {
          k = (Opacity * c * WeightAt[static_cast<std::size_t>(position)] + 32640) / 65025;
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
}

void TMaskFill::PatternRows(TImg& image, const std::uint8_t* mask, std::int64_t first, std::int64_t end) const {
  const std::int64_t tw = TileWidth, th = TileHeight;
  for (std::int64_t y = first; y < end; ++y) {
    const std::uint8_t* m = mask + y * image.Width;
    std::uint32_t* row = image.Pixels + y * image.Width;
    const double e = static_cast<double>(y - Area.CentreY);
    for (std::int64_t x = 0; x < image.Width; ++x) {
      const int c = m[x];
      if (c == 0) continue;
      const double d = static_cast<double>(x - Area.CentreX);
      const double u = d * Cos - e * Sin, v = d * Sin + e * Cos;
      // The tiles repeat with a tile's centre on the fill's centre.
      const std::int64_t column = WrappedIndex(static_cast<double>(tw) * 1000.5 + u, tw);
      const std::int64_t line = WrappedIndex(static_cast<double>(th) * 1000.5 + v, th);
      const std::uint32_t t = Tile->Pixels[line * tw + column];
      const int beta = static_cast<int>(t >> 24);
      const std::uint32_t colour = RecolourPattern ? Color : Rgb(t);
      if (TwoColors) {
        LayColour(row[x], MixChannels(colour, SecondColor, static_cast<std::uint32_t>(beta)),
                  (Opacity * c + 128) / 255);
      } else {
        LayColour(row[x], colour, (c * beta * Opacity + 32640) / 65025);
      }
    }
  }
}
