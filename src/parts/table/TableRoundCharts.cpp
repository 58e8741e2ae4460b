// Pie charts (a ring per column), XY bubble charts, time charts (a 0/1
// trace per column with value boxes), check boxes and push buttons.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableObjData.h"
#include "parts/table/TableText.h"
#include "parts/table/TableTextPainter.h"
#include "script/Values.h"
#include "script/run/SimMain.h"

namespace {

using TPoints = std::vector<std::array<std::int64_t, 2>>;

// Stands for vertical directions in Slope, with a sign that sorts them at either end of the other
// slopes.
constexpr std::int64_t kVerticalSlope = 1 << 24;

// An empty pixel (alpha 0) takes the colour at alpha 0x80. Any other pixel becomes the opaque
// average of both colours per channel. For example, channels 0xFF and 0x01 give (256*128)>>8 =
// 128.
void HalfCover(TImg& image, std::int64_t x, std::int64_t y, std::uint32_t colour) {
  std::uint32_t& pixel = image.Pixels[y * image.Width + x];
  if ((pixel >> 24) == 0) {
    pixel = (colour & 0xFFFFFF) | 0x80000000u;
    return;
  }
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((colour >> shift) & 0xFF) + ((pixel >> shift) & 0xFF)) * 128 >> 8) << shift;
  pixel = out;
}

// The slope of the direction (dx, dy) in 1/4096, vertical ones as +-2^24.
std::int64_t Slope(std::int64_t dy, std::int64_t dx) {
  // With dx 0, any dy below 1 counts as pointing up, 0 included.
  if (dx == 0) return dy < 1 ? -kVerticalSlope : kVerticalSlope;
  // Integer division truncates toward zero. For example, dy 3 and dx 4 give 3072.
  return dy * 4096 / dx;
}

std::int64_t Trunc(double v) { return static_cast<std::int64_t>(std::trunc(PixelLimit(v))); }

// A ring outline of radius r about (cx, cy), pixel coordinates.
void DrawRing(TImg& image, std::int64_t cx, std::int64_t cy, double r, std::int32_t lineWidth, std::uint32_t colour) {
  // Half the line width less a quarter pixel, never negative. For example, width 3 gives 1.25.
  const double p = std::max(lineWidth * 0.5 - 0.25, 0.0);
  const auto sq = [](double d) { return static_cast<std::int64_t>(std::trunc(d * d)); };
  // Squared limits truncated to integers. For example, r 50 and p 1.25 give a1 2328, a2 2376, a3
  // 2626 and a4 2678.
  const std::int64_t a1 = sq(r - p - 0.5), a2 = sq(r - p), a3 = sq(r + p), a4 = sq(r + p + 0.5);
  const std::int64_t grow = static_cast<std::int64_t>(p) + 3;
  for (int k = 0; k < 18; ++k) {
    const double t0 = k * std::numbers::pi / 9, t1 = (k + 1) * std::numbers::pi / 9;
    const std::int64_t xa = Trunc(r * std::cos(t0) + static_cast<double>(cx)), ya = Trunc(r * std::sin(t0) + static_cast<double>(cy));
    const std::int64_t xb = Trunc(r * std::cos(t1) + static_cast<double>(cx)), yb = Trunc(r * std::sin(t1) + static_cast<double>(cy));
    const std::int64_t x0 = std::max<std::int64_t>(std::min(xa, xb) - grow, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::max(xa, xb) + grow, image.Width - 1);
    const std::int64_t y0 = std::max<std::int64_t>(std::min(ya, yb) - grow, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::max(ya, yb) + grow, image.Height - 1);
    for (std::int64_t y = y0; y <= y1; ++y)
      for (std::int64_t x = x0; x <= x1; ++x) {
        const std::int64_t D = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (a2 < D && D < a3)
          image.Pixels[y * image.Width + x] = colour;
        else if (a1 < D && D < a4)
          HalfCover(image, x, y, colour);
      }
  }
}

}  // namespace

