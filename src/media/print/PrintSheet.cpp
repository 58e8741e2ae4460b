// Sheets of a print job. Sizes on paper are worked out in millimetres and
// converted at the bitmap's resolution, so the preview and the print share
// one layout.

#include "media/print/PrintSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "model/Obj.h"
#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"
#include "platform/Utf8.h"

namespace {

constexpr char kSheetFont[] = "ＭＳ ゴシック";
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kInk = 0xFF000000;
constexpr std::uint32_t kFrameGrey = 0xFF808080;
constexpr int kListCellWidthMm = 130;
constexpr int kListCellHeightMm = 55;
constexpr int kThumbnailMm = 50;
constexpr int kListTextLeftMm = 65;
// The width the part notes wrap at, in bitmap pixels.
constexpr int kNoteWrapWidth = 400;

// Cells is the page count for a sheet, and each pair is columns then rows. A TPrintType value from
// OnePage (0) to SixteenPages (7) indexes the table directly.
struct TGridShape {
  int Cells, Landscape[2], Portrait[2];
};
// Columns x rows on landscape paper and otherwise, for 1 to 16 pages a sheet.
constexpr TGridShape kPageGrids[] = {
    {1, {1, 1}, {1, 1}}, {2, {2, 1}, {1, 2}}, {4, {2, 2}, {2, 2}}, {6, {3, 2}, {2, 3}},
    {8, {4, 2}, {2, 4}}, {9, {3, 3}, {3, 3}}, {12, {4, 3}, {3, 4}}, {16, {4, 4}, {4, 4}},
};

bool IsList(TPrintType type) { return type == TPrintType::PageList || type == TPrintType::PartList; }

// Text in black with the top-left corner of its cell at (x, y) of the
// sheet's bitmap.
void DrawSheetText(TImg& sheet, const TGlyphRenderer& glyphs, int x, int y, std::string_view text) {
  const int width = glyphs.TextWidth(text), height = glyphs.CellHeight();
  // The text is skipped when nothing would show: no glyphs, or a cell lying wholly off the sheet.
  if (width <= 0 || height <= 0 || x >= sheet.Width || y >= sheet.Height || x + width <= 0 || y + height <= 0) return;
  TMonoBitmap bitmap;
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  glyphs.DrawText(bitmap, 0, 0, text);
  // Clipping starts the loops inside the sheet; for example, y = -5 begins at glyph row 5.
  for (int row = std::max(0, -y); row < height && y + row < sheet.Height; ++row)
    for (int col = std::max(0, -x); col < width && x + col < sheet.Width; ++col)
      if (bitmap.Pixel(col, row)) sheet.Pixels[static_cast<std::size_t>(y + row) * sheet.Width + x + col] = kInk;
}

void FillSheetRect(TImg& sheet, int left, int top, int right, int bottom, std::uint32_t colour) {
  // The rectangle is clipped to the sheet, and the width is kept non-negative so that a rectangle
  // clipped away fills nothing.
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, sheet.Width), bottom = std::min(bottom, sheet.Height);
  for (int y = top; y < bottom; ++y)
    std::fill_n(sheet.Pixels + static_cast<std::size_t>(y) * sheet.Width + left, std::max(0, right - left), colour);
}

// A white picture over rect in the spare's memory when the spare has that
// size, else in new memory made white as it is taken. A print's bands, and its
// sheets' pages, come one after another at one size, and each new picture of
// many megabytes would have every page of its memory faulted in anew.
std::unique_ptr<TImg> WhitePicture(const TRect& rect, std::unique_ptr<TImg> spare) {
  if (spare && spare->HasPixels() && spare->Width == rect.Width() && spare->Height == rect.Height()) {
    // Both Bounds and Area are moved to the new rect, so a reused band takes the new position as
    // well as the new pixels.
    spare->Bounds = spare->Area = rect;
    spare->Fill(kWhite);
    return spare;
  }
  spare.reset();
  return std::make_unique<TImg>(rect, kWhite);
}

// A picture of the part at a page, stretched over width x height, on white.
std::unique_ptr<TImg> PagePicture(TObj& part, int page, int width, int height, bool stretched,
                                  std::unique_ptr<TImg> spare = nullptr) {
  width = std::max(width, 1), height = std::max(height, 1);
  // Centred on the origin as a picture of that size is.
  const int left = -(width / 2), top = -(height / 2);
  auto picture = WhitePicture(TRect{left, top, left + width, top + height}, std::move(spare));
  if (stretched) part.DrawStretched(*picture, page);
  else part.DrawFitted(*picture, page);
  return picture;
}

