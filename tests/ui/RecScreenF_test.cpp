// The screen capture form: dragging and clicking windows, the preset areas,
// the still image, and the program's own windows kept out of sight.

#include "ui/capture/RecScreenF.h"

#include "board/EngineFixture.h"
#include "board/NewPartForms.h"
#include "media/FakeRecordingSource.h"
#include "model/Obj.h"
#include "parts/ImageObjData.h"
#include "support/FakeCaptureWindows.h"
#include "ui/panels/NewPartMakers.h"

namespace {

// The fake desktop the fixture paints and the fake window list is built on; every desktop
// coordinate in these tests lies in 1280 by 800.
constexpr TDesktopRect kDesktop{0, 0, 1280, 800};
// Client size that shows the desktop at half its size in Image1.
constexpr int kHalfWidth = 1280 / 2 + 8;
// Sizes the form so its picture takes half the desktop: 648 - 8 = 640 wide and 436 - 36 = 400
// high, which the first test checks as ScaleX 0.5 and a FrameRect of (4, 32) to (644, 432).
constexpr int kHalfHeight = 800 / 2 + 36;

// Each desktop pixel tells where it lies.
std::uint32_t PixelAt(int x, int y) { return 0xFF000000u | (std::uint32_t(x) << 12) | std::uint32_t(y); }

// Gives each test an attached 640x480 board, a desktop whose pixels encode their own position, and
// two overlapping fake windows.
class CaptureForm : public EngineTest {
 protected:
  CaptureForm() : windows(kDesktop) {
    board = Attached(640, 480);
    desktop.screen = std::make_unique<TImg>(kDesktop.Width(), kDesktop.Height());
    // Fills every desktop pixel with PixelAt, so a test can check which desktop pixel a grabbed
    // pixel came from.
    for (int y = 0; y < kDesktop.Height(); ++y)
      for (int x = 0; x < kDesktop.Width(); ++x) desktop.screen->Pixels[y * kDesktop.Width() + x] = PixelAt(x, y);
    // The work area leaves out the bottom 40 rows, so it differs from the monitor rectangle.
    windows.workArea = {0, 0, 1280, 760};
    // Each window has an id, a caption, an outer frame and a client area; the client here is 4
    // pixels in on the sides and bottom and 30 pixels down at the top.
    TCaptureWindow editor{7, "editor", {100, 50, 500, 450}, {104, 80, 496, 446}};
    TCaptureWindow behind{9, "behind", {300, 300, 900, 700}, {302, 330, 898, 698}};
    // The editor comes first in the list; the overlap test expects it (id 7) to win a click in the
    // part both windows cover.
    windows.windows = {editor, behind};
  }

  // A form shown at half size on the grabbed desktop.
  std::unique_ptr<TRecScreenF> Shown() {
    auto form = std::make_unique<TRecScreenF>();
    form->ParentPart = board;
    // The grab has to succeed before the resize; the resize then sets the scale and frame the
    // tests expect.
    EXPECT_TRUE(form->GrabScreen());
    form->FormResize(kHalfWidth, kHalfHeight);
    return form;
  }

  // Press and release at one point with no move in between, so the form handles it as a click and
  // never as a drag.
  static void Click(TRecScreenF& form, int x, int y) {
    form.Image1MouseDown(TCaptureButton::Left, x, y);
    form.Image1MouseUp(TCaptureButton::Left, x, y);
  }