// Draws one ring per shown column, with a sector per shown row sized by the absolute cell value.
// Sectors start at the top and run clockwise on screen. Fills are classified pixel by pixel
// against the spoke slopes, then the spokes are drawn, then the rings on top, then the titles.
void TTableObjData::DrawPieChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                                 const std::vector<std::int32_t>& rows) {
  const TRect area = ItemArea(plot, item);
  const std::int64_t W = area.Width(), H = area.Height(), n = static_cast<std::int64_t>(rows.size());
  if (W <= 0 || H <= 0 || n == 0 || ColCount == 0 || FirstCol > LastCol || !image.HasPixels()) return;
  DrawWall(image, item, area, -1);
  const std::int64_t x0 = std::int64_t{area.left} - image.Bounds.left, y0 = std::int64_t{area.top} - image.Bounds.top;
  const std::int64_t lineWidth = std::clamp<std::int64_t>(item.linewidth, 0, 1000);
  // Leaves room for half the line plus 2 pixels. For example, a 200×150 area with line width 4
  // gives 75-(2+2) = 71.
  const std::int64_t R = std::min(W, H) / 2 - (lineWidth / 2 + 2);
  if (R <= 0) return;
  // ydispaxispos sets the hole's radius as a percentage of R; it is kept below R so the rings keep
  // some width.
  std::int64_t r0 = ScaleDivide(std::clamp<std::int64_t>(item.ydispaxispos, 0, 100), R, 100);
  if (r0 >= R) r0 = R - 1;
  const std::int64_t cx = x0 + W / 2, cy = y0 + H / 2;
  const std::int64_t S = std::int64_t{LastCol} - FirstCol + 1;
  // An imgtype above 1 takes fill patterns from a child part's pages; otherwise colours come from
  // the item.
  TObj* part = item.imgtype > 1 ? FindChildPart(item.imgname) : nullptr;
  const std::int64_t side = std::clamp<std::int64_t>(item.imgsize == 0 ? 1 : item.imgsize, 1, 1024);
  std::vector<std::unique_ptr<TImg>> patterns;
  if (part && item.imgtype != 0) {
    const bool each = ColorByRow || ColorBySeries;
    // When colouring by row or series, each page (up to 256) becomes its own pattern; otherwise
    // one pattern comes from the part's current page.
    const int count = each ? std::clamp(part->PageCount(), 1, 256) : 1;
    for (int page = 0; page < count; ++page) {
      patterns.push_back(std::make_unique<TImg>(static_cast<int>(side), static_cast<int>(side)));
      patterns.back()->Fill(0);
      DrawMarkerPart(part, *patterns.back(), 0, 0, side, side, each ? page : part->PagePos, true);
    }
  }
  const std::uint32_t lineColour = Opaque(item.linecolors);
  std::int64_t dashCounter = 0;

  for (std::int32_t c = FirstCol; c <= LastCol; ++c) {
    const std::int32_t a = c - FirstCol;
    // The columns split R-r0 evenly, with the first shown column outermost. For example, r0 0, R
    // 90 and three columns give FirstCol 60..90 and LastCol 0..30.
    const std::int64_t ri = r0 + (LastCol - c) * (R - r0) / S, ro = r0 + (LastCol - c + 1) * (R - r0) / S;
    double sum = 0;
    for (std::int32_t row : rows) sum += std::fabs(SaneValue(GetCellValue(c, row)));
    // A zero sum is raised to 1e-10, so the division below stays finite.
    if (sum < 1e-10) sum = 1e-10;
    // A single row gets sum 1, so its share is its own value. For example, 0.25 draws a quarter
    // sector.
    if (n == 1) sum = 1.0;
    std::vector<std::array<std::int64_t, 4>> bounds;
    double f = 0;
    // Records the spoke at fraction f of a turn from the top, as rounded inner then outer points.
    const auto boundary = [&] {
      const double angle = f * 2 * std::numbers::pi - std::numbers::pi / 2;
      bounds.push_back({Trunc(std::cos(angle) * static_cast<double>(ri) + static_cast<double>(cx) + 0.5),
                        Trunc(std::sin(angle) * static_cast<double>(ri) + static_cast<double>(cy) + 0.5),
                        Trunc(std::cos(angle) * static_cast<double>(ro) + static_cast<double>(cx) + 0.5),
                        Trunc(std::sin(angle) * static_cast<double>(ro) + static_cast<double>(cy) + 0.5)});
    };
    for (std::int32_t row : rows) {
      // Each row starts a spoke until the turn is nearly complete, so rows after a full circle add
      // none.
      if (f < 0.999999999) boundary();
      f += std::fabs(SaneValue(GetCellValue(c, row)) / sum);
    }
    // A single row also gets its closing spoke unless its value fills the turn.
    if (n == 1 && f < 0.999999999) boundary();

    if (item.imgtype != 0) {
      // Sectors by the slopes of the boundaries on the right half and on the
      // left half of the ring.
      std::vector<std::int64_t> right, left;
      std::size_t k = 0;
      // Spokes arrive in clockwise order from the top, so the leading ones at or right of the
      // centre give the right half's slopes in rising order.
      for (; k < bounds.size() && bounds[k][2] >= cx; ++k) right.push_back(Slope(bounds[k][3] - cy, bounds[k][2] - cx));
      for (const auto& b : bounds)
        if (b[2] < cx) left.push_back((b[3] - cy) * 4096 / (b[2] - cx));
      const std::int64_t rightCount = static_cast<std::int64_t>(right.size());
      // Scans the ring's bounding square, with j offset along x and i along y from the centre.
      for (std::int64_t j = -ro; j <= ro; ++j) {
        if (cx + j < 0 || cx + j >= image.Width) continue;
        const std::vector<std::int64_t>& slopes = j >= 0 ? right : left;
        for (std::int64_t i = -ro; i <= ro; ++i) {
          if (cy + i < 0 || cy + i >= image.Height) continue;
          const std::int64_t d = j * j + i * i;
          if (d < ri * ri || d > ro * ro) continue;
          const std::int64_t l = j == 0 ? Slope(i, 0) : i * 4096 / j;
          std::int64_t count = 0;
          while (count < static_cast<std::int64_t>(slopes.size()) && slopes[static_cast<std::size_t>(count)] <= l) ++count;
          // Left-half sectors continue the right half's numbering. For example, with 3 right
          // spokes, a left pixel below every left spoke gets sector 2, the one crossing the
          // bottom.
          const std::int64_t sector = j >= 0 ? count - 1 : count + rightCount - 1;
          std::uint32_t colour = ImageColor(item, a, static_cast<std::int32_t>(sector));
          if (!patterns.empty()) {
            const std::size_t which =
                patterns.size() == 1 ? 0
                                     : static_cast<std::size_t>(std::clamp<double>(
                                           std::trunc(MarkerPage(item, part, a, static_cast<std::int32_t>(sector))), 0,
                                           static_cast<double>(patterns.size() - 1)));
            const TImg& pattern = *patterns[which];
            // Patterns tile from the centre; the double modulo maps negative offsets into
            // 0..side-1. For example, -3 with side 16 gives 13.
            const std::uint32_t pixel = pattern.Pixels[((i % side + side) % side) * pattern.Width + (j % side + side) % side];
            // Transparent pattern pixels let the sector colour show through.
            if ((pixel >> 24) != 0) colour = pixel;
          }
          image.Pixels[(cy + i) * image.Width + cx + j] = colour;
        }
      }
    }
    if (item.linetype != 0) {
      const std::int64_t w = std::max<std::int64_t>(lineWidth, 1);
      for (const auto& b : bounds) {
        // The boundary from its inner to its outer point, as a line segment
        // without end dots, the dash running on over all of them.
        TTableDispItem segment = item;
        segment.linewidth = static_cast<std::int32_t>(w);
        const std::int64_t dx = b[2] - b[0], dy = b[3] - b[1];
        if (dx == 0 && dy == 0) continue;
        // The walk runs along the longer axis: steep spokes step in y, others in x. The cross step
        // per pixel is passed in 1/1024.
        const bool steep = std::llabs(dx) < std::llabs(dy);
        const std::int64_t ma = steep ? b[1] : b[0], mb = steep ? b[3] : b[2], na = steep ? b[0] : b[1];
        const std::int64_t dm = steep ? dy : dx, dn = steep ? dx : dy;
        const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        // Widens the line for its slant: 2w times length over the main-axis run, less 1. For
        // example, w 2 on a 45-degree spoke with runs of 10 gives trunc(5.657-1) = 4.
        const std::int64_t E = static_cast<std::int64_t>(std::trunc(2.0 * static_cast<double>(w) * length / static_cast<double>(std::llabs(dm)) - 1));
        const std::int64_t limit = steep ? image.Height : image.Width, across = steep ? image.Width : image.Height;
        // Solid, without the faded edge.
        WalkWideLine(
            ma, mb, na, dn * 1024 / dm, E, limit, across, [&] { return LineTypeDraws(item.linetype, dashCounter++); },
            [&](std::int64_t m, std::int64_t q, std::int64_t L) {
              if (L >= 0) return;
              const std::int64_t x = steep ? q : m, y = steep ? m : q;
              image.Pixels[y * image.Width + x] = lineColour;
            });
      }
    }
  }
  // Rings are drawn after the fills so they stay on top: the outer edge, the hole's edge if there
  // is one, and one between each pair of columns. For example, r0 0, R 90 and 3 columns give radii
  // 30 and 60.
  DrawRing(image, cx, cy, static_cast<double>(R), static_cast<std::int32_t>(lineWidth), lineColour);
  if (r0 != 0) DrawRing(image, cx, cy, static_cast<double>(r0), static_cast<std::int32_t>(lineWidth), lineColour);
  for (std::int64_t k = 1; k < S; ++k)
    DrawRing(image, cx, cy, static_cast<double>(r0 + (R - r0) * k / S), static_cast<std::int32_t>(lineWidth), lineColour);

  const std::string xtitle(TrimText(item.xtitle)), ytitle(TrimText(item.ytitle));
  if (xtitle.empty() && ytitle.empty()) return;
  // Text is laid out in the shared bitmap at twice the image's resolution, so every position and
  // size below is doubled.
  TTableTextPainter texts(GetTextBitmap(image.Width * 2, image.Height * 2), Settings.fontname, Settings.bold != 0,
                          Settings.italic != 0);
  if (!xtitle.empty()) {
    // A title size of 0 means 20.
    const std::int32_t size = item.xtitlesize == 0 ? 20 : item.xtitlesize;
    const std::int32_t font = TTableTextPainter::PointsToHeight(size * 2);
    // The x title is centred over the area and raised above it by its size, the frame line width
    // and 4 pixels.
    const std::int64_t x = 2 * x0 + (2 * W - texts.Width(xtitle, font, true)) / 2;
    texts.Draw(Clamp32(x), Clamp32(2 * (y0 - size - Settings.framelinewidth - 4)), xtitle, font, true);
  }
  if (!ytitle.empty()) {
    const std::int32_t size = item.ytitlesize == 0 ? 20 : item.ytitlesize;
    const std::int32_t font = TTableTextPainter::PointsToHeight(size * 2);
    // The turned y title is placed left of the area, starting half its length below the area's
    // middle so it is centred on the height.
    const std::int64_t y = 2 * H + 2 * y0 - (2 * H - texts.Width(ytitle, font, true)) / 2;
    texts.DrawTurned(Clamp32(2 * (x0 - size - Settings.framelinewidth - 5)), Clamp32(y), ytitle, font, true, true);
  }
  // All titles are laid onto the image in one pass, in the font colour.
  texts.LayOver(image, Settings.fontcolor);
}

