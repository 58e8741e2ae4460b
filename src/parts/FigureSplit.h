#pragma once

#include <cstdint>
#include <vector>

#include "core/WorkerPool.h"

// How a figure's drawing is cut into bands of rows that the worker pool
// draws side by side. The rows of a figure's picture do not depend on each
// other: each pixel's value comes from that pixel's earlier writes alone,
// taken in the same order whatever the band. A band draws its rows exactly
// as the whole drawing would, so the split changes how long a drawing takes,
// never a pixel.
struct TFigureSplit {
  // At most this many bands to one drawing step; 1 draws on the calling
  // thread alone.
  int MostBands = 8;
  // Work (about a pixel visited each) below which a band costs more to hand
  // out than it saves.
  std::int64_t LeastBandWork = 60000;
};

// The split the drawing uses; tests change it.
TFigureSplit& FigureSplit();

// Rows [Top, Bottom) of a picture, in the picture's own row numbers.
struct TRowBand {
  std::int64_t Top = 0, Bottom = 0;
};

// Cuts the rows [top, bottom) into bands of about equal work, work[i] being
// the work of row top + i (at least 0); none when the rows are none. The
// count follows FigureSplit.
std::vector<TRowBand> SplitRowsByWork(std::int64_t top, std::int64_t bottom, const std::vector<double>& work);
// The same when every row costs about rowWork.
std::vector<TRowBand> SplitRowsEvenly(std::int64_t top, std::int64_t bottom, double rowWork);

// Runs draw(band) for each band, side by side on the worker pool when there
// are several.
template <class TDraw>
void DrawBands(const std::vector<TRowBand>& bands, TDraw&& draw) {
  if (bands.size() == 1) {
    draw(bands.front());
    return;
  }
  TWorkerPool::Shared().Run(static_cast<int>(bands.size()),
                            [&](int i) { draw(bands[static_cast<std::size_t>(i)]); });
}
