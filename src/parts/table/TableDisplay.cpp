// The table display (kind 0): coloured cells with their texts in a grid
// laid out proportionally over the item's area, and the item wall.

#include <algorithm>
#include <cmath>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableObjData.h"
#include "parts/table/TableText.h"
#include "parts/table/TableTextPainter.h"
#include "script/Values.h"

namespace {

// The text a cell shows through the item's number format.
std::string Formatted(const std::string& text, std::string_view format) {
  // An empty format shows the cell as it is.
  if (format.empty()) return text;
  // A format without 0 or # replaces every cell's text with the format itself.
  if (format.find_first_of("0#") == std::string_view::npos) return std::string(format);
  double value = 0;
  // Texts that do not read as numbers stay unchanged.
  return ReadsAsNumber(text, value) ? FormatNumberByMask(std::string(format), value) : text;
}

// The shading of a push button's colours by its state, in per cent of the
// first colour: P1 for a one-colour wall, P1 for other walls, P2.
struct TShade {
  std::int64_t SolidFirst, OtherFirst, Second;
};
// Indexed by button state 0 to 2.
constexpr TShade kShades[] = {{90, 100, 40}, {75, 80, 20}, {60, 60, 0}};

std::uint32_t Shaded(std::uint32_t c1, std::uint32_t c2, std::int64_t percent) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int64_t a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
    // Each channel is a percentage of c1 plus the rest from c2, and the alpha byte comes out 0.
    // For example, 90 per cent of 200 with 100 gives (18000 + 1000) / 100 = 190.
    out |= static_cast<std::uint32_t>((percent * a + (100 - percent) * b) / 100) << shift;
  }
  return out;
}


}  // namespace

void TTableObjData::DrawWall(TImg& image, const TTableDispItem& item, const TRect& rect, std::int32_t state) {
  std::uint32_t c1 = item.wallcolor1, c2 = item.wallcolor2;
  const auto type = static_cast<TBackgroundType>(item.walltype);
  // States outside 0 to 2 keep the wall colours. A Second of 0 makes the second colour c2 itself.
  if (item.Kind() == TDisplayKind::PushButton && state >= 0 && state <= 2) {
    const TShade& shade = kShades[state];
    const std::int64_t first = type == TBackgroundType::Solid ? shade.SolidFirst : shade.OtherFirst;
    const std::uint32_t a = Shaded(c1, c2, first), b = Shaded(c1, c2, shade.Second);
    c1 = a, c2 = b;
  }
  if (item.walltype >= static_cast<std::int8_t>(TBackgroundType::Picture)) {
    TObj* child = FindChildPart(item.wallname);
    if (!child) return;
    const int pages = child->PageCount();
    // States of 0 or below show page 0. A part with two pages shows page 1 for any positive state.
    // A part with three or more shows the page numbered by the state, and a single page is always
    // 0.
    const double page = state <= 0 ? 0 : pages == 2 ? 1 : pages >= 3 ? state : 0;
    DrawPartInRect(child, image, rect.left, rect.top, rect.right, rect.bottom, page);
    return;
  }
  FillBackground(image, std::int64_t{rect.left} - image.Bounds.left, std::int64_t{rect.top} - image.Bounds.top,
                 rect.Width(), rect.Height(), item.walltype, c1, c2);
}

void TTableObjData::CellValueRange(const TTableDispItem& item, const std::vector<std::int32_t>& rows, double& low,
                                   double& high) {
  // The starting ends are replaced by any scanned value. With no cells scanned, low stays above
  // high.
  low = 1e100, high = -1e100;
  // The cells are read only when at least one end is left blank. An end that is set overrides the
  // scanned one.
  if (TrimText(item.ymin).empty() || TrimText(item.ymax).empty()) {
    for (std::int32_t r : rows)
      for (std::int64_t c = FirstCol; c <= LastCol; ++c) {
        const double v = LeadingDecimal(GetCellText(static_cast<std::int32_t>(c), r));
        low = std::min(low, v);
        high = std::max(high, v);
      }
  }
  if (!TrimText(item.ymin).empty()) low = ParseNumberText(item.ymin);
  if (!TrimText(item.ymax).empty()) high = ParseNumberText(item.ymax);
}

