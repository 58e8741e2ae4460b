// The axes of the charts: grid and sub lines, ticks, scale labels (turned
// to read downwards where they crowd), axis lines, titles and the frame, and
// the inner rectangle the data are drawn in.

#include <algorithm>
#include <cmath>

#include "core/Img.h"
#include "core/NumberText.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableObjData.h"
#include "parts/table/TableText.h"
#include "parts/table/TableTextPainter.h"
#include "script/Values.h"

namespace {

// Caps the tick count so that a tiny step over a wide range cannot produce an unbounded loop of
// labels and lines.
constexpr std::int64_t kMostTicks = 1000;
// Converts a point size to pixels at 247, as t * 96 / 72.
constexpr std::int64_t kPixelsPerInch = 96;

// The ticks of one axis: I + 1 ticks J pixels apart.
struct TTicks {
  // Both stay zero when the range or step cannot give ticks, which leaves a single tick at the
  // base.
  std::int64_t I = 0;
  double J = 0;
};

// The count of intervals is the range divided by the step, times 1.000000001, so that a range that
// is a whole multiple of the step still counts its last interval despite rounding. For example,
// min 0, max 10, step 2.5 and length 200 give I = 4 and J = 50. A negative or NaN count becomes 0.
// A zero or non-finite spacing resets both fields.
TTicks Ticks(double min, double max, double step, double length) {
  TTicks t;
  const double range = max - min;
  if (range == 0 || step == 0 || !std::isfinite(range) || !std::isfinite(step)) return t;
  const double count = std::trunc(range * 1.000000001 / step);
  t.I = !(count > 0) ? 0 : count > kMostTicks ? kMostTicks : static_cast<std::int64_t>(count);
  t.J = length * step / range;
  if (!std::isfinite(t.J) || t.J == 0) t = {};
  return t;
}

// Truncates toward zero after PixelLimit, so callers add 0.5 to round a non-negative position.
std::int64_t Pixel(double v) { return static_cast<std::int64_t>(std::trunc(PixelLimit(v))); }

}  // namespace

// The scales are computed before DrawAxes because the axes read ValMin, CatMin and their steps.
// Returns nullopt without drawing when the item area is empty, there are no rows, there are no
// columns, or the column span is inverted.
std::optional<TRect> TTableObjData::DrawChartFrame(TImg& image, const TRect& plot, const TTableDispItem& item,
                                                   const std::vector<std::int32_t>& rows, bool xyScales) {
  const TRect area = ItemArea(plot, item);
  const std::int64_t n = static_cast<std::int64_t>(rows.size());
  if (area.Width() <= 0 || area.Height() <= 0 || n == 0 || ColCount == 0 || FirstCol > LastCol) return std::nullopt;
  DrawWall(image, item, area, -1);
  if (xyScales) {
    ComputeXYScales(item, area.Width(), area.Height());
  } else {
    ComputeCategoryScales(item, area.Width(), area.Height());
  }
  return DrawAxes(image, item, area, n, rows);
}

