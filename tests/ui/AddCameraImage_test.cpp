// The camera still dialog: fitting the frame, a drag against a click, the
// countdown, mirroring as previewed, cutting a selection to the frame, and
// the still offered for inserting from the tool button.

#include "ui/camera/AddCameraImageF.h"

#include <gtest/gtest.h>

#include "board/EngineFixture.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "platform/ModalResult.h"
#include "storage/ImgRawStream.h"
#include "ui/camera/StillCameraLink.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

// Flags word bits of the board's camera defaults.
constexpr std::int32_t kStoredFlags = static_cast<std::int32_t>(0x80000000u) | 1282;
constexpr std::int32_t kMirrorLeftRightFlag = 0x400000;

// A camera whose frame column x has blue x, green = row (counted from the
// top) and red 7.
class TFakeLink final : public TStillCameraLink {
 public:
  std::vector<std::string> DeviceNames() override { return names; }
  void Connect(TObj* part) override { connected.push_back(part ? part->Tag16 & 0xFF : -1); }
  void Disconnect(TObj*) override { ++disconnects; }
  bool Frame(const TObj*, const std::uint8_t*& pixels, int& width, int& height) override {
    if (frame.empty()) return false;
    pixels = frame.data();
    width = frameWidth;
    height = frameHeight;
    return true;
  }
  void SetFrame(int width, int height) {
    frameWidth = width;
    frameHeight = height;
    frame.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int row = 0; row < height; ++row) {
      const int fromTop = height - 1 - row;  // rows are stored bottom-up
      for (int x = 0; x < width; ++x) {
        std::uint8_t* p = &frame[(static_cast<std::size_t>(row) * width + x) * 3];
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(fromTop);
        p[2] = 7;
      }
    }
  }
  static std::uint32_t Expected(int col, int rowFromTop) {
    return 0xFF000000u | 7u << 16 | static_cast<std::uint32_t>(rowFromTop & 0xFF) << 8 |
           static_cast<std::uint32_t>(col & 0xFF);
  }

  std::vector<std::string> names{"カメラ"};
  std::vector<std::uint8_t> frame;
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<int> connected;
  int disconnects = 0;
};

class StillDialog : public EngineTest {
 protected:
  // Shown over an area of 200 x 100 above the button row, the frame taken.
  void ShowWithFrame(int width, int height, std::int32_t flags = kStoredFlags) {
    link.SetFrame(width, height);
    form.Resize(200, 100 + TAddCameraImageF::kPanelHeight);
    form.FormShow({flags, 0, 0, 0});
    form.Tick();
  }
  void Drag(int x0, int y0, int x1, int y1) {
    form.MouseDown(x0, y0);
    form.MouseMove(x1, y1);
    form.MouseUp();
  }
  static std::uint32_t Pixel(TObj* part, int x, int y) {
    TImg picture(part->Width, part->Height);
    TImageObjData* data = part->GetTypeData<TImageObjData>();
    if (TVFile* frame = data ? data->GetFramePixels(0, false) : nullptr)
      ReadRawArea(picture, frame, picture.Bounds);
    return GetImagePixel(picture, picture.Bounds.left + x, picture.Bounds.top + y);
  }

  TFakeLink link;
  TAddCameraImageF form{link};
};

TEST_F(StillDialog, AFrameIsFittedIntoTheAreaAboveTheButtonsAndCentred) {
  struct Case {
    int frameW, frameH, areaW, areaH;
    TRect bounds;
  };
  for (const Case& c : {Case{640, 480, 800, 500, {66, 0, 733, 500}}, Case{640, 480, 640, 480, {0, 0, 640, 480}},
                        Case{1280, 720, 640, 480, {0, 60, 640, 420}}}) {
    link.SetFrame(c.frameW, c.frameH);
    form.Resize(c.areaW, c.areaH + TAddCameraImageF::kPanelHeight);
    form.FormShow({kStoredFlags, 0, 0, 0});
    form.Tick();
    EXPECT_EQ(form.ImageBounds, c.bounds) << c.frameW << "x" << c.frameH << " in " << c.areaW << "x" << c.areaH;
    EXPECT_EQ(form.Preview.size(), static_cast<std::size_t>(c.bounds.Width()) * c.bounds.Height());
    // Without a selection the frames follow the picture.
    EXPECT_EQ(form.InnerFrame, c.bounds);
  }
}