// The first shown column gives x and the second gives y (x again when only one column shows). Both
// are scaled into the frame over CatMin..CatMax and ValMin..ValMax. A third column sets the size
// in multiples of imgsize, and a fourth the height. Points are joined by the series line, then
// marked with a child part's page or an ellipse.
void TTableObjData::DrawBubbleChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                                    const std::vector<std::int32_t>& rows) {
  const std::optional<TRect> frame = DrawChartFrame(image, plot, item, rows, true);
  if (!frame) return;
  const TRect inner = *frame;
  const double W = inner.Width(), H = inner.Height();
  const double x0 = static_cast<double>(inner.left) - image.Bounds.left, y0 = static_cast<double>(inner.top) - image.Bounds.top;
  double xRange = CatMax - CatMin, yRange = ValMax - ValMin;
  // A range near zero is taken as 1, so every point maps without dividing by zero.
  if (std::fabs(xRange) < 1e-10) xRange = 1;
  if (std::fabs(yRange) < 1e-10) yRange = 1;
  const std::int64_t unit = std::clamp<std::int64_t>(item.imgsize, -10000, 10000);
  TPoints points;
  std::vector<std::array<std::int64_t, 2>> sizes;
  for (std::int32_t row : rows) {
    const double x = SaneValue(GetCellValue(FirstCol, row));
    const double y = LastCol >= FirstCol + 1 ? SaneValue(GetCellValue(FirstCol + 1, row)) : x;
    // y is flipped so ValMin lands at the frame's bottom. For example, H 200, range 0..10 and y
    // 2.5 give 150 below the frame's top.
    points.push_back({Trunc(W * (x - CatMin) / xRange + x0 + 0.5), Trunc(H - H * (y - ValMin) / yRange + y0 + 0.5)});
    // Without a size column, each bubble is 10 units square.
    std::int64_t bw = 10 * unit, bh = 10 * unit;
    if (LastCol >= FirstCol + 2) {
      const std::string wt = GetCellText(FirstCol + 2, row);
      // For example, unit 5 and a cell of 4 give 20 pixels each way; an empty cell counts as unit,
      // giving 25.
      const double wv = TrimText(wt).empty() ? static_cast<double>(unit) : SaneValue(ParseNumberText(wt));
      bw = bh = Trunc(static_cast<double>(unit) * wv + 0.5);
      if (LastCol >= FirstCol + 3) {
        const std::string ht = GetCellText(FirstCol + 3, row);
        if (!ht.empty()) bh = Trunc(static_cast<double>(unit) * SaneValue(ParseNumberText(ht)) + 0.5);
      }
    }
    sizes.push_back({bw, bh});
  }
  DrawSeriesLine(image, points, item, 0);
  // An imgtype of 0 draws only the line.
  if (item.imgtype == 0) return;
  TObj* part = item.imgtype > 1 ? FindChildPart(item.imgname) : nullptr;
  for (std::size_t p = 0; p < points.size(); ++p) {
    const std::int64_t w = sizes[p][0], h = sizes[p][1];
    const std::int64_t left = points[p][0] - w / 2, top = points[p][1] - h / 2;
    if (part) {
      DrawMarkerPart(part, image, left, top, left + w, top + h, MarkerPage(item, part, 0, static_cast<std::int32_t>(p)),
                     false);
    } else {
      // Negative sizes flip the box, so the ellipse is taken from the smaller corner with absolute
      // extents, in bounds coordinates.
      const std::int64_t l = std::min(left, left + w), t = std::min(top, top + h);
      FillImageEllipse(image,
                       ClampedRect(l + image.Bounds.left, t + image.Bounds.top, l + std::llabs(w) + image.Bounds.left,
                                   t + std::llabs(h) + image.Bounds.top),
                       ImageColor(item, 0, static_cast<std::int32_t>(p)));
    }
  }
}

