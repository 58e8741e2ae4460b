// The scales of the charts: the category and value ranges and steps from
// the item's scale texts or from the data, with round ends and steps of one
// significant digit.

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "parts/table/TableChartMath.h"
#include "parts/table/TableObjData.h"
#include "script/Values.h"

// NaN becomes 0 and infinities become ±kLargestChartValue, so widths and sums built from cells
// stay finite.
double SaneValue(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kLargestChartValue, kLargestChartValue);
}

// Text that is blank after trimming counts as unset, and the end or step then comes from the data.
bool ScaleTextSet(const std::string& text) { return !TrimText(text).empty(); }

double ScaleTextValue(const std::string& text) { return SaneValue(ParseNumberText(text)); }

// Gives the number of labels that fit, one per three font sizes plus one unit. For length 400 and
// font size 12, 400 / 37 = 10.8 gives 10. The result is at least 1 (also for NaN, because of !(b
// >= 1)) and at most 1e9, so the cast stays in range.
std::int64_t LabelSpacing(double length, double fontSize) {
  const double b = std::trunc(length / (3 * static_cast<double>(fontSize) + 1));
  return !(b >= 1) ? 1 : b > 1e9 ? 1000000000 : static_cast<std::int64_t>(b);
}

// Cuts s toward zero to one significant digit. For 37, m = 10^ceil(1.568 - 1) = 10, and 37 - 7 =
// 30. For -37 fmod keeps the sign, giving -30, and 100 stays 100. Zero or non-finite input gives
// 1.
double OneDigitStep(double s) {
  if (s == 0 || !std::isfinite(s)) return 1;
  const double m = std::pow(10.0, std::ceil(std::log10(std::fabs(s)) - 1));
  if (m == 0 || !std::isfinite(m)) return s;
  return s - std::fmod(s, m);
}

// The number of decimals is -floor(log10 |step|). A step of 0.25 gives 1, so "0.0", and a step of
// 5 gives "0". Steps below 1e-6 or from 1e6 up switch to exponent form.
std::string AutoScaleFormat(double step) {
  if (step == 0 || !std::isfinite(step)) return "0";
  const double d = -std::floor(std::log10(std::fabs(step)));
  if (d > 6 || d < -5) return "0.00E00";
  if (d < 1) return "0";
  return "0." + std::string(static_cast<std::size_t>(d), '0');
}

namespace {

// The 5 % margins of a range read from the data; set ends stay.
void RangeWithMargins(double lo, double hi, bool minSet, bool maxSet, double& min, double& max) {
  // Sentinels left crossed mean no row was scanned, and the range falls back to 0..0.
  if (lo > hi) lo = hi = 0;
  if (minSet) lo = min;
  if (maxSet) hi = max;
  // A set end replaces the data end before the width is taken, so the margin spans the range
  // actually shown.
  const double w = hi - lo;
  // A range that does not cross zero keeps zero as its near end. For data -20..80 (w = 100) the
  // ends are -25 and 85, and for 10..50 they are 0 and 52.
  if (!minSet) min = lo >= 0 ? 0 : lo - 0.05 * w;
  if (!maxSet) max = hi <= 0 ? 0 : hi + 0.05 * w;
}

// The value step over a range, its unset ends rounded to the step; a scale
// running downwards gets a negative step.
void ValueStep(const TTableDispItem& item, bool turned, double axisLength, double fontSize, bool minSet, bool maxSet,
               double& min, double& max, double& step) {
  // The width is taken as an absolute value because set ends may give min above max.
  const double w = std::fabs(max - min);
  // A zero width would divide by zero below, so the range is widened by one and the step is 1.
  if (w == 0) {
    max += 1;
    step = 1;
    return;
  }
  // A turned chart puts values on the x axis, so its x texts give the value step.
  const std::string& inc = turned ? item.xinc : item.yinc;
  if (ScaleTextSet(inc)) {
    step = ScaleTextValue(inc);
    if (step == 0) step = 1;
    // A step that would give more than 100 ticks is widened to give 100.
    if (std::trunc(w / step) > 100) step = w * 0.01;
  } else {
    // For a width of 110 over 10 labels, 11 is cut to the step 10.
    step = OneDigitStep(w / static_cast<double>(LabelSpacing(axisLength, fontSize)));
  }
  if (step == 0) step = 1;
  // Unset ends move outward to step multiples. With step 10, -25 becomes -30 and 85 becomes 90.
  if (min < max) {
    if (!minSet) min = std::floor(min / step) * step;
    if (!maxSet) max = std::ceil(max / step) * step;
  } else {
    if (!minSet) min = std::ceil(min / step) * step;
    if (!maxSet) max = std::floor(max / step) * step;
    step = -step;
  }
  if (step == 0) step = 1;
}

}  // namespace

