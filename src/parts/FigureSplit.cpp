/*
 * Cuts a picture's rows into bands for the worker pool, either from a work estimate per row or
 * evenly, with the band count drawn from one shared TFigureSplit. That TFigureSplit is a
 * function-local static, so every drawing and test sees the same settings.
 */
#include "parts/FigureSplit.h"

#include <algorithm>
#include <cmath>

namespace {

// One band per LeastBandWork of total work, rounded down and kept within [1, MostBands]. For
// example, a total of 150000 with 60000 gives 2, and a total of zero, negative or NaN gives 1.
int BandCount(double total) {
  const TFigureSplit& split = FigureSplit();
  const double most = std::max(split.MostBands, 1);
  if (!(total > 0)) return 1;
  const double least = static_cast<double>(std::max<std::int64_t>(split.LeastBandWork, 1));
  return static_cast<int>(std::clamp(std::floor(total / least), 1.0, most));
}

}  // namespace

TFigureSplit& FigureSplit() {
  static TFigureSplit split;
  return split;
}

std::vector<TRowBand> SplitRowsByWork(std::int64_t top, std::int64_t bottom, const std::vector<double>& work) {
  if (bottom <= top) return {};
  double total = 0;
  for (const double w : work) total += std::max(w, 0.0);
  const int count = BandCount(total);
  std::vector<TRowBand> bands;
  std::int64_t from = top;
  double done = 0;
  // A band ends once the work up to it reaches the next share; a row heavy
  // enough to pass several shares ends one band only.
  int shares = 1;
  auto share = [&] { return total * shares / count; };
  const auto rows = static_cast<std::int64_t>(work.size());
  // The loop stops once shares reaches count, so the last band is added after it and runs on to
  // bottom, even past the rows that work covers.
  for (std::int64_t i = 0; i < rows && top + i < bottom && shares < count; ++i) {
    done += std::max(work[static_cast<std::size_t>(i)], 0.0);
    if (done < share()) continue;
    bands.push_back({from, top + i + 1});
    from = top + i + 1;
    while (shares < count && done >= share()) ++shares;
  }
  if (from < bottom) bands.push_back({from, bottom});
  return bands;
}

std::vector<TRowBand> SplitRowsEvenly(std::int64_t top, std::int64_t bottom, double rowWork) {
  if (bottom <= top) return {};
  const std::int64_t rows = bottom - top;
  // Capping at rows keeps every band at least one row. The integer splits give neighbouring bands
  // that differ by at most a row: 10 rows in 3 make [0,3), [3,6) and [6,10).
  const std::int64_t count = std::min<std::int64_t>(BandCount(static_cast<double>(rows) * rowWork), rows);
  std::vector<TRowBand> bands;
  for (std::int64_t i = 0; i < count; ++i) bands.push_back({top + rows * i / count, top + rows * (i + 1) / count});
  return bands;
}