// Each shown column gets a lane of equal height. Along the rows, equal consecutive texts form a
// run. A run of "0" or "1" draws a low or high trace; any other non-blank text draws a labelled
// box, filled by colour or by a child part's page. Blank runs draw nothing.
void TTableObjData::DrawTimeChart(TImg& image, const TRect& plot, const TTableDispItem& item,
                                  const std::vector<std::int32_t>& rows) {
  const std::int64_t n = static_cast<std::int64_t>(rows.size());
  const std::optional<TRect> frame = DrawChartFrame(image, plot, item, rows, false);
  if (!frame) return;
  // Named, not bound: the lambdas below capture them, which clang's C++20
  // does not allow for structured bindings.
  const TPlotPlace place = PlotPlace(*frame, image.Bounds);
  const std::int64_t W = place.Width, H = place.Height, x0 = place.X0, y0 = place.Y0;
  const std::int64_t S = std::int64_t{LastCol} - FirstCol + 1;
  const std::int64_t inset = std::clamp<std::int64_t>(item.imgsize, -100000, 100000);
  TObj* part = item.imgtype >= 2 ? FindChildPart(item.imgname) : nullptr;
  // The font size is clamped to -400..400; a non-finite or zero size means 20.
  std::int64_t t = static_cast<std::int64_t>(std::isfinite(Settings.fontsize) ? std::clamp<double>(Settings.fontsize, -400, 400) : 0);
  if (t == 0) t = 20;
  TTableTextPainter texts(GetTextBitmap(image.Width * 2, image.Height * 2), Settings.fontname, Settings.bold != 0,
                          Settings.italic != 0);
  // Labels use 1.8 times the font size at doubled resolution. For example, 20 gives 36.
  const std::int32_t font = TTableTextPainter::PointsToHeight(static_cast<std::int32_t>(std::max<std::int64_t>(t * 18 / 10, 1)));
  bool textUsed = false;
  std::unique_ptr<TImg> picture;
  double picturePage = -1;

  for (std::int32_t c = FirstCol; c <= LastCol; ++c) {
    const std::int32_t a = c - FirstCol;
    const std::int64_t top = y0 + ScaleDivide(a, H, S), E = H / S;
    // Insets pull both trace levels toward the lane's middle. For example, lane height 50 with
    // inset 5 puts high at top+5 and low at top+45.
    const std::int64_t yHi = top + inset, yLo = top + E - inset;
    std::int64_t start = 0;
    std::string runText;
    // j runs one past the last row, so the final run is closed by an empty text.
    for (std::int64_t j = 0; j <= n; ++j) {
      const std::string text = j < n ? GetCellText(c, rows[static_cast<std::size_t>(j)]) : std::string();
      // Run edges fall at row j's share of the width, rounded. For example, W 300 with 4 rows
      // gives 0, 75, 150, 225 and 300.
      const std::int64_t x = Trunc(static_cast<double>(W) * static_cast<double>(j) / static_cast<double>(n) + static_cast<double>(x0) + 0.5);
      // Equal text inside the rows extends the run; only a change, or the end, closes it.
      if (j > 0 && j < n && text == runText) continue;
      if (j > 0 && !TrimText(runText).empty()) {
        TPoints lines;
        if (runText == "0" || runText == "1") {
          const std::int64_t y = runText == "0" ? yLo : yHi;
          lines = {{start, y}, {x, y}};
          // A following run of the other level adds the vertical step to it.
          if (text == "0" || text == "1") lines.push_back({x, y == yLo ? yHi : yLo});
        } else {
          lines = {{start, yHi}, {start, yHi}, {x, yHi}, {x, yHi}, {x, yLo}, {x, yLo}, {start, yLo}, {start, yLo}, {start, yHi}};
          const TRect box = ClampedRect(start + image.Bounds.left, yHi + image.Bounds.top, x + image.Bounds.left,
                                        yLo + image.Bounds.top);
          if (item.imgtype == 1) {
            // Coloured by series, the colour steps by lane from imgcolors toward imgcolore;
            // otherwise step 0 is used.
            const std::int64_t step = ColorBySeries ? a * 4096 / S : 0;
            FillImageRect(image, box, ColorStep(item.imgcolors, item.imgcolore, step, 4096));
          } else if (part) {
            // The run's text picks the part's page, clamped to its range. The drawn page is cached
            // and redrawn only when the page changes.
            const double page = std::clamp<double>(SaneValue(ParseNumberText(runText)), 0, std::max(part->PageCount() - 1, 0));
            if (!picture || page != picturePage) {
              picture = std::make_unique<TImg>(std::max(part->Width, 1), std::max(part->Height, 1));
              part->Draw(part, *picture, page, 1, 1);
              picturePage = page;
            }
            picture->TileTo(image, box);
          }
          // Only boxes with imgtype 0 or 1 are labelled.
          if (item.imgtype < 2) {
            const std::int64_t h = texts.CellHeight(font, true) / 2;
            texts.Draw(Clamp32(2 * start + h / 2), Clamp32(E * 8 / 10 + 2 * yHi - h), runText, font, true);
            textUsed = true;
          }
        }
        DrawSeriesLine(image, lines, item, a);
      }
      // The closing edge becomes the next run's start.
      start = x;
      runText = text;
    }
  }
  if (textUsed) texts.LayOver(image, Settings.fontcolor);
}

