// Text parts: the frame line, background and shadow of page 0 and of the
// other pages, drawn under the text on every paint and never cached.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"

namespace {

// Rectangles of decorations are kept well inside 32 bits, their sides
// included, whatever the stored margins and distances say.
constexpr std::int64_t kFar = 1 << 29;
// A blend factor at or below this counts as no page transition, so the active record's text
// opacity and fill are used unmixed.
constexpr double kNoProgress = 1e-10;

// Saturates rather than wraps: a side computed as 2^30 becomes 2^29 and one of -2^30 becomes
// -2^29, so later widths and offsets stay inside 32 bits.
std::int32_t Clamp(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, -kFar, kFar)); }

std::uint32_t Alpha(std::uint32_t colour) { return colour >> 24; }

// A margin in pixels: below kMarginPercent the value itself, else that many
// percent of half the side.
std::int64_t Margin(std::int32_t value, std::int32_t side) {
  if (value < TTextBkColorData::kMarginPercent) return value;
  // The product is taken in 64 bits so a large value times a large side cannot overflow. Example:
  // value kMarginPercent + 50 on a side of 200 gives 50 * 200 / 200 = 50, which is half of the
  // 100-pixel half side.
  return (std::int64_t{value} - TTextBkColorData::kMarginPercent) * side / 200;
}

// The frame rectangle F: the box grown by the margins.
struct TBox64 {
  std::int64_t Left, Top, Right, Bottom;
};

// Left and right margins scale with the box width, top and bottom with its height; a negative
// margin pulls that side inward.
TBox64 FrameBox(const TRect& box, const TTextBkColorData& r) {
  const std::int32_t w = box.Width(), h = box.Height();
  return {box.left - Margin(r.MarginLeft, w), box.top - Margin(r.MarginTop, h), box.right + Margin(r.MarginRight, w),
          box.bottom + Margin(r.MarginBottom, h)};
}

TRect ToRect(const TBox64& b) { return {Clamp(b.Left), Clamp(b.Top), Clamp(b.Right), Clamp(b.Bottom)}; }

// The colours of the frame's one-pixel bands, band 0 outermost.
class TBands {
 public:
  // Kinds 2 to 6 split the width into equal stripes and pick c1 or c2 from a fixed pattern. Kinds
  // 7 to 11 are gradients of one band per pixel. Kind 0 has no bands, and any other kind gives
  // solid c1 bands. Example: kind 3 with width 12 gives stripes of 2 and 10 bands. The remaining 2
  // pixels are dropped.
  TBands(int kind, std::int32_t width, std::uint32_t c1, std::uint32_t c2) : kind_(kind), c1_(c1), c2_(c2) {
    const auto stripes = [&](std::int64_t count) {
      // A stripe is never narrower than one pixel. A width below the pattern's length therefore
      // still draws the whole pattern: kind 5 with width 2 gives 5 bands.
      stripe_ = std::max<std::int64_t>(1, width / count);
      count_ = stripe_ * count;
    };
    switch (kind) {
      case 2: pattern_ = {0, 1, 0}, stripes(3); break;
      case 3: pattern_ = {0, 0, 0, 1, 0}, stripes(5); break;
      case 4: pattern_ = {0, 1, 0, 0, 0}, stripes(5); break;
      case 5: pattern_ = {0, 1, 0, 1, 0}, stripes(5); break;
      case 6: pattern_ = {0, 1, 0, 0, 0, 1, 0}, stripes(7); break;
      case 7:
      case 8:
      case 9:
      case 10:
      // At least two bands, so the n - 1 divisor of kind 7 is never zero.
      case 11: count_ = std::max<std::int64_t>(width, 2); break;
      case 0: break;
      default: count_ = width; break;
    }
  }

  std::int64_t Count() const { return count_; }

