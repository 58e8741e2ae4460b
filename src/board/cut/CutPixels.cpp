#include "board/cut/CutPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "model/PartTransform.h"

namespace {

// Fixed-point coefficients: a coefficient times one, truncated; false when
// one is not finite or would not leave room for the products with
// coordinates of 32 bits.
bool FixedCoefficients(const double* values, int count, double one, std::int64_t* out) {
  // A product with a coordinate of 32 bits stays below 2^61, a sum of three below 2^63.
  constexpr double kLimit = 1073741824.0;
  for (int i = 0; i < count; ++i) {
    const double v = values[i] * one;
    if (!std::isfinite(v) || std::fabs(v) > kLimit) return false;
    out[i] = static_cast<std::int64_t>(v);
  }
  return true;
}

bool Opaque(std::uint32_t pixel) { return pixel > 0xFFFFFF; }

// Plane pixels per output pixel in 1/1024.
bool FixedSteps(double stepX, double stepY, std::int64_t& fx, std::int64_t& fy) {
  const double steps[2] = {stepX, stepY};
  std::int64_t fixed[2];
  if (!FixedCoefficients(steps, 2, 1024, fixed)) return false;
  fx = fixed[0], fy = fixed[1];
  return true;
}

// The plane index of the output coordinate v (centred) at the fixed step f
// on a plane side of n pixels; -1 off the plane.
std::int64_t PlaneIndex(std::int64_t v, std::int64_t f, std::int64_t n) {
  const std::int64_t c = v * f / 1024 + n / 2;
  return c < 0 || c >= n ? -1 : c;
}

// Eight mask bytes at once: each lies outside the cut when both its low bits
// are set.
constexpr std::uint64_t kLowBits = 0x0303030303030303u;

// The first index of bytes[from, to) that lies inside the cut, or to.
std::int64_t FirstInside(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  // Eight outside bytes at a time: a row is mostly outside the cut.
  while (from + 8 <= to) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + from, sizeof eight);
    if ((eight & kLowBits) != kLowBits) break;
    from += 8;
  }
  while (from < to && (bytes[from] & 3) == 3) ++from;
  return from;
}

// One past the last index of bytes[from, to) that lies inside the cut, or
// from.
std::int64_t EndInside(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  while (to - 8 >= from) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + to - 8, sizeof eight);
    if ((eight & kLowBits) != kLowBits) break;
    to -= 8;
  }
  while (to > from && (bytes[to - 1] & 3) == 3) --to;
  return to;
}

// One past the last index of bytes[from, to) that is not 0, scanning down
// from to, or from when all are 0.
std::int64_t LastSetByteEnd(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  while (to - 8 >= from) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + to - 8, sizeof eight);
    if (eight != 0) break;
    to -= 8;
  }
  while (to > from && bytes[to - 1] == 0) --to;
  return to;
}

// Whether each of the eight bytes is not 0.
bool AllSet(std::uint64_t eight) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  // The top bit of each byte is set exactly when that byte is not 0.
  return (((eight & kLow7) + kLow7) | eight | kLow7) == ~std::uint64_t{0};
}

// The first index of bytes[from, to) that is 0, or to.
std::int64_t FirstFreeByte(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  while (from + 8 <= to) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + from, sizeof eight);
    if (!AllSet(eight)) break;
    from += 8;
  }
  while (from < to && bytes[from] != 0) ++from;
  return from;
}

}  // namespace

std::int64_t FirstSetByte(const std::uint8_t* bytes, std::int64_t from, std::int64_t to) {
  while (from + 8 <= to) {
    std::uint64_t eight;
    std::memcpy(&eight, bytes + from, sizeof eight);
    if (eight != 0) break;
    from += 8;
  }
  while (from < to && bytes[from] == 0) ++from;
  return from;
}

std::int64_t FillFreeBytes(std::uint8_t* bytes, std::int64_t width, std::int64_t height, std::int64_t x,
                           std::int64_t y, std::uint8_t value) {
  if (!bytes || value == 0 || x < 0 || y < 0 || x >= width || y >= height || bytes[y * width + x] != 0) return 0;
  // Runs of 0 bytes are found, set and followed eight bytes at a time: the
  // outside of a loop is most of the plane.
  std::vector<std::pair<std::int64_t, std::int64_t>> pending{{x, y}};
  std::int64_t count = 0;
  while (!pending.empty()) {
    const auto [sx, sy] = pending.back();
    pending.pop_back();
    std::uint8_t* row = bytes + sy * width;
    if (row[sx] != 0) continue;
    // The run of 0 bytes through sx: [left, right).
    const std::int64_t left = LastSetByteEnd(row, 0, sx);
    const std::int64_t right = FirstSetByte(row, sx, width);
    std::memset(row + left, value, static_cast<std::size_t>(right - left));
    count += right - left;
    for (const std::int64_t ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= height) continue;
      const std::uint8_t* next = bytes + ny * width;
      // Each run of 0 bytes over [left, right) is followed from its first.
      for (std::int64_t q = FirstFreeByte(next, left, right); q < right;
           q = FirstFreeByte(next, FirstSetByte(next, q, right), right))
        pending.emplace_back(q, ny);
    }
  }
  return count;
}