// Drawn one pixel inside the plot. The state reads only cell (0, 0), on when its leading decimal
// is at least 1; the shown rows matter only in that none means nothing is drawn.
void TTableObjData::DrawCheckBox(TImg& image, const TRect& plot, const TTableDispItem& item,
                                 const std::vector<std::int32_t>& rows) {
  const TRect box = ClampedRect(std::int64_t{plot.left} + 1, std::int64_t{plot.top} + 1, std::int64_t{plot.right} - 1,
                                std::int64_t{plot.bottom} - 1);
  if (box.Width() < 1 || box.Height() < 1 || rows.empty() || ColCount == 0) return;
  DrawWall(image, item, box, -1);
  const bool on = LeadingDecimal(GetCellText(0, 0)) >= 1;
  const TRect filled{box.left, box.top, box.right + 1, box.bottom + 1};
  TObj* part = item.imgtype >= 2 ? FindChildPart(item.imgname) : nullptr;
  if (item.imgtype == 1) {
    FillImageRect(image, filled, Opaque(on ? item.imgcolore : item.imgcolors));
  } else if (part) {
    const bool pages = part->PageCount() > 1;
    // A part with several pages shows page 1 when on and page 0 when off; a single-page part shows
    // page 0, and only when on.
    if (pages || on) {
      TImg picture(filled);
      picture.Fill(0);
      DrawPartInRect(part, picture, filled.left, filled.top, filled.right - 1, filled.bottom - 1, pages && on ? 1 : 0);
      picture.DrawTo(image, filled, 255);
    }
  } else if (on) {
    // Without colours or a part, an on box is filled opaque black.
    FillImageRect(image, filled, 0xFF000000u);
  }
  // Frame lines are inset by half their width so they stay inside. For example, d 3 puts the top
  // line at gy+1 and the bottom at gy+h-1.
  const std::int64_t gx = std::int64_t{filled.left} - image.Bounds.left, gy = std::int64_t{filled.top} - image.Bounds.top;
  const std::int64_t w = filled.Width() - 1, h = filled.Height() - 1;
  const std::int32_t d = std::max<std::int32_t>(Settings.framelinewidth, 1);
  const std::uint32_t frame = Opaque(Settings.framelinecolor);
  DrawStyledLine(image, gx, gy + d / 2, gx + w, gy + d / 2, d, Settings.framelinetype, frame);
  DrawStyledLine(image, gx, gy + h - (d - 1) / 2, gx + w, gy + h - (d - 1) / 2, d, Settings.framelinetype, frame);
  DrawStyledLine(image, gx + d / 2, gy, gx + d / 2, gy + h, d, Settings.framelinetype, frame);
  DrawStyledLine(image, gx + w - (d - 1) / 2, gy, gx + w - (d - 1) / 2, gy + h, d, Settings.framelinetype, frame);
}