  std::uint32_t Colour(std::int64_t i) const {
    // The stripe holding band i selects the colour; i must lie in [0, Count()) to stay inside the
    // pattern.
    if (!pattern_.empty()) return pattern_[static_cast<std::size_t>(i / stripe_)] ? c2_ : c1_;
    if (kind_ < 7 || kind_ > 11) return c1_;
    const std::int64_t n = count_, t = n / 2;
    std::int64_t g = 0;
    switch (kind_) {
      // Linear ramp from c1 at band 0 to c2 at the innermost band. With n = 5, band 2 gets g =
      // 512, an even mix.
      case 7: g = i * 1024 / (n - 1); break;
      case 8: g = i <= t ? i * 1024 / t : 1024 - (n - 1 - i) * 1024 / t; break;
      // Rises to full c2 at the middle band, then falls back to c1. With n = 5 and t = 2 the
      // weights are 0, 512, 1024, 512, 0.
      case 9: g = i <= t ? i * 1024 / t : (n - 1 - i) * 1024 / t; break;
      case 10: {
        // A width of 2 has no third: the ramps take one band.
        const std::int64_t u = std::max<std::int64_t>(1, n / 3);
        // Ramps up over the first third, holds c2 through the middle third, then ramps down. With
        // n = 9 and u = 3 the weights are 0, 341, 682, 1024, 1024, 1024, 1024, 341, 0.
        g = i <= u ? i * 1024 / u : i <= 2 * n / 3 ? 1024 : (n - 1 - i) * 1024 / u;
        break;
      }
      default: {
        // A half-circle profile: 0 at both edges and 1024 at the centre. With n = 4, band 1 has d
        // = -1 and gets 1024 * sqrt(3) / 2 = 886.
        const double h = n / 2.0, d = static_cast<double>(i) - h;
        g = static_cast<std::int64_t>(1024 * std::sqrt(std::max(0.0, h * h - d * d)) / h);
        break;
      }
    }
    std::uint32_t out = 0;
    // Each of the four bytes, alpha included, is mixed with weight g / 1024 for c2 and the rest
    // for c1.
    for (int shift = 0; shift < 32; shift += 8) {
      const std::int64_t a = (c1_ >> shift) & 0xFF, b = (c2_ >> shift) & 0xFF;
      out |= static_cast<std::uint32_t>((g * b + (1024 - g) * a) / 1024) << shift;
    }
    return out;
  }

 private:
  int kind_;
  std::uint32_t c1_, c2_;
  std::vector<int> pattern_;
  std::int64_t stripe_ = 1;
  std::int64_t count_ = 0;
};

