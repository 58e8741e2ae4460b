// Line, area and bar charts: the shown rows as categories, each column of
// the item as a series of points drawn as an anti-aliased line with markers,
// as filled bands, or as bars.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableObjData.h"

namespace {

using TPoints = std::vector<std::array<std::int64_t, 2>>;

// Covers a pixel with colour at weight e of 256: a pixel with alpha is
// mixed, a transparent one takes the colour at alpha e.
void Cover(TImg& image, std::int64_t x, std::int64_t y, std::uint32_t colour, std::uint32_t e) {
  // Only pixels inside the image are touched. The top byte is alpha and e is a weight out of 256.
  // At 256 or more the colour is written opaque. A fully transparent pixel takes the colour with
  // alpha e. Any other pixel mixes each channel and becomes opaque. For example, e = 128, new 200
  // and old 100 give (25600 + 12800) >> 8 = 150.
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return;
  std::uint32_t& pixel = image.Pixels[y * image.Width + x];
  if (e >= 256) {
    pixel = colour | 0xFF000000u;
    return;
  }
  if ((pixel >> 24) == 0) {
    pixel = (colour & 0xFFFFFF) | e << 24;
    return;
  }
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::uint32_t c = (colour >> shift) & 0xFF, old = (pixel >> shift) & 0xFF;
    out |= ((e * c + (256 - e) * old) >> 8) << shift;
  }
  pixel = out;
}

// The pixels from (x0, y0) up to (x1, y1), excluded, set to colour.
void FillPixels(TImg& image, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint32_t colour) {
  // Swapping the ends makes the corner order irrelevant. The far edge stays excluded after
  // clipping to the image, and an empty or fully clipped rectangle writes nothing.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max<std::int64_t>(x0, 0), y0 = std::max<std::int64_t>(y0, 0);
  x1 = std::min<std::int64_t>(x1, image.Width), y1 = std::min<std::int64_t>(y1, image.Height);
  if (x0 >= x1) return;
  for (std::int64_t y = y0; y < y1; ++y) std::fill(image.Pixels + y * image.Width + x0, image.Pixels + y * image.Width + x1, colour);
}

// The value position of v along an axis of length L starting at origin.
std::int64_t ValuePosition(double v, double min, double max, std::int64_t length, std::int64_t origin, bool turned) {
  // A range under 1e-10 is treated as 1, so equal ends give no division by zero.
  double range = max - min;
  if (std::fabs(range) < 1e-10) range = 1;
  const double L = static_cast<double>(length);
  // When turned, the value grows rightward from origin. Otherwise it is measured up from the
  // bottom (L minus the share), so larger values sit higher. For example, min 0, max 10, length
  // 100, origin 20 and v = 5 upright gives 100 - 50 + 20 + 0.5 = 70.5, which floors to 70.
  const double p = turned ? L * (v - min) / range + static_cast<double>(origin) + 0.5
                          : L - L * (v - min) / range + static_cast<double>(origin) + 0.5;
  // Adding 0.5 and then taking the floor rounds to the nearest pixel. PixelLimit keeps the result
  // within ±100000, so the cast to an integer cannot overflow.
  return static_cast<std::int64_t>(std::floor(PixelLimit(p)));
}

}  // namespace

