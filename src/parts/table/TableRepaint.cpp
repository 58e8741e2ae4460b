// Redrawing only the rows of a table's picture where shown cell texts
// changed: a cell typed into on a large table would otherwise cost a whole
// rendering. The band is drawn by the same rendering as the whole picture,
// laid out over the whole box, so its pixels are those a whole rendering
// would give; everything else a rendering reads must be as remembered.

#include <algorithm>
#include <limits>
#include <optional>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ScratchLayer.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableFault.h"
#include "parts/table/TableObjData.h"
#include "storage/ImgRawStream.h"
#include "storage/VFile.h"

namespace {

// A band taller than this share of the picture is drawn whole.
constexpr std::int64_t kMaxBandPercent = 50;
// Rows beyond a changed row's box that its texts' glyphs may reach, in
// multiples of the row, plus pixels for the text's placement in the row.
constexpr std::int64_t kTextReachRows = 1;
constexpr std::int64_t kTextReachPixels = 8;

// A table item drawn from its cells, settings and sizes alone (no child
// part drawn into it).
bool DrawnFromCellsAlone(const TTableDispItem& item) {
  return item.Kind() == TDisplayKind::Table && item.walltype < static_cast<std::int8_t>(TBackgroundType::Picture) &&
         item.imgtype < static_cast<std::int8_t>(TCellColouring::Pages);
}

}  // namespace

TTableObjData::TRenderMemo::TItemCells TTableObjData::ShownCells(const TTableDispItem& item) {
  TRenderMemo::TItemCells cells;
  cells.Rows = ShownRows(item);
  const auto colouring = static_cast<TCellColouring>(item.imgtype);
  if (colouring != TCellColouring::None || static_cast<TOutOfRange>(item.linetype) != TOutOfRange::None)
    CellValueRange(item, cells.Rows, cells.Low, cells.High);
  const std::int64_t columns = std::int64_t{LastCol} - FirstCol + 1 + (NameColumn >= 0 ? 1 : 0);
  cells.Texts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(columns, 0)) * cells.Rows.size());
  for (std::int32_t r : cells.Rows) {
    if (NameColumn >= 0) cells.Texts.push_back(GetCellText(NameColumn, r));
    for (std::int32_t c = FirstCol; c <= LastCol; ++c) cells.Texts.push_back(GetCellText(c, r));
  }
  return cells;
}

void TTableObjData::RememberRendering() {
  LastRender.reset();
  if (Settings.backtype >= static_cast<std::int8_t>(TBackgroundType::Picture) ||
      !std::all_of(DispItems.begin(), DispItems.end(), DrawnFromCellsAlone))
    return;
  TRenderMemo memo{Settings,      DispItems,         ColWidths,      RowHeights, ColCount,  RowCount, WorkOffsets,
                   Part->Width,   Part->Height,      Part->PagePos,  SelRow,     SelCol,    Editing,  EditText,
                   {}};
  for (const TTableDispItem& item : DispItems) memo.ItemCells.push_back(ShownCells(item));
  LastRender = std::move(memo);
}

bool TTableObjData::RenderChangedRows() {
  if (!LastRender || !PixelStream) return false;
  const TRenderMemo& memo = *LastRender;
  const std::int32_t w = Part->Width, h = Part->Height;
  // The picture kept must be the remembered one, of this box.
  if (w <= 0 || h <= 0 || PixelStream->Size() != std::int64_t{w} * h * 4) return false;
  if (!(memo.Settings == Settings && memo.Items == DispItems && memo.ColWidths == ColWidths &&
        memo.RowHeights == RowHeights && memo.ColCount == ColCount && memo.RowCount == RowCount &&
        memo.WorkOffsets == WorkOffsets && memo.Width == w && memo.Height == h && memo.PagePos == Part->PagePos &&
        memo.SelRow == SelRow && memo.SelCol == SelCol && memo.Editing == Editing && memo.EditText == EditText))
    return false;

  const TRect box = CentredBox(w, h);
  const TRect plot = PlotRect(box);
  std::int64_t top = std::numeric_limits<std::int64_t>::max(), bottom = std::numeric_limits<std::int64_t>::min();
  std::vector<TRenderMemo::TItemCells> shown;
  for (std::size_t n = 0; n < DispItems.size(); ++n) {
    const TTableDispItem& item = DispItems[n];
    const TRenderMemo::TItemCells& now = shown.emplace_back(ShownCells(item));
    const TRenderMemo::TItemCells& then = memo.ItemCells[n];
    // Other rows, or colours scaled over another range, change more than
    // the rows of the changed cells.
    if (now.Rows != then.Rows || now.Low != then.Low || now.High != then.High || now.Texts.size() != then.Texts.size())
      return false;
    if (now.Texts == then.Texts) continue;
    const TRect area = ItemArea(plot, item);
    const std::int64_t areaHeight = area.Height();
    std::int64_t sum = 0;
    for (std::int32_t r : now.Rows) sum += RowHeights[static_cast<std::size_t>(r)];
    if (sum <= 0) continue;
    const std::size_t perRow = now.Texts.size() / std::max<std::size_t>(now.Rows.size(), 1);
    std::int64_t before = 0;
    for (std::size_t i = 0; i < now.Rows.size(); ++i) {
      const std::int64_t rowHeight = RowHeights[static_cast<std::size_t>(now.Rows[i])];
      const auto from = static_cast<std::ptrdiff_t>(i * perRow);
      if (!std::equal(now.Texts.begin() + from, now.Texts.begin() + from + static_cast<std::ptrdiff_t>(perRow),
                      then.Texts.begin() + from)) {
        const std::int64_t rowPixels = ScaleDivide(rowHeight, areaHeight, sum);
        const std::int64_t reach = kTextReachRows * rowPixels + kTextReachPixels;
        top = std::min(top, area.top + ScaleDivide(areaHeight, before, sum) - reach);
        bottom = std::max(bottom, area.top + ScaleDivide(areaHeight, before + rowHeight, sum) + 1 + reach);
      }
      before += rowHeight;
    }
  }
  // Only cells no item shows changed: the picture stands.
  top = std::max<std::int64_t>(top, box.top);
  bottom = std::min<std::int64_t>(bottom, box.bottom);
  if (top >= bottom) {
    LastRender->ItemCells = std::move(shown);
    return true;
  }
  if ((bottom - top) * 100 > std::int64_t{h} * kMaxBandPercent) return false;

  TScratchLayer::TLoan loan(TScratchLayer::ForThread(), ClampedRect(box.left, top, box.right, bottom));
  TImg& band = loan.Image();
  if (!band.HasPixels()) return false;
  try {
    RenderItems(band);
  } catch (...) {
    // The whole rendering meets the fault again and shows it.
    Busy = 0;
    return false;
  }
  band.Area = box;
  WriteRawArea(band, PixelStream.get(), false);
  CompactStale = true;
  LastRender->ItemCells = std::move(shown);
  return true;
}
