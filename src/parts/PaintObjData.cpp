/*
 * Keeps a paint part's settings as a 14-byte record in the part's stream, turns them into a
 * prepared mask fill and draws the part's icon. Load and SetRecord read the record, and Record and
 * Save write it, with one byte layout: fill type, blend mode, two little-endian colours, two kept
 * bytes, then the recolour and two-colour flags. FillMask checks the mask, finds its rows that
 * hold anything and lays the fill from PrepareFill over only those rows. PrepareFill sets the
 * blend mode to 0 while the fill is built. Pattern tiles and swatches draw the part's children
 * with the part's kind, place, angle and alpha changed for the moment and put back afterwards.
 */
#include "parts/PaintObjData.h"

#include <algorithm>
#include <cmath>

#include "core/DecodedImage.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "parts/FlagHold.h"
#include "parts/PaintMaskFill.h"
#include "parts/PartIcon.h"
#include "parts/PartRecordStream.h"
#include "platform/LittleEndian.h"

namespace {

// A pattern sample's longest side in icon pixels; Paint picks k so that neither scaled side
// exceeds it.
constexpr double kIconSampleLimit = 20;
// The share icon of blend mode 0; the icon shown is this number plus BlendMode.
constexpr int kShareIconOfPaints = 13;

std::uint32_t Rgb(std::uint32_t c) { return c & 0xFFFFFFu; }

// The rows of the mask that hold anything.
void MaskRows(const TImg& image, const std::vector<std::uint8_t>& mask, std::int64_t& first, std::int64_t& last) {
  // A mask shorter than the image leaves first 0 and last -1, an empty range; a mask of only zeros
  // ends with first = h and last = -1.
  first = 0, last = -1;
  const std::int64_t w = image.Width, h = image.Height;
  if (mask.size() < static_cast<std::size_t>(w * h)) return;
  first = h;
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* row = mask.data() + y * w;
    // Any non-zero byte keeps the row: first settles on the lowest such row and last on the
    // highest.
    if (std::find_if(row, row + w, [](std::uint8_t b) { return b != 0; }) != row + w) {
      first = std::min(first, y);
      last = y;
    }
  }
}

}  // namespace

// The pixel's alpha, reduced by what k leaves over, weighs its old colour against colour. Example:
// alpha 255 and k 128 give w = 255 * 127 / 255 = 127, so each channel is (128c + 127p) / 255 and
// the alpha stays 255. A pixel with alpha 0 gets w = 0 and takes colour exactly. Because k is at
// least 1, ku + w is never 0.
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

// The record is read from the stream as soon as the part's data is made.
TPaintObjData::TPaintObjData(TObj* part) : Part(part) { Load(); }

void TPaintObjData::Load() { SetRecord(ReadPartRecord(*Part, "!0", kRecordSize)); }

void TPaintObjData::Save() { WritePartRecord(*Part, "!0", Record()); }

std::vector<std::uint8_t> TPaintObjData::Record() const {
  // Record and SetRecord share one layout: fill type, blend mode, Color at bytes 2-5 and
  // SecondColor at 6-9, the kept bytes, then the recolour and two-colour flags.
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
  // The copy is padded with zeros, so a short record reads its missing fields as 0.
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
  if (!image.HasPixels()) return;
  if (mask.size() < static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) return;
  const std::unique_ptr<TMaskFill> fill = PrepareFill(area);
  if (!fill) return;
  std::int64_t first = 0, last = -1;
  MaskRows(image, mask, first, last);
  // last is inclusive and Lay's end is exclusive, so the end is last + 1.
  fill->Lay(image, mask.data(), first, last + 1);
}

std::unique_ptr<TMaskFill> TPaintObjData::PrepareFill(const TFillArea& area) {
  // The transparent mode returns before the mode is changed, so there is nothing to restore.
  if (BlendMode == kTransparentMode) return nullptr;
  // The paint counts as mode 0 while its fill is made (a pattern's children
  // drawn into its tile).
  struct TModeHold {
    std::uint8_t& Mode;
    std::uint8_t Kept;
    ~TModeHold() { Mode = Kept; }
  } hold{BlendMode, BlendMode};
  BlendMode = 0;
  return TMaskFill::Make(*this, area);
}