TRect CutMaskBounds(const TCutMask& mask) {
  TRect r{mask.Width, mask.Height, 0, 0};
  bool any = false;
  const std::int64_t w = mask.Width;
  for (std::int64_t y = 0; y < mask.Height; ++y) {
    const std::uint8_t* row = mask.Bytes + y * w;
    const std::int64_t first = FirstInside(row, 0, w);
    if (first == w) continue;
    const std::int64_t end = EndInside(row, first, w);
    any = true;
    r.left = std::min(r.left, static_cast<std::int32_t>(first));
    r.right = std::max(r.right, static_cast<std::int32_t>(end));
    r.top = std::min(r.top, static_cast<std::int32_t>(y));
    r.bottom = std::max(r.bottom, static_cast<std::int32_t>(y + 1));
  }
  return any ? r : TRect{};
}

bool CutStepsStayOnPlane(const TCutMask& mask, const TRect& bounds, double stepX, double stepY) {
  if (bounds.IsEmpty()) return true;
  std::int64_t fx = 0, fy = 0;
  if (!FixedSteps(stepX, stepY, fx, fy)) return false;
  // The mapping is monotonic: its ends tell for every pixel between.
  return PlaneIndex(bounds.left, fx, mask.Width) >= 0 && PlaneIndex(bounds.right - 1, fx, mask.Width) >= 0 &&
         PlaneIndex(bounds.top, fy, mask.Height) >= 0 && PlaneIndex(bounds.bottom - 1, fy, mask.Height) >= 0;
}

std::unique_ptr<TImg> ExtractCutPiece(const TCutMask& mask, TImg& source, double stepX, double stepY, bool trim,
                                      std::uint32_t boardColour, std::span<const TRect> areas) {
  if (!mask.Bytes || !source.HasPixels() || mask.Width <= 0 || mask.Height <= 0) return nullptr;
  std::int64_t fx = 0, fy = 0;
  if (!FixedSteps(stepX, stepY, fx, fy)) return nullptr;
  const TRect& b = source.Bounds;
  std::vector<TRect> within;
  TRect span;
  for (const TRect& area : areas)
    if (const TRect a = IntersectRects(area, b); !a.IsEmpty()) {
      within.push_back(a);
      span = UniteRects(span, a);
    }
  if (within.empty()) return nullptr;
  const std::int64_t w = mask.Width, h = mask.Height;
  // The plane column of each column the areas span, -1 off the plane; the
  // same for every row.
  std::vector<std::int64_t> columns(static_cast<std::size_t>(span.Width()));
  for (std::int64_t x = span.left; x < span.right; ++x)
    columns[static_cast<std::size_t>(x - span.left)] = PlaneIndex(x, fx, w);
  // The piece takes the pixels of the areas inside the cut (they leave the
  // source) and those off the plane (they stay in both). visit walks a row
  // of an area with what the piece does with each pixel; a clear pixel gives
  // the piece nothing and stays clear, so it is passed over.
  enum class TTaken { No, Copied, Moved };
  const auto walkRow = [&](const TRect& a, std::int64_t y, auto&& visit) {
    const std::int64_t r = PlaneIndex(y, fy, h);
    const std::uint8_t* maskRow = r < 0 ? nullptr : mask.Bytes + r * w;
    std::uint32_t* from = source.Pixels + (y - b.top) * source.Width - b.left;
    const std::int64_t* column = columns.data() - span.left;
    for (std::int64_t x = a.left; x < a.right; ++x) {
      if (from[x] == 0) continue;
      const std::int64_t c = column[x];
      if (!maskRow || c < 0)
        visit(x, from[x], TTaken::Copied);
      else
        visit(x, from[x], (maskRow[c] & 3) != 3 ? TTaken::Moved : TTaken::No);
    }
  };
  // The box of what the piece takes that shows.
  TRect box{span.right, span.bottom, span.left, span.top};
  for (const TRect& a : within)
    for (std::int64_t y = a.top; y < a.bottom; ++y)
      walkRow(a, y, [&](std::int64_t x, std::uint32_t p, TTaken taken) {
        if (taken == TTaken::No || !Opaque(p)) return;
        box.left = std::min(box.left, static_cast<std::int32_t>(x));
        box.right = std::max(box.right, static_cast<std::int32_t>(x + 1));
        box.top = std::min(box.top, static_cast<std::int32_t>(y));
        box.bottom = std::max(box.bottom, static_cast<std::int32_t>(y + 1));
      });
  const bool empty = box.IsEmpty();
  if (!trim) box = b;
  for (int round = 0; round < 16 && box.Width() < 16; ++round) {
    if (box.left > b.left) --box.left;
    if (box.right < b.right) ++box.right;
  }
  for (int round = 0; round < 16 && box.Height() < 16; ++round) {
    if (box.top > b.top) --box.top;
    if (box.bottom < b.bottom) ++box.bottom;
  }
  // What the piece does not take is transparent paper: the piece starts as
  // paper and the walk writes only the visible pixels it takes.
  const std::uint32_t blank = boardColour & 0xFFFFFF;
  std::unique_ptr<TImg> piece;
  if (!empty) {
    piece = std::make_unique<TImg>(box, blank);
    if (!piece->HasPixels()) piece.reset();
  }
  for (const TRect& a : within)
    for (std::int64_t y = a.top; y < a.bottom; ++y) {
      std::uint32_t* to =
          piece && y >= box.top && y < box.bottom ? piece->Pixels + (y - box.top) * piece->Width - box.left : nullptr;
      walkRow(a, y, [&](std::int64_t x, std::uint32_t& p, TTaken taken) {
        if (taken == TTaken::No) return;
        if (to && Opaque(p) && x >= box.left && x < box.right) to[x] = p;
        // Pixels already clear are not written: a page of them stays untouched.
        if (taken == TTaken::Moved && p != 0) p = 0;
      });
    }
  return piece;
}

