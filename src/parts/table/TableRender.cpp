// The rendering frame: when a table renders and what it keeps, the guard
// against arithmetic failures, the common layout, the shown rows and
// columns, the background, child parts drawn into rectangles, the cell
// accessors and the input hit test.

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>

#include "core/Img.h"
#include "core/NumberText.h"
#include "model/Obj.h"
#include "model/PageEffectHost.h"
#include "model/PartTreeHosts.h"
#include "parts/PicturePainter.h"
#include "parts/ScratchLayer.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableObjData.h"
#include "script/Prog.h"
#include "storage/ImgRawStream.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Opaque colour that fills the whole picture when rendering throws, before the fault is reported.
constexpr std::uint32_t kFailureGrey = 0xFF808080;
// Fault code passed with every table rendering fault to the run-time error report.
constexpr int kRunTimeFaultCode = 4;


}  // namespace

// Nothing is drawn unless PlacePicture finds a placement within the clipped target. A pending
// render first tries to redraw only the changed rows. After that, either a whole picture is built
// (rendered, or reloaded from the part file) or only the needed area is read from the kept raw
// stream.
void TTableObjData::Paint(TImg& target, const TRect& clip, const TPartTransform& transform, int opacity) {
  const std::int32_t w = Part->Width, h = Part->Height;
  TPicturePlacement placement;
  if (opacity <= 0 || !PlacePicture(IntersectRects(clip, target.Bounds), transform, w, h, placement)) return;
  const TRect box = CentredBox(w, h);
  // Byte size of one whole kept picture at 4 bytes per pixel. For example, a 200×100 part needs
  // 80000; a stream of any other size is not used as the picture.
  const std::int64_t pixelBytes = std::int64_t{w} * h * 4;
  // Only the picture's pixels the paint reads are taken from the stream.
  const TRect needed{box.left + placement.Source.left, box.top + placement.Source.top,
                     box.left + placement.Source.right, box.top + placement.Source.bottom};
  // When RenderChangedRows patches the kept stream, the pending mark is dropped and the cheap path
  // below reads the updated stream.
  if (NeedsRender && RenderChangedRows()) NeedsRender = false;
  // A whole picture is needed when a render is still pending, when no raw stream is kept, or when
  // the stream does not hold exactly one picture of this box.
  if (NeedsRender || !PixelStream || PixelStream->Size() != pixelBytes) {
    TImg image(box);
    if (NeedsRender) {
      // Render may run statements that delete the part. The reference shows afterwards whether
      // Part still lives, and nothing more is done when it does not.
      const TObjRef self = Part;
      Render(&image);
      if (!self) return;
    } else {
      // The stream is about to be refilled from the part file, so the memo of the last rendering
      // no longer describes it and is dropped.
      ForgetRendering();
      TPFile* file = Part->GetPFile();
      const std::string name = StreamName("!1");
      if (file && file->Exists(name)) {
        TVFile stored(file, name);
        const std::int32_t size = stored.Size();
        // A stored stream of exactly one raw picture's size, or under 5 bytes, is read as raw
        // pixels; any other size is decoded as a compressed picture.
        if (size < 5 || size == pixelBytes)
          ReadRawArea(image, &stored, box);
        else
          LoadCompressed(image, &stored);
      }
      // The kept raw stream is refilled from the reloaded picture, so later paints can read it
      // directly.
      if (PixelStream) WriteRawArea(image, PixelStream.get(), false);
    }
    // The kept streams hold the plain picture; a transition changes only what is shown.
    ApplyPageTransition(*Part, image);
    // The whole picture is at hand, so drawing starts at its origin (0, 0) rather than at the
    // placement's source corner.
    DrawPlacedPicture(image, 0, 0, target, placement, transform, opacity, w, h);
    return;
  }
  // Only the needed rectangle is read, so the image starts at the source corner, which is passed
  // on to DrawPlacedPicture.
  TImg image = ImgFromRawStream(PixelStream.get(), box, needed);
  ApplyPageTransition(*Part, image);
  DrawPlacedPicture(image, placement.Source.left, placement.Source.top, target, placement, transform, opacity, w, h);
}

// Renders without a target picture. Render then draws on the scratch layer and keeps the result in
// the part's streams.
void TTableObjData::RenderPending() {
  if (NeedsRender) Render(nullptr);
}