void TTableObjData::DrawSeriesLine(TImg& image, const TPoints& points, const TTableDispItem& item,
                                   std::int32_t series) {
  // Line type 0 draws neither segments nor point dots.
  if (item.linetype == 0 || !image.HasPixels()) return;
  const std::int64_t w = std::clamp<std::int64_t>(item.linewidth, 1, 1000);
  // step advances the dash pattern by one unit each time WalkWideLine calls it. dash keeps the
  // last answer, so the dot at each point is drawn only while the pattern is on there.
  std::int64_t counter = 0;
  bool dash = true;
  const auto step = [&] {
    dash = LineTypeDraws(item.linetype, counter++);
    return dash;
  };
  for (std::size_t p = 0; p < points.size(); ++p) {
    const std::uint32_t c = LineColor(item, series, static_cast<std::int32_t>(p));
    const std::int64_t xb = points[p][0], yb = points[p][1];
    if (dash) {
      // The dot is a disc about w across. Offsets with j² + k² under w²/4 are covered fully, and
      // those under (w + 1)²/4 at half weight. For w = 3: reach is 2, inner 2 and outer 4. So the
      // centre and its four neighbours are full, the diagonals half, and (2, 0) is left out.
      const std::int64_t reach = (w + 1) / 2, inner = w * w / 4, outer = (w + 1) * (w + 1) / 4;
      for (std::int64_t j = -reach; j <= reach; ++j)
        for (std::int64_t k = -reach; k <= reach; ++k) {
          const std::int64_t r = j * j + k * k;
          if (r < inner)
            Cover(image, xb + j, yb + k, c, 256);
          else if (r < outer)
            Cover(image, xb + j, yb + k, c, 128);
        }
    }
    if (p == 0) continue;
    const std::int64_t xa = points[p - 1][0], ya = points[p - 1][1];
    // A repeated point has no segment; it would also make dm zero in the slope below.
    if (xa == xb && ya == yb) continue;
    const std::int64_t dx = xb - xa, dy = yb - ya;
    // The longer axis becomes the main direction, so dm is never zero and the across step per main
    // step stays within one pixel.
    const bool steep = std::llabs(dx) < std::llabs(dy);
    // Along the main direction m; across it n.
    const std::int64_t ma = steep ? ya : xa, mb = steep ? yb : xb, na = steep ? xa : ya;
    const std::int64_t dm = steep ? dy : dx, dn = steep ? dx : dy;
    const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // E is twice the width measured along the across axis, minus one. For a horizontal line of
    // width 2 the length equals |dx|, so E = 2 × 2 - 1 = 3.
    const std::int64_t E = static_cast<std::int64_t>(std::trunc(2.0 * static_cast<double>(w) * length /
                                                                static_cast<double>(std::llabs(dm)) - 1));
    const std::int64_t limit = steep ? image.Height : image.Width, across = steep ? image.Width : image.Height;
    // The edge fades over three quarter pixels.
    WalkWideLine(ma, mb, na, Divide(dn * 1024, dm), E, limit, across, step,
                 [&](std::int64_t m, std::int64_t q, std::int64_t L) {
                   // An L below 0 covers fully. L values 0, 1 and 2 give weights 192, 128 and 64
                   // of 256, and 3 or more gives nothing. For steep lines the walk's coordinates
                   // are swapped back to x, y.
                   if (L >= 3) return;
                   const std::uint32_t e = L < 0 ? 256 : static_cast<std::uint32_t>(256 - (L + 1) * 64);
                   if (steep)
                     Cover(image, q, m, c, e);
                   else
                     Cover(image, m, q, c, e);
                 });
  }
}

