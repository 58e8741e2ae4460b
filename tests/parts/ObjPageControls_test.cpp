// The play button and page slider of a multi-page part, and the mouse modes
// that follow the part's page count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/FramePixels.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "support/TestRunState.h"

namespace {

// Records partner replacements and the part-info notifications as text, in the order they come.
class TControlsHub : public TRecordingHub {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Log.push_back("replace " + (oldPart ? oldPart->Name : "-") + " " + (newPart ? newPart->Name : "-") + " " +
                  std::to_string(page));
  }
  void BeforePartInfoChange(TObj* part, TObj*) override { Log.push_back("before " + part->Name); }
  void AfterPartInfoChange(TObj* part, TObj*) override { Log.push_back("after " + part->Name); }
  std::vector<std::string> Log;
};

std::vector<double> StateXs(TObj* control) {
  std::vector<double> xs;
  // One entry per page of the control's parent; 9999 marks a page where the control has no state.
  for (int p = 0; p < control->Parent->PageCount(); ++p) {
    const TObjPageState* state = control->GetPageState(p);
    xs.push_back(state ? state->X : 9999);
  }
  return xs;
}

class ObjPageControls : public ::testing::Test {
 protected:
  // A part 400 x 200 with pages of 1000, 2000 and 500 ms.
  ObjPageControls() {
    // Made in the constructor body, after every member including hub exists, so the notifications
    // of each test are recorded.
    part = new TObj(&board, "Film", kKindControl, 0);
    part->Width = 400;
    part->Height = 200;
    part->InsertPage(1, "", -1);
    part->InsertPage(2, "", -1);
    part->SetPageTime(0, 1000);
    part->SetPageTime(1, 2000);
    part->SetPageTime(2, 500);
  }
  TFileM fileM_{64};
  TProgF compiler_;
  TControlsHub hub;
  TObj board{nullptr, "r", kKindControl, 0};
  TObj* part = nullptr;
};

}  // namespace

TEST_F(ObjPageControls, TrackAndButtonOfAThreePagePart) {
  part->UpdatePageControls(true, false, nullptr);
  EXPECT_EQ(part->GetMouseMode(), 1);
  TObj* slider = part->FindChild("$PageSlider");
  TObj* play = part->FindChild("$Play");
  ASSERT_TRUE(slider && play);

  // The slider is at -104 + 272 * start / 3000, rounded down, where 3000 ms is when the last page
  // starts. Page 1 gives -104 + 90.67 = -13.33, shown as -14. The track runs from -104 to 168.
  EXPECT_EQ(StateXs(slider), (std::vector<double>{-104, -14, 168}));
  // The play button sits 32 in from the left edge: -200 + 32.
  EXPECT_EQ(StateXs(play), (std::vector<double>{-168, -168, -168}));
  for (int p = 0; p < 3; ++p) {
    // 34 below the box's lower edge at -100.
    EXPECT_EQ(slider->GetPageState(p)->Y, -134);  // just below the lower edge
    EXPECT_EQ(play->GetPageState(p)->Y, -134);
  }
  EXPECT_EQ(slider->X, -104);
  EXPECT_EQ(slider->Y, -134);

  EXPECT_EQ(slider->Kind, kKindImage);
  EXPECT_EQ(slider->Width, 64);
  EXPECT_EQ(slider->MouseModes, 0x50);
  EXPECT_EQ(slider->MouseFlags, 0);
  EXPECT_EQ(slider->JumpPage, -5);
  EXPECT_EQ(slider->Memo.substr(0, 3), "ﾍ");
  EXPECT_EQ(play->MouseModes, 0x30);
  EXPECT_EQ(play->Source, "BtnImage@P=@@e;");
  EXPECT_FALSE(play->Code.empty());
  EXPECT_TRUE(board.CompileErrors.empty());
  TObj* symbol = play->FindChild("BtnImage");
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->PageCount(), 2);
  // Both controls are added between one pair of before and after notifications for the part.
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"before Film", "replace - $Play 0", "replace - $PageSlider 0",
                                                "after Film"}));
}

TEST_F(ObjPageControls, ControlsKeepTheirSizeOnAScaledPart) {
  part->ScaleX = 2;
  part->ScaleY = -0.5;
  part->UpdatePageControls(true, false, nullptr);
  TObj* slider = part->FindChild("$PageSlider");
  // The controls take the inverse of the part's scale, without its sign: 1/2 and 1/|-0.5|.
  EXPECT_EQ(slider->ScaleX, 0.5);
  EXPECT_EQ(slider->ScaleY, 2);
  // The track starts one slider width (0.5 * 64) after the button's place,
  // 0.5 * 64 * 0.5 - 200 = -184.
  EXPECT_EQ(StateXs(slider).front(), -152);
  EXPECT_EQ(StateXs(slider).back(), 184);
}