// The pixel of the image at (x, y) of its coordinates; null outside.
std::uint32_t* PixelAt(TImg& image, std::int64_t x, std::int64_t y) {
  const TRect& b = image.Bounds;
  if (!image.HasPixels() || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return nullptr;
  // Pixels are stored row by row, Width apart, with the image's top-left corner at Bounds.left and
  // Bounds.top.
  return image.Pixels + (y - b.top) * image.Width + (x - b.left);
}

void PutPixel(TImg& image, std::int64_t x, std::int64_t y, std::uint32_t colour) {
  // A colour of 0 writes nothing, so the fill or shadow already under it stays visible.
  if (colour == 0) return;
  if (std::uint32_t* pixel = PixelAt(image, x, y)) *pixel = colour;
}

// A band's straight run of pixels, cut to the image.
void Column(TImg& image, std::int64_t x, std::int64_t from, std::int64_t to, std::uint32_t colour) {
  // The run is cut to the image's rows before looping; the column itself is checked pixel by pixel
  // in PutPixel.
  from = std::max<std::int64_t>(from, image.Bounds.top);
  to = std::min<std::int64_t>(to, image.Bounds.bottom);
  for (std::int64_t y = from; y < to; ++y) PutPixel(image, x, y, colour);
}

void Row(TImg& image, std::int64_t y, std::int64_t from, std::int64_t to, std::uint32_t colour) {
  from = std::max<std::int64_t>(from, image.Bounds.left);
  to = std::min<std::int64_t>(to, image.Bounds.right);
  for (std::int64_t x = from; x < to; ++x) PutPixel(image, x, y, colour);
}

std::uint32_t WithoutAlpha(std::uint32_t colour) { return colour & 0x00FFFFFF; }

// One pixel of a rounded corner at distance² d2 from its arc's centre.
void CornerPixel(TImg& image, std::int64_t x, std::int64_t y, double d2, std::int64_t radius, const TBands& bands) {
  std::uint32_t* pixel = PixelAt(image, x, y);
  if (!pixel) return;
  const double r = static_cast<double>(radius);
  // Pixels more than one pixel outside the arc are cleared. The fill and shadow drawn earlier
  // vanish there, which rounds the whole shape.
  if (d2 > (r + 1) * (r + 1)) {
    *pixel = 0;  // the fill and the shadow are cut to the rounded shape
    return;
  }
  const std::int64_t n = bands.Count();
  const double inner = r - static_cast<double>(n) - 1;
  // Pixels lying deeper than every band plus one pixel are left as the fill made them.
  if (n <= 0 || (inner > 0 && d2 < inner * inner)) return;
  const double e = r - std::sqrt(d2);
  // e is the depth inside the arc. k is the band at that depth, capped at the innermost band, and
  // phi is the fraction of a pixel past that band's outer edge.
  const std::int64_t k = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(e)), n - 1);
  double phi = e - static_cast<double>(k);
  // In the one-pixel fringe outside the arc, k is negative and the outer colour is band 0 with
  // zero alpha. The edge then fades to transparent.
  const std::uint32_t outer = k < 0 ? WithoutAlpha(bands.Colour(0)) : bands.Colour(k);
  std::uint32_t innerColour;
  const bool innerEdge = k + 1 >= n;
  if (!innerEdge) {
    innerColour = bands.Colour(k + 1);
  } else {
    // Past the innermost band the colour fades toward that band's colour at zero alpha. The fade
    // starts half a pixel in and ends at 1.5, where the pixel is kept as it is.
    if (phi >= 1.5) return;
    phi = phi < 0.5 ? 0 : phi - 0.5;
    innerColour = WithoutAlpha(bands.Colour(k));
  }
  // Example: at the inner edge, phi = 1.0 becomes 0.5, giving g = 128 and an even mix of the two
  // colours.
  const std::uint32_t g = static_cast<std::uint32_t>(256 * phi);
  std::uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8)
    mixed |= ((((outer >> shift) & 0xFF) * (256 - g) + ((innerColour >> shift) & 0xFF) * g) / 256) << shift;
  const std::uint32_t a1 = Alpha(mixed), a2 = Alpha(*pixel);
  // A partly transparent inner-edge colour is merged with the pixel under it: each colour is
  // weighted by its alpha, and the result takes the larger alpha. Example: alphas 128 over 255
  // weight the new colour one third.
  if (innerEdge && a1 != 255 && a1 + a2 > 0) {
    std::uint32_t blended = std::max(a1, a2) << 24;
    for (int shift = 0; shift < 24; shift += 8)
      blended |= ((a1 * ((mixed >> shift) & 0xFF) + a2 * ((*pixel >> shift) & 0xFF)) / (a1 + a2)) << shift;
    mixed = blended;
  }
  *pixel = mixed;
}

// The decorations' rectangle of one record.
TBox64 RecordArea(const TRect& box, const TTextBkColorData& r) {
  // The box grows by the frame width on every side when there is a frame, by the low 16 bits of
  // the shadow length to the right and bottom, and by the margins.
  TBox64 area{box.left, box.top, box.right, box.bottom};
  if (r.FrameType != 0) {
    area.Left -= r.FrameWidth, area.Top -= r.FrameWidth;
    area.Right += r.FrameWidth, area.Bottom += r.FrameWidth;
  }
  const std::int64_t shadow = r.ShadowLength & 0xFFFF;
  area.Right += shadow, area.Bottom += shadow;
  const TBox64 margins = FrameBox(box, r);
  area.Left -= box.left - margins.Left, area.Top -= box.top - margins.Top;
  area.Right += margins.Right - box.right, area.Bottom += margins.Bottom - box.bottom;
  return area;
}