TEST_F(StillDialog, NineteenPixelsAreAClickAndTwentyStartASelection) {
  ShowWithFrame(200, 100);
  Drag(50, 50, 69, 50);
  EXPECT_FALSE(form.OkBtnVisible);
  EXPECT_EQ(form.Selection.left, form.Selection.right);
  Drag(50, 50, 70, 50);
  EXPECT_TRUE(form.OkBtnVisible);
  EXPECT_EQ(form.Selection, (TRect{50, 50, 70, 50}));
  // A later click clears it again, and the frames go back to the picture.
  Drag(10, 10, 12, 12);
  EXPECT_FALSE(form.OkBtnVisible);
  EXPECT_EQ(form.Selection.left, form.Selection.right);
  EXPECT_EQ(form.InnerFrame, form.ImageBounds);
}

TEST_F(StillDialog, ADragIsHeldToThePictureAreaAndNormalised) {
  ShowWithFrame(200, 100);
  Drag(150, 80, -40, 400);
  EXPECT_EQ(form.Selection, (TRect{0, 80, 150, 100}));
  EXPECT_EQ(form.OuterFrame, (TRect{-1, 79, 151, 101}));
}

TEST_F(StillDialog, TheCountdownShowsTenthsAndStopsThePictureOnTheThirtiethTick) {
  ShowWithFrame(200, 100);
  form.StopBtnClick();
  EXPECT_EQ(form.StopCaption, "再開");
  form.StopAfter3SecBtnClick();
  EXPECT_FALSE(form.Stopped);
  EXPECT_EQ(form.StopCaption, "停止");
  form.Tick();
  EXPECT_EQ(form.StopLaterCaption, "2.9 秒後に停止");
  for (int i = 2; i < 30; ++i) form.Tick();
  EXPECT_EQ(form.StopLaterCaption, "0.1 秒後に停止");
  EXPECT_FALSE(form.Stopped);
  form.Tick();
  EXPECT_TRUE(form.Stopped);
  EXPECT_EQ(form.StopCaption, "再開");
  EXPECT_EQ(form.StopLaterCaption, "３秒後に停止");
  // A stopped picture keeps the frame it had.
  link.SetFrame(50, 50);
  form.Tick();
  EXPECT_EQ(form.FrameWidth, 200);
}

TEST_F(StillDialog, TheWholeFrameBecomesAnImagePartUpright) {
  ShowWithFrame(200, 100);
  ASSERT_TRUE(form.OKBtnClick());
  TObj* still = form.Still.get();
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->Kind, kKindImage);
  EXPECT_EQ(still->Width, 200);
  EXPECT_EQ(still->Height, 100);
  EXPECT_EQ(Pixel(still, 0, 0), TFakeLink::Expected(0, 0));
  EXPECT_EQ(Pixel(still, 199, 99), TFakeLink::Expected(199, 99));
  EXPECT_EQ(Pixel(still, 30, 70), TFakeLink::Expected(30, 70));
}

TEST_F(StillDialog, WithMirroringASelectionAtThePreviewsLeftEdgeTakesTheFramesRightEdge) {
  // A 200 x 100 frame in a 200 x 100 area: one preview pixel per frame pixel.
  ShowWithFrame(200, 100, kStoredFlags | kMirrorLeftRightFlag);
  EXPECT_EQ(form.Preview[0] & 0xFF, 199u);
  Drag(0, 20, 30, 60);
  ASSERT_TRUE(form.OKBtnClick());
  TObj* still = form.Still.get();
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->Width, 30);
  EXPECT_EQ(still->Height, 40);
  // Shown as previewed: its left column is the frame's last one.
  EXPECT_EQ(Pixel(still, 0, 0), TFakeLink::Expected(199, 20));
  EXPECT_EQ(Pixel(still, 29, 39), TFakeLink::Expected(170, 59));
}

