// The colour dialog's model: the caller's variable, the edits, the sample
// grid, the eyedropper, the pictures, and part mode on a text part.

#include "ui/editors/ColorEditDialogF.h"

#include "board/EngineFixture.h"
#include "core/Colors.h"
#include "model/ModelDoubles.h"
#include "parts/ImageObjData.h"
#include "parts/TextObjData.h"

namespace {

class TReplaceHub : public THubDouble {
 public:
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int, TObj*) override {
    ++Replacements;
    LastBeforeExisted = oldPart != nullptr;
  }
  int Replacements = 0;
  bool LastBeforeExisted = false;
};

TEST(ColorDialog, AnEmptyCaptionGivesTheDialogsOwnTitle) {
  std::int32_t colour = 0x123456;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  EXPECT_EQ(dialog.Caption, "色設定");
  TColorEditDialogF other;
  other.EditTargetColor(&colour, "枠の色");
  EXPECT_EQ(other.Caption, "枠の色");
}

TEST(ColorDialog, ClosingWithoutOkLeavesTheVariable) {
  std::int32_t colour = 0x123456;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.FormShow();
  dialog.PalEditExit(TColourSheet::Rgb, 0, "255");
  dialog.SelectSampleCell(3);
  dialog.FormHide();
  EXPECT_EQ(colour, 0x123456);
}

TEST(ColorDialog, OkWithoutChangeWritesBackTheValueGiven) {
  std::int32_t colour = 0x7F3A10;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.FormShow();
  colour = 0;  // what OK writes is the dialog's, not what the variable holds now
  dialog.OKBtnClick();
  EXPECT_EQ(colour, 0x7F3A10);
}

TEST(ColorDialog, TypedNumbersAreClampedIntoTheirRange) {
  struct TCase {
    TColourSheet sheet;
    int edit;
    const char* typed;
    const char* shown;
  } cases[] = {
      {TColourSheet::Rgb, 0, "300", "255"},   {TColourSheet::Rgb, 1, "-5", "  0"},
      {TColourSheet::Samples, 2, "abc", "  0"}, {TColourSheet::Hsb, 0, "361", "360"},
      {TColourSheet::Hsb, 1, "150", "100"},   {TColourSheet::Rgb, 2, "256", "255"},
  };
  for (const TCase& c : cases) {
    std::int32_t colour = 0x808080;
    TColorEditDialogF dialog;
    dialog.EditTargetColor(&colour, "");
    EXPECT_EQ(dialog.PalEditExit(c.sheet, c.edit, c.typed), c.shown) << c.typed;
  }
  // The value reaches the colour: 300 in red gives a red of 255.
  std::int32_t colour = 0x000000;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.PalEditExit(TColourSheet::Rgb, 0, "300");
  EXPECT_EQ(dialog.CurrentColour, 0xFF0000);
  // One step up from 255 shows 255 again.
  EXPECT_EQ(dialog.PalEditStep(TColourSheet::Rgb, 0, "255", 1), "255");
}

TEST(ColorDialog, TheGridReLaysToElevenPixelColumnsAndCellsPastTheSamplesAreWhite) {
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.LayOutGrid(200);
  EXPECT_EQ(dialog.GridColumns(), 18);
  EXPECT_EQ(dialog.GridRows(), 15);
  // Too narrow for one cell: the last layout stays.
  dialog.LayOutGrid(5);
  EXPECT_EQ(dialog.GridColumns(), 18);
  EXPECT_EQ(dialog.CellColour(256), 0xFFFFFFu);
  EXPECT_EQ(dialog.CellColour(269), 0xFFFFFFu);
  dialog.SelectSampleCell(260);
  EXPECT_EQ(dialog.CurrentColour, 0xFFFFFF);
  EXPECT_EQ(dialog.CellColour(1), PaletteIndexToRgb(1));
}

TEST(ColorDialog, ARightButtonEyedropperReleaseChangesNothing) {
  TRecordingDesktop desktop;
  desktop.screen = std::make_unique<TImg>(4, 4);
  desktop.screen->Fill(0xFF00FF00);
  std::int32_t colour = 0x112233;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.ActiveSheet = TColourSheet::Samples;
  dialog.SampleIndex = 5;
  const std::uint32_t sample = ColourSamples()[5];
  std::string reason;
  ASSERT_TRUE(dialog.GetColorBtnClick(reason));
  dialog.SpoidMove(0x00FF00);
  EXPECT_EQ(dialog.CurrentColour, 0x00FF00);
  dialog.SpoidMouseUp(false);
  EXPECT_EQ(dialog.CurrentColour, 0x112233);
  EXPECT_EQ(ColourSamples()[5], sample);
  // The left button takes the colour into the selected sample.
  ASSERT_TRUE(dialog.GetColorBtnClick(reason));
  dialog.SpoidMove(0x00FF00);
  dialog.SpoidMouseUp(true);
  EXPECT_EQ(dialog.CurrentColour, 0x00FF00);
  EXPECT_EQ(ColourSamples()[5], 0x00FF00u);
  dialog.ResetColorSamples();
  EXPECT_EQ(ColourSamples()[5], sample);
}

