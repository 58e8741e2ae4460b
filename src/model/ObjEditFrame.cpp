// The translucent frame that marks the selected part on the board image: a
// band around its box with corner handles and centre lines, and a thin band
// inside the box of each part shown in it. Computed per pixel in the part's
// own frame (1/16384 local unit), so it follows scaling, mirroring and
// rotation exactly.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr int kHandleReach = 24;
constexpr int kChildBand = 8;

// A coefficient of the inverse map in 1/16384, as the original 32-bit
// truncation but held in 64 bits; clamped where a part scaled to almost
// nothing would leave the range (the sums below then stay inside 64 bits).
std::int64_t Fixed(double v, double limit) {
  const double scaled = v * 16384;
  if (std::isnan(scaled)) return 0;
  return static_cast<std::int64_t>(std::clamp(scaled, -limit, limit));
}

std::int64_t Limit(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int64_t>(std::clamp(v, -9.2e18, 9.2e18));
}

// Tints a pixel with colour at strength s: colours weighted by the pixel's
// alpha against s, the alpha the larger of the two.
void Tint(std::uint32_t& pixel, std::uint32_t colour, std::uint32_t s) {
  const std::uint32_t a = pixel >> 24;
  std::uint32_t out = std::max(a, s) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (pixel >> shift) & 0xFF;
    const std::uint32_t k = (colour >> shift) & 0xFF;
    out |= ((a * c + s * k) / (a + s)) << shift;
  }
  pixel = out;
}

bool IsMovable(const TObj& part) {
  const int drag = part.MouseFlags & 0x0F;
  return drag >= 1 && drag <= 5;
}

bool IsActive(const TObj& part) {
  if (part.MouseModes != 0) return true;
  return part.Kind == kKindTable && part.TypeData && part.TypeData->IsInputEnabled();
}

std::uint32_t FrameColour(const TObj& part) {
  const bool movable = IsMovable(part), active = IsActive(part);
  if (movable) return active ? 0xFFFF00FF : 0xFF0000FF;
  return active ? 0xFFFF0000 : 0xFF000000;
}

}  // namespace

TRect TObj::GetEditFrameRect(TImg* img, TObj* ancestor, double sx, double sy, int& handleWidth, int& handleHeight) {
  for (TObj* node = this; node != ancestor; node = node->Parent) {
    if (!node->Parent || !node->GetPageState(node->Parent->CurPage)) return {};
  }
  TObj* selected = RunEngineHost().SelectedPart();
  const int reach = selected ? kHandleReach : -kChildBand;

  TPartTransform transform;
  TRect area = CalcBounds(ancestor, sx, sy, &transform);
  area = {area.left - 34, area.top - 34, area.right + 34, area.bottom + 34};
  const TRect result = GetUnionBounds(ancestor, sx, sy, false);
  if (!img) return result;

  if (reach == kHandleReach) {
    // The drawn lengths of the box's sides; short sides get smaller handles.
    const auto handle = [](double length) {
      const auto drawn = static_cast<std::int64_t>(std::min(length, 1e9));
      return drawn > 96 ? kHandleReach : static_cast<int>(std::max<std::int64_t>((drawn - 48) / 2, 0));
    };
    handleWidth = handle(std::hypot(Width * transform.fa, Width * transform.fd));
    handleHeight = handle(std::hypot(Height * transform.fb, Height * transform.fe));
  } else {
    handleWidth = handleHeight = -kChildBand;
  }
  DrawEditFrame(*img, area, transform, ancestor, MouseFlags & 0x0F, handleWidth, handleWidth, handleHeight);

  if (const TStateList* states = StatesOf(CurPage)) {
    for (const auto& state : *states) {
      TObj* child = state->Child;
      if (child->Alpha == 0 || child->Kind == kKindPen || child->Kind == kKindPaint) continue;
      if (child->Local && child->Clip && this != ancestor && this != selected) continue;
      TPartTransform childTransform;
      const TRect bounds = child->CalcBounds(ancestor, sx, sy, &childTransform);
      child->DrawEditFrame(*img, bounds, childTransform, ancestor, child->MouseFlags & 0x0F, -kChildBand, handleWidth,
                           handleHeight);
    }
  }
  return result;
}

