// The clip settings asked before a take becomes a movie or a GIF: the area
// and output size they derive, the parts a click on the preview takes, and
// the choices a board keeps in its container header.

#include "ui/panels/SaveClipF.h"

#include <gtest/gtest.h>

#include <memory>

#include "board/TmExeDM.h"
#include "model/Obj.h"
#include "parts/PartKinds.h"
#include "storage/ContainerFormat.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "support/RecordingDesktop.h"

namespace {

constexpr std::uint16_t kKeepMovieSizeBit = 0x200;

class SaveClip : public ::testing::Test {
 protected:
  SaveClip() { RegisterPartKinds(); }

  TObj& Board(std::int32_t width, std::int32_t height) {
    board = std::make_unique<TObj>(nullptr, "board", kKindImage, -1);
    board->Width = width;
    board->Height = height;
    clip.Target = board.get();
    return *board;
  }

  // A part of the given size centred at (x, y) from the board's centre.
  TObj* Part(const char* name, std::int32_t width, std::int32_t height, double x, double y) {
    auto* part = new TObj(board.get(), name, kKindImage, 0);
    part->Width = width;
    part->Height = height;
    part->SetX(x);
    part->SetY(y);
    return part;
  }

  // The preview at half size: a click at (x, y) is board pixel (2x, 2y).
  void ShowHalfSizePreview() {
    clip.FormShow();
    clip.Panel1Resize(board->Width / 2 + 4, board->Height / 2 + 4);
    ASSERT_DOUBLE_EQ(clip.PreviewScale, 2.0);
  }

  void Click(int x, int y) {
    clip.Image1MouseDown(x, y);
    clip.Image1MouseUp(x, y);
  }

  TRecordingDesktop desktop;
  TFileM files{64};
  TTmExeDM dm;
  std::unique_ptr<TObj> board;
  TSaveClipF clip;
};

TEST_F(SaveClip, ANewBoardOpensWholeAtFullSizeTenFramesEndlessAndOpaque) {
  Board(1280, 960);
  clip.FormShow();
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Whole);
  EXPECT_EQ(clip.Settings.SizeChoice, 0);
  EXPECT_FALSE(clip.Settings.Transparent());
  EXPECT_EQ(clip.Settings.Fps(), 10);
  EXPECT_EQ(clip.Settings.LoopCount(), 0);
  EXPECT_EQ(clip.Settings.Area, (TRect{0, 0, 1280, 960}));
  EXPECT_TRUE(clip.AutoAdjust);
  EXPECT_EQ(clip.SaveSizeW, "640");
  EXPECT_EQ(clip.SaveSizeH, "480");
  ASSERT_TRUE(clip.Preview);
  EXPECT_EQ(clip.Preview->Width, 1280);

  // With the board configuration keeping movie sizes the box is clear.
  dm.OptionFlags |= kKeepMovieSizeBit;
  clip.FormShow();
  EXPECT_FALSE(clip.AutoAdjust);
  EXPECT_EQ(clip.SaveSizeW, "1280");
  EXPECT_EQ(clip.SaveSizeH, "960");
}

TEST_F(SaveClip, AreaAndSizeChoicesGiveTheOutputSize) {
  struct Case {
    std::int32_t boardW, boardH;
    int area, size;
    bool autoAdjust;
    TRect wantArea;
    const char *wantW, *wantH;
  };
  const Case cases[] = {
      // The centre half: a quarter in from each side.
      {1024, 768, 1, 0, true, {256, 192, 768, 576}, "512", "384"},
      {1024, 768, 0, 2, true, {0, 0, 1024, 768}, "512", "384"},
      // "x 2" is brought down to 480 lines, a fixed size never is.
      {640, 480, 0, 1, true, {0, 0, 640, 480}, "640", "480"},
      {640, 480, 0, 1, false, {0, 0, 640, 480}, "1280", "960"},
      {640, 480, 0, 9, true, {0, 0, 640, 480}, "1920", "1080"},
      {640, 480, 0, 3, true, {0, 0, 640, 480}, "160", "120"},
      // An odd half keeps its integer quarters.
      {101, 51, 1, 0, true, {25, 12, 75, 37}, "50", "25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boardW << "x" << c.boardH << " area " << c.area << " size " << c.size);
    Board(c.boardW, c.boardH);
    clip.FormShow();
    clip.MovieSizeAutoAddjustCBoxClick(c.autoAdjust);
    clip.AreaComboBoxChange(c.area);
    clip.SaveSizeSelectCBoxChange(c.size);
    EXPECT_EQ(clip.Settings.Area, c.wantArea);
    EXPECT_EQ(clip.SaveSizeW, c.wantW);
    EXPECT_EQ(clip.SaveSizeH, c.wantH);
  }
}

TEST_F(SaveClip, TypedEdgesGiveTheGivenAreaAndTextThatIsNoNumberCountsAsZero) {
  Board(400, 300);
  clip.FormShow();
  clip.AreaEditsEntered("10", "20", "110", "70");
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Given);
  EXPECT_EQ(clip.Settings.Area, (TRect{10, 20, 110, 70}));
  EXPECT_EQ(clip.SaveSizeW, "100");
  EXPECT_EQ(clip.LeftText, "10");
  clip.AreaEditsEntered("x", "20", "110", "70");
  EXPECT_EQ(clip.Settings.Area.left, 0);
  // The standard button returns to the whole board and the defaults.
  clip.TrGIFCBoxClick(true);
  clip.LoopCountCBoxChange(3);
  clip.SetDefaultBtnClick();
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Whole);
  EXPECT_EQ(clip.Settings.Area, (TRect{0, 0, 400, 300}));
  EXPECT_FALSE(clip.Settings.Transparent());
  EXPECT_EQ(clip.Settings.LoopCount(), 0);
  EXPECT_EQ(clip.Settings.Fps(), 10);
}