TEST(ColorDialog, WithoutAReadableScreenTheEyedropperIsOff) {
  TRecordingDesktop desktop;
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  std::string reason;
  EXPECT_FALSE(dialog.GetColorBtnClick(reason));
  EXPECT_FALSE(dialog.SpoidActive);
}

TEST(ColorDialog, PureGreyKeepsTheHueAndSaturationLastShown) {
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.CurrentColour = 0x3366CC;
  const auto before = dialog.SheetEdits(TColourSheet::Hsb);
  dialog.CurrentColour = 0x808080;
  const auto grey = dialog.SheetEdits(TColourSheet::Hsb);
  EXPECT_EQ(grey[0], before[0]);
  EXPECT_EQ(grey[1], before[1]);
  EXPECT_EQ(grey[2], " 50");
}

TEST(ColorDialog, PicturesTooSmallToHoldASliceDrawNothing) {
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  EXPECT_FALSE(dialog.DrawRgbPicture(16, 100));
  EXPECT_FALSE(dialog.DrawHsbPicture(100, 0));
  dialog.RgbImageMouseDown(3, 3, 10, 0);
  EXPECT_EQ(dialog.CurrentColour, 0);
  EXPECT_TRUE(dialog.DrawRgbPicture(136, 125));
}

TEST(ColorDialog, PicksOnTheRgbSliceAndStripSetTheirChannels) {
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  // Depth red: blue runs right, green up; the top right corner of the slice.
  dialog.RgbImageMouseDown(120, 0, 136, 125);
  EXPECT_EQ(dialog.CurrentColour, 0x00FFFF);
  dialog.ImageMouseUp();
  // The strip (x > W) sets red; a drag keeps acting on the strip.
  dialog.RgbImageMouseDown(130, 125, 136, 125);
  dialog.RgbImageMouseMove(10, 0, true, 136, 125);
  EXPECT_EQ(dialog.CurrentColour, 0xFFFFFF);
}

TEST(ColorDialog, TheHueStripAtItsTopIsSafe) {
  std::int32_t colour = 0xFF0000;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.HsbDepth = TDepthChannel::First;
  dialog.HsbImageMouseDown(130, 0, 136, 125);  // hue 3600
  EXPECT_EQ(dialog.CurrentColour, 0xFF0000);
}

class ColorDialogPartTest : public EngineTest {
 protected:
  ColorDialogPartTest() {
    board = Attached(400, 300);
    main.ShownBoard = board;
    part = new TObj(board, "T", kKindText, 0);
    part->SetText("Hi");
    data = part->GetTypeData<TTextObjData>();
    data->EncodeDefaultRtf();
  }
  TObj* board = nullptr;
  TObj* part = nullptr;
  TTextObjData* data = nullptr;
  TReplaceHub replaceHub;
};

TEST_F(ColorDialogPartTest, ATextPartOffersItsTextAndDecorationTargets) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  ASSERT_EQ(dialog.Targets().size(), 5u);
  EXPECT_EQ(dialog.TargetCode, TColorTarget::Text);
  EXPECT_EQ(dialog.Caption, "色 - T 文字");
  EXPECT_EQ(dialog.CurrentColour, data->GetTextColor());
}

TEST_F(ColorDialogPartTest, CancelRestoresTheTextAndItsRecords) {
  const std::string rtf = data->RtfBytes;
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  EXPECT_NE(data->RtfBytes, rtf);
  dialog.SelectTarget(4);  // shadow
  dialog.SetTargetColor(0x00FF00);
  ASSERT_TRUE(data->Page0Decoration);
  EXPECT_EQ(data->Page0Decoration->ShadowLength, 5);
  dialog.FormHide();
  EXPECT_EQ(data->RtfBytes, rtf);
  EXPECT_FALSE(data->Page0Decoration);
  EXPECT_EQ(replaceHub.Replacements, 0);
}

TEST_F(ColorDialogPartTest, OkKeepsTheColourAndReportsOneReplacement) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  dialog.OKBtnClick();
  dialog.FormHide();
  EXPECT_EQ(data->GetTextColor() & 0xFFFFFF, 0x0000FF);
  TRichText engine;
  data->LoadInto(engine);
  EXPECT_EQ(engine.Format(0, 0).Color, 0x0000FFu);
  EXPECT_EQ(replaceHub.Replacements, 1);
  EXPECT_TRUE(replaceHub.LastBeforeExisted);
  // The frame record the dialog made for its targets drew nothing: dropped.
  EXPECT_FALSE(data->Page0Decoration);
}