// The pending mark is cleared before anything else. Without a target, patching changed rows may
// suffice. Otherwise items draw with every exception caught; a fault fills the picture grey and is
// reported. The result goes into the raw stream, which marks the compact copy stale, or, without a
// raw stream, straight into the compact "!1" stream.
void TTableObjData::Render(TImg* image) {
  NeedsRender = false;
  if (!image && RenderChangedRows()) return;
  // What follows replaces the whole picture, so the remembered rendering must no longer be used to
  // patch rows.
  ForgetRendering();
  // Without a caller's picture the thread's scratch layer is drawn on: a
  // fresh picture of a large table costs more in first touches of its
  // memory than the drawing does.
  std::optional<TScratchLayer::TLoan> own;
  if (!image) {
    own.emplace(TScratchLayer::ForThread(), CentredBox(Part->Width, Part->Height));
    image = &own->Image();
  }
  // Stays empty on success and holds the exception's message otherwise.
  std::string failure;
  try {
    RenderItems(*image);
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    // Exceptions not derived from std::exception get a fixed message, so the failure still counts
    // as non-empty.
    failure = "ﾗﾝﾀｲﾑｴﾗｰ";
  }
  // RenderItems clears Busy only when nothing throws, so it is cleared here for both outcomes.
  Busy = 0;
  if (!failure.empty()) {
    image->Fill(kFailureGrey);
    const TObjRef self = Part;
    if (ProgF) ProgF->ReportRunTimeError(nullptr, Part, kRunTimeFaultCode, "ﾗﾝﾀｲﾑｴﾗｰ 表ｸﾞﾗﾌ " + failure);
    // The report runs the part's "@error" statements, which may delete it.
    if (!self) return;
  }
  image->Area = image->Bounds;
  if (PixelStream) {
    WriteRawArea(*image, PixelStream.get(), false);
    // The compact "!1" copy now lags behind the raw stream; StoreCompactPicture writes it later.
    CompactStale = true;
    // A failed rendering is not remembered, so no later row patch is drawn onto the grey picture.
    if (failure.empty()) RememberRendering();
    return;
  }
  // Without a raw stream the picture is coded straight into the part file; without a file it is
  // dropped.
  TPFile* file = Part->GetPFile();
  if (!file) return;
  TVFile compact(file, StreamName("!1"));
  compact.Clear();
  SaveCompressed(*image, &compact, 100);
}

// Writes the compact copy once after one or more renders marked it stale. The mark is cleared even
// when nothing can be written.
void TTableObjData::StoreCompactPicture() {
  if (!CompactStale) return;
  CompactStale = false;
  TPFile* file = Part->GetPFile();
  const TRect box = CentredBox(Part->Width, Part->Height);
  // Only a whole picture of the box is coded; anything else was dropped.
  if (!file || !PixelStream || PixelStream->Size() != std::int64_t{Part->Width} * Part->Height * 4) return;
  TImg image = ImgFromRawStream(PixelStream.get(), box, box);
  TVFile compact(file, StreamName("!1"));
  compact.Clear();
  SaveCompressed(image, &compact, 100);
}

// WorkOffsets are margins in units of 1/200 of the box (left, right, top, bottom), rounded to
// nearest. For example, width 400 with WorkOffsets[0] 10 gives (4000+100)/200 = 20 pixels on the
// left. Right and bottom each lose one more pixel.
TRect TTableObjData::PlotRect(const TRect& bounds) const {
  const std::int64_t w = bounds.Width(), h = bounds.Height();
  return ClampedRect(bounds.left + (w * WorkOffsets[0] + 100) / 200,
                     bounds.top + (h * WorkOffsets[2] + 100) / 200,
                     bounds.right - ((w * WorkOffsets[1] + 100) / 200 + 1),
                     bounds.bottom - ((h * WorkOffsets[3] + 100) / 200 + 1));
}

// The item's placement inside the plot is given as percentages; a value of 0 or less keeps that
// plot edge. For example, width 300 with xdispspos 10 moves left in by (3000+50)/100 = 30, and
// xdispepos 90 moves right in by (3000+50)/100 = 30.
TRect TTableObjData::ItemArea(const TRect& plot, const TTableDispItem& item) {
  const std::int64_t w = plot.Width(), h = plot.Height();
  std::int64_t left = plot.left, top = plot.top, right = plot.right, bottom = plot.bottom;
  if (item.xdispspos > 0) left += (item.xdispspos * w + 50) / 100;
  if (item.xdispepos > 0) right -= (w * (100 - item.xdispepos) + 50) / 100;
  if (item.ydispspos > 0) top += (item.ydispspos * h + 50) / 100;
  if (item.ydispepos > 0) bottom -= (h * (100 - item.ydispepos) + 50) / 100;
  return ClampedRect(left, top, right, bottom);
}