TEST_F(ObjPageControls, ZeroTimesPutTheSliderAtTheStartEverywhere) {
  for (int p = 0; p < 3; ++p) part->SetPageTime(p, 0);
  part->UpdatePageControls(true, false, nullptr);
  // With no time at all, every page puts the slider at the track's start.
  EXPECT_EQ(StateXs(part->FindChild("$PageSlider")), (std::vector<double>{-104, -104, -104}));
}

TEST_F(ObjPageControls, RefreshGivesANewPageStatesForBoth) {
  part->UpdatePageControls(true, false, nullptr);
  TObj* slider = part->FindChild("$PageSlider");
  TObj* play = part->FindChild("$Play");
  // Changed by hand, to check that the refresh rewrites it.
  play->GetPageState(0)->X = 5;  // overwritten with the button's placement
  part->InsertPage(3, "", -1);
  part->SetPageTime(2, 1000);
  // False refreshes the existing controls without adding new ones.
  part->UpdatePageControls(false, false, nullptr);
  // T = 4000: pages start at 0, 1000, 3000 and 4000 ms.
  EXPECT_EQ(StateXs(slider), (std::vector<double>{-104, -36, 100, 168}));
  EXPECT_EQ(StateXs(play), (std::vector<double>{-168, -168, -168, -168}));
  // The refresh reuses the same objects.
  EXPECT_EQ(part->FindChild("$Play"), play);  // no second button
}

TEST_F(ObjPageControls, OnePageLeftRemovesTheControlsForGood) {
  part->UpdatePageControls(true, false, nullptr);
  part->DeletePage(2, nullptr);
  part->DeletePage(1, nullptr);
  // With one page left the refresh removes both controls and sets the mouse mode to 0.
  part->UpdatePageControls(false, false, nullptr);
  EXPECT_EQ(part->FindChild("$PageSlider"), nullptr);
  EXPECT_EQ(part->FindChild("$Play"), nullptr);
  EXPECT_EQ(part->GetMouseMode(), 0);
  part->InsertPage(1, "", -1);
  // Refreshing with false builds nothing, even with two pages again.
  part->UpdatePageControls(false, false, nullptr);
  EXPECT_TRUE(part->Children.empty());
}

TEST_F(ObjPageControls, DeletingAPageInARunRefreshesTheControls) {
  part->UpdatePageControls(true, false, nullptr);
  // While a run is in progress, deleting a page refreshes the controls by itself.
  TestRunState().InProgress = true;
  part->DeletePage(2, nullptr);
  // Two pages are left, at the track's two ends.
  EXPECT_EQ(StateXs(part->FindChild("$PageSlider")), (std::vector<double>{-104, 168}));
  part->DeletePage(1, nullptr);
  TestRunState().InProgress = false;
  EXPECT_TRUE(part->Children.empty());
  EXPECT_EQ(part->GetMouseMode(), 0);
}

TEST_F(ObjPageControls, HideRemovesAndRefreshWithoutSliderDoesNothing) {
  part->UpdatePageControls(true, false, nullptr);
  // The hide flag removes both controls.
  part->UpdatePageControls(false, true, nullptr);
  EXPECT_TRUE(part->Children.empty());
  EXPECT_EQ(part->GetMouseMode(), 0);

  // A button alone, without a slider.
  TObj* play = new TObj(part, "$Play", kKindImage, 0);
  hub.Log.clear();
  // No build happens: the button gets no page state and the hub hears nothing.
  part->BuildPageControls(false, false, nullptr);
  EXPECT_EQ(play->GetPageState(1), nullptr);
  EXPECT_TRUE(hub.Log.empty());
}

TEST_F(ObjPageControls, PageTurningChildrenNeedOtherPages) {
  TObj* alone = new TObj(part, "Alone", kKindControl, 0);
  TObj* shared = new TObj(part, "Shared", kKindControl, 0);
  PlaceOn(shared, 2, 0);
  alone->MouseModes = shared->MouseModes = 0x50;
  // A child shown only on page 0 loses its 0x50 modes. One also placed on page 2 keeps them.
  part->UpdatePageControls(false, false, nullptr);
  EXPECT_EQ(alone->MouseModes, 0x00);
  EXPECT_EQ(shared->MouseModes, 0x50);
  // A part of one page loses them all.
  TObj* single = new TObj(&board, "Single", kKindControl, 0);
  TObj* child = new TObj(single, "C", kKindControl, 0);
  child->MouseModes = 0x61;
  single->MouseModes = 0x01;
  // On a one-page part the child goes from 0x61 to 0x01, the part from 0x01 to 0, and no button is
  // made.
  single->UpdatePageControls(true, false, nullptr);
  EXPECT_EQ(child->MouseModes, 0x01);
  EXPECT_EQ(single->MouseModes, 0x00);
  EXPECT_EQ(single->FindChild("$Play"), nullptr);
}