void TTableObjData::DrawCategoryChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                                      const std::vector<std::int32_t>& rows) {
  const TDisplayKind kind = item.Kind();
  const std::int64_t n = static_cast<std::int64_t>(rows.size());
  const std::optional<TRect> frame = DrawChartFrame(image, plot, item, rows, false);
  // Without a frame nothing of the chart is drawn.
  if (!frame) return;
  // Named, not bound: the lambdas below capture them, which clang's C++20
  // does not allow for structured bindings.
  const TPlotPlace place = PlotPlace(*frame, image.Bounds);
  const std::int64_t W = place.Width, H = place.Height, x0 = place.X0, y0 = place.Y0;
  if (W <= 0 || H <= 0) return;
  const bool turned = Horizontal, stacked = item.stack != 0;
  // The base line is ValMin only when ValMin and the range have the same sign, otherwise 0. Min 10
  // and max 50 gives 10; min -5 and max 20 gives 0.
  const double baseline = ValMin * (ValMax - ValMin) > 0 ? ValMin : 0;
  const std::int64_t series = std::int64_t{LastCol} - FirstCol + 1;
  // Only image types above 1 take their markers and fills from a child part.
  TObj* part = item.imgtype > 1 ? FindChildPart(item.imgname) : nullptr;
  const auto valuePos = [&](double value) {
    return ValuePosition(value, ValMin, ValMax, turned ? W : H, turned ? x0 : y0, turned);
  };
  const std::int64_t base0 = valuePos(baseline);
  // When turned, the category runs down the picture and the value across it.
  const auto point = [&](std::int64_t cat, std::int64_t val) {
    return turned ? std::array<std::int64_t, 2>{val, cat} : std::array<std::int64_t, 2>{cat, val};
  };

  // Stacked areas are drawn from the last column back to the first. a still counts from the first
  // column, so colours and pages follow the column, not the drawing order.
  const bool reverse = stacked && kind == TDisplayKind::Area;
  for (std::int64_t s = 0; s < series; ++s) {
    const std::int32_t column = static_cast<std::int32_t>(reverse ? LastCol - s : FirstCol + s);
    const std::int32_t a = column - FirstCol;
    TPoints points;
    std::vector<std::int64_t> bases;
    bool singleKept = false;
    for (std::int64_t i = 0; i < n; ++i) {
      const std::int32_t row = rows[static_cast<std::size_t>(i)];
      const double length = static_cast<double>(turned ? H : W), origin = static_cast<double>(turned ? y0 : x0);
      double catPos = 0;
      // Several categories spread evenly from origin to origin + length. For example, 3 rows,
      // length 200 and origin 10 give 10, 110 and 210. A single row sits at the middle, or for
      // areas half a length before the origin: -89 for that length and origin.
      if (n > 1)
        catPos = std::trunc(length * static_cast<double>(i) / static_cast<double>(n - 1) + origin + 0.5);
      else
        catPos = std::trunc((kind == TDisplayKind::Area ? -0.5 : 0.5) * length + origin + 0.5);
      double value = 0, base = baseline;
      // Stacked series start where the sum of the earlier columns ends. The first column starts at
      // the base line.
      if (stacked) {
        double below = 0;
        for (std::int32_t c = FirstCol; c < column; ++c) below += SaneValue(GetCellValue(c, row));
        base = column == FirstCol ? baseline : below;
        value = below + SaneValue(GetCellValue(column, row));
      } else if (kind == TDisplayKind::Bar) {
        value = SaneValue(GetCellValue(column, row));
      } else {
        const std::string text = GetCellText(column, row);
        // In unstacked line and area charts, an empty cell gives no point, so the line joins its
        // neighbours directly.
        if (text.empty()) continue;
        value = SaneValue(ParseNumberText(text));
      }
      const std::int64_t cat = static_cast<std::int64_t>(PixelLimit(catPos));
      points.push_back(point(cat, valuePos(value)));
      bases.push_back(valuePos(base));
      if (n == 1) singleKept = true;
    }
    // A single area point gets a second one a full axis length further, so the band spans the axis
    // around the centre. With the example above it runs from -89 to 111.
    if (n == 1 && kind == TDisplayKind::Area && singleKept) {
      std::array<std::int64_t, 2> second = points.back();
      second[turned ? 1 : 0] += turned ? H : W;
      points.push_back(second);
      bases.push_back(bases.back());
    }
    if (kind == TDisplayKind::Line) {
      DrawSeriesLine(image, points, item, a);
      if (item.imgtype != 0) {
        // Each marker is a square of side imgsize centred on its point. A child part is drawn into
        // the square; otherwise the square is filled with the point's image colour.
        const std::int64_t side = std::clamp<std::int64_t>(item.imgsize, -10000, 10000);
        for (std::size_t p = 0; p < points.size(); ++p) {
          const std::int64_t x = points[p][0] - side / 2, y = points[p][1] - side / 2;
          if (part)
            DrawMarkerPart(part, image, x, y, x + side, y + side,
                           MarkerPage(item, part, a, static_cast<std::int32_t>(p)), false);
          else
            FillPixels(image, x, y, x + side, y + side, ImageColor(item, a, static_cast<std::int32_t>(p)));
        }
      }
    } else if (kind == TDisplayKind::Area) {
      // Image type 0 leaves the area unfilled; only its line is drawn.
      if (item.imgtype != 0) {
        // The pattern tile is from 1 to 1024 pixels square, and a size of 0 counts as 1.
        const std::int64_t side = std::clamp<std::int64_t>(item.imgsize == 0 ? 1 : item.imgsize, 1, 1024);
        std::unique_ptr<TImg> pattern = part ? std::make_unique<TImg>(static_cast<int>(side), static_cast<int>(side)) : nullptr;
        for (std::size_t p = 1; p < points.size(); ++p) {
          const std::int64_t b0 = stacked ? bases[p - 1] : base0, b1 = stacked ? bases[p] : base0;
          if (pattern) {
            // The tile is cleared and redrawn for each segment, because the marker page can change
            // from point to point.
            pattern->Fill(0);
            DrawMarkerPart(part, *pattern, 0, 0, side, side, MarkerPage(item, part, a, static_cast<std::int32_t>(p)), true);
          }
          const std::uint32_t colour = ImageColor(item, a, static_cast<std::int32_t>(p));
          // The pattern repeats in both directions; the double modulo keeps negative coordinates
          // in range. A pattern pixel of 0, or no pattern, lets the plain colour show.
          const auto patternAt = [&](std::int64_t px, std::int64_t py) -> std::uint32_t {
            if (!pattern) return 0;
            const std::int64_t pw = pattern->Width, ph = pattern->Height;
            return pattern->Pixels[((py % ph + ph) % ph) * pw + (px % pw + pw) % pw];
          };
          // The band between the line and its base, column by column (row
          // by row when turned).
          const auto& pa = points[p - 1];
          const auto& pb = points[p];
          const std::int64_t i0 = turned ? pa[1] : pa[0], i1 = turned ? pb[1] : pb[0];
          const std::int64_t j0 = turned ? pa[0] : pa[1], j1 = turned ? pb[0] : pb[1];
          // Two points in one pixel column (more rows than columns) give
          // that column the mean of their ends: weights 1 and 1 over 2.
          const bool sameColumn = i1 == i0;
          const std::int64_t d = sameColumn ? 2 : i1 - i0;
          const std::int64_t extent = turned ? image.Height : image.Width, other = turned ? image.Width : image.Height;
          for (std::int64_t i = std::max<std::int64_t>(std::min(i0, i1), 0); i <= std::min<std::int64_t>(std::max(i0, i1), extent - 1); ++i) {
            // Linear interpolation along the segment, with integer division. For example, i0 = 10,
            // i1 = 20, j0 = 100, j1 = 50 at i = 14 gives weights 6 and 4 and j = (600 + 200) / 10
            // = 80.
            const std::int64_t w0 = sameColumn ? 1 : i1 - i, w1 = sameColumn ? 1 : i - i0;
            const std::int64_t j = (j0 * w0 + w1 * j1) / d;
            const std::int64_t q = (b0 * w0 + w1 * b1) / d;
            // Both loops are clipped to the image, so the direct pixel writes stay in bounds.
            for (std::int64_t k = std::max<std::int64_t>(std::min(j, q), 0); k <= std::min<std::int64_t>(std::max(j, q), other - 1); ++k) {
              // When turned, the pattern is read at minus k. Adding 4096 heights changes nothing
              // after the modulo, and the pattern runs the other way along the value axis.
              const std::uint32_t pixel = turned ? patternAt(i, 4096 * (pattern ? pattern->Height : 1) - k) : patternAt(i, k);
              const std::int64_t x = turned ? k : i, y = turned ? i : k;
              image.Pixels[y * image.Width + x] = pixel != 0 ? pixel : colour;
            }
          }
        }
      }
      // The line is drawn after the fill, so it stays on top of the band.
      DrawSeriesLine(image, points, item, a);
    } else {
      // Bars: one group per category, the series side by side unless stacked.
      std::int64_t b = std::max<std::int64_t>(static_cast<std::int64_t>(std::trunc(PixelLimit(CategoryPitch - item.imgsize))), 1);
      std::int64_t shift = 0;
      if (!stacked) {
        // Side-by-side bars share the width, and the offset centres the group on the category. For
        // example, width 30 and 3 series give bars of 10, o = 15 - 5 = 10, and shifts of -10, 0
        // and 10.
        b = std::max<std::int64_t>(b / series, 1);
        const std::int64_t o = (series * b) / 2 - b / 2;
        shift = a * b - o;
      }
      for (std::size_t p = 0; p < points.size(); ++p) {
        // The bar's leading edge: centre plus the series shift, minus half a bar.
        const std::int64_t cat = (turned ? points[p][1] : points[p][0]) + shift - b / 2;
        const std::int64_t val = turned ? points[p][0] : points[p][1], base = stacked ? bases[p] : base0;
        const auto rect = [&](std::int64_t c0, std::int64_t v0, std::int64_t c1, std::int64_t v1) {
          return turned ? std::array<std::int64_t, 4>{v0, c0, v1, c1} : std::array<std::int64_t, 4>{c0, v0, c1, v1};
        };
        if (item.imgtype != 0) {
          const auto r = rect(cat, val, cat + b, base);
          if (part)
            DrawMarkerPart(part, image, r[0], r[1], r[2], r[3], MarkerPage(item, part, a, static_cast<std::int32_t>(p)),
                           true);
          else
            FillPixels(image, r[0], r[1], r[2], r[3], ImageColor(item, a, static_cast<std::int32_t>(p)));
        }
        if (item.linetype != 0) {
          const std::uint32_t colour = LineColor(item, a, static_cast<std::int32_t>(p));
          const std::int32_t lw = static_cast<std::int32_t>(std::clamp<std::int64_t>(item.linewidth, 1, 1000));
          const std::int64_t f = lw / 2;
          // The outline is drawn inside the bar. The sides are inset by half the line width, and
          // the ends move toward each other whichever way the bar grows. For example, width 3
          // gives f = 1, with sides at cat + 1 and cat + b - 2.
          const std::int64_t towardBase = base >= val ? f : -f;
          const std::int64_t v0 = val + towardBase, v1 = base - towardBase;
          const auto line = [&](std::int64_t c0, std::int64_t p0, std::int64_t c1, std::int64_t p1) {
            if (turned)
              DrawStyledLine(image, p0, c0, p1, c1, lw, item.linetype, colour);
            else
              DrawStyledLine(image, c0, p0, c1, p1, lw, item.linetype, colour);
          };
          line(cat + f, val, cat + f, base);
          line(cat + b - 1 - (lw - 1) / 2, val, cat + b - 1 - (lw - 1) / 2, base);
          line(cat, v0, cat + b, v0);
          line(cat, v1, cat + b, v1);
        }
      }
    }
  }
}
