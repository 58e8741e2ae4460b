#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a movie export is cut into files and how big its pictures are.

// The longest movie written: ten hours.
constexpr std::int64_t kMaxMovieMs = 36'000'000;

struct TAviSegment {
  std::int64_t Milliseconds = 0;
  std::int64_t Frames = 0;
  std::int64_t Samples = 0;  // 44100 Hz samples of the file
};

// One file per entry. With splitting, pages accumulate until their time
// passes `maximum` (whole files of `maximum` are cut off, the rest carried)
// or `minimum` (the file ends at that page); without, one file of the total.
std::vector<TAviSegment> PlanAviSegments(const std::vector<std::int32_t>& pageTimes, int framesPerSecond, bool split,
                                         std::int64_t minimum, std::int64_t maximum);

struct TMovieSize {
  std::int32_t Width = 0, Height = 0;
  bool operator==(const TMovieSize&) const = default;
};

// The AVI dialog's size list: item 0 the subject's size, 1 half, 2 a
// quarter, any other a bound "WxH..." the subject is scaled into (up or
// down, keeping its proportions).
TMovieSize AviListSize(int item, const std::string& text, std::int32_t width, std::int32_t height);