  TFakeCaptureWindows windows;
  TObj* board = nullptr;
};

// The form stays in an inner block so that destroying it can be checked: one level of hiding while
// it is open, none after.
TEST_F(CaptureForm, StartsOnTheMonitorWithTheProgramOutOfSight) {
  {
    auto form = Shown();
    EXPECT_EQ(form->Selection, kDesktop);
    EXPECT_EQ(form->Area, TCaptureArea::Monitor);
    EXPECT_EQ(windows.hiddenDepth, 1);
    EXPECT_DOUBLE_EQ(form->ScaleX, 0.5);
    EXPECT_EQ(form->FrameRect, (TDesktopRect{4, 32, 4 + 640, 32 + 400}));
    EXPECT_EQ(form->Caption,
              "PC画面の取り込み (0,0) - (1280,800) サイズ [1280x800] ﾄﾞﾗｯｸﾞで範囲を指定しOKﾎﾞﾀﾝで静止画取込");
  }
  EXPECT_EQ(windows.hiddenDepth, 0);
}

// Image1 (60, 40) at scale 0.5 is desktop (120, 80); a 12,16 move is 20 pixels long (12² + 16² =
// 400), so it drags to desktop (144, 112), while 19,0 stays a click and picks the editor's frame.
TEST_F(CaptureForm, ADragOfTwentyPixelsSelectsAndAShorterOneClicksTheWindowUnderIt) {
  struct TCase {
    const char* name;
    int dx, dy;
    TDesktopRect selected;
  };
  // Press at Image1 (60, 40): desktop (120, 80), inside the editor window.
  for (const TCase& c : {TCase{"19 px is a click", 19, 0, {100, 50, 500, 450}},
                         TCase{"12,16 is 20 px: a drag", 12, 16, {120, 80, 144, 112}},
                         TCase{"back to the start after a long way", 0, 0, {120, 80, 120, 80}}}) {
    SCOPED_TRACE(c.name);
    auto form = Shown();
    form->Image1MouseDown(TCaptureButton::Left, 60, 40);
    // Goes out 140 pixels and comes back, so the release at the start still counts as a drag and
    // leaves an empty selection at (120, 80).
    if (c.dx == 0 && c.dy == 0) form->Image1MouseMove(true, 200, 40);
    form->Image1MouseMove(true, 60 + c.dx, 40 + c.dy);
    form->Image1MouseUp(TCaptureButton::Left, 60 + c.dx, 40 + c.dy);
    EXPECT_EQ(form->Selection, c.selected);
  }
}

// The press maps to desktop (1200, 600) and the move to (1800, 1400), which is clamped to the
// desktop corner (1280, 800).
TEST_F(CaptureForm, ADragIsClampedToThePictureAndHidesOkWhileHeld) {
  auto form = Shown();
  form->Image1MouseDown(TCaptureButton::Left, 600, 300);
  form->Image1MouseMove(true, 900, 700);
  EXPECT_EQ(form->Selection, (TDesktopRect{1200, 600, 1280, 800}));
  EXPECT_FALSE(form->OkVisible);
  form->Image1MouseUp(TCaptureButton::Left, 900, 700);
  EXPECT_TRUE(form->OkVisible);
  EXPECT_EQ(form->Area, TCaptureArea::Selected);
  // OK sits at the bottom right of the frame: its right edge is one pixel past the frame's right
  // at 644 and its bottom one pixel past 432.
  EXPECT_EQ(form->OkAt.x, 4 + 640 - form->OkWidth + 1);
  EXPECT_EQ(form->OkAt.y, 32 + 400 - form->OkHeight + 1);
}

// Image1 (175, 160) is desktop (350, 320). The first click takes the top window's frame; a second
// click on the same window narrows the selection to its client area.
TEST_F(CaptureForm, ASecondClickOnAWindowTakesItsInsideAndTheTopmostWins) {
  auto form = Shown();
  // (350, 320) lies in both windows: the editor is on top.
  Click(*form, 175, 160);
  EXPECT_EQ(form->SelectedWindow, 7u);
  EXPECT_EQ(form->Selection, (TDesktopRect{100, 50, 500, 450}));
  Click(*form, 175, 160);
  EXPECT_EQ(form->Selection, (TDesktopRect{104, 80, 496, 446}));
  EXPECT_EQ(form->Area, TCaptureArea::Selected);
}

TEST_F(CaptureForm, AClickOnBareDesktopKeepsTheSelectionOrTogglesTheWholeScreen) {
  auto form = Shown();
  // Desktop (1200, 40) lies in neither window. The first click takes the work area; the second
  // keeps that rectangle but moves the area choice to Selected.
  Click(*form, 600, 20);
  EXPECT_EQ(form->Selection, windows.workArea);
  EXPECT_EQ(form->Area, TCaptureArea::WorkArea);
  Click(*form, 600, 20);
  EXPECT_EQ(form->Selection, windows.workArea);
  EXPECT_EQ(form->Area, TCaptureArea::Selected);
}

// The selection goes 10 pixels past the desktop edge on both axes. Pixel (9, 9) is desktop (1279,
// 799); pixels (10, 10) and (10, 0) fall beyond the desktop and come out opaque black.
TEST_F(CaptureForm, TheStillHoldsTheSelectedPixelsAndBlackBeyondTheDesktop) {
  auto form = Shown();
  form->SetSelection({1270, 790, 1290, 810});
  form->GetSimpleImageBtnClick();
  ASSERT_TRUE(form->ResultPart);
  TObj* part = form->ResultPart.Get();
  EXPECT_EQ(part->Parent, board);
  EXPECT_EQ(part->Kind, kKindImage);
  EXPECT_EQ(part->Width, 20);
  auto* image = part->GetTypeData<TImageObjData>();
  ASSERT_NE(image, nullptr);
  std::unique_ptr<TImg> still = image->FramePicture(0);
  ASSERT_TRUE(still && still->HasPixels());
  ASSERT_EQ(still->Width, 20);
  EXPECT_EQ(still->Pixels[0], PixelAt(1270, 790));
  EXPECT_EQ(still->Pixels[9 * 20 + 9], PixelAt(1279, 799));
  EXPECT_EQ(still->Pixels[10 * 20 + 10], 0xFF000000u);
  EXPECT_EQ(still->Pixels[10], 0xFF000000u);
  EXPECT_TRUE(form->CloseRequested);
}

// A zero-width selection (left equals right) gives a message box; the form makes no part and stays
// open.
TEST_F(CaptureForm, AnEmptySelectionSaysSoAndStaysOpen) {
  auto form = Shown();
  form->SetSelection({10, 10, 10, 90});
  form->GetSimpleImageBtnClick();
  EXPECT_FALSE(form->ResultPart);
  EXPECT_FALSE(form->CloseRequested);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "範囲のサイズが０です。");
}

