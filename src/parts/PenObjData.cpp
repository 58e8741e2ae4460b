/*
 * Keeps a pen part's settings as a 17-byte little-endian record in the part's "!0" stream, and
 * builds the images its stroke and icon are made of. Load decodes the record into the public
 * fields and Save writes them back. Stroke and stamp images are both built by drawing the part's
 * children into a centred image, optionally recolouring them or laying them on BackColor, and then
 * fading each pixel's alpha with SoftLevel. Paint draws a 32 x 32 icon from the stamp only when
 * the target is IconTarget, and PaintGuard stops a second paint while one is running.
 */
#include "parts/PenObjData.h"

#include <algorithm>
#include <cmath>

#include "core/CursorDM.h"
#include "core/DecodedImage.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartPainter.h"
#include "parts/FlagHold.h"
#include "parts/PartIcon.h"
#include "parts/PartRecordStream.h"
#include "platform/LittleEndian.h"

namespace {

constexpr std::uint32_t kStampCyan = 0xFF00FFFF;
// The largest side, in pixels, the icon's stamp may have; Paint shrinks k until both width and
// height fit within it.
constexpr double kIconStrokeLimit = 20;

// The size of a side a brush or stamp gets: none when it is not a number
// a picture can have.
bool SideOf(double v, std::int64_t& side) {
  // Infinite or NaN products give no size, so the caller answers no image.
  if (!std::isfinite(v)) return false;
  // Absolute value first, so a negative scale still gives a side; -3.2 becomes 4.
  const double c = std::ceil(std::fabs(v));
  // Above 1e9 the side is refused, which keeps the cast below in range.
  if (c > 1e9) return false;
  side = static_cast<std::int64_t>(c);
  return true;
}

// The level at distance d from the stroke's middle (1 at its edge): whole
// within inner, fading to nothing over the soft share beyond it.
int SoftLevel(double d, double inner, int level, double soft) {
  if (d > 1) return 0;
  if (d < inner) return level;
  // Reached only when inner <= d <= 1; with level 200, soft 0.2 and d 0.9 it gives 200 * 0.1 / 0.2
  // = 100.
  return static_cast<int>(level * (1 - d) / soft);
}

// The pixel's alpha times factor / 255 (factor kept to 0 .. 255).
void ScaleAlpha(std::uint32_t& pixel, int factor) {
  // Only the top byte changes; alpha 200 with factor 128 gives 200 * 128 / 255 = 100, and RGB is
  // kept.
  const std::uint32_t a = (pixel >> 24) * static_cast<std::uint32_t>(std::clamp(factor, 0, 255)) / 255;
  pixel = (pixel & 0xFFFFFFu) | a << 24;
}

}  // namespace

TPenObjData::TPenObjData(TObj* part) : Part(part) { Load(); }

void TPenObjData::Load() { SetRecord(ReadPartRecord(*Part, "!0", kRecordSize)); }

void TPenObjData::Save() { WritePartRecord(*Part, "!0", Record()); }

// Layout: Style 0, Mode 1, Color 2-5, BackColor 6-9, Softness 10-11, RecolourBrush 12,
// BrushOnBackground 13, KeptByte 14, KeptWord 15-16.
std::vector<std::uint8_t> TPenObjData::Record() const {
  std::vector<std::uint8_t> b(kRecordSize, 0);
  b[0] = Style;
  b[1] = Mode;
  PutLe32(&b[2], Color);
  PutLe32(&b[6], BackColor);
  PutLe16(&b[10], static_cast<std::uint16_t>(Softness));
  b[12] = RecolourBrush;
  b[13] = BrushOnBackground;
  b[14] = KeptByte;
  PutLe16(&b[15], static_cast<std::uint16_t>(KeptWord));
  return b;
}

void TPenObjData::SetRecord(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> b(bytes);
  // Padding to the record size makes a short input read its missing fields as 0; bytes past 17 are
  // ignored.
  b.resize(kRecordSize, 0);
  Style = b[0];
  Mode = b[1];
  Color = GetLe32(&b[2]);
  BackColor = GetLe32(&b[6]);
  Softness = static_cast<std::int16_t>(GetLe16(&b[10]));
  RecolourBrush = b[12];
  BrushOnBackground = b[13];
  KeptByte = b[14];
  KeptWord = static_cast<std::int16_t>(GetLe16(&b[15]));
}

