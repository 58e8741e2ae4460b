// The board's default camera words and how they size a new camera part.

#include "media/camera/CameraSettings.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/Obj.h"
#include "storage/FileM.h"

namespace {

TEST(CameraSettings, MatchingTheScreenKeepsTheLargerSide) {
  struct TCase {
    int boardW, boardH, capW, capH, wantW, wantH;
  };
  const TCase cases[] = {
      {1024, 768, 1280, 720, 960, 720},
      {1024, 768, 640, 480, 640, 480},
      {1920, 1080, 640, 480, 640, 360},
      {1920, 1080, 1280, 720, 1280, 720},
      // A board of no size leaves the sizes alone.
      {0, 768, 640, 480, 640, 480},
  };
  for (const TCase& c : cases) {
    int w = c.capW, h = c.capH;
    double dw = 640, dh = 480;
    MatchScreen(c.boardW, c.boardH, w, h, dw, dh);
    EXPECT_EQ(w, c.wantW) << c.boardW << "x" << c.boardH << " " << c.capW << "x" << c.capH;
    EXPECT_EQ(h, c.wantH) << c.boardW << "x" << c.boardH << " " << c.capW << "x" << c.capH;
  }
}

TEST(CameraSettings, DefaultWordsReadAsTheStandardSettings) {
  TCameraChoices c = ChoicesFromDefaults({0, 0, 0, 0});
  EXPECT_EQ(c.CaptureItem, 5);
  EXPECT_EQ(c.DisplayItem, 2);
  EXPECT_EQ(c.RecordingItem, 1);
  EXPECT_EQ(c.Interval, "0.2");
  EXPECT_EQ(c.Colour, 0xFFFFFFu);
  EXPECT_TRUE(c.MatchScreen);
  // Flags with mirroring and no matching, interval 1.5 s, camera 2 with
  // recording item 3, black as the transparent colour.
  c = ChoicesFromDefaults({static_cast<std::int32_t>(0x80000000u | 0x1C00000 | 0x100000 | 12 << 8 | 6), 150,
                           2 | 4 << 16, 0x1000000});
  EXPECT_EQ(c.CaptureItem, 12);
  EXPECT_EQ(c.DisplayItem, 6);
  EXPECT_TRUE(c.Transparent);
  EXPECT_TRUE(c.MirrorLeftRight);
  EXPECT_TRUE(c.MirrorTopBottom);
  EXPECT_FALSE(c.MatchScreen);
  EXPECT_EQ(c.Interval, "1.5");
  EXPECT_EQ(c.Camera, 2);
  EXPECT_EQ(c.RecordingItem, 3);
  EXPECT_EQ(c.Colour, 0u);
  // Items out of their lists fall back.
  c = ChoicesFromDefaults({static_cast<std::int32_t>(0xFF1F), 0, 99 << 16, 0});
  EXPECT_EQ(c.CaptureItem, 5);
  EXPECT_EQ(c.DisplayItem, 2);
  EXPECT_EQ(c.RecordingItem, 1);
}

TEST(CameraSettings, DefaultsSizeANewCameraPart) {
  TFileM files{64};
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  root->Width = 1024, root->Height = 768;
  TObj* part = new TObj(root.get(), "cam", kKindExe, 0);
  ApplyCameraChoices(*part, ChoicesFromDefaults({0, 0, 0, 0}), 1024, 768);
  // Capture item 5 (1280 x 960) already has the board's 4:3; shown 640 x 480.
  EXPECT_EQ(part->Width, 1280);
  EXPECT_EQ(part->Height, 960);
  EXPECT_DOUBLE_EQ(part->ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(part->ScaleY, 0.5);
  EXPECT_EQ(part->Text, "0.2,320x240,ReqSize=1280,960,TrColor=33554431");
  EXPECT_EQ(part->Tag16, 0);
}

}  // namespace
