// The colour rules of series and data points, and child parts drawn as
// markers: every chart kind takes its colours and marker pages from them.

#include <array>
#include <cmath>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/table/TableDrawing.h"
#include "parts/table/TableObjData.h"

std::uint32_t TTableObjData::SeriesColor(std::uint32_t first, std::uint32_t last, std::int64_t rows, std::int32_t a,
                                         std::int32_t b, bool byRow) const {
  const std::int64_t series = std::int64_t{LastCol} - FirstCol + 1;
  if (byRow) {
    if (ColorBySeries) return ColorStep(first, last, b + std::int64_t{a} * rows, rows * series);
    return ColorStep(first, last, b, rows);
  }
  if (ColorBySeries) return ColorStep(first, last, a, series);
  return ColorStep(first, last, 0, 1);
}

std::uint32_t TTableObjData::LineColor(const TTableDispItem& item, std::int32_t a, std::int32_t b) const {
  const bool byRow = ColorByRow && item.Kind() != TDisplayKind::TimeChart;
  return SeriesColor(item.linecolors, item.linecolore, std::int64_t{LastRow} - FirstRow + 1, a, b, byRow);
}

std::uint32_t TTableObjData::ImageColor(const TTableDispItem& item, std::int32_t a, std::int32_t b) const {
  return SeriesColor(item.imgcolors, item.imgcolore, ShownRowCount(item), a, b, ColorByRow);
}

std::int64_t TTableObjData::ShownRowCount(const TTableDispItem& item) const {
  // A pie of a single row gives the rest of its circle a colour of its own.
  const bool singlePie = item.Kind() == TDisplayKind::Pie && FirstRow == LastRow;
  return std::int64_t{LastRow} - FirstRow + (singlePie ? 2 : 1);
}

double TTableObjData::MarkerPage(const TTableDispItem& item, const TObj* part, std::int32_t a, std::int32_t b) const {
  std::int64_t point = b;
  if (!ColorByRow)
    point = ColorBySeries ? a : 0;
  else if (ColorBySeries)
    point += std::int64_t{a} * ShownRowCount(item);
  if (point == 0 || part->PageCount() <= 0) return part->PagePos;
  return std::fmod(static_cast<double>(point) + part->PagePos, part->PageCount());
}

void TTableObjData::DrawMarkerPart(TObj* part, TImg& image, std::int64_t left, std::int64_t top, std::int64_t right,
                                   std::int64_t bottom, double position, bool even) {
  if (left == right || top == bottom || part->Width <= 0 || part->Height <= 0) return;
  std::int64_t cw = right - left, ch = bottom - top;
  // Markers of an even size stay centred on a pixel boundary.
  if (even && cw % 2 != 0) cw += cw > 0 ? 1 : -1;
  if (even && ch % 2 != 0) ch += ch > 0 ? 1 : -1;
  const double cx = static_cast<double>(left + cw / 2 + image.Bounds.left);
  const double cy = static_cast<double>(top + ch / 2 + image.Bounds.top);
  const double w = part->Width, h = part->Height;
  // Turned a quarter, the part's right side points up.
  const std::array<double, 6> m = Horizontal
                                      ? std::array<double, 6>{0, static_cast<double>(cw) / h, -cx, -(static_cast<double>(ch) / w), 0, -cy}
                                      : std::array<double, 6>{static_cast<double>(cw) / w, 0, -cx, 0, static_cast<double>(ch) / h, -cy};
  // A marker drawn no larger than its part keeps the part's own pixels.
  const bool reduced = std::fabs(static_cast<double>(cw) / w) <= 1 && std::fabs(static_cast<double>(ch) / h) <= 1;
  part->DrawTransformed(nullptr, image, m, position, reduced ? TSampling::Nearest : TSampling::Smooth);
}