void TPenObjData::DrawBrushChildren(TImg& image, double sx, double sy, double x, double y) {
  // The pen draws only its children meanwhile, upright, at its own centre.
  const std::int8_t kind = Part->Kind;
  const double px = Part->X, py = Part->Y, angle = Part->Angle;
  Part->Kind = kKindBlank;
  Part->X = x, Part->Y = y, Part->Angle = 0;
  struct TRestore {
    TObj* P;
    std::int8_t K;
    double X, Y, A;
    // The destructor restores kind, place and angle when Draw returns, and also if it throws.
    ~TRestore() { P->Kind = K, P->X = X, P->Y = Y, P->Angle = A; }
  } restore{Part, kind, px, py, angle};
  Part->Draw(Part, image, -1, sx, sy);
}

void TPenObjData::LayOnBackground(TImg& image) const {
  // The count is 64-bit so Width * Height cannot overflow.
  const std::int64_t count = std::int64_t{image.Width} * image.Height;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint32_t p = image.Pixels[i];
    const std::uint32_t a = p >> 24;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const std::uint32_t c = (p >> shift) & 0xFF, g = (BackColor >> shift) & 0xFF;
      // Each channel is (BackColor * (255 - a) + own * a) / 255 and the result is opaque; alpha 0
      // shows BackColor alone.
      out |= (((255 - a) * g + a * c) / 255) << shift;
    }
    image.Pixels[i] = out;
  }
}

std::unique_ptr<TImg> TPenObjData::MakeBrushImage(double s) {
  std::int64_t w = 0, h = 0;
  if (!SideOf(Part->Width * Part->ScaleX * s, w) || !SideOf(Part->Height * Part->ScaleY * s, h)) return nullptr;
  // A transparent pen gets the 2 x 2 image, whatever its size.
  if (Mode == kTransparentMode) w = 0;
  if (w == 0 || h == 0) return std::make_unique<TImg>(2, 2);
  if (!IsSanePictureSize(w, h)) return nullptr;
  const auto iw = static_cast<std::int32_t>(w), ih = static_cast<std::int32_t>(h);
  // The box is centred on 0; w = 5 gives columns -2 to 3.
  auto image = std::make_unique<TImg>(TRect{-(iw / 2), -(ih / 2), iw - iw / 2, ih - ih / 2});
  if (!image->HasPixels()) return nullptr;
  // The shift is 0.5 for an odd side and 0 for an even one.
  if (Part->Width != 0 && Part->Height != 0)
    DrawBrushChildren(*image, static_cast<double>(w) / Part->Width, static_cast<double>(h) / Part->Height,
                      (w - 2 * (w / 2)) / 2.0, (h - 2 * (h / 2)) / 2.0);

  const std::int64_t count = w * h;
  if (RecolourBrush)
    for (std::int64_t i = 0; i < count; ++i)
      image->Pixels[i] = (image->Pixels[i] & 0xFF000000u) | (Color & 0xFFFFFFu);
  // The background is laid before the fade, so the fade applies to the opaque result.
  if (BrushOnBackground) LayOnBackground(*image);

  // Each edge fades out over the softness share of the thickness.
  const double g = Softness * 0.01;
  // With an inner of 100 every row takes full opacity, so SoftLevel never divides by a zero
  // softness.
  const double inner = (g == 0 || h <= 2) ? 100 : 1 - g;
  const int opacity = Part->Alpha;
  for (std::int64_t i = 0; i < h; ++i) {
    // t is the row's distance from the middle in half heights; h = 4 gives t = 1 for row 0 and 0
    // for row 2.
    const double t = std::fabs(static_cast<double>(i) - h / 2.0) * 2 / static_cast<double>(h);
    const int factor = SoftLevel(t, inner, opacity, g);
    std::uint32_t* row = image->Pixels + i * w;
    for (std::int64_t x = 0; x < w; ++x) ScaleAlpha(row[x], factor);
  }
  return image;
}