TEST_F(SaveClip, ClicksTakeEachPartUnderThePointInTurnThenTheWholeBoard) {
  Board(400, 300);
  // Both centred on the board: the small one (listed first), then the big.
  Part("small", 40, 20, 0, 0);
  Part("big", 100, 60, 0, 0);
  ShowHalfSizePreview();
  const int cx = 100, cy = 75;  // the board's centre on the preview

  Click(cx, cy);
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Given);
  EXPECT_EQ(clip.Settings.Area, (TRect{180, 140, 220, 160}));
  Click(cx, cy);
  EXPECT_EQ(clip.Settings.Area, (TRect{150, 120, 250, 180}));
  Click(cx, cy);
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Whole);
  EXPECT_EQ(clip.Settings.Area, (TRect{0, 0, 400, 300}));
  // And round again.
  Click(cx, cy);
  EXPECT_EQ(clip.Settings.Area, (TRect{180, 140, 220, 160}));

  // A click where no part is selects the whole board.
  Click(5, 5);
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Whole);
  EXPECT_TRUE(clip.OkBtn2Visible);
}

TEST_F(SaveClip, ADragSetsTheAreaInBoardPixelsClampedToThePreview) {
  Board(400, 300);
  ShowHalfSizePreview();
  clip.Image1MouseDown(150, 100);
  // Too short a way is still a click to come.
  clip.Image1MouseMove(160, 105);
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Whole);
  clip.Image1MouseMove(10, 500);
  EXPECT_EQ(clip.Settings.AreaChoice, TClipArea::Given);
  EXPECT_EQ(clip.Settings.Area, (TRect{20, 200, 300, 300}));
  EXPECT_FALSE(clip.OkBtn2Visible);
  clip.Image1MouseUp(10, 500);
  EXPECT_EQ(clip.Settings.Area, (TRect{20, 200, 300, 300}));
  EXPECT_TRUE(clip.OkBtn2Visible);
  // The frames follow on the preview, which starts 2 pixels in.
  EXPECT_EQ(clip.AreaFrame, (TRect{12, 102, 152, 152}));
}

TEST_F(SaveClip, OkStoresTheNineValuesInTheHeaderAndTheyComeBack) {
  Board(1024, 768);
  clip.GifMode = true;
  clip.FormShow();
  clip.AreaComboBoxChange(1);
  clip.SaveSizeSelectCBoxChange(2);
  clip.TrGIFCBoxClick(true);
  clip.FPSEditChange(25);
  clip.LoopCountCBoxChange(3);
  clip.MovieSizeAutoAddjustCBoxClick(false);
  clip.SaveSizeW = "0";
  clip.SaveSizeH = "-4";
  clip.OKBtnClick();
  EXPECT_TRUE(clip.Ok);
  EXPECT_EQ(clip.Settings.OutWidth, 1);
  EXPECT_EQ(clip.Settings.OutHeight, 1);
  EXPECT_NE(dm.OptionFlags & kKeepMovieSizeBit, 0);

  const std::uint8_t* h = board->GetPFile()->Header.data();
  using ContainerFormat::GetI32;
  const std::int32_t stored[] = {GetI32(h + 2612), GetI32(h + 2616), GetI32(h + 2620), GetI32(h + 2624),
                                 GetI32(h + 2628), GetI32(h + 2632), GetI32(h + 2636), GetI32(h + 2640),
                                 GetI32(h + 2644)};
  const std::int32_t expected[] = {1, 256, 192, 768, 576, 0x1 | 0x2 | 25 << 8 | 3 << 16, 2, 1, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(stored[i], expected[i]) << "value " << i;

  TSaveClipF next;
  next.Target = board.get();
  next.FormShow();
  EXPECT_EQ(next.Settings.AreaChoice, TClipArea::Half);
  EXPECT_EQ(next.Settings.SizeChoice, 2);
  EXPECT_TRUE(next.Settings.Transparent());
  EXPECT_EQ(next.Settings.Fps(), 25);
  EXPECT_EQ(next.Settings.LoopCount(), 3);
  EXPECT_FALSE(next.AutoAdjust);

  // Ticking the box again gives the option back to the configuration.
  next.MovieSizeAutoAddjustCBoxClick(true);
  next.OKBtnClick();
  EXPECT_EQ(dm.OptionFlags & kKeepMovieSizeBit, 0);
}

TEST_F(SaveClip, StoredValuesOutsideTheControlsAreHeldToTheirRanges) {
  Board(400, 300);
  std::uint8_t* h = board->GetPFile()->Header.data();
  using ContainerFormat::PutI32;
  PutI32(h + 2612, 7);
  PutI32(h + 2616, -50);
  PutI32(h + 2620, 1 << 30);
  PutI32(h + 2632, static_cast<std::int32_t>(0xFF0000u));
  PutI32(h + 2636, 99);
  PutI32(h + 2640, -3);
  const TClipSettings s = TClipSettings::Read(*board);
  EXPECT_EQ(s.AreaChoice, TClipArea::Given);
  EXPECT_EQ(s.Area.left, 0);
  EXPECT_EQ(s.Area.top, 9999);
  EXPECT_EQ(s.LoopCount(), 10);
  EXPECT_EQ(s.SizeChoice, 9);
  EXPECT_EQ(s.OutWidth, 0);
  clip.FormShow();
  EXPECT_EQ(clip.SaveSizeW, "1920");
}

}  // namespace
