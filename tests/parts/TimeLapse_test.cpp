// A camera part's time-lapse recording with a clock the test moves: the
// frame size and interval its text gives, the frames it takes, the label,
// the strip of buttons and what pressing them does.

#include "parts/TimeLapse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/NoPartTreeHosts.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "parts/CameraPartEvents.h"
#include "parts/ExeObjData.h"
#include "parts/OnePartBoard.h"
#include "storage/FileM.h"
#include "storage/ImgStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

class FakeEngine : public TTimeLapseHost {
 public:
  void PostFinishRecording(TObj* part) override { Posted.push_back(part); }
  bool RenderingOffScreen() const override { return OffScreen; }
  std::int64_t Clock() const override { return Now; }

  std::vector<TObj*> Posted;
  bool OffScreen = false;
  std::int64_t Now = 0;
};

class ShowingBoard : public TNoBoard {
 public:
  TObj* ShownBoard() const override { return Shown; }
  TObj* Shown = nullptr;
};

TEST(TimeLapseText, IntervalAndFrameSizeAreKeptWithinTheirBounds) {
  struct Case {
    std::string text;
    std::int32_t partWidth, partHeight;
    double interval;
    std::int32_t width, height;
  };
  const Case cases[] = {
      {"0.001,100x50", 640, 480, 0.01, 160, 120},
      {"2,1000x1000", 320, 240, 2, 320, 240},
      {"0.5,320x240", 640, 480, 0.5, 320, 240},
      {"1e-1,200x", 640, 480, 0.1, 200, 120},
      {"", 640, 480, 0.01, 160, 120},
      {"-3,abc", 100, 80, 0.01, 100, 80},  // never above the part's own size
      {"1,99999999999999999999x1e300", 640, 480, 1, 640, 480},
  };
  for (const Case& c : cases) {
    const TTimeLapseSettings s = ReadTimeLapseText(c.text, c.partWidth, c.partHeight);
    EXPECT_DOUBLE_EQ(s.Interval, c.interval) << c.text;
    EXPECT_EQ(s.Width, c.width) << c.text;
    EXPECT_EQ(s.Height, c.height) << c.text;
  }
}

TEST(TimeLapseText, LabelShowsMoreDecimalsForLongerIntervals) {
  EXPECT_EQ(RecordingLabel(1.25, 0.5, 3), "録画1.2");
  EXPECT_EQ(RecordingLabel(1.25, 50, 3), "録画1.25");
  EXPECT_EQ(RecordingLabel(1.25, 500, 3), "録画1.250");
  EXPECT_EQ(RecordingLabel(1.25, 5000, 3), "録画1.2500");
  EXPECT_EQ(RecordingLabel(1.25, 50000, 3), "録画1.25000");
  EXPECT_EQ(RecordingLabel(1.25, 0.5, 1000), "録画終了 1000");
}

class TimeLapseRecording : public ::testing::Test, protected TOnePartBoard<TExeObjData> {
 protected:
  void SetUp() override {
    previous = SetTimeLapseHost(&engine);
    MakePart("cam", kKindExe);
    root->Width = 1024, root->Height = 768;
    data->DeviceMode = static_cast<std::int32_t>(TExeDeviceMode::Camera);
    data->DisplayMode = 1;
  }
  void TearDown() override {
    SetTimeLapseHost(previous);
    SetBoardHost(nullptr);
  }

  void Size(std::int32_t w, std::int32_t h) {
    part->Width = w, part->Height = h;
    data->EditPicture = std::make_unique<TImg>(TRect{0, 0, w, h}, 0xFF336699u);
  }

  // Paints the part with its box's top-left at the target's (0, 0).
  TImg Paint() {
    TImg target(TRect{0, 0, part->Width, part->Height});
    TPartTransform shift;
    shift.ic = -part->Width / 2, shift.if_ = -part->Height / 2;
    shift.fc = part->Width / 2, shift.ff = part->Height / 2;
    data->Paint(target, target.Bounds, shift, 255);
    return target;
  }

  bool HasFrame(int k) const { return file->Exists("r/cam!rec" + std::to_string(k)); }