// The vertical axis is drawn first (lattice, labels, ticks, axis line, title), then the horizontal
// one, then all text at once, then the frame. Returns the rectangle left for the data.
TRect TTableObjData::DrawAxes(TImg& image, const TTableDispItem& item, const TRect& area, std::int64_t n,
                              const std::vector<std::int32_t>& rows) {
  const TDisplayKind kind = item.Kind();
  const bool timeChart = kind == TDisplayKind::TimeChart, xy = kind == TDisplayKind::Bubble;
  const bool turned = Horizontal;
  // u and v are the area's offsets within the image, because lines are drawn in image-local
  // pixels.
  const std::int64_t u = std::int64_t{area.left} - image.Bounds.left, v = std::int64_t{area.top} - image.Bounds.top;
  const std::int64_t w = area.Width(), h = area.Height();
  const double fontSize = Settings.fontsize;
  // A non-finite size becomes 0 and is clamped to ±400. Zero then becomes 20, and any negative
  // size becomes 1.
  std::int64_t t = std::isfinite(fontSize) ? static_cast<std::int64_t>(std::clamp<double>(fontSize, -400, 400)) : 0;
  if (t == 0) t = 20;
  // Scale texts of no size are drawn at the smallest.
  t = std::max<std::int64_t>(t, 1);
  // Keeps the divisions by 2 * n below from dividing by zero.
  if (n < 1) n = 1;

  // The text bitmap is twice the image size, so every text position is doubled and every text
  // width is halved back to image pixels.
  TTableTextPainter texts(GetTextBitmap(image.Width * 2, image.Height * 2), Settings.fontname, Settings.bold != 0,
                          Settings.italic != 0);
  const std::int32_t labelFont = TTableTextPainter::PointsToHeight(static_cast<std::int32_t>(2 * t));
  // P is half a label cell height plus 2, in image pixels.
  const std::int64_t P = texts.CellHeight(labelFont, true) / 2 + 2;
  const auto width = [&](const std::string& text) { return std::int64_t{texts.Width(text, labelFont, true)} / 2; };
  const auto label = [&](std::int64_t x, std::int64_t y, const std::string& text) {
    texts.Draw(Clamp32(2 * x), Clamp32(2 * y), text, labelFont, true);
  };
  const auto hline = [&](std::int64_t x1, std::int64_t y, std::int64_t x2, std::int32_t type, std::uint32_t colour,
                         std::int32_t lineWidth) {
    DrawStyledLine(image, x1, y, x2, y, std::max<std::int32_t>(lineWidth, 1), type, Opaque(colour));
  };
  const auto vline = [&](std::int64_t x, std::int64_t y1, std::int64_t y2, std::int32_t type, std::uint32_t colour,
                         std::int32_t lineWidth) {
    DrawStyledLine(image, x, y1, x, y2, std::max<std::int32_t>(lineWidth, 1), type, Opaque(colour));
  };
  // The lattice of one axis: sublines between the ticks (those short of end),
  // then a line at every tick, each drawn across the plot by line.
  const auto lattice = [&](const TTicks& ticks, const auto& tickAt, std::int64_t subTicks, std::int64_t subCount,
                           std::int64_t end, const auto& line, std::int32_t type, std::uint32_t colour,
                           std::int32_t lineWidth) {
    // Each interval is split into subs + 1 parts. With J = 50 and 4 sublines, the lines fall 10,
    // 20, 30 and 40 pixels past each tick.
    const std::int64_t subs = std::clamp<std::int64_t>(subCount, 0, 9);
    for (std::int64_t k = 0; k < subTicks; ++k)
      for (std::int64_t s = 1; s <= subs; ++s) {
        const std::int64_t at = Pixel(static_cast<double>(s) * ticks.J / static_cast<double>(subs + 1) +
                                      static_cast<double>(tickAt(k)) + 0.5);
        // Sublines at or past end are skipped, so none spill past the last tick or onto the frame.
        if (at < end) line(at, Settings.sublinetype, Settings.sublinecolor, Settings.sublinewidth);
      }
    for (std::int64_t k = 0; k <= ticks.I; ++k) line(tickAt(k), type, colour, lineWidth);
  };
  // A scale's number format; none set takes one that suits the step.
  const auto scaleFormat = [](const std::string& stored, double step) {
    std::string format(TrimText(stored));
    if (format.empty()) format = AutoScaleFormat(step);
    return format;
  };
  // With a row list, the index is clamped into it, which also keeps the size() - 1 expression away
  // from an empty list. Without one, FirstRow is offset by the index.
  const auto rowAt = [&](double k) -> std::int64_t {
    const double i = std::trunc(PixelLimit(k));
    if (!rows.empty()) return rows[static_cast<std::size_t>(std::clamp<double>(i, 0, static_cast<double>(rows.size() - 1)))];
    return static_cast<std::int64_t>(FirstRow + i);
  };

  // Vertical extent of the plot.
  std::int64_t top = v, D = h;
  // Turned charts inset by half a category slot; others inset by a tenth of the height. For
  // example, h = 200 and n = 4, turned, give an inset of 25 and D = 150.
  if (item.yinnerscale || (turned && n == 1)) {
    const std::int64_t inset = turned ? h / (2 * n) : h / 10;
    top = v + inset;
    D = h - 2 * inset;
  }
  const bool verticalNames = turned && NameColumn >= 0;
  const double vMin = turned ? CatMin : ValMin, vMax = turned ? CatMax : ValMax, vStep = turned ? CatStep : ValStep;
  TTicks vt = Ticks(vMin, vMax, vStep, static_cast<double>(D));
  // A time chart has one band per column, whatever the value scale says.
  if (timeChart) vt.I = std::max<std::int64_t>(std::int64_t{LastCol} - FirstCol, 0);
  const std::int64_t K = Pixel(static_cast<double>(top + D) - static_cast<double>(vt.I) * vt.J);
  const auto tickY = [&](std::int64_t k) { return Pixel(static_cast<double>(k) * vt.J + static_cast<double>(K) + 0.5); };

  const auto across = [&](std::int64_t y, std::int32_t type, std::uint32_t colour, std::int32_t lineWidth) {
    hline(u, y, u + w, type, colour, lineWidth);
  };
  if (!item.yhidelattice && !timeChart)
    lattice(vt, tickY, vt.I, Settings.vsublinecount, std::min(top + D + 1, v + h - 1), across, Settings.hlinetype,
            Settings.hlinecolor, Settings.hlinewidth);

  // ydispaxispos is a percentage of the width; above 49 the labels go to the right of the axis.
  const std::int64_t axisX = u + ScaleDivide(w, item.ydispaxispos, 100);
  const bool labelsRight = item.ydispaxispos > 49;
  // O, the widest label, aligns the labels in one column and keeps the title clear of them.
  std::int64_t O = 0;
  if (!item.yhidescale) {
    const std::string format = scaleFormat(item.yscalefmt, vStep);
    std::vector<std::string> labels;
    // All labels are formatted first, so that O is known before any of them is placed.
    for (std::int64_t k = 0; k <= vt.I; ++k) {
      if (timeChart) {
        const std::int64_t c = LastCol - k;
        // Time chart rows count down from LastCol. The label is the column's first cell when the
        // lattice is hidden, otherwise "D" followed by the column number.
        labels.push_back(item.yhidelattice ? GetCellText(static_cast<std::int32_t>(c), 0) : "D" + std::to_string(c));
      } else if (verticalNames) {
        // Turned charts take k from the far end, so that category 0 sits at the top.
        labels.push_back(GetCellText(NameColumn, static_cast<std::int32_t>(rowAt(static_cast<double>(vt.I - k)))));
      } else if (turned) {
        labels.push_back(FormatNumberByMask(format, static_cast<double>(vt.I - k) * CatStep + CatMin));
      } else {
        labels.push_back(FormatNumberByMask(format, static_cast<double>(k) * ValStep + ValMin));
      }
      O = std::max(O, width(labels.back()));
    }
    for (std::int64_t k = 0; k <= vt.I; ++k) {
      const std::string& text = labels[static_cast<std::size_t>(k)];
      std::int64_t y = 0;
      // Time chart labels are centred in each of the I + 1 bands rather than on a tick.
      // Subtracting (t + 1) / 2 lifts each text by half the font size.
      if (timeChart)
        y = Pixel(static_cast<double>(D) * 0.5 / static_cast<double>(vt.I + 1) +
                  static_cast<double>(ScaleDivide(D, vt.I - k, vt.I + 1) + K - (t + 1) / 2) + 0.5);
      else
        y = Pixel(static_cast<double>(vt.I - k) * vt.J + static_cast<double>(K - (t + 1) / 2) + 0.5);
      const std::int64_t tw = width(text);
      std::int64_t x = 0;
      if (labelsRight) {
        // yscalealign 0, 1 and 2 put each text at the left, centre or right of the O-wide column,
        // t / 2 away from the axis.
        x = axisX + t / 2 + (item.yscalealign == 1 ? (O - tw) / 2 : item.yscalealign == 2 ? O - tw : 0);
      } else {
        x = axisX - t / 2 - (item.yscalealign == 0 ? O : item.yscalealign == 1 ? tw + (O - tw) / 2 : tw);
      }
      label(x, y, text);
    }
  }
  if (!timeChart && !item.yhidescale) {
    // Tick marks are t / 3 long and point toward the labels.
    for (std::int64_t k = 0; k <= vt.I; ++k)
      hline(axisX, tickY(k), labelsRight ? axisX + t / 3 : axisX - t / 3, Settings.hlinetype, Settings.hlinecolor,
            Settings.hlinewidth);
  }
  if (!timeChart) vline(axisX, top, top + D, Settings.axislinetype, Settings.axislinecolor, Settings.axislinewidth);

  const std::string ytitle(TrimText(item.ytitle));
  if (!ytitle.empty()) {
    // A title size of 0 means 20 points.
    const std::int32_t size = item.ytitlesize == 0 ? 20 : item.ytitlesize;
    const std::int32_t titleFont = TTableTextPainter::PointsToHeight(size * 2);
    const std::int64_t titleP = texts.CellHeight(titleFont, false) / 2 + 2;
    const std::int64_t away = Settings.framelinewidth + (item.yhidescale ? 0 : P / 2 + O);
    std::int64_t x = labelsRight ? axisX + away + 2 : axisX - away - titleP;
    // The y value is in doubled units and places the turned title so that it is centred along the
    // area's height.
    const std::int64_t y = 2 * v + 2 * h - (2 * h - texts.Width(ytitle, titleFont, false)) / 2;
    texts.DrawTurned(Clamp32(2 * x), Clamp32(y), ytitle, titleFont, false, true);
  }

  // Horizontal extent of the plot.
  std::int64_t left = u, W = w;
  if (item.xinnerscale) {
    // Turned and bubble charts inset by a tenth of the width. Time charts inset by w / (2n + 2),
    // and the rest by half a category slot.
    const std::int64_t inset = turned || xy ? w / 10 : timeChart ? w / (2 * n + 2) : w / (2 * n);
    left = u + inset;
    W = w - 2 * inset;
  } else if (!turned && kind <= TDisplayKind::Pie && n == 1) {
    left = u + w / 2;
    W = w - 2 * (w / 2);
  }
  // pitchD repeats the vertical inset rule so that the category pitch of turned charts uses the
  // same inner height.
  std::int64_t pitchD = h;
  if (item.yinnerscale)
    pitchD = turned ? h - 2 * (h / (2 * n)) : h - 2 * (h / 10);
  else if (turned && n == 1)
    pitchD = h - 2 * (h / 2);

  const bool horizontalNames = !turned && NameColumn >= 0 && kind <= TDisplayKind::Bar;
  const double hMin = turned ? ValMin : CatMin, hMax = turned ? ValMax : CatMax, hStep = turned ? ValStep : CatStep;
  const TTicks ht = Ticks(hMin, hMax, hStep, static_cast<double>(W));
  const auto tickX = [&](std::int64_t k) {
    return Pixel(static_cast<double>(k) * ht.J + static_cast<double>(left) + 0.5);
  };
  const double catRange = CatMax - CatMin;
  if (catRange != 0) {
    const double inner = static_cast<double>(turned ? pitchD : W);
    const double whole = static_cast<double>(turned ? h : w);
    // Pixels per category unit. For example, W = 300 with a category range of 3 gives 100. A
    // single category uses half the whole side, and a non-finite result becomes 1.
    CategoryPitch = n < 2 ? whole / (2 * catRange) : inner / catRange;
    if (!std::isfinite(CategoryPitch)) CategoryPitch = 1;
  }

  const auto down = [&](std::int64_t x, std::int32_t type, std::uint32_t colour, std::int32_t lineWidth) {
    vline(x, v, v + h, type, colour, lineWidth);
  };
  // Using I + 1 intervals draws sublines after the last tick as well; the end limit clips them.
  if (!item.xhidelattice)
    lattice(ht, tickX, ht.I + 1, Settings.hsublinecount, std::min(left + W + 1, u + w - 1), down, Settings.vlinetype,
            Settings.vlinecolor, Settings.vlinewidth);

  // xdispaxispos is measured upward from the bottom as a percentage of the height.
  const std::int64_t axisY = v + h - ScaleDivide(h, item.xdispaxispos, 100);
  const bool labelsAbove = item.xdispaxispos > 49;
  bool downwards = false;
  std::int64_t hO = 0, hP = P;
  if (!item.xhidescale) {
    const std::string format = scaleFormat(item.xscalefmt, hStep);
    std::vector<std::string> labels;
    for (std::int64_t k = 0; k <= ht.I; ++k) {
      if (horizontalNames) {
        // Numeric names are reformatted by the scale format, while other names stay as typed.
        std::string text = GetCellText(NameColumn, static_cast<std::int32_t>(rowAt(static_cast<double>(k) * CatStep)));
        double value = 0;
        if (ReadsAsNumber(text, value)) text = FormatNumberByMask(format, value);
        labels.push_back(text);
      } else {
        labels.push_back(FormatNumberByMask(format, static_cast<double>(k) * hStep + hMin));
      }
      hO = std::max(hO, width(labels.back()));
    }
    // Labels are turned once the widest is wider than the tick spacing. For example, J = 40 with a
    // widest label of 55 turns them. The label band then becomes one font height: t = 12 gives hP
    // = 18.
    downwards = static_cast<double>(hO) > ht.J;
    if (downwards) hP = kPixelsPerInch * t / 72 + 2;
    for (std::int64_t k = 0; k <= ht.I; ++k) {
      const std::string& text = labels[static_cast<std::size_t>(k)];
      if (downwards) {
        // The turned text is shifted by half a line height so that its column centres on the tick.
        // Labels above the axis are raised by their full width hO.
        const std::int64_t x = Pixel(ht.J * static_cast<double>(k) + static_cast<double>(left) + 0.5) + (hP - 2) / 2;
        const std::int64_t y = labelsAbove ? axisY - (hP - 2) / 2 - hO : axisY + (hP - 2) / 2;
        texts.DrawTurned(Clamp32(2 * x), Clamp32(2 * y), text, labelFont, true, false);
      } else {
        const std::int64_t tw = width(text);
        const std::int64_t y = labelsAbove ? axisY - hP : axisY + t / 2;
        // xscalealign 0 ends each text at its tick, 1 centres it, and 2 starts it there.
        const std::int64_t x = tickX(k) - (item.xscalealign == 0 ? tw : item.xscalealign == 1 ? tw / 2 : 0);
        label(x, y, text);
      }
    }
    for (std::int64_t k = 0; k <= ht.I; ++k)
      vline(tickX(k), axisY, labelsAbove ? axisY - t / 3 : axisY + t / 3, Settings.vlinetype, Settings.vlinecolor,
            Settings.vlinewidth);
  }
  // The axis line spans only the inner extent, not the insets.
  hline(left, axisY, left + W, Settings.axislinetype, Settings.axislinecolor, Settings.axislinewidth);

  const std::string xtitle(TrimText(item.xtitle));
  if (!xtitle.empty()) {
    const std::int32_t size = item.xtitlesize == 0 ? 20 : item.xtitlesize;
    const std::int32_t titleFont = TTableTextPainter::PointsToHeight(size * 2);
    const std::int64_t titleP = texts.CellHeight(titleFont, false) / 2 + 2;
    const std::int64_t away =
        Settings.framelinewidth + (item.xhidescale ? 0 : downwards ? hP / 2 + hO : hP);
    const std::int64_t y = labelsAbove ? axisY - away - titleP : axisY + away + 2;
    // x is in doubled units and centres the title across the area's width.
    const std::int64_t x = 2 * u + (2 * w - texts.Width(xtitle, titleFont, false)) / 2;
    texts.Draw(Clamp32(x), Clamp32(2 * y), xtitle, titleFont, false);
  }
  // All text is laid over in one pass, on top of the lattice, ticks and axes. The frame drawn next
  // covers it.
  texts.LayOver(image, Settings.fontcolor);

  // Frame lines are moved inward by half their width so that a thick frame stays inside the area.
  // For example, d = 3 puts the top line at v + 1 and the bottom line at v + h - 1.
  const std::int32_t d = std::max<std::int32_t>(Settings.framelinewidth, 1);
  // The horizontal frame sides follow the y lattice flag, and the vertical sides follow the x
  // lattice flag.
  if (!item.yhidelattice && !timeChart) {
    hline(u, v + d / 2, u + w, Settings.framelinetype, Settings.framelinecolor, d);
    hline(u, v + h - (d - 1) / 2, u + w, Settings.framelinetype, Settings.framelinecolor, d);
  }
  if (!item.xhidelattice) {
    vline(u + d / 2, v, v + h, Settings.framelinetype, Settings.framelinecolor, d);
    vline(u + w - (d - 1) / 2, v, v + h, Settings.framelinetype, Settings.framelinecolor, d);
  }

  // The inner rectangle, in image coordinates.
  std::int64_t l = area.left, r = area.right, tp = area.top, b = area.bottom;
  const bool area1 = kind == TDisplayKind::Area;
  // Repeats the insets above in image coordinates, with two differences: the Table kind is
  // excluded from the single-category case, and area charts shift right by half the width instead
  // of shrinking.
  if (item.xinnerscale) {
    const std::int64_t inset = turned || xy ? w / 10 : timeChart ? w / (2 * n + 2) : w / (2 * n);
    l += inset;
    r -= inset;
  } else if (!turned && kind <= TDisplayKind::Pie && kind != TDisplayKind::Table && n == 1) {
    l += w / 2;
    r += area1 ? w / 2 : -(w / 2);
  }
  if (item.yinnerscale) {
    const std::int64_t inset = turned ? h / (2 * n) : h / 10;
    tp += inset;
    b -= inset;
  } else if (turned && kind <= TDisplayKind::Pie && n == 1) {
    tp += h / 2;
    b += area1 ? h / 2 : -(h / 2);
  }
  // A collapsed or inverted extent becomes 2 pixels around its start, so the returned rectangle is
  // never empty.
  if (l >= r) {
    const std::int64_t was = l;
    l = was - 1;
    r = was + 1;
  }
  if (tp >= b) {
    const std::int64_t was = tp;
    tp = was - 1;
    b = was + 1;
  }
  return ClampedRect(l, tp, r, b);
}