struct TSpan {
  double Min, Max;
};

// The extent of a rectangle's corners mapped by x' = a x + b y + c,
// y' = d x + e y + f.
void MapCorners(const TRect& r, double a, double b, double c, double d, double e, double f, TSpan& x, TSpan& y) {
  // Starting from infinities lets the first corner set both ends of each span.
  x = {INFINITY, -INFINITY}, y = {INFINITY, -INFINITY};
  for (const double px : {static_cast<double>(r.left), static_cast<double>(r.right)})
    for (const double py : {static_cast<double>(r.top), static_cast<double>(r.bottom)}) {
      const double mx = a * px + b * py + c, my = d * px + e * py + f;
      x = {std::min(x.Min, mx), std::max(x.Max, mx)};
      y = {std::min(y.Min, my), std::max(y.Max, my)};
    }
}

// [floor(min) - below, ceil(max) + above) cut to limit; empty when it is not finite.
TRect Grow(const TSpan& x, const TSpan& y, double below, double above, const TRect& limit) {
  const auto cut = [](double v, std::int32_t lo, std::int32_t hi) {
    // NaN is sent to the low limit, because clamping a NaN gives no ordered result.
    if (std::isnan(v)) return lo;
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
  };
  // Any infinite or NaN corner gives an empty rectangle, so nothing is drawn.
  if (!std::isfinite(x.Min + x.Max + y.Min + y.Max)) return {};
  return {cut(std::floor(x.Min) - below, limit.left, limit.right), cut(std::floor(y.Min) - below, limit.top, limit.bottom),
          cut(std::ceil(x.Max) + above, limit.left, limit.right), cut(std::ceil(y.Max) + above, limit.top, limit.bottom)};
}

// A whole offset must also lie within kFar, so that adding it to a clamped rectangle stays inside
// 32 bits.
bool IsWhole(double v) { return std::fabs(v) < kFar && std::trunc(v) == v; }

}  // namespace

std::optional<TRect> TTextObjData::GetDecoratedRect() const {
  const TRect box = Part->GetBoxRect();
  // Without records the decorations cover just the box.
  if (!Page0Decoration && !OtherPagesDecoration) return box;
  TBox64 all{box.left, box.top, box.right, box.bottom};
  // The union covers both records, so a page switch never needs a larger rectangle.
  for (const TTextBkColorData* record : {Page0Decoration.get(), OtherPagesDecoration.get()}) {
    if (!record) continue;
    const TBox64 area = RecordArea(box, *record);
    all = {std::min(all.Left, area.Left), std::min(all.Top, area.Top), std::max(all.Right, area.Right),
           std::max(all.Bottom, area.Bottom)};
  }
  return ToRect(all);
}

TTextBkColorData* TTextObjData::ActiveDecoration() {
  // Pages other than 0 fall back to the page-0 record when no other-pages record exists; that
  // record may itself be null.
  if (Part->CurPage != 0 && OtherPagesDecoration) return OtherPagesDecoration.get();
  return Page0Decoration.get();
}

