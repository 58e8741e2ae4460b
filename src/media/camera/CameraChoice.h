#pragma once

#include <vector>

#include "platform/CameraDevice.h"

// How the camera server picks a capture format among a device's
// capabilities.

// One entry of the server's capability list. Width 0: not a video format;
// width -10000: a format the server cannot convert (neither 16 nor 24 bits,
// or too large), which never competes.
struct TCaptureEntry {
  int Width = 0;
  int Height = 0;
  int Bits = 0;
  bool Usable() const { return Width > 0 && Height > 0; }
};

constexpr int kUnusableSize = -10000;

// The first open: every capability becomes an entry (the asked size held
// within its range), the largest width and height of the video formats are
// the survey's maxima, and the entry nearest to the asked size (the sum of
// the differences, the first of equals) is chosen, then replaced by the
// first 24-bit entry of the same size. Index -1 when no entry is usable.
struct TCaptureSurvey {
  std::vector<TCaptureEntry> Entries;
  int Chosen = -1;
  int Width = 0;
  int Height = 0;
  int MaxWidth = 0;
  int MaxHeight = 0;
};
TCaptureSurvey SurveyCapabilities(const std::vector<TCameraCapability>& capabilities, int width, int height);

// The first 24-bit usable entry of exactly that size, else index.
int PreferTwentyFourBits(const std::vector<TCaptureEntry>& entries, int index, int width, int height);

// A later choice for the wanted size: the cost of an entry is the sum of the
// differences plus 5 x (wanted width + height) x how far the aspect ratios
// differ beyond 1 %; the first of equal costs wins, then the 24-bit entry of
// its size. Without a usable entry below the fall-back's cost the choice is
// no index at 320 x 120.
struct TCaptureChoice {
  int Index = -1;
  int Width = 320;
  int Height = 120;
};
long long CaptureCost(int wantedWidth, int wantedHeight, int width, int height);
TCaptureChoice ChooseCapture(const std::vector<TCaptureEntry>& entries, int wantedWidth, int wantedHeight);