std::unique_ptr<TImg> EraseCutFromImage(const TCutMask& mask, std::unique_ptr<TImg> image, const TRect& bounds,
                                        const TPartTransform& record, std::int32_t boardWidth,
                                        std::int32_t boardHeight, bool trim) {
  if (!image || !image->HasPixels() || !mask.Bytes || boardWidth <= 0 || boardHeight <= 0) return image;
  const double forward[6] = {record.fa, record.fb, record.fc, record.fd, record.fe, record.ff};
  std::int64_t m[6];
  if (!FixedCoefficients(forward, 6, 128, m)) return image;
  const std::int64_t w = mask.Width, h = mask.Height, bw = boardWidth, bh = boardHeight;
  const TRect mb = IntersectRects(bounds, {0, 0, mask.Width, mask.Height});
  if (mb.IsEmpty()) return image;
  TImg& img = *image;
  const TRect& b = img.Bounds;
  // A board point beyond this lies far off the plane; the products with the
  // plane's size stay within 64 bits below it.
  const std::int64_t far = std::numeric_limits<std::int64_t>::max() / 4 / std::max(w, h);
  for (std::int64_t y = b.top; y < b.bottom; ++y) {
    std::uint32_t* row = img.Pixels + (y - b.top) * img.Width;
    for (std::int64_t x = b.left; x < b.right; ++x) {
      const std::int64_t bx = m[0] * x + m[1] * y + m[2], by = m[3] * x + m[4] * y + m[5];
      if (bx > far || bx < -far || by > far || by < -far) continue;
      const std::int64_t c = (bx * w / bw + w * 64 + 64) / 128;
      const std::int64_t r = (by * h / bh + h * 64 + 64) / 128;
      if (c < mb.left || c >= mb.right || r < mb.top || r >= mb.bottom) continue;
      if ((mask.Bytes[r * w + c] & 3) != 0) continue;
      // The neighbours are looked at across the plane, not only within the
      // bounds: at the bounds' edge the pixels beyond are outside, and the
      // hole must stay two pixels inside there too.
      std::uint8_t around = 0;
      for (std::int64_t v = std::max<std::int64_t>(r - 2, 0); v <= std::min<std::int64_t>(r + 2, h - 1); ++v)
        for (std::int64_t u = std::max<std::int64_t>(c - 2, 0); u <= std::min<std::int64_t>(c + 2, w - 1); ++u)
          around |= mask.Bytes[v * w + u];
      if ((around & 3) == 0) row[x - b.left] &= 0xFFFFFF;
    }
  }
  if (!trim) return image;
  const TRect opaque = GetOpaqueBounds(img);
  if (opaque.IsEmpty()) return image;
  auto trimmed = std::make_unique<TImg>(opaque);
  if (!trimmed->HasPixels()) return image;
  for (std::int64_t y = opaque.top; y < opaque.bottom; ++y)
    std::copy_n(img.Pixels + (y - b.top) * img.Width + (opaque.left - b.left), opaque.Width(),
                trimmed->Pixels + (y - opaque.top) * trimmed->Width);
  return trimmed;
}

