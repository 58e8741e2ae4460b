/*
 * Picks a capture format from a camera's reported capabilities. SurveyCapabilities clamps the
 * wanted size into each capability's range and marks unusable entries. It then chooses the usable
 * entry nearest the wanted size by summed width and height distance. ChooseCapture picks among
 * usable entries again with CaptureCost, which also charges for a different aspect ratio. Both
 * prefer a 24-bit entry of exactly the same size.
 */
#include "media/camera/CameraChoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Only an entry cheaper than this starting cost can be chosen. When none is, Chosen or Index stays
// as first built.
constexpr long long kNoCost = 10000000;
// The largest frame the server maps: 0x10000000 bytes.
constexpr long long kLargestFrame = 0x10000000;

}  // namespace

TCaptureSurvey SurveyCapabilities(const std::vector<TCameraCapability>& capabilities, int width, int height) {
  TCaptureSurvey survey;
  survey.Width = width;
  survey.Height = height;
  long long best = kNoCost;
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    const TCameraCapability& c = capabilities[i];
    if (!c.VideoInfo) {
      survey.Entries.push_back({});
      continue;
    }
    // Min and max let reversed ranges still clamp. For example, a wanted width of 1920 with a
    // range of 640..1280 gives 1280.
    int w = std::clamp(width, std::min(c.MinWidth, c.MaxWidth), std::max(c.MinWidth, c.MaxWidth));
    int h = std::clamp(height, std::min(c.MinHeight, c.MaxHeight), std::max(c.MinHeight, c.MaxHeight));
    // The largest sizes include entries that are then found unusable.
    survey.MaxWidth = std::max(survey.MaxWidth, w);
    survey.MaxHeight = std::max(survey.MaxHeight, h);
    // Unusable entries are those with other than 16 or 24 bits, with a clamped size of zero or
    // below, or whose frame at three bytes per pixel exceeds the server's limit. This check uses
    // three bytes even for 16-bit entries.
    if ((c.Bits != 24 && c.Bits != 16) || w <= 0 || h <= 0 || static_cast<long long>(w) * h * 3 > kLargestFrame)
      w = h = kUnusableSize;
    survey.Entries.push_back({w, h, c.Bits});
    if (w == kUnusableSize) continue;
    const long long distance = std::llabs(static_cast<long long>(width) - w) + std::llabs(static_cast<long long>(height) - h);
    if (distance < best) {
      best = distance;
      survey.Chosen = static_cast<int>(i);
      survey.Width = w;
      survey.Height = h;
    }
  }
  if (survey.Chosen >= 0)
    survey.Chosen = PreferTwentyFourBits(survey.Entries, survey.Chosen, survey.Width, survey.Height);
  return survey;
}

// Returns the first usable 24-bit entry, in index order, of exactly the given size. When there is
// none, the index is returned unchanged.
int PreferTwentyFourBits(const std::vector<TCaptureEntry>& entries, int index, int width, int height) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].Usable() && entries[i].Width == width && entries[i].Height == height && entries[i].Bits == 24)
      return static_cast<int>(i);
  return index;
}

long long CaptureCost(int wantedWidth, int wantedHeight, int width, int height) {
  long long cost = std::llabs(static_cast<long long>(wantedWidth) - width) +
                   std::llabs(static_cast<long long>(wantedHeight) - height);
  if (wantedHeight != 0 && width != 0 && height != 0) {
    const double ratio = (static_cast<double>(wantedWidth) / wantedHeight) / (static_cast<double>(width) / height);
    const double weight = 5.0 * (static_cast<double>(wantedWidth) + wantedHeight);
    // A ratio off by more than 1% adds a penalty. For example, 640x480 wanted from 640x360 gives
    // distance 120, ratio 0.75 and weight 5600, so the cost is trunc(5600*0.25+120) = 1520.
    if (ratio < 0.99) cost = static_cast<long long>(std::trunc(weight * (1 - ratio) + static_cast<double>(cost)));
    else if (ratio > 1.01) cost = static_cast<long long>(std::trunc(weight * (ratio - 1) + static_cast<double>(cost)));
  }
  return cost;
}

TCaptureChoice ChooseCapture(const std::vector<TCaptureEntry>& entries, int wantedWidth, int wantedHeight) {
  TCaptureChoice choice;
  long long best = kNoCost;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TCaptureEntry& e = entries[i];
    // Entries the survey marked unusable never compete: their size is no
    // size at all.
    if (!e.Usable()) continue;
    // Each usable entry's cost is compared, and the first entry reaching the lowest cost wins a
    // tie.
    const long long cost = CaptureCost(wantedWidth, wantedHeight, e.Width, e.Height);
    if (cost < best) {
      best = cost;
      choice = {static_cast<int>(i), e.Width, e.Height};
    }
  }
  if (choice.Index >= 0) choice.Index = PreferTwentyFourBits(entries, choice.Index, choice.Width, choice.Height);
  return choice;
}
