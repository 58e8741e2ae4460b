/*
 * Cuts a movie export's page times into per-file segments (length, whole frames, 44100 Hz samples)
 * and works out the picture size of a choice in the AVI dialog's size list.
 */
#include "media/export/AviPlan.h"

#include <algorithm>
#include <cstdlib>

namespace {

TAviSegment SegmentOf(std::int64_t milliseconds, int fps) {
  TAviSegment segment;
  segment.Milliseconds = milliseconds;
  // Frames are truncated and samples follow whole frames, so the sound ends with the last picture:
  // 1500 ms at 10 fps gives 15 frames and 15 * 44100 / 10 = 66150 samples.
  segment.Frames = milliseconds * fps / 1000;
  segment.Samples = static_cast<std::int64_t>(static_cast<double>(segment.Frames) * 44100.0 / fps);
  return segment;
}

}  // namespace

std::vector<TAviSegment> PlanAviSegments(const std::vector<std::int32_t>& pageTimes, int framesPerSecond, bool split,
                                         std::int64_t minimum, std::int64_t maximum) {
  // At least 1 fps and a maximum of at least 1 keep the divisions defined and the cutting loop
  // finite.
  const int fps = std::max(framesPerSecond, 1);
  maximum = std::max<std::int64_t>(maximum, 1);
  std::vector<TAviSegment> plan;
  std::int64_t a = 0;
  for (const std::int32_t time : pageTimes) {
    // A negative page time counts as 0.
    a += std::max<std::int32_t>(time, 0);
    if (!split) continue;
    if (a > maximum) {
      // With maximum 1000 and 2500 ms gathered, two 1000 ms files are cut and 500 ms carries into
      // the next page.
      while (a > maximum) {
        plan.push_back(SegmentOf(maximum, fps));
        a -= maximum;
      }
    } else if (a > minimum) {
      plan.push_back(SegmentOf(a, fps));
      a = 0;
    }
  }
  if (a > 0) plan.push_back(SegmentOf(a, fps));
  // An empty or all-zero list still yields one file of 1 ms.
  if (plan.empty()) plan.push_back(SegmentOf(1, fps));
  return plan;
}

TMovieSize AviListSize(int item, const std::string& text, std::int32_t width, std::int32_t height) {
  switch (item) {
    case 0: return {width, height};
    case 1: return {width / 2, height / 2};
    case 2: return {width / 4, height / 4};
    default: break;
  }
  const std::size_t x = text.find('x');
  // Without an 'x' in the text, or for an empty subject, the subject's own size is kept.
  if (x == std::string::npos || width <= 0 || height <= 0) return {width, height};
  const double boundW = std::strtod(text.c_str(), nullptr);
  const double boundH = std::strtod(text.c_str() + x + 1, nullptr);
  // The smaller ratio fits both bounds: 800 x 600 into "400x400" gives min(0.5, 0.667) = 0.5, so
  // 400 x 300.
  const double s = std::min(boundW / width, boundH / height);
  return {static_cast<std::int32_t>(width * s + 0.5), static_cast<std::int32_t>(height * s + 0.5)};
}