// Records the page position the picture shows. Busy stays 1 while items draw and is reset here
// only when no item throws.
void TTableObjData::RenderItems(TImg& image) {
  Busy = 1;
  LastRenderPagePos = Part->PagePos;
  // Laid out over the whole box: the image may be a band of it.
  const TRect plot = PlotRect(CentredBox(Part->Width, Part->Height));
  DrawBackground(image);
  // Items draw in list order, so later ones cover earlier ones; the hit test walks them in
  // reverse.
  for (std::size_t n = 0; n < DispItems.size(); ++n) DrawItem(image, plot, n);
  Busy = 0;
}

// Besides the rows, this sets the members the draw methods read for the item: colouring flags,
// orientation, row and column window, selection and name column. DrawItem calls it right before
// each draw.
std::vector<std::int32_t> TTableObjData::ShownRows(const TTableDispItem& item) {
  const TDisplayKind kind = item.Kind();
  ColorByRow = item.changecolor1 != 0;
  // Bubble charts never colour by series.
  ColorBySeries = item.changecolor2 != 0 && kind != TDisplayKind::Bubble;
  // Horizontal applies only to kinds whose disptype is no larger than Bar's.
  Horizontal = item.horzdisp != 0 && item.disptype <= static_cast<std::uint32_t>(TDisplayKind::Bar);

  std::int64_t first = 0, last = 0;
  RowWindow(item, first, last);
  // The window stays 64-bit for the loop below; the members take clamped 32-bit copies.
  FirstRow = Clamp32(first);
  LastRow = Clamp32(last);
  const std::int64_t lastCol = std::int64_t{item.cole} - 1;
  SelectColumn = SelectionColumn(item);
  // Negative first columns start at 0, as rows do.
  FirstCol = std::max(item.cols, 0);
  // A cole of 0 or less, or beyond ColCount, shows columns up to the last one. For example, cole 3
  // shows up to index 2.
  LastCol = lastCol < 0 || lastCol >= ColCount ? ColCount - 1 : static_cast<std::int32_t>(lastCol);
  // colname counts from 1; 0 or an out-of-range value means no name column (-1).
  NameColumn = item.colname >= 1 && item.colname <= ColCount ? item.colname - 1 : -1;

  std::vector<std::int32_t> rows;
  for (std::int64_t r = first; r <= last; ++r) {
    // The selection column shows only the rows whose cell reads above 0.
    if (SelectColumn >= 0 && !(ParseNumberText(GetCellText(SelectColumn, static_cast<std::int32_t>(r))) > 0)) continue;
    rows.push_back(static_cast<std::int32_t>(r));
  }
  return rows;
}

void TTableObjData::DrawItem(TImg& image, const TRect& plot, std::size_t n) {
  // A copy: drawing a child part may run statements that change the items.
  const TTableDispItem item = DispItems[n];
  const std::vector<std::int32_t> rows = ShownRows(item);
  // Kinds not listed draw nothing.
  switch (item.Kind()) {
    case TDisplayKind::Table: DrawTable(image, plot, item, rows); break;
    case TDisplayKind::Line:
    case TDisplayKind::Area:
    case TDisplayKind::Bar: DrawCategoryChart(image, plot, item, rows); break;
    case TDisplayKind::Pie: DrawPieChart(image, plot, item, rows); break;
    case TDisplayKind::Bubble: DrawBubbleChart(image, plot, item, rows); break;
    case TDisplayKind::TimeChart: DrawTimeChart(image, plot, item, rows); break;
    case TDisplayKind::CheckBox: DrawCheckBox(image, plot, item, rows); break;
    case TDisplayKind::PushButton: DrawPushButton(image, plot, item, rows); break;
    default: break;
  }
}

void TTableObjData::DrawBackground(TImg& image) {
  // Picture backgrounds stretch the named child part over the image's own bounds; a missing part
  // leaves the image untouched.
  if (Settings.backtype >= static_cast<std::int8_t>(TBackgroundType::Picture)) {
    if (TObj* child = FindChildPart(Settings.backname))
      DrawPartInRect(child, image, image.Bounds.left, image.Bounds.top, image.Bounds.right, image.Bounds.bottom, -1);
    return;
  }
  // Colour fills are laid out over the whole box and passed as offsets from the image's corner, so
  // a band gets the same pixels as a whole picture.
  const TRect box = CentredBox(Part->Width, Part->Height);
  FillBackground(image, std::int64_t{box.left} - image.Bounds.left, std::int64_t{box.top} - image.Bounds.top,
                 box.Width(), box.Height(), Settings.backtype, Settings.backcolor1, Settings.backcolor2);
}