// With the fake source reporting 8 bits per pixel, OK warns and never grabs a frame.
TEST_F(CaptureForm, AScreenOfTwoHundredAndFiftySixColoursIsNotRecorded) {
  TFakeClock clock;
  TFakeRecordingSource source(clock);
  source.screenBits = 8;
  SetRecordingSource(&source);
  auto form = Shown();
  form->SetSelection({10, 10, 90, 90});
  form->OKBtnClick();
  // The source is local to this test, so it is unregistered before it goes out of scope.
  SetRecordingSource(nullptr);
  EXPECT_FALSE(form->ResultPart);
  EXPECT_EQ(source.grabs, 0);
  ASSERT_EQ(desktop.boxes().size(), 1u);
  EXPECT_EQ(desktop.boxes()[0].text, "画面の色数が256色以下です。\r32000色以上の色数で行って下さい。");
}

// The desktop starts as one flat colour, and the first settle callback paints the real pattern.
// The position-encoded pixel in the picture therefore shows the grab came after a settle; the test
// expects two settles in all.
TEST_F(CaptureForm, ThePictureIsTakenOnceTheScreenHasSettled) {
  // The program's window is still on the screen at the first grab.
  desktop.screen->Fill(0xFF112233);
  int pauses = 0;
  windows.onSettle = [&] {
    if (++pauses == 1)
      for (int y = 0; y < kDesktop.Height(); ++y)
        for (int x = 0; x < kDesktop.Width(); ++x) desktop.screen->Pixels[y * kDesktop.Width() + x] = PixelAt(x, y);
  };
  auto form = Shown();
  ASSERT_TRUE(form->DesktopPicture);
  EXPECT_EQ(form->DesktopPicture->Pixels[5 * kDesktop.Width() + 7], PixelAt(7, 5));
  EXPECT_EQ(pauses, 2);
}