void TTableObjData::ComputeCategoryScales(const TTableDispItem& item, double width, double height) {
  const std::vector<std::int32_t> rows = ShownRows(item);
  // Horizontal swaps the axes, so the category step then comes from yinc and the value ends from
  // the x texts.
  const bool turned = Horizontal;
  const std::string& minText = turned ? item.xmin : item.ymin;
  const std::string& maxText = turned ? item.xmax : item.ymax;
  const std::string& catText = turned ? item.yinc : item.xinc;
  const bool minSet = ScaleTextSet(minText), maxSet = ScaleTextSet(maxText);
  // A set end keeps this value, and RangeWithMargins overwrites only the unset ones.
  ValMin = ScaleTextValue(minText);
  ValMax = ScaleTextValue(maxText);

  CatMin = 0;
  // CatMax is the last category index. It spans FirstRow..LastRow when no column is selected, and
  // otherwise the shown rows.
  CatMax = SelectColumn < 0 ? static_cast<double>(LastRow) - FirstRow : static_cast<double>(rows.size()) - 1;
  // A time chart gets one more category slot.
  if (item.Kind() == TDisplayKind::TimeChart) CatMax += 1;
  // A single category would give a zero width, so it is widened to 1.
  if (CatMax == 0) CatMax = 1;
  if (ScaleTextSet(catText)) {
    CatStep = ScaleTextValue(catText);
    if (CatStep == 0) CatStep = 1;
  } else {
    // The category step is a whole count per label, so 50 categories over 10 labels step by 5.
    CatStep = std::ceil(CatMax / static_cast<double>(LabelSpacing(turned ? height : width, Settings.fontsize)));
    if (CatStep == 0) CatStep = 1;
  }

  // The data is scanned only when at least one value end is unset.
  if (!(minSet && maxSet)) {
    double lo = 1e300, hi = -1e300;
    for (std::int32_t r : rows) {
      // In a stacked chart each row's column sum is a bar top, and the low end is pinned at zero.
      if (item.stack) {
        double sum = 0;
        for (std::int32_t c = FirstCol; c <= LastCol; ++c) sum += SaneValue(GetCellValue(c, r));
        // The sum of clamped cells can pass the clamp again, so it is clamped once more.
        hi = std::max(hi, SaneValue(sum));
        lo = 0;
      } else {
        for (std::int32_t c = FirstCol; c <= LastCol; ++c) {
          const double v = SaneValue(GetCellValue(c, r));
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
    }
    RangeWithMargins(lo, hi, minSet, maxSet, ValMin, ValMax);
  }
  // The value axis runs along the width when turned and along the height otherwise.
  ValueStep(item, turned, turned ? width : height, Settings.fontsize, minSet, maxSet, ValMin, ValMax, ValStep);
}

void TTableObjData::ComputeXYScales(const TTableDispItem& item, double width, double height) {
  const std::vector<std::int32_t> rows = ShownRows(item);
  const std::int32_t xColumn = item.cols;
  // The y values come from the column right after item.cols when that column lies within
  // FirstCol..LastCol, and otherwise from the same column.
  const std::int32_t yColumn = xColumn + 1 >= FirstCol && xColumn + 1 <= LastCol ? xColumn + 1 : xColumn;

  const bool xMinSet = ScaleTextSet(item.xmin), xMaxSet = ScaleTextSet(item.xmax);
  CatMin = ScaleTextValue(item.xmin);
  CatMax = ScaleTextValue(item.xmax);
  if (!(xMinSet && xMaxSet)) {
    double lo = 1e300, hi = -1e300;
    for (std::int32_t r : rows) {
      const double v = SaneValue(GetCellValue(xColumn, r));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    RangeWithMargins(lo, hi, xMinSet, xMaxSet, CatMin, CatMax);
  }
  // The x step follows the ValueStep rules, but its ends are not rounded and it stays positive.
  const double w = std::fabs(CatMax - CatMin);
  if (w == 0) {
    CatMax += 1;
    CatStep = 1;
  } else if (ScaleTextSet(item.xinc)) {
    CatStep = ScaleTextValue(item.xinc);
    if (CatStep == 0) CatStep = 1;
    if (std::trunc(w / CatStep) > 100) CatStep = w * 0.01;
  } else {
    CatStep = OneDigitStep(w / static_cast<double>(LabelSpacing(width, Settings.fontsize)));
  }

  const bool yMinSet = ScaleTextSet(item.ymin), yMaxSet = ScaleTextSet(item.ymax);
  ValMin = ScaleTextValue(item.ymin);
  ValMax = ScaleTextValue(item.ymax);
  if (!(yMinSet && yMaxSet)) {
    double lo = 1e300, hi = -1e300;
    // Every row from FirstRow to LastRow is scanned, not only the shown rows. The 64-bit counter
    // cannot wrap at the int32 limit.
    for (std::int64_t r = FirstRow; r <= LastRow; ++r) {
      const double v = SaneValue(GetCellValue(yColumn, static_cast<std::int32_t>(r)));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    RangeWithMargins(lo, hi, yMinSet, yMaxSet, ValMin, ValMax);
  }
  // Passing false makes the y texts always give the y step.
  ValueStep(item, false, height, Settings.fontsize, yMinSet, yMaxSet, ValMin, ValMax, ValStep);
}

double NiceUnit(double f) {
  if (f == 0 || !std::isfinite(f)) return 0;
  double p = std::pow(10.0, std::floor(std::log10(std::fabs(f))));
  if (std::fabs(f) >= 5 * p)
    p *= 5;
  else if (std::fabs(f) >= 2 * p)
    p *= 2;
  return p;
}

// Rounds v to the nearest multiple of that unit, halves up. With v = 430 and f = 370 the unit is
// 200, and floor(2.15 + 0.5) * 200 = 400.
double RoundToNiceUnit(double v, double f) {
  const double p = NiceUnit(f);
  if (p == 0) return v;
  return std::floor(v / p + 0.5) * p;
}