TEST_F(ObjPageControls, ExtractedPageInsertedIntoABlankPageReproducesTheStates) {
  part->UpdatePageControls(true, false, nullptr);
  // The extracted page keeps the slider's state for that page and takes page 1's 2000 ms as its
  // default time.
  std::unique_ptr<TObj> page = part->ExtractPage(1);
  ASSERT_EQ(page->PageCount(), 1);
  EXPECT_EQ(page->DefaultPageTime, 2000);
  TObj* copied = page->FindChild("$PageSlider");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetPageState(0)->X, -14);

  part->InsertPage(3, "", -1);
  // Copying the extracted page into the blank page 3 reuses the controls of the same name.
  part->InsertPageFrom(page.get(), 3);
  TObj* slider = part->FindChild("$PageSlider");
  TObj* play = part->FindChild("$Play");
  EXPECT_EQ(part->Children.size(), 2u);  // reused by name, not copied
  for (TObj* control : {slider, play}) {
    const TObjPageState& from = *control->GetPageState(1);
    const TObjPageState& to = *control->GetPageState(3);
    EXPECT_EQ(to.X, from.X) << control->Name;
    EXPECT_EQ(to.Y, from.Y);
    EXPECT_EQ(to.ScaleX, from.ScaleX);
    EXPECT_EQ(to.ScaleY, from.ScaleY);
    EXPECT_EQ(to.Angle, from.Angle);
    EXPECT_EQ(to.Alpha, from.Alpha);
    EXPECT_EQ(to.PagePos, from.PagePos);
  }
}

TEST_F(ObjPageControls, PicturesOfTheControls) {
  part->UpdatePageControls(true, false, nullptr);
  TObj* play = part->FindChild("$Play");
  TObj* symbol = play->FindChild("BtnImage");
  TObj* slider = part->FindChild("$PageSlider");
  struct TCase {
    TObj* control;
    int frame, x, y;
    std::uint32_t pixel;
  } cases[] = {
      {play, 0, 0, 0, 0x40808080},   {play, 0, 5, 30, 0x40808080},  {play, 0, 6, 6, 0x40E0E0E0},
      {play, 0, 57, 57, 0x40E0E0E0}, {play, 0, 58, 57, 0x40808080},
      // The play triangle: row 32 is 46 pixels long from column 9, row 9 empty.
      {symbol, 0, 9, 32, 0x4000C000}, {symbol, 0, 54, 32, 0x4000C000}, {symbol, 0, 9, 31, 0x4000C000},
      {symbol, 0, 53, 31, 0}, {symbol, 0, 9, 9, 0}, {symbol, 0, 9, 54, 0x4000C000}, {symbol, 0, 11, 54, 0},
      {symbol, 0, 8, 32, 0},
      // The pause bars: columns 16-27 and 35-46, rows 12-49.
      {symbol, 1, 16, 12, 0x4000C000}, {symbol, 1, 27, 49, 0x4000C000}, {symbol, 1, 28, 20, 0},
      {symbol, 1, 35, 20, 0x4000C000}, {symbol, 1, 46, 20, 0x4000C000}, {symbol, 1, 47, 20, 0},
      {symbol, 1, 20, 11, 0}, {symbol, 1, 20, 50, 0},
      // The slider: frame, face and diamond, every pixel at alpha 0x40.
      {slider, 0, 0, 0, 0x40808080}, {slider, 0, 6, 6, 0x40E0E0E0}, {slider, 0, 9, 32, 0x4000C000},
      {slider, 0, 54, 32, 0x4000C000}, {slider, 0, 32, 10, 0x4000C000}, {slider, 0, 32, 9, 0x40E0E0E0},
      {slider, 0, 8, 32, 0x40E0E0E0},
  };
  // FramePixel takes frame, column and row; the case is named in the message when it fails.
  for (const TCase& c : cases)
    EXPECT_EQ(FramePixel(c.control, c.frame, c.x, c.y), c.pixel)
        << c.control->Name << " " << c.frame << " " << c.x << "," << c.y;
  EXPECT_EQ(symbol->PageCount(), 2);
  EXPECT_EQ(play->Width, 64);
  EXPECT_EQ(slider->Height, 64);
}