// Resizing to 640x480 outer gives frame (100, 50, 740, 530). For a 640x480 inside the form asks
// for 648x514, adding the 8 by 34 frame, and selects client (104, 80, 744, 560). When no window is
// chosen, the size is taken from the desktop's corner.
TEST_F(CaptureForm, APresetSizeResizesTheChosenWindowOrSelectsFromTheCorner) {
  struct TCase {
    const char* name;
    bool inside;
    bool yes;
    std::vector<std::pair<int, int>> asked;
    TDesktopRect selected;
  };
  for (const TCase& c : {TCase{"no window asked: from the corner", false, false, {}, {0, 0, 640, 480}},
                         TCase{"the outer size", false, true, {{640, 480}}, {100, 50, 740, 530}},
                         TCase{"the inside's size", true, true, {{648, 514}}, {104, 80, 744, 560}}}) {
    SCOPED_TRACE(c.name);
    windows.resizes.clear();
    // Stands in for the window manager: it applies the last requested size to the editor's frame
    // and derives the client from it.
    windows.onResize = [&] {
      // The window manager applies the size; the frame is 4 + 4 by 30 + 4.
      windows.windows[0].frame = {100, 50, 100 + windows.resizes.back().first, 50 + windows.resizes.back().second};
      windows.windows[0].client = {104, 80, windows.windows[0].frame.right - 4, windows.windows[0].frame.bottom - 4};
    };
    // Puts the editor back at its first size, because the previous case resized it.
    windows.windows[0].frame = {100, 50, 500, 450};
    windows.windows[0].client = {104, 80, 496, 446};
    auto form = Shown();
    Click(*form, 60, 40);
    if (c.inside) Click(*form, 60, 40);
    // Queues the answer to the resize question before the combo box change asks it.
    desktop.Press(c.yes ? "はい(&Y)" : "いいえ(&N)");
    form->Area = TCaptureArea::Size640x480;
    form->AreaComboBoxChange();
    EXPECT_EQ(windows.resizes, c.asked);
    EXPECT_EQ(form->Selection, c.selected);
    EXPECT_EQ(windows.hiddenDepth, 1);
  }
}

// With the resize refused the selection keeps the editor's frame, and the second box reports the
// failure.
TEST_F(CaptureForm, ARefusedResizeSaysSoAndAVanishedWindowLeavesTheMonitor) {
  auto form = Shown();
  Click(*form, 60, 40);
  windows.resizeAnswer = false;
  desktop.Press("はい(&Y)");
  form->Area = TCaptureArea::Size320x240;
  form->AreaComboBoxChange();
  EXPECT_EQ(form->Selection, (TDesktopRect{100, 50, 500, 450}));
  ASSERT_EQ(desktop.boxes().size(), 2u);
  EXPECT_EQ(desktop.boxes()[1].text, "ｳｨﾝﾄﾞｳｻｲｽﾞの変更に失敗しました。");

  windows.resizeAnswer = true;
  // The resize now removes the chosen window, so the selection falls back to the whole monitor and
  // no window stays chosen.
  windows.onResize = [&] { windows.windows.erase(windows.windows.begin()); };
  desktop.Press("はい(&Y)");
  form->AreaComboBoxChange();
  EXPECT_EQ(form->Selection, kDesktop);
  EXPECT_EQ(form->SelectedWindow, 0u);
}

// Selection (10, 20, 30, 50) turns into a 20 by 30 part through the new-part entry point.
TEST_F(CaptureForm, TheNewPartButtonTakesWhatTheFormTookAndNothingWhenTheScreenCannotBeGrabbed) {
  InstallNewPartForms();
  desktop.AnswerPanel<TRecScreenF>([](TRecScreenF& form) {
    form.SetSelection({10, 20, 30, 50});
    form.GetSimpleImageBtnClick();
    return 1;
  });
  TObj* made = NewPartForms().CaptureScreen(board);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Width, 20);
  EXPECT_EQ(made->Height, 30);

  // With no screen and a grab failure set, the entry point returns null, shows the failure text
  // and leaves the program's windows unhidden.
  desktop.screen.reset();
  desktop.grabFailure = "この画面は取り込めません。";
  const std::size_t boxes = desktop.boxes().size();
  EXPECT_EQ(NewPartForms().CaptureScreen(board), nullptr);
  ASSERT_EQ(desktop.boxes().size(), boxes + 1);
  EXPECT_EQ(desktop.boxes().back().text, "この画面は取り込めません。");
  EXPECT_EQ(windows.hiddenDepth, 0);
  UninstallNewPartForms();
}

}  // namespace