int TTextObjData::DrawDecoration(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  // Mixing between the records happens only on page 0 while a page effect is running.
  const double progress = Part->CurPage == 0 && Part->GetActivePageEffect() != 0 ? Part->GetBlendFactor() : 0;
  const bool blending = progress > kNoProgress;
  TTextBkColorData* active = ActiveDecoration();
  // With no record the text is drawn fully opaque.
  if (!active) return 255;
  const auto textOpacity = [&] {
    if (!blending) return active->TextOpacity();
    const double other = OtherPagesDecoration ? OtherPagesDecoration->TextOpacity() : 0;
    const double first = Page0Decoration ? Page0Decoration->TextOpacity() : 0;
    // Example: page-0 opacity 255 and other-pages opacity 0 at progress 0.25 give 191.
    return static_cast<int>((1 - progress) * first + progress * other);
  };

  TTextBkColorData& r = *active;
  const bool shadow = r.ShadowLength != 0 && Alpha(r.ShadowColor) != 0;
  const bool frame = r.FrameType != 0 && r.FrameWidth != 0 && (Alpha(r.FrameColor1) != 0 || Alpha(r.FrameColor2) != 0);
  std::uint32_t fill = 0;
  if (r.BackgroundKind() == 1) {
    fill = r.BackgroundColor;
    if (blending && Page0Decoration) {
      // The fill keeps the active colour's RGB, but its alpha moves between the two records'
      // background alphas. Example: 200 and 0 at progress 0.5 give 100.
      const double other = OtherPagesDecoration && OtherPagesDecoration->BackgroundKind() != 0
                               ? Alpha(OtherPagesDecoration->BackgroundColor)
                               : 0;
      const auto alpha = static_cast<std::uint32_t>((1 - progress) * Alpha(Page0Decoration->BackgroundColor) + progress * other);
      fill = (fill & 0x00FFFFFF) | (std::min<std::uint32_t>(alpha, 255) << 24);
    }
  }
  TObj* background = nullptr;
  if (r.BackgroundKind() >= 2) {
    // Kinds from 2 up name a child by index plus 2. The name is checked first at that index, then
    // searched across all children.
    const std::size_t index = static_cast<std::size_t>(r.BackgroundKind() - 2);
    if (index < Part->Children.size() && Part->Children[index]->Name == r.BackgroundPartName) {
      background = Part->Children[index];
    } else {
      for (std::size_t i = 0; i < Part->Children.size(); ++i)
        if (Part->Children[i]->Name == r.BackgroundPartName) {
          background = Part->Children[i];
          // The kind follows the part to where it now stands.
          r.Background = (r.Background & 0xFFFF0000u) | static_cast<std::uint32_t>(i + 2);
          break;
        }
    }
  }
  // A shadow with nothing over it gets an opaque white fill. The shadow then shows only where it
  // sticks out from under the frame.
  if (shadow && Alpha(fill) == 0 && !background) fill = 0xFFFFFFFF;
  if (!shadow && !frame && Alpha(fill) == 0 && !background) return textOpacity();

  // The pixels to draw, in the part's frame (area) and in the target's (onto).
  const std::optional<TRect> decorated = GetDecoratedRect();
  const TRect shown = IntersectRects(clip, target.Bounds);
  const TPartTransform& m = transform;
  // A transform that only shifts by whole pixels is copied directly instead of resampled.
  const bool plain = m.ia == 1 && m.ib == 0 && m.id == 0 && m.ie == 1 && IsWhole(m.ic) && IsWhole(m.if_);
  TRect area, onto;
  if (plain) {
    const auto dx = static_cast<std::int64_t>(m.ic), dy = static_cast<std::int64_t>(m.if_);
    // The i-prefixed coefficients map target coordinates into the part's. In the plain case this
    // is a shift by (ic, if_), and onto shifts back.
    area = IntersectRects(ToRect({shown.left + dx, shown.top + dy, shown.right + dx, shown.bottom + dy}), *decorated);
    onto = ToRect({area.left - dx, area.top - dy, area.right - dx, area.bottom - dy});
  } else {
    TSpan x, y;
    MapCorners(shown, m.ia, m.ib, m.ic, m.id, m.ie, m.if_, x, y);
    // The part rectangle is widened by 1 and 2 pixels to give the resampler room. Its corners are
    // then mapped forward with the f-prefixed coefficients to find the target pixels it can reach.
    area = Grow(x, y, 1, 2, *decorated);
    MapCorners(area, m.fa, m.fb, m.fc, m.fd, m.fe, m.ff, x, y);
    onto = Grow(x, y, 1, 1, shown);
  }
  if (area.IsEmpty() || onto.IsEmpty()) return textOpacity();

  TImg image(area);
  if (!image.HasPixels()) return textOpacity();
  const TBox64 f64 = FrameBox(Part->GetBoxRect(), r);
  const TRect f = ToRect(f64);
  if (shadow) {
    const std::int64_t d = r.ShadowLength;
    // The shadow is the frame rectangle moved d pixels right and down. It is drawn first so the
    // fill and background cover it.
    FillImageRect(image, ToRect({f64.Left + d, f64.Top + d, f64.Right + d, f64.Bottom + d}), r.ShadowColor);
  }
  if (Alpha(fill) != 0) FillImageRect(image, f, fill);
  if (background && background->Width > 0 && background->Height > 0 && !f.IsEmpty()) {
    // The background part is rendered at the frame's size: tiled when the display flag is set,
    // else stretched by the frame-to-part ratio on each axis.
    TImg picture(CentredBox(f.Width(), f.Height()));
    if (r.Background & TTextBkColorData::kBackgroundPartDisplay) {
      background->DrawTiled(picture, picture.Bounds, -1);
    } else {
      background->Draw(background, picture, -1, static_cast<double>(f.Width()) / background->Width,
                       static_cast<double>(f.Height()) / background->Height);
    }
    picture.DrawTo(image, f, 255);
    // The background colour's alpha is the background part's opacity.
    const std::uint32_t opacityOfPart = Alpha(r.BackgroundColor);
    const TRect covered = IntersectRects(f, image.Bounds);
    for (std::int64_t py = covered.top; py < covered.bottom; ++py)
      for (std::int64_t px = covered.left; px < covered.right; ++px) {
        std::uint32_t& pixel = *PixelAt(image, px, py);
        // Example: a pixel alpha of 200 with a part opacity of 128 becomes 200 * 128 / 255 = 100.
        // covered lies inside the image, so PixelAt is never null here.
        pixel = (pixel & 0x00FFFFFF) | ((Alpha(pixel) * opacityOfPart / 255) << 24);
      }
  }
  // The frame is drawn last, over the fill and background, and its corners cut them to the rounded
  // shape.
  if (frame) DrawFrame(image, f, r.FrameType, r.FrameWidth, r.CornerRadius, r.FrameColor1, r.FrameColor2);

  if (plain) {
    image.DrawTo(target, onto, opacity);
  } else {
    const std::array<double, 6> map = {m.ia, m.ib, m.ic, m.id, m.ie, m.if_};
    DrawImageTransformed(image, target, onto, map, opacity, 0, 0, m.Sampling);
  }
  return textOpacity();
}