void TTableObjData::DrawPushButton(TImg& image, const TRect& plot, const TTableDispItem& item,
                                   const std::vector<std::int32_t>& rows) {
  const TRect box = ClampedRect(std::int64_t{plot.left} + 1, std::int64_t{plot.top} + 1, std::int64_t{plot.right} - 1,
                                std::int64_t{plot.bottom} - 1);
  if (box.Width() <= 0 || box.Height() <= 0 || rows.empty() || ColCount == 0) return;
  std::int32_t state = LeadingDecimal(GetCellText(0, 0)) >= 1 ? 1 : 0;
  // A press shows the button down and adds the part once to the run engine's pressed list;
  // ReleasePress ends it.
  if (PressTime != 0) {
    // Held pressed for a few steps of the run engine, which releases it.
    if (SimMainF && std::find(SimMainF->PressedButtonParts.begin(), SimMainF->PressedButtonParts.end(), TObjRef(Part)) ==
                        SimMainF->PressedButtonParts.end())
      SimMainF->PressedButtonParts.emplace_back(Part);
    state = 1;
  }
  DrawWall(image, item, box, state);
  if (item.imgsize <= 0) return;
  // Bevel width is capped at 1000 pixels.
  const std::int64_t f = std::min<std::int64_t>(item.imgsize, 1000);
  const std::int64_t left = std::int64_t{box.left} - image.Bounds.left, top = std::int64_t{box.top} - image.Bounds.top;
  const std::int64_t W = box.Width(), H = box.Height();
  const std::uint32_t c1 = item.wallcolor1, c2 = item.wallcolor2;
  // Weighs a by m percent and b by the rest per channel, dropping alpha. For example, m 60 with
  // channels 200 and 100 gives 160.
  const auto mix = [](std::uint32_t a, std::uint32_t b, std::int64_t m) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
      out |= static_cast<std::uint32_t>((m * ((a >> shift) & 0xFF) + (100 - m) * ((b >> shift) & 0xFF)) / 100) << shift;
    return out;
  };
  // A pressed button uses weights 60 and 40, a released one 80 and 60.
  const std::uint32_t shadow = mix(c1, c2, state ? 60 : 80);
  const std::uint32_t light = mix(c1, shadow, state ? 40 : 60);
  const std::int32_t fw = static_cast<std::int32_t>(f);
  // Shadow runs along the bottom and right at full bevel width. Light runs along the top and left
  // line by line, each line one pixel shorter, so the two meet at a slant; both use alpha 0xC0.
  DrawStyledLine(image, left, top + H - (f - 1) / 2, left + W, top + H - (f - 1) / 2, fw, 1, shadow | 0xC0000000u);
  DrawStyledLine(image, left + W - (f - 1) / 2, top, left + W - (f - 1) / 2, top + H, fw, 1, shadow | 0xC0000000u);
  for (std::int64_t i = 0; i < f; ++i) {
    DrawStyledLine(image, left, top + i, left + W - i, top + i, 1, 1, light | 0xC0000000u);
    DrawStyledLine(image, left + i, top, left + i, top + H - i, 1, 1, light | 0xC0000000u);
  }
}

// Marks the picture for rendering, so the next paint shows the button up.
void TTableObjData::ReleasePress() {
  PressTime = 0;
  NeedsRender = true;
}