void TObj::DrawEditFrame(TImg& img, const TRect& area, const TPartTransform& t, TObj*, int style, int size,
                         int handleWidth, int handleHeight) {
  if (!img.HasPixels()) return;
  const TRect scan = IntersectRects({area.left - 1, area.top - 1, area.right + 1, area.bottom + 1}, img.Bounds);
  if (scan.IsEmpty()) return;
  const std::uint32_t colour = FrameColour(*this);

  // Local coordinates of a pixel in 1/16384 unit, taken in 64 bits: in 32
  // they wrap for parts scaled below about 0.01 or pixels beyond 65,536.
  const std::int64_t a = Fixed(t.ia, 0x1p30), b = Fixed(t.ib, 0x1p30), c = Fixed(t.ic, 0x1p61);
  const std::int64_t d = Fixed(t.id, 0x1p30), e = Fixed(t.ie, 0x1p30), f = Fixed(t.if_, 0x1p61);
  const double ux = std::hypot(static_cast<double>(a), static_cast<double>(b));
  const double uy = std::hypot(static_cast<double>(d), static_cast<double>(e));
  const double fx = std::hypot(t.fa, t.fd), fy = std::hypot(t.fb, t.fe);
  const double px = fx != 0 ? 16384 / fx : 16384;
  const double py = fy != 0 ? 16384 / fy : 16384;
  const std::int64_t hw = std::int64_t{Width} * 16384 / 2;
  const std::int64_t hh = std::int64_t{Height} * 16384 / 2;

  const bool catchPointer = BoardHost().TransparentBoard();
  const std::uint32_t catchMask = catchPointer ? BoardHost().CatchPixel() : 0;

  // Each pixel's tint: 0 none, else the colours to apply in order.
  const auto forEachPixel = [&](auto&& paint) {
    for (std::int64_t y = scan.top; y < scan.bottom; ++y) {
      std::uint32_t* pixel = img.Pixels + (y - img.Bounds.top) * img.Width + (scan.left - img.Bounds.left);
      for (std::int64_t x = scan.left; x < scan.right; ++x, ++pixel) {
        const std::int64_t lx = a * x + b * y + c;
        const std::int64_t ly = d * x + e * y + f;
        paint(*pixel, lx < 0 ? -lx : lx, ly < 0 ? -ly : ly);
      }
    }
  };

  if (size >= 0) {
    constexpr std::uint32_t kStrength = 48;
    const double hx = handleWidth, hy = handleHeight;
    const std::int64_t xOut = Limit(hw + kHandleReach * ux), yOut = Limit(hh + kHandleReach * uy);
    const std::int64_t xIn = Limit(hw - hx * ux), yIn = Limit(hh - hy * uy);
    const std::int64_t xIn2 = Limit(xIn - 2 * ux), yIn2 = Limit(yIn - 2 * uy);
    const std::int64_t xOut1 = Limit(xOut - ux), yOut1 = Limit(yOut - uy);
    const std::int64_t xh = Limit(hx * ux), yh = Limit(hy * uy);
    const std::int64_t xe1 = Limit(hw - ux), xe2 = Limit(hw + ux);
    const std::int64_t ye1 = Limit(hh - uy), ye2 = Limit(hh + uy);
    const std::int64_t pxLimit = Limit(px), pyLimit = Limit(py);
    forEachPixel([&](std::uint32_t& pixel, std::int64_t ax, std::int64_t ay) {
      if (ax >= xOut || ay >= yOut) return;
      if (ax < xIn && ay < yIn && ax > pxLimit && ay > pyLimit) {
        // The whole selected part catches the pointer on the transparent board.
        pixel |= catchMask;
        return;
      }
      if (xIn2 < ax && ax < xOut1 && yIn2 < ay && ay < yOut1 && ax > xh && ay > yh) {
        Tint(pixel, kWhite, kStrength);
        if ((xe1 < ax && ax < xe2) || (ye1 < ay && ay < ye2)) Tint(pixel, colour, kStrength);
        return;
      }
      Tint(pixel, colour, kStrength);
    });
    return;
  }

  const std::int64_t m = -std::int64_t{size};
  const std::uint32_t strength = style >= 5 && style <= 7 ? 48 : 96;
  const std::int64_t xIn = Limit(hw - m * ux), yIn = Limit(hh - m * uy);
  const std::int64_t x1 = xIn + Limit(m * ux / 2), y1 = yIn + Limit(m * uy / 2);
  forEachPixel([&](std::uint32_t& pixel, std::int64_t ax, std::int64_t ay) {
    if (ax >= hw || ay >= hh) return;
    if (ax < xIn && ay < yIn) return;
    Tint(pixel, ax < x1 && ay < y1 ? kWhite : colour, strength);
  });
}