// The first child with the name is returned; later children of the same name are never found.
TObj* TTableObjData::FindChildPart(const std::string& name) const {
  for (TObj* child : Part->Children)
    if (child->Name == name) return child;
  return nullptr;
}

// The rectangle's edges are inclusive. For example, left 10 and right 109 span 100 pixels, so a
// part 50 wide gets sx = 2.
void TTableObjData::DrawPartInRect(TObj* part, TImg& image, std::int64_t left, std::int64_t top, std::int64_t right,
                                   std::int64_t bottom, double position) {
  // A part without a box has nothing to stretch.
  if (part->Width <= 0 || part->Height <= 0) return;
  const double sx = static_cast<double>(right - left + 1) / part->Width;
  const double sy = static_cast<double>(bottom - top + 1) / part->Height;
  // The drawing's origin moves to the rectangle's centre.
  const std::array<double, 6> m = {sx, 0, -static_cast<double>(left + right) / 2, 0, sy,
                                   -static_cast<double>(top + bottom) / 2};
  // A part drawn no larger than itself keeps its own pixels.
  part->DrawTransformed(nullptr, image, m, position, sx <= 1 && sy <= 1 ? TSampling::Nearest : TSampling::Smooth);
}

// With force false and this part selected in the run engine host, no item is hit. During a press,
// the item chosen when the press began is held. Otherwise the topmost input-enabled item under (x,
// y) is chosen and its area kept in InputItemRect.
bool TTableObjData::HitTestInputItem(std::int32_t x, std::int32_t y, bool force) {
  if (!force && RunEngineHost().SelectedPart() == Part) {
    InputItem = -1;
    return false;
  }
  // While pressed, the chosen item stays hit even when the pointer has left its area.
  if (Pressing && InputItem >= 0) return true;
  const TRect plot = PlotRect(CentredBox(Part->Width, Part->Height));
  // The loop runs backwards, so the item drawn last, on top, wins.
  for (std::size_t n = DispItems.size(); n-- > 0;) {
    const TTableDispItem& item = DispItems[n];
    if (item.inputenablemode == 0) continue;
    const TRect area = ItemArea(plot, item);
    // Right and bottom edges are outside the area.
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) continue;
    if (!Pressing) {
      InputItem = static_cast<std::int32_t>(n);
      InputItemRect = area;
    }
    return true;
  }
  InputItem = -1;
  return false;
}

// Cells are stored column by column at row + column*RowCount. For example, with RowCount 10,
// column 2 row 3 is cell 23. A negative column yields the row number as text. Rows outside the
// table, or indexes past the stored cells, yield empty text.
std::string TTableObjData::GetCellText(std::int32_t column, std::int32_t row) const {
  if (row < 0 || row >= RowCount) return {};
  if (column < 0) return std::to_string(row);
  const std::int64_t at = std::int64_t{row} + std::int64_t{column} * RowCount;
  return at < static_cast<std::int64_t>(Cells.size()) ? Cells[static_cast<std::size_t>(at)] : std::string();
}

// Uses the same layout as GetCellText, but anything outside the table reads 0, negative columns
// included.
double TTableObjData::GetCellValue(std::int32_t column, std::int32_t row) const {
  if (row < 0 || row >= RowCount || column < 0) return 0;
  const std::int64_t at = std::int64_t{row} + std::int64_t{column} * RowCount;
  return at < static_cast<std::int64_t>(Cells.size()) ? ParseNumberText(Cells[static_cast<std::size_t>(at)]) : 0;
}

// A single bitmap is reused across draws: a new size resizes it, while the same size zeroes each
// scan line.
TMonoBitmap& TTableObjData::GetTextBitmap(std::int32_t width, std::int32_t height) {
  if (TextBitmap.Width() != width || TextBitmap.Height() != height) {
    TextBitmap.SetWidth(width);
    TextBitmap.SetHeight(height);
  } else {
    for (int y = 0; y < TextBitmap.Height(); ++y)
      std::fill_n(TextBitmap.ScanLine(y), TextBitmap.Stride(), std::uint8_t{0});
  }
  return TextBitmap;
}