  FakeEngine engine;
  TTimeLapseHost* previous = nullptr;
};

TEST_F(TimeLapseRecording, FramesFollowTheIntervalAtTheFrameSize) {
  struct Case {
    std::string text;
    std::int32_t w, h;
    std::int64_t steps;  // clock steps between frames
    std::int32_t frameWidth, frameHeight;
  };
  for (const Case& c : {Case{"0.001,100x50", 640, 480, 1, 160, 120}, Case{"2,1000x1000", 320, 240, 200, 320, 240}}) {
    SCOPED_TRACE(c.text);
    part->Text = c.text;
    Size(c.w, c.h);
    engine.Now = 1000;
    data->StartRecording();
    Paint();  // the first frame at the start itself
    ASSERT_TRUE(data->Recording);
    EXPECT_EQ(data->Recording->FrameCount(), 1);
    if (c.steps > 1) {
      engine.Now = 1000 + c.steps - 1;
      Paint();
      EXPECT_EQ(data->Recording->FrameCount(), 1);
    }
    // A late paint takes one frame and the tick moves to the next whole
    // interval after it.
    engine.Now = 1000 + c.steps + c.steps / 2;
    Paint();
    EXPECT_EQ(data->Recording->FrameCount(), 2);
    EXPECT_EQ(data->Recording->NextTick, 1000 + 2 * c.steps);
    EXPECT_EQ(data->Recording->Sizes[1], c.frameHeight * 65536 + c.frameWidth);
    TVFile stream(file, "r/cam!rec1");
    TImg frame(c.frameWidth, c.frameHeight);
    LoadCompressed(frame, &stream);
    EXPECT_EQ(frame.Pixels[0] & 0xFFFFFF, 0x336699u);
    data->Recording.reset();
  }
}

TEST_F(TimeLapseRecording, StopsTakingFramesAtTheThousandth) {
  part->Text = "0.01,160x120";
  Size(160, 120);
  data->StartRecording();
  for (int k = 0; k < kMaxRecordedFrames + 5; ++k, ++engine.Now) data->Recording->Step(engine.Now, *data->EditPicture, *file, "r/cam");
  EXPECT_EQ(data->Recording->FrameCount(), kMaxRecordedFrames);
  EXPECT_TRUE(HasFrame(kMaxRecordedFrames - 1));
  EXPECT_FALSE(HasFrame(kMaxRecordedFrames));
  EXPECT_EQ(data->Recording->Label(engine.Now), "録画終了 1000");
}

TEST_F(TimeLapseRecording, StripIsNeverStoredAndOffScreenNotDrawn) {
  ShowingBoard board;
  board.Shown = root.get();
  SetBoardHost(&board);
  part->Text = "1,160x120";
  Size(400, 300);
  data->StartRecording();
  const TImg shown = Paint();
  EXPECT_GT(data->StripWidth, 0);
  EXPECT_EQ(data->StripHeight, 64);
  // The picture under the strip is back as it was; the painted corner is not.
  for (int i = 0; i < 400 * 300; ++i) ASSERT_EQ(data->EditPicture->Pixels[i], 0xFF336699u) << i;
  EXPECT_NE(shown.Pixels[299 * 400 + 10], 0xFF336699u);
  // The frame taken during the paint holds no strip either.
  TVFile stream(file, "r/cam!rec0");
  TImg frame(160, 120);
  LoadCompressed(frame, &stream);
  EXPECT_EQ(frame.Pixels[119 * 160 + 2] & 0xFFFFFF, 0x336699u);

  engine.OffScreen = true;
  const TImg offScreen = Paint();
  EXPECT_EQ(offScreen.Pixels[299 * 400 + 10], 0xFF336699u);
}

TEST_F(TimeLapseRecording, StripHasItsOwnSizeAtAnyScale) {
  const std::unique_ptr<TImg> strip = MakeButtonStrip(TStripKind::Live, 0.5, 0.5, 400, "");
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->Width, 256);
  EXPECT_EQ(strip->Height, 128);
  EXPECT_FALSE(MakeButtonStrip(TStripKind::None, 1, 1, 400, ""));
}