TEST_F(ColorDialogPartTest, TheTransparentBoxOfTheShadowClearsAndRestoresIt) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.SelectTarget(4);
  dialog.Tr0CheckBoxClick(false);
  ASSERT_TRUE(data->Page0Decoration);
  EXPECT_EQ(data->Page0Decoration->ShadowLength, 5);
  EXPECT_EQ(data->Page0Decoration->ShadowColor >> 24, 0xFFu);
  EXPECT_FALSE(dialog.Tr0Ticked());
  dialog.Tr0CheckBoxClick(true);
  EXPECT_EQ(data->Page0Decoration->ShadowLength, 0);
  EXPECT_EQ(data->Page0Decoration->ShadowColor >> 24, 0u);
  EXPECT_TRUE(dialog.Tr0Ticked());
}

TEST_F(ColorDialogPartTest, AFrameColourUnderNoFrameSetsKindOne) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.SelectTarget(1);
  dialog.SetTargetColor(0x123456);
  ASSERT_TRUE(data->Page0Decoration);
  EXPECT_EQ(data->Page0Decoration->FrameType, 1);
  EXPECT_EQ(data->Page0Decoration->FrameColor1, 0xFF123456u);
  dialog.OKBtnClick();
  // A record that draws a frame is kept.
  EXPECT_TRUE(data->Page0Decoration);
}

class ColorDialogImageTest : public EngineTest {
 protected:
  ColorDialogImageTest() {
    board = Attached(400, 300);
    main.ShownBoard = board;
    part = new TObj(board, "I", kKindImage, 0);
    part->Width = 4;
    part->Height = 2;
    image = part->GetTypeData<TImageObjData>();
    TImg picture(4, 2);
    for (int i = 0; i < 8; ++i) picture.Pixels[i] = i % 2 ? 0xFFFF0000 : 0x80FFC0CB;
    image->SetFrameImage(0, &picture, nullptr);
  }
  std::vector<std::uint32_t> Pixels() {
    const std::unique_ptr<TImg> shown = image->FramePicture(0);
    if (!shown) return {};
    return {shown->Pixels, shown->Pixels + static_cast<std::size_t>(shown->Width) * shown->Height};
  }
  TObj* board = nullptr;
  TObj* part = nullptr;
  TImageObjData* image = nullptr;
  TReplaceHub replaceHub;
};

TEST_F(ColorDialogImageTest, PickingBlueThenCancelLeavesTheImageAsItWas) {
  const std::vector<std::uint32_t> before = Pixels();
  ASSERT_EQ(before.size(), 8u);
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  ASSERT_EQ(dialog.TargetCode, TColorTarget::Page);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  EXPECT_NE(Pixels(), before);
  dialog.FormHide();
  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(replaceHub.Replacements, 0);
}

TEST_F(ColorDialogImageTest, OkKeepsTheRecolouredImageAndReportsOnce) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  dialog.SetTargetColor(0x00FF00);  // each pick starts from the picture at set-up
  dialog.OKBtnClick();
  dialog.FormHide();
  const std::vector<std::uint32_t> after = Pixels();
  ASSERT_EQ(after.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(after[i] >> 24, i % 2 ? 0xFFu : 0x80u) << i;
    // Green is the strongest channel of every pixel now.
    EXPECT_GT((after[i] >> 8) & 0xFF, after[i] & 0xFF) << i;
  }
  EXPECT_EQ(replaceHub.Replacements, 1);
}

TEST_F(ColorDialogImageTest, TheSliderFitsThePicturesAlphaAndCancelRestoresItAndTheOpacity) {
  const std::vector<std::uint32_t> before = Pixels();
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  EXPECT_EQ(dialog.TrValue(), (4 * 0x80 + 4 * 0xFF + 4) / 8);
  dialog.SetTargetColor(0x0000FF);
  dialog.TrTrackBarChange(0);
  for (std::uint32_t pixel : Pixels()) EXPECT_EQ(static_cast<int>(pixel >> 24), TColorEditDialogF::MinVisibleAlpha);
  EXPECT_EQ(dialog.TrValue(), 0);
  dialog.FormHide();
  EXPECT_EQ(Pixels(), before);
}

TEST_F(ColorDialogPartTest, TheSliderSetsTheOpacityOfOtherPartsAndCancelPutsItBack) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.TrTrackBarChange(100);
  EXPECT_EQ(part->Alpha, 100);
  dialog.FormHide();
  EXPECT_EQ(part->Alpha, 255);
}

}  // namespace