// The note's lines as a memo of that width wraps them.
std::vector<std::string> WrapNote(const TGlyphRenderer& glyphs, const std::string& note) {
  std::vector<std::string> lines;
  std::string line;
  int width = 0;
  std::size_t at = 0;
  while (at < note.size()) {
    const std::size_t start = at;
    // NextCodePoint advances at past a whole code point, so a multi-byte character is appended in
    // one piece from start to at.
    const char32_t code = NextCodePoint(note, at);
    if (code == '\r') continue;
    if (code == '\n') {
      lines.push_back(line), line.clear(), width = 0;
      continue;
    }
    const int advance = glyphs.Advance(code);
    // The line breaks before a glyph that would pass the wrap width. The non-empty test lets a
    // single glyph wider than the limit still take a line of its own.
    if (width + advance > kNoteWrapWidth && !line.empty()) lines.push_back(line), line.clear(), width = 0;
    line.append(note, start, at - start);
    width += advance;
  }
  // A trailing newline adds no empty last line, but a blank line between two newlines is kept.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string PagePositionText(double position) {
  char buffer[32];
  // The value is cut, not rounded, to two places: 1.509 prints as "1.50" and becomes "1.5".
  // Because %.2f always prints a point, stripping zeros stops there: "2.00" gives "2." and then
  // "2".
  std::snprintf(buffer, sizeof buffer, "%.2f", std::trunc(position * 100) / 100);
  std::string text = buffer;
  // Shortest form: "1.5", "2".
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string PrintTimeText(const char* prefix, std::int64_t ms) {
  // 3723450 ms is 372345 hundredths: 1 hour, 62 % 60 = 2 minutes and 345 / 100 = 3.45 seconds,
  // giving "01:02:03.45". Hours do not wrap at 24.
  const std::int64_t hundredths = ms / 10;
  const long long hours = hundredths / 360000;
  const long long minutes = hundredths / 6000 % 60;
  const double seconds = static_cast<double>(hundredths % 6000) / 100;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld:%05.2f", prefix, hours, minutes, seconds);
  return buffer;
}

TSheetGrid SheetGridFor(TPrintType type, int paperWidthMm, int paperHeightMm) {
  TSheetGrid grid;
  if (IsList(type)) {
    // Each 130 mm of paper width counts as two columns and Cells halves the product again. On 210
    // x 297 mm paper this gives Columns 2, Rows 5 and Cells 5. Paper narrower than 130 mm still
    // gets one cell.
    grid.Columns = paperWidthMm / kListCellWidthMm * 2;
    grid.Rows = paperHeightMm / kListCellHeightMm;
    grid.Cells = std::max(1, grid.Columns * grid.Rows / 2);
    return grid;
  }
  const int index = std::clamp(static_cast<int>(type), 0, static_cast<int>(std::size(kPageGrids)) - 1);
  const TGridShape& shape = kPageGrids[index];
  // Only strictly wider paper uses the landscape shape; square paper counts as portrait.
  const int* cr = paperHeightMm < paperWidthMm ? shape.Landscape : shape.Portrait;
  grid.Columns = cr[0], grid.Rows = cr[1], grid.Cells = shape.Cells;
  return grid;
}

int SheetCountFor(TPrintType type, const TSheetGrid& grid, int rangePages, const TObj& part) {
  int entries = rangePages;
  if (type == TPrintType::PageList) entries = part.PageCount();
  if (type == TPrintType::PartList) entries = static_cast<int>(part.Children.size()) + 1;
  const int cells = std::max(1, grid.Cells);
  // This rounds up: 10 entries at 4 cells give 3 sheets. Zero or fewer entries give no sheets.
  return std::max(0, (entries + cells - 1) / cells);
}

std::vector<int> SheetPages(const TSheetJob& job) {
  std::vector<int> pages;
  // Every grid position is filled, which can be more than Grid.Cells (a 2 x 3 grid holds 6). The
  // sheet's first page still advances by Grid.Cells for each sheet.
  const int cells = std::max(1, job.Grid.Columns) * std::max(1, job.Grid.Rows);
  const int rangePages = job.RangeEnd - job.RangeStart + 1;
  int p = job.RangeStart + job.Sheet * job.Grid.Cells;
  for (int cell = 0; cell < cells && p <= job.RangeEnd; ++cell) {
    pages.push_back(p++);
    // A short range is repeated to fill the sheet.
    if (p > job.RangeEnd && rangePages > 0 && rangePages <= cells - (cell + 1)) p = job.RangeStart;
  }
  return pages;
}

void TSheetRenderer::SheetSize(const TSheetJob& job, int dotsPerMetre, int& width, int& height) {
  const int paperW = std::max(1, job.PaperWidthMm), paperH = std::max(1, job.PaperHeightMm);
  // 210 x 297 mm at 7560 dots per metre gives 1587 x 2245 pixels, after truncation.
  double w = std::trunc(static_cast<double>(paperW) * dotsPerMetre / 1000);
  double h = std::trunc(static_cast<double>(paperH) * dotsPerMetre / 1000);
  if (w * h > static_cast<double>(kMaxSheetPixels)) {
    // Both sides shrink by the same factor, so the sheet keeps its proportions while its area
    // drops to the cap.
    const double f = std::sqrt(static_cast<double>(kMaxSheetPixels) / (w * h));
    w = std::trunc(w * f), h = std::trunc(h * f);
  }
  width = std::max(1, static_cast<int>(w));
  height = std::max(1, static_cast<int>(h));
}

void TSheetRenderer::Forget() {
  // Dropping the cached page picture makes the next render draw its page again instead of reusing
  // it.
  cached_.reset();
  cachedPage_.reset();
}

std::unique_ptr<TImg> TSheetRenderer::Render(const TSheetJob& job, int dotsPerMetre, int band, int bands,
                                             std::unique_ptr<TImg> spare) {
  if (bands < 1 || band < 0 || band >= bands || !job.Part) return nullptr;
  // A new sheet draws its page anew, in the last page picture's memory.
  if (band == 0) cachedPage_.reset();
  int width = 0, height = 0;
  SheetSize(job, dotsPerMetre, width, height);
  // r is the effective pixels per metre after any cap in SheetSize; every millimetre length below
  // is converted with it.
  const double r = static_cast<double>(width) * 1000 / std::max(1, job.PaperWidthMm);
  auto mm = [r](double x) { return static_cast<int>(std::trunc(x * r / 1000)); };
  const int available = width - mm(job.LeftMm) - mm(job.RightMm);
  const int availableHeight = height - mm(job.TopMm) - mm(job.BottomMm);
  if (available < 0 || availableHeight < 0) return nullptr;
  // The band height is rounded up: 2245 rows in 4 bands gives 562 rows each. Every band bitmap is
  // that tall, and band b covers sheet rows from b * 562.
  const int bandHeight = (height + bands - 1) / bands;
  auto sheet = WhitePicture(TRect{0, 0, width, bandHeight}, std::move(spare));
  if (!sheet->HasPixels()) return nullptr;
  // The renderers draw in sheet coordinates and subtract top, so anything outside this band clips
  // away.
  const int top = band * bandHeight;
  if (IsList(job.Type)) RenderList(job, *sheet, r, top);
  else RenderPages(job, *sheet, r, height, top);
  return sheet;
}

void TSheetRenderer::RenderPages(const TSheetJob& job, TImg& sheet, double r, int sheetHeight, int top) {
  auto mm = [r](double x) { return static_cast<int>(std::trunc(x * r / 1000)); };
  TObj& part = *job.Part;
  const int L = mm(job.LeftMm), T = mm(job.TopMm);
  const int AW = sheet.Width - L - mm(job.RightMm);
  const int AH = sheetHeight - T - mm(job.BottomMm);
  const int g = mm(10), th = mm(job.TextSizeMm);
  // k scales part sizes given in screen pixels (96 dpi) to sheet pixels. This gives the
  // screen-size modes their true size on paper.
  const double k = r / kScreenDotsPerMetre;
  const int columns = std::max(1, job.Grid.Columns), rows = std::max(1, job.Grid.Rows);
  const int rangePages = job.RangeEnd - job.RangeStart + 1;
  std::unique_ptr<TGlyphRenderer> glyphs;
  if (job.Numbers != TPageNumberPosition::None && th > 0 && th <= TGlyphRenderer::kMaxHeight)
    glyphs = std::make_unique<TGlyphRenderer>(kSheetFont, th);

  const std::vector<int> pages = SheetPages(job);
  for (int cell = 0; cell < static_cast<int>(pages.size()); ++cell) {
    if (job.Cancel && *job.Cancel) return;
    const int p = pages[cell];
    const int c = cell % columns, d = cell / columns;
    // The 10 mm gap is shared out among the cells: an area 1000 wide in 2 columns with g = 75
    // gives w = 500 - 37 = 463, and the second column starts at L + 538.
    int w = std::max(1, AW / columns - (columns - 1) * g / columns);
    int h = std::max(1, AH / rows - (rows - 1) * g / rows);
    const int x = (w + g) * c + L;
    int y = (h + g) * d + T;
    if (glyphs) {
      char text[32];
      // The number counts from 0 at the range's start: range 3..7 shows page 5 as "2/5".
      std::snprintf(text, sizeof text, "%d/%d", p - job.RangeStart, rangePages);
      const int tw = glyphs->TextWidth(text);
      int ty = 0;
      const int n = static_cast<int>(job.Numbers);
      // Top positions put the number on the cell's first text row and push the page down by it.
      // The other positions take that row from the cell's bottom.
      if (n >= static_cast<int>(TPageNumberPosition::Top)) ty = y, y += th, h -= th;
      else h -= th, ty = y + h;
      // The top positions map onto their bottom twins. Centred and right placement are chosen by
      // across, and every other position sits at the cell's left.
      const TPageNumberPosition across = static_cast<TPageNumberPosition>(n >= 4 ? n - 3 : n);
      const int tx = across == TPageNumberPosition::Bottom        ? x + w / 2 - tw / 2
                     : across == TPageNumberPosition::BottomRight ? x + w - tw
                                                                  : x;
      DrawSheetText(sheet, *glyphs, tx, ty - top, text);
    }
    const int J = static_cast<int>(std::trunc(part.Width * k)), K = static_cast<int>(std::trunc(part.Height * k));
    int rx = x, ry = y, rw = w, rh = h;
    switch (job.SizeMode) {
      case TPrintSizeMode::Fit:
        if (J > 0 && K > 0) {
          // Comparing J/K with w/h by cross multiplication in 64 bits avoids division and
          // overflow. For J = 200, K = 100, w = 463 and h = 300, the page is width-bound: rh = 231
          // and ry = y + 34.
          if (static_cast<std::int64_t>(J) * h < static_cast<std::int64_t>(w) * K) {
            rw = static_cast<int>(static_cast<std::int64_t>(h) * J / K), rx = x + (w - rw) / 2;
          } else {
            rh = static_cast<int>(static_cast<std::int64_t>(K) * w / J), ry = y + (h - rh) / 2;
          }
        }
        break;
      case TPrintSizeMode::Stretch:
        break;
      case TPrintSizeMode::ScreenCentred:
        // At screen size the picture can be larger than its cell. The centring offset is then
        // negative and the picture spills over the cell's edges.
        rw = J, rh = K, rx = x + (w - J) / 2, ry = y + (h - K) / 2;
        break;
      case TPrintSizeMode::ScreenTopLeft:
        rw = J, rh = K;
        break;
    }
    rw = std::max(rw, 1), rh = std::max(rh, 1);
    // The page is drawn again only for a new page or a new size, and even then into cached_'s
    // memory. The repeated cells of a short range, and the later bands of one sheet, reuse it. The
    // picture is always drawn stretched because rw and rh already carry the chosen proportions.
    if (cachedPage_ != p || !cached_ || cached_->Width != rw || cached_->Height != rh) {
      cached_ = PagePicture(part, p, rw, rh, true, std::move(cached_));
      cachedPage_ = p;
    }
    cached_->DrawTo(sheet, TRect{rx, ry - top, rx + rw, ry - top + rh}, 255);
  }
}

void TSheetRenderer::RenderList(const TSheetJob& job, TImg& sheet, double r, int top) {
  auto mm = [r](double x) { return static_cast<int>(std::trunc(x * r / 1000)); };
  TObj& part = *job.Part;
  const int L = mm(job.LeftMm), T = mm(job.TopMm);
  const int th = mm(job.TextSizeMm);
  const int rows = std::max(1, job.Grid.Rows), cells = std::max(1, job.Grid.Cells);
  std::unique_ptr<TGlyphRenderer> glyphs;
  if (th > 0 && th <= TGlyphRenderer::kMaxHeight) glyphs = std::make_unique<TGlyphRenderer>(kSheetFont, th);
  const bool pages = job.Type == TPrintType::PageList;

  for (int i = 0; i < cells; ++i) {
    if (job.Cancel && *job.Cancel) return;
    // Cells fill each column top to bottom before the next column, because the column is i / rows.
    const int entry = job.Sheet * cells + i;
    TObj* shown = &part;
    int page = -1;
    if (pages) {
      // A page list shows pages 0 to PageCount - 1. A part list shows the part itself as entry 0
      // and child k - 1 as entry k; page -1 stands for the part rather than one of its pages.
      if (entry >= part.PageCount()) break;
      page = entry;
    } else {
      if (entry > static_cast<int>(part.Children.size())) break;
      if (entry > 0) shown = part.Children[entry - 1];
    }
    const int cellX = L + (i / rows) * mm(kListCellWidthMm);
    const int cellY = T + (i % rows) * mm(kListCellHeightMm) - top;

    // The thumbnail keeps the part's proportions, its longer side 50 mm.
    const double partW = shown->Width * 1000.0 / kScreenDotsPerMetre, partH = shown->Height * 1000.0 / kScreenDotsPerMetre;
    // A part of 400 x 200 screen pixels is about 106 x 53 mm, so its thumbnail is 50 x 25 mm.
    double tw = kThumbnailMm, thh = kThumbnailMm;
    if (partW > 0 && partH > 0) {
      if (partW >= partH) thh = kThumbnailMm * partH / partW;
      else tw = kThumbnailMm * partW / partH;
    }
    const int px = cellX + mm((kListTextLeftMm - tw) / 2) + 8, py = cellY + mm((kThumbnailMm - thh) / 2) + 8;
    const int pw = std::max(1, mm(tw)), ph = std::max(1, mm(thh));
    // The grey fill 11 pixels out, covered by white from 6 pixels out, leaves a 5-pixel grey frame
    // with a 6-pixel white mat around the thumbnail.
    FillSheetRect(sheet, px - 11, py - 11, px + pw + 11, py + ph + 11, kFrameGrey);
    FillSheetRect(sheet, px - 6, py - 6, px + pw + 6, py + ph + 6, kWhite);
    // Page thumbnails are drawn stretched and part thumbnails fitted.
    std::unique_ptr<TImg> thumbnail = PagePicture(*shown, page, pw, ph, pages);
    thumbnail->DrawTo(sheet, TRect{px, py, px + pw, py + ph}, 255);

    if (!glyphs) continue;
    const int textX = cellX + mm(kListTextLeftMm);
    int y = cellY + th / 4;
    if (pages) {
      if (job.Numbers == TPageNumberPosition::None) continue;
      std::int64_t start = 0;
      // A page's start time is the sum of the times of every page before it, so each entry costs
      // one pass over the earlier pages.
      for (int before = 0; before < entry; ++before) start += part.GetPageTime(before);
      const std::string lines[] = {std::to_string(entry) + "/" + std::to_string(part.PageCount()) + " ",
                                   part.GetPageName(entry), PrintTimeText("  ", start),
                                   PrintTimeText("Δ", part.GetPageTime(entry))};
      for (const std::string& line : lines) DrawSheetText(sheet, *glyphs, textX, y, line), y += th;
      continue;
    }
    DrawSheetText(sheet, *glyphs, textX, y,
                  shown->Name + " (" + PagePositionText(shown->PagePos) + "/" + std::to_string(shown->PageCount()) + ")");
    y += th / 4 + th;
    // Note lines stop at the bottom of the 50 mm thumbnail row, so a long note is cut off rather
    // than running into the next cell.
    const int limit = cellY + mm(kThumbnailMm);
    for (const std::string& line : WrapNote(*glyphs, shown->Memo)) {
      if (y + th > limit) break;
      DrawSheetText(sheet, *glyphs, textX, y, line);
      y += th;
    }
  }
}