TEST_F(StillDialog, ASelectionIsCutToTheFrameAndOneOutsideItTakesNothing) {
  // 100 x 100 in 200 x 100: the picture stands at 50..150.
  ShowWithFrame(100, 100);
  ASSERT_EQ(form.ImageBounds, (TRect{50, 0, 150, 100}));
  Drag(20, 10, 80, 40);
  ASSERT_TRUE(form.OKBtnClick());
  EXPECT_EQ(form.Still->Width, 30);
  EXPECT_EQ(Pixel(form.Still.get(), 0, 0), TFakeLink::Expected(0, 10));
  Drag(0, 10, 40, 40);
  EXPECT_FALSE(form.OKBtnClick());
  EXPECT_EQ(form.Still, nullptr);
}

TEST_F(StillDialog, WithoutAFrameThePictureIsOutOfSightAndOkTakesNothing) {
  form.FormShow({kStoredFlags, 0, 0, 0});
  form.Tick();
  EXPECT_GE(form.ImageBounds.left, 100000);
  EXPECT_FALSE(form.OKBtnClick());
}

TEST_F(StillDialog, WithoutADeviceNothingIsConnectedAndTheListSaysSo) {
  link.names.clear();
  form.FormShow({kStoredFlags, 0, 0, 0});
  EXPECT_EQ(form.Devices, std::vector<std::string>{"使用可能なｶﾒﾗが見つかりません"});
  EXPECT_FALSE(form.TimerOn);
  EXPECT_TRUE(link.connected.empty());
}

TEST_F(StillDialog, ChoosingAnotherCameraReconnectsThePreviewAndHidingLetsItGo) {
  link.names = {"a", "b"};
  form.FormShow({kStoredFlags, 0, 0, 0});
  EXPECT_EQ(form.Devices, (std::vector<std::string>{"0:a", "1:b"}));
  form.DeviceNoCBoxChange(1);
  form.DeviceNoCBoxChange(1);
  EXPECT_EQ(link.connected, (std::vector<int>{0, 1}));
  EXPECT_EQ(link.disconnects, 1);
  form.FormHide();
  EXPECT_EQ(link.disconnects, 2);
  EXPECT_TRUE(form.FrameCopy.empty());
}

// The tool button's still goes to the window's insert with the part.
class RecordingInsert final : public TStillInsertHost {
 public:
  void InsertStill(TObj* part) override { sizes.emplace_back(part->Width, part->Height); }
  std::vector<std::pair<int, int>> sizes;
};

TEST_F(StillDialog, TheToolButtonsStillIsOfferedForInserting) {
  Attached(400, 300);
  RecordingInsert insert;
  SetStillInsertHost(&insert);
  // The dialog of the process: without a camera client it has no frame, so
  // the answer gives it one as the timer would have.
  int shown = 0;
  desktop.AnswerPanel<TAddCameraImageF>([&](TAddCameraImageF& dialog) {
    ++shown;
    EXPECT_FALSE(dialog.OKBtnClick());
    dialog.FrameCopy.assign(4 * 2 * 3, 0x80);
    dialog.FrameWidth = 4;
    dialog.FrameHeight = 2;
    EXPECT_TRUE(dialog.OKBtnClick());
    return kModalOk;
  });
  TmBtnConfigF().RunButtonCommand(ToolButtonCode::NewCamera);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(insert.sizes, (std::vector<std::pair<int, int>>{{4, 2}}));
  // Hidden again, the dialog keeps no frame.
  EXPECT_TRUE(AddCameraImageF().FrameCopy.empty());
  SetStillInsertHost(nullptr);
}

}  // namespace