TScissorsHit ScissorsHitsPicture(const TCutMask& mask, const TRect& rect, const TImg& picture,
                                 const TPartTransform& record, std::int64_t* count) {
  if (count) *count = 0;
  if (!mask.Bytes || mask.Width <= 0 || mask.Height <= 0) return TScissorsHit::None;
  const double values[12] = {record.ia, record.ib, record.ic, record.id, record.ie, record.if_,
                             record.fa, record.fb, record.fc, record.fd, record.fe, record.ff};
  std::int64_t m[12];
  if (!FixedCoefficients(values, 12, 4096, m)) return TScissorsHit::None;
  const std::int64_t w = mask.Width, h = mask.Height;
  const auto toPart = [&](std::int64_t x, std::int64_t y, std::int64_t& u, std::int64_t& v) {
    u = (m[0] * x + m[1] * y + m[2]) / 4096;
    v = (m[3] * x + m[4] * y + m[5]) / 4096;
  };
  const auto inPicture = [&](std::int64_t u, std::int64_t v) {
    const TRect& b = picture.Bounds;
    return u >= b.left && u < b.right && v >= b.top && v < b.bottom;
  };
  const auto at = [&](std::int64_t u, std::int64_t v) {
    return picture.Pixels[(v - picture.Bounds.top) * picture.Width + (u - picture.Bounds.left)];
  };
  if (!picture.HasPixels()) return TScissorsHit::None;

  // Some opaque pixel of the part lies beyond the rectangle.
  bool partOutside = false;
  for (std::int64_t v = picture.Bounds.top; v < picture.Bounds.bottom && !partOutside; ++v)
    for (std::int64_t u = picture.Bounds.left; u < picture.Bounds.right; ++u) {
      if (!Opaque(at(u, v))) continue;
      const std::int64_t x = (m[6] * u + m[7] * v + m[8]) / 4096;
      const std::int64_t y = (m[9] * u + m[10] * v + m[11]) / 4096;
      if (x < rect.left - 1 || x > rect.right + 1 || y < rect.top - 1 || y > rect.bottom + 1) {
        partOutside = true;
        break;
      }
    }

  std::int64_t covered = 0;
  bool uncovered = false;
  const TRect walk = IntersectRects(rect, {-(mask.Width / 2), -(mask.Height / 2), mask.Width - mask.Width / 2,
                                           mask.Height - mask.Height / 2});
  // Once the part is known to lie partly outside, to be covered and to
  // leave some of the inside uncovered, nothing further can change the
  // answer unless the covered pixels are counted.
  const auto settled = [&] { return !count && partOutside && covered != 0 && uncovered; };
  for (std::int64_t y = walk.top; y < walk.bottom && !settled(); ++y)
    for (std::int64_t x = walk.left; x < walk.right; ++x) {
      std::int64_t u = 0, v = 0;
      if (mask.Outside(x + w / 2, y + h / 2)) {
        if (partOutside) continue;
        toPart(x, y, u, v);
        if (inPicture(u, v) && Opaque(at(u, v))) partOutside = true;
        continue;
      }
      if (covered != 0 && !count && uncovered) continue;
      toPart(x, y, u, v);
      const bool inside = inPicture(u, v);
      if ((covered == 0 || count) && inside && Opaque(at(u, v))) ++covered;
      if (!uncovered && (!inside || !Opaque(at(u, v)))) uncovered = true;
    }
  if (!uncovered) {
    const std::array<std::array<std::int64_t, 2>, 4> corners{{{rect.left - 2, rect.top - 2},
                                                              {rect.right + 1, rect.top - 2},
                                                              {rect.left - 2, rect.bottom + 1},
                                                              {rect.right + 1, rect.bottom + 1}}};
    for (const auto& corner : corners) {
      std::int64_t u = 0, v = 0;
      toPart(corner[0], corner[1], u, v);
      if (!inPicture(u, v)) uncovered = true;
    }
  }
  if (count) *count = covered;
  if (covered == 0) return TScissorsHit::None;
  if (!partOutside) return TScissorsHit::PartInsideCut;
  return uncovered ? TScissorsHit::Overlap : TScissorsHit::CutInsidePart;
}
