#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Scan-line fill of a width x height grid from (x, y). joins(x, y): the pixel
// belongs to the area and is not marked yet; seeds(x, y): a pixel of a
// neighbouring row from which the fill goes on; mark(x, y) makes joins false
// for that pixel. visitRun(y, left, right) sees each run once it is marked.
template <class Joins, class Seeds, class Mark, class Run>
std::int64_t ScanFill(std::int64_t width, std::int64_t height, std::int64_t x, std::int64_t y, Joins joins,
                      Seeds seeds, Mark mark, Run visitRun) {
  if (x < 0 || y < 0 || x >= width || y >= height || !joins(x, y)) return 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> pending;
  pending.emplace_back(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  std::int64_t count = 0;
  while (!pending.empty()) {
    const auto [sx, sy] = pending.back();
    pending.pop_back();
    if (!joins(sx, sy)) continue;
    std::int64_t left = sx, right = sx;
    while (left > 0 && joins(left - 1, sy)) --left;
    while (right < width - 1 && joins(right + 1, sy)) ++right;
    for (std::int64_t q = left; q <= right; ++q) mark(q, sy);
    count += right - left + 1;
    visitRun(sy, left, right);
    for (const std::int64_t ny : {std::int64_t{sy} - 1, std::int64_t{sy} + 1}) {
      if (ny < 0 || ny >= height) continue;
      bool inRun = false;
      for (std::int64_t q = left; q <= right; ++q) {
        const bool seed = seeds(q, ny);
        if (seed && !inRun) pending.emplace_back(static_cast<std::int32_t>(q), static_cast<std::int32_t>(ny));
        inRun = seed;
      }
    }
  }
  return count;
}