// The children are drawn at scale sx, sy, placed at x, y, without the part's own turn or fade.
// TRestore puts back the saved kind, place, angle and alpha when the draw returns.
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
  // Each side is centred on 0 with the odd pixel to the right or below. Example: w = 5 gives left
  // -2 and right 3.
  auto tile = std::make_unique<TImg>(TRect{-(w / 2), -(h / 2), w - w / 2, h - h / 2});
  if (!tile->HasPixels()) return nullptr;
  // A part with zero width or height leaves the tile undrawn, so there is no division by zero. The
  // offset is 0.5 on x and -0.5 on y for odd sides, and 0 for even ones.
  if (Part->Width != 0 && Part->Height != 0)
    DrawChildren(*tile, static_cast<double>(w) / Part->Width, static_cast<double>(h) / Part->Height,
                 (w - 2 * (w / 2)) * 0.5, (h - 2 * (h / 2)) * -0.5);
  return tile;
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
    // A non-finite angle is drawn as 0.
    const double angle = std::isfinite(Part->Angle) ? Part->Angle : 0;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const std::uint32_t base = TwoColors ? Rgb(SecondColor) : 0x808080u;
    for (int j = -16; j <= 16; ++j) {
      for (int i = -16; i <= 16; ++i) {
        // Each pixel is turned into the gradient's frame; a point falling outside the 33 x 33
        // square is skipped.
        const double u = i * cosA - j * sinA, v = i * sinA + j * cosA;
        if (u < -16 || u > 16 || v < -16 || v > 16) continue;
        double p = 0;
        if (type == TFillType::LinearGradient) {
          // p runs from 1 at v = -16 to 0 at v = 16, so v = 0 gives 0.5.
          p = (16 - v) * 0.03125;
        } else if (type == TFillType::BoxGradient) {
          // p is 1 at the centre and falls to 0 at the square's edge, where the larger of |u| and
          // |v| reaches 16.
          p = 1 - std::max(std::fabs(u), std::fabs(v)) * 0.0625;
        } else {
          // Points past radius 16 are skipped, so the radial sample is a disc.
          const double d = std::hypot(u, v) * 0.0625;
          if (d > 1) continue;
          p = 1 - d;
        }
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          const double b = (base >> shift) & 0xFF, c = (Color >> shift) & 0xFF;
          // p weights Color and 1 - p weights the base. Example: p = 0.5, base channel 0x80 and
          // colour channel 0xFF give 191.
          out |= static_cast<std::uint32_t>(std::clamp(b * (1 - p) + p * c, 0.0, 255.0)) << shift;
        }
        std::uint32_t alpha = 255;
        // The radial edge fades: p = 0.05 gives alpha 127.
        if (type == TFillType::RadialGradient && p < 0.1) alpha = static_cast<std::uint32_t>(p * 2550);
        image->Pixels[(j + 16) * 33 + (i + 16)] = alpha << 24 | out;
      }
    }
    return image;
  }

  const TRect rect = Part->GetBounds(Part->Parent, k, nullptr);
  const std::int64_t w = std::int64_t{rect.right} - rect.left - 1;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top - 1;
  // f and g are half of one less than each bound's size, rounded up. Example: a bound 11 wide
  // gives w = 10 and f = 5, so the image is 10 wide. A bound 1 wide gives f = 0, and nothing is
  // returned.
  const std::int64_t f = w > 0 ? (w + 1) / 2 : 0, g = h > 0 ? (h + 1) / 2 : 0;
  if (f == 0 || g == 0 || !IsSanePictureSize(2 * f, 2 * g)) return nullptr;
  const auto fi = static_cast<std::int32_t>(f), gi = static_cast<std::int32_t>(g);
  auto image = std::make_unique<TImg>(TRect{-fi, -gi, fi, gi});
  if (!image->HasPixels()) return nullptr;
  if (Part->Width != 0 && Part->Height != 0)
    DrawChildren(*image, static_cast<double>(image->Width) / Part->Width,
                 static_cast<double>(image->Height) / Part->Height, 0, 0);
  const std::int64_t count = std::int64_t{image->Width} * image->Height;
  // Recolouring keeps each pixel's alpha and puts in Color's RGB.
  if (RecolourPattern)
    for (std::int64_t i = 0; i < count; ++i) image->Pixels[i] = (image->Pixels[i] & 0xFF000000u) | Rgb(Color);
  // The pattern is laid over an opaque SecondColor ground. If the ground has no pixels, the
  // pattern is returned alone.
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
  // The paint draws only into IconTarget. The guard is held for the whole call, so a nested Paint
  // during the children's drawing returns at once.
  if (&target != IconTarget || PaintGuard) return;
  const TFlagHold guard(PaintGuard);

  TImg icon(32, 32);
  if (!icon.HasPixels()) return;
  const bool pattern = Type() == TFillType::Pattern;
  double k = 1.0;
  // Example: width 10 and height 50 keep k = 1 after the width check, then the height gives k = 20
  // / 50 = 0.4.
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
  // The key is a green-blue shade from 64 to 255 that follows the alpha: 255 gives 0x00FFFF, 128
  // gives 0x00A0A0 and 0 gives black.
  const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(Part->Alpha, 0, 255)) * 3 / 4;
  const std::uint32_t key = Part->Alpha == 0 ? 0 : ((v + 64) << 8 | (v + 64));
  LaySymbolIcon(icon, kShareIconOfPaints + BlendMode, {0, 0}, {8, 15}, key);
  if (k < 1) MarkIconReduced(icon);
  DrawIconImage(icon, target, clip, transform, opacity);
}