void TTableObjData::DrawTable(TImg& image, const TRect& plot, const TTableDispItem& item,
                              const std::vector<std::int32_t>& rows) {
  const std::int64_t count = static_cast<std::int64_t>(rows.size());
  // Image types above 2 count as 2, the paged colouring.
  const auto colouring = static_cast<TCellColouring>(std::min<std::int8_t>(item.imgtype, 2));
  TObj* pages = item.imgtype >= static_cast<std::int8_t>(TCellColouring::Pages) ? FindChildPart(item.imgname) : nullptr;
  const std::int64_t first = FirstCol, last = LastCol;
  const std::int64_t columns = last - first + 1 + (NameColumn != -1 ? 1 : 0);

  // The item's area, in pixels from the image's top-left pixel.
  const TRect area = ItemArea(plot, item);
  std::int64_t w = area.Width(), h = area.Height();
  // With a page part, each cell is one page in size, so the area shrinks to whole cells.
  if (pages) {
    w = std::min(w, columns * pages->Width);
    h = std::min(h, count * pages->Height);
  }
  const std::int64_t gx = std::int64_t{area.left} - image.Bounds.left, gy = std::int64_t{area.top} - image.Bounds.top;
  // Nothing is drawn for no rows, no columns or an empty area.
  if (w <= 0 || h <= 0 || count == 0 || ColCount == 0 || first > last) return;

  // Cells take their share of the area in proportion to their sizes.
  const auto width = [&](std::int64_t c) { return static_cast<std::int64_t>(ColWidths[static_cast<std::size_t>(c)]); };
  const auto height = [&](std::int32_t r) { return static_cast<std::int64_t>(RowHeights[static_cast<std::size_t>(r)]); };
  std::int64_t sh = 0, sw = NameColumn >= 0 ? width(NameColumn) : 0;
  for (std::int32_t r : rows) sh += height(r);
  for (std::int64_t c = first; c <= last; ++c) sw += width(c);
  // Map a running sum of column widths (or row heights) to its pixel in the area.
  const auto xAt = [&](std::int64_t b) { return gx + ScaleDivide(w, b, sw); };
  const auto yAt = [&](std::int64_t v) { return gy + ScaleDivide(h, v, sh); };

  DrawWall(image, item, ClampedRect(area.left, area.top, area.left + w, area.top + h), -1);

  const auto outOfRange = static_cast<TOutOfRange>(item.linetype);
  if (colouring != TCellColouring::None || outOfRange != TOutOfRange::None) {
    double low = 0, high = 0;
    CellValueRange(item, rows, low, high);
    const bool below = outOfRange == TOutOfRange::Below || outOfRange == TOutOfRange::Both;
    const bool above = outOfRange == TOutOfRange::Above || outOfRange == TOutOfRange::Both;
    std::unique_ptr<TImg> tile;
    double tilePage = -1;
    std::int64_t v = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::int32_t r = rows[i];
      std::int64_t b = NameColumn >= 0 ? width(NameColumn) : 0;
      for (std::int64_t c = first; c <= last; ++c) {
        TRect cell;
        if (pages) {
          const std::int64_t x = gx + (c - first + (NameColumn >= 0 ? 1 : 0)) * pages->Width;
          const std::int64_t y = gy + static_cast<std::int64_t>(i) * pages->Height;
          cell = ClampedRect(x, y, x + pages->Width, y + pages->Height);
        } else {
          // Each cell reaches one pixel past the next boundary. It is then moved into the image's
          // bounds coordinates for the tests and fills below.
          cell = ClampedRect(xAt(b), yAt(v), xAt(b + width(c)) + 1, yAt(v + height(r)) + 1);
        }
        cell = ClampedRect(std::int64_t{cell.left} + image.Bounds.left, std::int64_t{cell.top} + image.Bounds.top,
                           std::int64_t{cell.right} + image.Bounds.left, std::int64_t{cell.bottom} + image.Bounds.top);
        b += width(c);
        // Cells outside the picture (a band of it redrawn) leave no pixels.
        if (IntersectRects(cell, image.Bounds).IsEmpty()) continue;
        const double value = LeadingDecimal(GetCellText(static_cast<std::int32_t>(c), r));
        if (value < low && below) {
          FillImageRect(image, cell, Opaque(item.linecolors));
        } else if (value > high && above) {
          FillImageRect(image, cell, Opaque(item.linecolore));
        } else if (colouring == TCellColouring::Scale) {
          // Values near the ends of the doubles' range give no step, not a NaN.
          const double step = low == high ? 0 : (value - low) * 4096 / (high - low);
          const double t = std::isnan(step) ? 0 : std::trunc(std::clamp(step, 0.0, 4096.0));
          FillImageRect(image, cell, ColorStep(item.imgcolors, item.imgcolore, static_cast<std::int64_t>(t), 4096));
        } else if (colouring == TCellColouring::Pages && pages) {
          // The page is the value held between 0 and the last page.
          const double page = std::max(0.0, std::min(value, static_cast<double>(pages->PageCount() - 1)));
          // The drawn tile is reused while consecutive cells show the same page.
          if (!tile || page != tilePage) {
            tile = std::make_unique<TImg>(pages->Width, pages->Height);
            pages->Draw(pages, *tile, page, 1, 1);
            tilePage = page;
          }
          tile->TileTo(image, cell);
        }
      }
      v += height(r);
    }
  }

  // Grid lines at the boundaries between shown rows and between columns.
  if (!item.yhidelattice) {
    std::int64_t v = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Lines go only between rows; the frame covers the outer edges.
      if (i > 0) {
        const std::int64_t y = pages ? gy + static_cast<std::int64_t>(i) * pages->Height : yAt(v);
        DrawStyledLine(image, gx, y, gx + w, y, std::max<std::int32_t>(Settings.hlinewidth, 1), Settings.hlinetype,
                       Opaque(Settings.hlinecolor));
      }
      v += height(rows[i]);
    }
  }
  if (!item.xhidelattice) {
    const std::int32_t lineWidth = std::max<std::int32_t>(Settings.vlinewidth, 1);
    const auto line = [&](std::int64_t x) {
      DrawStyledLine(image, x, gy, x, gy + h, lineWidth, Settings.vlinetype, Opaque(Settings.vlinecolor));
    };
    if (pages) {
      for (std::int64_t k = 1; k <= last - first + (NameColumn >= 0 ? 1 : 0); ++k) line(gx + k * pages->Width);
    } else {
      std::int64_t b = 0;
      if (NameColumn >= 0) line(xAt(b += width(NameColumn)));
      // Column lines skip the outer edges, which the frame covers.
      for (std::int64_t c = first; c < last; ++c) line(xAt(b += width(c)));
    }
  }
  const std::int64_t d = std::max<std::int32_t>(Settings.framelinewidth, 1);
  const std::uint32_t frame = Opaque(Settings.framelinecolor);
  const std::int32_t frameType = Settings.framelinetype;
  // The frame lines are inset by half their width, so they stay inside the area. For example, d =
  // 3 puts the top at gy + 1 and the bottom at gy + h - 1.
  DrawStyledLine(image, gx, gy + d / 2, gx + w, gy + d / 2, static_cast<std::int32_t>(d), frameType, frame);
  DrawStyledLine(image, gx, gy + h - (d - 1) / 2, gx + w, gy + h - (d - 1) / 2, static_cast<std::int32_t>(d), frameType,
                 frame);
  DrawStyledLine(image, gx + d / 2, gy, gx + d / 2, gy + h, static_cast<std::int32_t>(d), frameType, frame);
  DrawStyledLine(image, gx + w - (d - 1) / 2, gy, gx + w - (d - 1) / 2, gy + h, static_cast<std::int32_t>(d), frameType,
                 frame);

  // The texts, at twice the size on the text bitmap.
  TTableTextPainter texts(GetTextBitmap(image.Width * 2, image.Height * 2), Settings.fontname, Settings.bold != 0,
                          Settings.italic != 0);
  const std::string format(TrimText(item.yscalefmt));
  if (!item.yhidescale) {
    std::int64_t v = 0;
    for (std::int32_t r : rows) {
      const std::int64_t rh = height(r);
      const std::int64_t rowPixels = ScaleDivide(rh, h, sh);
      // The font height on the double-size bitmap is 0.9 of the row's pixel height at twice scale.
      // For example, h 200 and a row of a tenth give 36.
      const double size = static_cast<double>(h) * 1.8 * static_cast<double>(rh) / static_cast<double>(sh);
      const std::int32_t fontHeight = static_cast<std::int32_t>(std::clamp(std::trunc(size), -1e6, 1e6));
      // A row too thin for any text.
      if (fontHeight < 1) {
        v += rh;
        continue;
      }
      // textHeight is the text's height back at image scale, and o is a margin of half of it.
      const std::int64_t textHeight = (fontHeight + 1) / 2, o = textHeight / 2;
      std::int64_t y = yAt(v);
      // Placed down the cell as a line is across it: Left stands for the top.
      switch (static_cast<TTextAlign>(item.xscalealign)) {
        case TTextAlign::Left: y += 4; break;
        case TTextAlign::Centre: y += (rowPixels - textHeight + 1) / 2; break;
        case TTextAlign::Right: y += rowPixels - textHeight - 4; break;
      }
      // A row whose texts cannot reach the picture (a band of it redrawn)
      // is not measured: glyphs stay well within twice their cell.
      if (2 * y + 2 * std::int64_t{fontHeight} < 0 || 2 * y - fontHeight > 2 * std::int64_t{image.Height}) {
        v += rh;
        continue;
      }
      std::int64_t b = 0;
      // drawCell advances b past each cell, so cells must be drawn in column order, with the name
      // column first.
      const auto drawCell = [&](std::int64_t c) {
        const std::int64_t cw = width(c);
        const std::int64_t left = xAt(b);
        b += cw;
        std::string text = GetCellText(static_cast<std::int32_t>(c), r);
        const bool selected = c == SelCol && r == SelRow;
        // The selected cell being edited shows the edit text unformatted.
        if (selected && Editing)
          text = EditText;
        else
          text = Formatted(text, format);
        if (selected && text.empty()) text = " ";
        if (TrimText(text).empty()) return;
        // The width is measured on the double-size bitmap and halved here.
        const std::int64_t tw = texts.Width(text, fontHeight, true) / 2;
        const std::int64_t cp = ScaleDivide(cw, w, sw);
        std::int64_t x = left + (cp - tw) / 2;
        // A text is centred unless it fits with a margin of o; only then do left and right
        // alignment apply.
        if (cp - o >= tw) {
          switch (static_cast<TTextAlign>(item.yscalealign)) {
            case TTextAlign::Left: x = left + o; break;
            case TTextAlign::Right: x = left - o + cp - tw; break;
            default: break;
          }
        }
        x = std::max<std::int64_t>(x, 0);
        texts.Draw(Clamp32(2 * x), Clamp32(2 * y), text, fontHeight, true);
      };
      if (NameColumn >= 0) drawCell(NameColumn);
      for (std::int64_t c = first; c <= last; ++c) drawCell(c);
      v += rh;
    }
  }
  const std::string xtitle(TrimText(item.xtitle));
  if (!xtitle.empty()) {
    const std::int32_t height = TTableTextPainter::PointsToHeight((item.xtitlesize == 0 ? 20 : item.xtitlesize) * 2);
    // The title is centred over the area in double-size coordinates, above the frame. A size of 0
    // means 20 points.
    const std::int64_t x = 2 * gx + (2 * w - texts.Width(xtitle, height, true)) / 2;
    const std::int64_t y = gy - std::abs(height) / 2 - Settings.framelinewidth - 4;
    texts.Draw(Clamp32(x), Clamp32(2 * y), xtitle, height, true);
  }
  const std::string ytitle(TrimText(item.ytitle));
  if (!ytitle.empty()) {
    const std::int32_t size = item.ytitlesize == 0 ? 20 : item.ytitlesize;
    const std::int32_t height = TTableTextPainter::PointsToHeight(size * 2);
    const std::int64_t x = gx - size - Settings.framelinewidth - 5;
    // The turned title is centred down the area, measured from the bottom on the double-size
    // bitmap.
    const std::int64_t y = 2 * h + 2 * gy - (2 * h - texts.Width(ytitle, height, true)) / 2;
    texts.DrawTurned(Clamp32(2 * x), Clamp32(y), ytitle, height, true, true);
  }
  // All the texts are laid onto the image in the font colour at once.
  texts.LayOver(image, Settings.fontcolor);
}