std::unique_ptr<TImg> TPenObjData::MakeStampImage(double k) {
  TPartTransform transform;
  const TRect rect = Part->GetBounds(Part->Parent, k, &transform);
  const std::int64_t w = std::int64_t{rect.right} - rect.left - 1;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top - 1;
  // Half sides, rounded up: a bounds width of 10 gives w = 9 and f = 5, so the image is 10 wide.
  const std::int64_t f = w > 0 ? (w + 1) / 2 : 0, g = h > 0 ? (h + 1) / 2 : 0;
  if (f == 0 || g == 0) return std::make_unique<TImg>(2, 2);
  if (!IsSanePictureSize(2 * f, 2 * g)) return nullptr;
  const auto fi = static_cast<std::int32_t>(f), gi = static_cast<std::int32_t>(g);
  auto image = std::make_unique<TImg>(TRect{-fi, -gi, fi, gi});
  if (!image->HasPixels()) return nullptr;
  // A nonzero alpha maps into 64 to 255, so the stamp stays visible; alpha 1 gives 64 and alpha
  // 255 gives 255.
  const int level = Part->Alpha != 0 ? Part->Alpha * 3 / 4 + 64 : 0;

  if (!IsBrush()) {
    image->Fill(kStampCyan);
  } else if (Part->Width != 0 && Part->Height != 0) {
    DrawBrushChildren(*image, static_cast<double>(image->Width) / Part->Width,
                      static_cast<double>(image->Height) / Part->Height, 0, 0);
    if (BrushOnBackground) LayOnBackground(*image);
  }

  // The pen's own frame, +-1 at its edges: the softness fades towards them.
  const double pw = Part->Width != 0 ? 2.0 / Part->Width : 0, ph = Part->Height != 0 ? 2.0 / Part->Height : 0;
  // With no softness the fade covers one pixel: f = 5 and g = 3 give m = 1/3.
  const double m = Softness != 0 ? Softness * 0.01 : 1.0 / static_cast<double>(std::min(f, g));
  // A negative softness gives full level everywhere and keeps SoftLevel from dividing by it.
  const double inner = m <= 0 ? 999 : 1 - m;
  for (std::int64_t j = -g; j < g; ++j) {
    std::uint32_t* row = image->Pixels + (j + g) * image->Width;
    for (std::int64_t i = -f; i < f; ++i) {
      // The pixel is taken back through the transform's inverse terms into the pen's frame, where
      // its edges sit at +-1.
      const double o = pw * transform.ia * i + ph * transform.ib * j;
      const double t = pw * transform.id * i + ph * transform.ie * j;
      // Square shapes measure with the larger coordinate, round ones with the Euclidean distance.
      const double d = IsSquare() ? std::max(std::fabs(o), std::fabs(t)) : std::hypot(o, t);
      ScaleAlpha(row[i + f], SoftLevel(d, inner, level, m));
    }
  }
  return image;
}

void TPenObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  if (&target != IconTarget || PaintGuard) return;
  const TFlagHold guard(PaintGuard);

  TImg icon(32, 32);
  if (!icon.HasPixels()) return;
  const double w = std::fabs(Part->Width * Part->GetLocalScaleX());
  const double h = std::fabs(Part->Height * Part->GetLocalScaleY());
  double k = 1.0;
  // Width 40 with height 80 gives k = 0.5 here, and then k = 0.25 below.
  if (w > kIconStrokeLimit) k = kIconStrokeLimit / w;
  if (h * k > kIconStrokeLimit) k = kIconStrokeLimit / h;
  // When the stamp would be too large, the icon shows no stamp.
  if (std::unique_ptr<TImg> stamp = MakeStampImage(k)) icon.DrawCentredOver(-7, -6, *stamp);

  // Modes 2, 3 and 5, and brushes that keep their own colours, get a white symbol; the others use
  // the pen's colour.
  const bool white = Mode == 2 || Mode == kTransparentMode || Mode == 5 || (IsBrush() && !RecolourBrush);
  LaySymbolIcon(icon, Mode, {0, 31}, {12, 20}, white ? 0xFFFFFFu : Color & 0xFFFFFFu);
  if (k < 1) MarkIconReduced(icon);
  DrawIconImage(icon, target, clip, transform, opacity);
}