void TTextObjData::DrawFrame(TImg& image, const TRect& frame, int kind, int width, int radius, std::uint32_t colour1,
                             std::uint32_t colour2) {
  if (!image.HasPixels()) return;
  const TBands bands(kind, width, colour1, colour2);
  const std::int64_t left = frame.left, top = frame.top, right = frame.right, bottom = frame.bottom;
  const TRect& b = image.Bounds;
  const std::int64_t count = bands.Count();
  const std::int64_t r = std::max(radius, 0);
  // Each side draws only the bands whose line crosses the image.
  const auto bandsFrom = [&](std::int64_t from, std::int64_t to, const auto& draw) {
    // Only bands whose line lies in the image are drawn. With a radius, every straight run stops r
    // short of the corners where the arcs take over; without one, band i is shortened by i at each
    // end, nesting the rectangles.
    for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::min(to, count); ++i) draw(i, r > 0 ? r : i);
  };
  bandsFrom(b.left - left, b.right - left,
            [&](std::int64_t i, std::int64_t along) { Column(image, left + i, top + along, bottom - along, bands.Colour(i)); });
  // Band i of the right side is column right - 1 - i, which is inside the image exactly for i in
  // [right - b.right, right - b.left).
  bandsFrom(right - b.right, right - b.left, [&](std::int64_t i, std::int64_t along) {
    Column(image, right - 1 - i, top + along, bottom - along, bands.Colour(i));
  });
  bandsFrom(b.top - top, b.bottom - top,
            [&](std::int64_t i, std::int64_t along) { Row(image, top + i, left + along, right - along, bands.Colour(i)); });
  bandsFrom(bottom - b.bottom, bottom - b.top, [&](std::int64_t i, std::int64_t along) {
    Row(image, bottom - 1 - i, left + along, right - along, bands.Colour(i));
  });
  if (r == 0) return;
  struct TCorner {
    std::int64_t FromX, FromY, CentreX, CentreY;
  };
  // Each corner is an r-by-r square. Its centre is placed so that the square's outermost column
  // and row lie r from the centre on every side.
  const std::array<TCorner, 4> corners = {{{left, top, left + r, top + r},
                                           {right - r, top, right - r - 1, top + r},
                                           {left, bottom - r, left + r, bottom - r - 1},
                                           {right - r, bottom - r, right - r - 1, bottom - r - 1}}};
  for (const TCorner& c : corners) {
    // Each square is cut to the image before its pixels are visited.
    const std::int64_t x0 = std::max<std::int64_t>(c.FromX, b.left), x1 = std::min<std::int64_t>(c.FromX + r, b.right);
    const std::int64_t y0 = std::max<std::int64_t>(c.FromY, b.top), y1 = std::min<std::int64_t>(c.FromY + r, b.bottom);
    for (std::int64_t y = y0; y < y1; ++y)
      for (std::int64_t x = x0; x < x1; ++x) {
        const double dx = static_cast<double>(x - c.CentreX), dy = static_cast<double>(y - c.CentreY);
        CornerPixel(image, x, y, dx * dx + dy * dy, r, bands);
      }
  }
}

