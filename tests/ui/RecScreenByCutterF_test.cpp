// The screen cutter: moving, sizing down to its minimum, and the take of
// what lies under it without the frame.

#include "ui/ShownBoardFixture.h"
#include "ui/capture/RecScreenByCutterF.h"

#include "board/NewPartForms.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "support/FakeCaptureWindows.h"
#include "ui/capture/RecScreenF.h"
#include "ui/panels/NewPartMakers.h"

namespace {

constexpr TDesktopRect kDesktop{0, 0, 1280, 800};

class Cutter : public ShownBoardTest {
 protected:
  // Each screen pixel holds x << 12 | y, so a captured pixel shows exactly which desktop point it
  // came from.
  Cutter() : ShownBoardTest(640, 480), windows(kDesktop) {
    desktop.screen = std::make_unique<TImg>(kDesktop.Width(), kDesktop.Height());
    for (int y = 0; y < kDesktop.Height(); ++y)
      for (int x = 0; x < kDesktop.Width(); ++x)
        desktop.screen->Pixels[y * kDesktop.Width() + x] = (std::uint32_t(x) << 12) | std::uint32_t(y);
  }

  TFakeCaptureWindows windows;
};

TEST_F(Cutter, StartsCentredAndMovesWithThePointer) {
  TRecScreenByCutterF cutter;
  // A 320 by 240 cutter centred on 1280 by 800 starts at 480, 280. While it exists, one hiding
  // level is held.
  EXPECT_EQ(cutter.Bounds, (TDesktopRect{480, 280, 800, 520}));
  EXPECT_EQ(windows.hiddenDepth, 1);
  cutter.FormMouseDown(500, 300);
  // The pointer moves by -50, +30 between down and up. The move after mouse up is ignored.
  cutter.FormMouseMove(450, 330);
  cutter.FormMouseUp();
  cutter.FormMouseMove(900, 900);
  EXPECT_EQ(cutter.Bounds, (TDesktopRect{430, 310, 750, 550}));
}

TEST_F(Cutter, EachHandleMovesItsEdgesAndNeverBelowTheMinimum) {
  struct TCase {
    const char* name;
    TCutterHandle handle;
    int dx, dy;
    TDesktopRect bounds;
  };
  // The shrink cases show the minimum size is 100 by 50. For example, a left edge at 480 + 300 =
  // 780 stops at 800 - 100 = 700, and a bottom edge at 520 - 500 stops at 280 + 50 = 330.
  for (const TCase& c : {
           TCase{"bottom right grows", TCutterHandle::RightBottom, 30, 20, {480, 280, 830, 540}},
           TCase{"top left grows", TCutterHandle::LeftTop, -30, -20, {450, 260, 800, 520}},
           TCase{"bottom left shrinks past the minimum", TCutterHandle::LeftBottom, 300, -500, {700, 280, 800, 330}},
           TCase{"top right shrinks past the minimum", TCutterHandle::RightTop, -1000, 1000, {480, 470, 580, 520}},
       }) {
    SCOPED_TRACE(c.name);
    TRecScreenByCutterF cutter;
    cutter.HandleMouseDown(c.handle, 600, 400);
    cutter.HandleMouseMove(c.handle, 600 + c.dx, 400 + c.dy);
    cutter.HandleMouseUp();
    EXPECT_EQ(cutter.Bounds, c.bounds);
    EXPECT_GE(cutter.Bounds.Width(), TRecScreenByCutterF::kMinWidth);
    EXPECT_GE(cutter.Bounds.Height(), TRecScreenByCutterF::kMinHeight);
    // The OK button stays centred inside the cutter's current size.
    EXPECT_EQ(cutter.OkAt.x, c.bounds.Width() / 2 - cutter.OkWidth / 2);
    EXPECT_EQ(cutter.OkAt.y, c.bounds.Height() / 2 - cutter.OkHeight / 2);
  }
}

TEST_F(Cutter, TakesWhatLiesUnderItWithTheFrameOutOfSight) {
  int depthAtGrab = 0;
  // The grab happens at hiding depth 2, one level from the cutter plus one taken for the grab
  // itself, so the frame is out of sight.
  windows.onSettle = [&] { depthAtGrab = windows.hiddenDepth; };
  {
    TRecScreenByCutterF cutter;
    cutter.ParentPart = board;
    // These bounds run 20 columns past the desktop's right edge, at 1280. In row 2, column 79 is
    // desktop point 1279, 12, and column 80 lies off screen, so it comes back opaque black.
    cutter.Bounds = {1200, 10, 1300, 60};
    cutter.OKBtnClick();
    EXPECT_EQ(depthAtGrab, 2);
    ASSERT_TRUE(cutter.ResultPart);
    EXPECT_TRUE(cutter.CloseRequested);
    auto* image = cutter.ResultPart->GetTypeData<TImageObjData>();
    ASSERT_NE(image, nullptr);
    std::unique_ptr<TImg> picture = image->FramePicture(0);
    ASSERT_TRUE(picture && picture->Width == 100 && picture->Height == 50);
    EXPECT_EQ(picture->Pixels[0], 0xFF000000u | (1200u << 12) | 10u);
    EXPECT_EQ(picture->Pixels[2 * 100 + 79], 0xFF000000u | (1279u << 12) | 12u);
    EXPECT_EQ(picture->Pixels[2 * 100 + 80], 0xFF000000u);
  }
  // Destroying the cutter releases every hiding level it took.
  EXPECT_EQ(windows.hiddenDepth, 0);
}

TEST_F(Cutter, AFailedGrabSaysWhyAndKeepsTheCutterOpen) {
  // With no screen to read, the grab fails; its text is shown in a single box, no part is made,
  // and the cutter stays open.
  desktop.screen.reset();
  desktop.grabFailure = "取り込めません。";
  TRecScreenByCutterF cutter;
  cutter.OKBtnClick();
  EXPECT_FALSE(cutter.ResultPart);
  EXPECT_FALSE(cutter.CloseRequested);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "取り込めません。");
}

TEST_F(Cutter, TheScissorsKindUsesTheCutterAndTheScreenKindTheCaptureForm) {
  InstallNewPartForms();
  // The screen-recording kind opens the cutter, and its OK adds one part of the starting width.
  // The capture form, answered with 2, adds no child, so the board ends with exactly one.
  desktop.AnswerPanel<TRecScreenByCutterF>([](TRecScreenByCutterF& cutter) {
    cutter.OKBtnClick();
    return 1;
  });
  dm.AddNewPart(TTmExeDM::TNewPartKind::ScreenRecording, false);
  desktop.AnswerPanel<TRecScreenF>([](TRecScreenF&) { return 2; });
  dm.AddNewPart(TTmExeDM::TNewPartKind::ScreenCapture, false);
  ASSERT_EQ(desktop.panels().size(), 2u);
  EXPECT_EQ(desktop.panels()[0], typeid(TRecScreenByCutterF));
  EXPECT_EQ(desktop.panels()[1], typeid(TRecScreenF));
  ASSERT_EQ(board->Children.size(), 1u);
  EXPECT_EQ(board->Children[0]->Width, TRecScreenByCutterF::kStartWidth);
  UninstallNewPartForms();
}

}  // namespace
