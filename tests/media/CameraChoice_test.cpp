// How the camera server picks its capture format.

#include "media/camera/CameraChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TCameraCapability Fixed(int w, int h, int bits) { return {true, w, h, w, h, bits}; }

TEST(CameraChoice, FirstOpenTakesTheNearestThenItsTwentyFourBitTwin) {
  // 640 x 480 at 16 bits is nearest first (distance 0, before its 24-bit
  // twin); the 24-bit entry of the same size then replaces it.
  const TCaptureSurvey survey =
      SurveyCapabilities({Fixed(320, 240, 24), Fixed(640, 480, 16), Fixed(640, 480, 24)}, 640, 480);
  EXPECT_EQ(survey.Chosen, 2);
  EXPECT_EQ(survey.Width, 640);
  EXPECT_EQ(survey.Height, 480);
  EXPECT_EQ(survey.MaxWidth, 640);
  EXPECT_EQ(survey.MaxHeight, 480);
}

TEST(CameraChoice, SurveyHoldsTheAskedSizeInEachRangeAndMarksUnusableEntries) {
  const std::vector<TCameraCapability> caps = {
      {false, 0, 0, 0, 0, 24},          // not a video format
      {true, 160, 120, 1920, 1080, 12},  // a depth the server does not convert
      {true, 100, 100, 800, 600, 24},    // a range: the asked size is held in it
  };
  const TCaptureSurvey survey = SurveyCapabilities(caps, 1000, 500);
  ASSERT_EQ(survey.Entries.size(), 3u);
  EXPECT_EQ(survey.Entries[0].Width, 0);
  EXPECT_EQ(survey.Entries[1].Width, kUnusableSize);
  EXPECT_EQ(survey.Entries[2].Width, 800);
  EXPECT_EQ(survey.Entries[2].Height, 500);
  EXPECT_EQ(survey.Chosen, 2);
  // The unusable entry still widens the shared memory, as every video
  // format counts for the maxima.
  EXPECT_EQ(survey.MaxWidth, 1000);
  EXPECT_EQ(survey.MaxHeight, 500);
}

TEST(CameraChoice, NoUsableFormatChoosesNothing) {
  const TCaptureSurvey survey = SurveyCapabilities({Fixed(640, 480, 12), {false, 0, 0, 0, 0, 24}}, 640, 480);
  EXPECT_EQ(survey.Chosen, -1);
  // A later choice never takes the -10000 entry either: the fall-back.
  const TCaptureChoice choice = ChooseCapture(survey.Entries, 640, 480);
  EXPECT_EQ(choice.Index, -1);
  EXPECT_EQ(choice.Width, 320);
  EXPECT_EQ(choice.Height, 120);
}

TEST(CameraChoice, CostWeighsTheAspectRatio) {
  struct TCase {
    int wantW, wantH, w, h;
    long long cost;
  };
  const TCase cases[] = {
      {1280, 720, 1280, 720, 0},
      // 480 + 120 + trunc(5 x 1400 x (1 - 0.75)).
      {800, 600, 1280, 720, 2350},
      {800, 600, 640, 480, 280},
      // Ratio 1.0 within 1 %: only the differences.
      {641, 480, 640, 480, 1},
      // Wanted 0 high: no ratio.
      {640, 0, 640, 480, 480},
      // (1280/720)/(640/480) = 1.333...: 5 x 2000 x 0.333... + 640 + 240.
      {1280, 720, 640, 480, 4213},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(CaptureCost(c.wantW, c.wantH, c.w, c.h), c.cost) << c.wantW << "x" << c.wantH << " on " << c.w << "x" << c.h;
}

TEST(CameraChoice, LaterChoicesPickTheCheapestFirstOfEquals) {
  const std::vector<TCaptureEntry> entries = {{640, 480, 24}, {1280, 720, 24}};
  TCaptureChoice choice = ChooseCapture(entries, 1280, 720);
  EXPECT_EQ(choice.Index, 1);
  choice = ChooseCapture(entries, 800, 600);
  EXPECT_EQ(choice.Index, 0);
  // Equal sizes: the 24-bit one wins over the earlier 16-bit one.
  const std::vector<TCaptureEntry> twins = {{640, 480, 16}, {kUnusableSize, kUnusableSize, 8}, {640, 480, 24}};
  choice = ChooseCapture(twins, 640, 480);
  EXPECT_EQ(choice.Index, 2);
  // Nothing cheaper than the fall-back's starting cost: 320 x 120 at no index.
  choice = ChooseCapture({{6000000, 6000000, 24}}, 10, 10);
  EXPECT_EQ(choice.Index, -1);
  EXPECT_EQ(choice.Width, 320);
  EXPECT_EQ(choice.Height, 120);
}

}  // namespace