TEST(TimeLapseStrip, ButtonUnderThePointer) {
  // A 200 x 100 part with a 128 x 64 strip: the band is the bottom 64 rows.
  struct Case {
    int x, y, button;
  };
  for (const Case c : {Case{-90, 40, 0}, Case{-37, -13, 0}, Case{-36, 0, 1}, Case{27, 49, 1}, Case{28, 0, 2},
                       Case{99, 49, 2}, Case{0, -15, -1}, Case{0, 50, -1}, Case{100, 0, -1}})
    EXPECT_EQ(StripButtonAt(c.x, c.y, 200, 100, 128, 64), c.button) << c.x << "," << c.y;
}

TEST_F(TimeLapseRecording, PressingTheStrip) {
  Size(200, 100);
  // No strip drawn: a camera part takes the release and nothing is pressed.
  EXPECT_TRUE(data->ReleaseOverButtons(0, 0, true));
  EXPECT_FALSE(data->Recording);

  part->InsertPage(1, "", -1);
  part->SetPagePosition(1);
  ASSERT_EQ(part->CurPage, 1);
  data->StripWidth = 128, data->StripHeight = 64;
  EXPECT_FALSE(data->ReleaseOverButtons(0, -20, true));  // above the band
  EXPECT_TRUE(data->ReleaseOverButtons(50, 40, true));   // right of the strip: nothing
  EXPECT_FALSE(data->Recording);
  EXPECT_TRUE(data->ReleaseOverButtons(-90, 40, false));  // only asked
  EXPECT_FALSE(data->Recording);
  EXPECT_TRUE(data->ReleaseOverButtons(-90, 40, true));  // button 0 on the live page records
  ASSERT_TRUE(data->Recording);
  // Without a frame the recording cannot end; with one, any button ends it.
  EXPECT_TRUE(data->ReleaseOverButtons(50, 40, true));
  EXPECT_TRUE(engine.Posted.empty());
  Paint();
  EXPECT_EQ(data->Recording->FrameCount(), 1);
  // Off the shown board no strip was drawn: the release presses nothing.
  EXPECT_TRUE(data->ReleaseOverButtons(50, 40, true));
  EXPECT_TRUE(engine.Posted.empty());
  data->StripWidth = 128, data->StripHeight = 64;
  EXPECT_TRUE(data->ReleaseOverButtons(50, 40, true));
  EXPECT_EQ(engine.Posted, std::vector<TObj*>{part});
}

TEST_F(TimeLapseRecording, OnePagePartRecordsAtPositionPointTwo) {
  Size(200, 100);
  part->Text = "0.5,160x120";
  part->SetPagePosition(0.2);
  data->Run();
  ASSERT_TRUE(data->Recording);
  Paint();
  part->SetPagePosition(0.7);
  data->Run();
  EXPECT_EQ(engine.Posted, std::vector<TObj*>{part});
}

// Records the camera events reported while it is registered.
class CameraEvents : public TCameraPartListener {
 public:
  CameraEvents() { previous = SetCameraPartListener(this); }
  ~CameraEvents() { SetCameraPartListener(previous); }
  void HandleCameraPartEvent(TCameraPartEvent event, TExeObjData&) override { Events.push_back(event); }
  std::vector<TCameraPartEvent> Events;
  TCameraPartListener* previous = nullptr;
};

TEST_F(TimeLapseRecording, HidingEndsTheRecordingAndLetsTheCameraGo) {
  Size(200, 100);
  part->InsertPage(1, "", -1);
  part->SetPagePosition(1);
  data->StartRecording();
  Paint();
  ASSERT_EQ(data->Recording->FrameCount(), 1);
  CameraEvents events;
  data->ReleaseCamera();
  EXPECT_EQ(part->CurPage, 0);
  EXPECT_EQ(engine.Posted, std::vector<TObj*>{part}) << "the frames become an image part";
  EXPECT_EQ(events.Events, std::vector<TCameraPartEvent>{TCameraPartEvent::Released});
}

}  // namespace