void TTextObjData::SetPageBackground(bool otherPages, std::uint32_t colour) {
  // Both records are created, so a colour set for one kind of page leaves the other with a record
  // of its own.
  if (!Page0Decoration) Page0Decoration = std::make_unique<TTextBkColorData>();
  if (!OtherPagesDecoration) OtherPagesDecoration = std::make_unique<TTextBkColorData>();
  TTextBkColorData& record = otherPages ? *OtherPagesDecoration : *Page0Decoration;
  record.BackgroundColor = colour;
  // Page 0 covers the text with the colour; the other pages show the text.
  record.Background = otherPages ? 0xFF000000 : 1;
  // Marks every aspect changed so that the decorated rectangle and paint are recomputed.
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TTextObjData::SetBackgroundColor(std::uint32_t colour) {
  // Only the page-0 record is created here; an existing other-pages record gets the same colour.
  if (!Page0Decoration) Page0Decoration = std::make_unique<TTextBkColorData>();
  for (TTextBkColorData* record : {Page0Decoration.get(), OtherPagesDecoration.get()}) {
    if (!record) continue;
    record->BackgroundColor = colour;
    record->Background = 0xFF000001;
  }
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TTextObjData::ClearDecorations() {
  // Once both records are gone, GetDecoratedRect returns the bare box and DrawDecoration returns
  // 255.
  Page0Decoration.reset();
  OtherPagesDecoration.reset();
  Part->SetChangeFlags(Part->ChangeFlags | kChangedAll);
}

void TTextObjData::DropPageFrame(int n) {
  // When page 0 is dropped, the other-pages record takes its place and the other-pages slot is
  // left empty.
  if (n == 0 && Page0Decoration && OtherPagesDecoration) Page0Decoration = std::move(OtherPagesDecoration);
  // One page will remain: the records of the other pages have none to apply to.
  if (Part->PageCount() == 2) OtherPagesDecoration.reset();
}

bool TTextObjData::UsesPartName(const std::string& name) const {
  // True when either record draws the named part as its background.
  return (Page0Decoration && Page0Decoration->BackgroundPartName == name) ||
         (OtherPagesDecoration && OtherPagesDecoration->BackgroundPartName == name);
}
