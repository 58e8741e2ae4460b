// The colour dialog's model: the caller's variable, the edits, the sample
// grid, the eyedropper, the pictures, and part mode on a text part.

#include "ui/editors/ColorEditDialogF.h"

#include <algorithm>

#include "core/Colors.h"
#include "parts/ImageObjData.h"
#include "parts/MetafileBytes.h"
#include "parts/PaintObjData.h"
#include "parts/PenObjData.h"
#include "parts/TextObjData.h"
#include "parts/WMFObjData.h"
#include "parts/table/TableObjData.h"
#include "storage/ContainerFormat.h"
#include "support/StubMetafileRenderer.h"
#include "ui/ShownBoardFixture.h"

namespace {

// An empty caption falls back to the dialog's own title; any other caption is used as given.
TEST(ColorDialog, AnEmptyCaptionGivesTheDialogsOwnTitle) {
  std::int32_t colour = 0x123456;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  EXPECT_EQ(dialog.Caption, "色設定");
  TColorEditDialogF other;
  other.EditTargetColor(&colour, "枠の色");
  EXPECT_EQ(other.Caption, "枠の色");
}

// Edits and sample picks change only the dialog's colour; hiding the dialog without OK never
// writes to the caller's variable.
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

// Each edit clamps to its range: RGB 0..255, hue 0..360 and saturation 0..100. Text that is not a
// number reads as 0, and the result is shown right-aligned three wide.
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
    // PalEditExit returns the text the edit shows after clamping.
    EXPECT_EQ(dialog.PalEditExit(c.sheet, c.edit, c.typed), c.shown) << c.typed;
  }
  // The value reaches the colour: 300 in red gives a red of 255.
  std::int32_t colour = 0x000000;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.PalEditExit(TColourSheet::Rgb, 0, "300");
  // From black, red typed as 300 is clamped to 255, so the colour becomes 0xFF0000.
  EXPECT_EQ(dialog.CurrentColour, 0xFF0000);
  // One step up from 255 shows 255 again.
  EXPECT_EQ(dialog.PalEditStep(TColourSheet::Rgb, 0, "255", 1), "255");
}

// With 11-pixel cells, 200 pixels give 18 columns (198 pixels). 15 rows of 18 make 270 cells, and
// cell 256 and every cell after it up to 269 is white.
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
  // Cells past the samples answer white, and selecting one sets the colour to white.
  EXPECT_EQ(dialog.CellColour(256), 0xFFFFFFu);
  EXPECT_EQ(dialog.CellColour(269), 0xFFFFFFu);
  dialog.SelectSampleCell(260);
  EXPECT_EQ(dialog.CurrentColour, 0xFFFFFF);
  // Cells within the samples take their colour from the palette index.
  EXPECT_EQ(dialog.CellColour(1), PaletteIndexToRgb(1));
}

// TRecordingDesktop supplies a readable 4 x 4 screen. GetColorBtnClick starts the eyedropper and
// SpoidMove previews the colour under it. A right-button release (false) brings back the colour
// held before and leaves sample 5 untouched.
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
  // The sample table is shared through ColourSamples(), so the test resets it and checks the
  // recorded sample is back.
  dialog.ResetColorSamples();
  EXPECT_EQ(ColourSamples()[5], sample);
}

// With no screen to read, GetColorBtnClick fails and the eyedropper never becomes active.
TEST(ColorDialog, WithoutAReadableScreenTheEyedropperIsOff) {
  TRecordingDesktop desktop;
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  std::string reason;
  EXPECT_FALSE(dialog.GetColorBtnClick(reason));
  EXPECT_FALSE(dialog.SpoidActive);
}

// Grey has no hue or saturation, so the HSB edits keep the last hue and saturation shown.
// Brightness is 0x80 of 255, shown as 50.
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

// A 16-wide RGB picture or a zero-high HSB picture is too small to draw. A press on a zero-high
// picture leaves the colour as it was, while 136 x 125 draws.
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

// From black, red is the depth channel: blue runs right and green up, so the slice's top right
// corner gives 0x00FFFF.
TEST(ColorDialog, PicksOnTheRgbSliceAndStripSetTheirChannels) {
  std::int32_t colour = 0;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  // Depth red: blue runs right, green up; the top right corner of the slice.
  dialog.RgbImageMouseDown(120, 0, 136, 125);
  EXPECT_EQ(dialog.CurrentColour, 0x00FFFF);
  // Releasing ends the pick, so the next press is hit-tested afresh.
  dialog.ImageMouseUp();
  // The strip (x > W) sets red; a drag keeps acting on the strip.
  dialog.RgbImageMouseDown(130, 125, 136, 125);
  dialog.RgbImageMouseMove(10, 0, true, 136, 125);
  EXPECT_EQ(dialog.CurrentColour, 0xFFFFFF);
}

// The strip's top is hue 3600, a full turn; it must still land on pure red.
TEST(ColorDialog, TheHueStripAtItsTopIsSafe) {
  std::int32_t colour = 0xFF0000;
  TColorEditDialogF dialog;
  dialog.EditTargetColor(&colour, "");
  dialog.HsbDepth = TDepthChannel::First;
  dialog.HsbImageMouseDown(130, 0, 136, 125);  // hue 3600
  EXPECT_EQ(dialog.CurrentColour, 0xFF0000);
}

// A text part "T" holding "Hi" as default RTF. replaceHub counts the replacement reports the
// dialog sends.
class ColorDialogPartTest : public ShownBoardTest {
 protected:
  ColorDialogPartTest() {
    part = new TObj(board, "T", kKindText, 0);
    part->SetText("Hi");
    data = part->GetTypeData<TTextObjData>();
    data->EncodeDefaultRtf();
  }
  TObj* part = nullptr;
  TTextObjData* data = nullptr;
  TReplaceCount replaceHub;
};

// A text part offers five targets and starts on its text. The caption joins the part's name with
// the target's name, and the colour is read from the text.
TEST_F(ColorDialogPartTest, ATextPartOffersItsTextAndDecorationTargets) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  ASSERT_EQ(dialog.Targets().size(), 5u);
  EXPECT_EQ(dialog.TargetCode, TColorTarget::Text);
  EXPECT_EQ(dialog.Caption, "色 - T 文字");
  EXPECT_EQ(dialog.CurrentColour, data->GetTextColor());
}

// Colouring the text rewrites the RTF live, and colouring the shadow (target 4) creates a
// decoration record with shadow length 5. Hiding without OK restores the RTF, drops the record and
// reports nothing.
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
  EXPECT_EQ(replaceHub.Count, 0);
}

TEST_F(ColorDialogPartTest, OkKeepsTheColourAndReportsOneReplacement) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  dialog.OKBtnClick();
  dialog.FormHide();
  // Only the low 24 bits are compared; the top byte is not part of the check.
  EXPECT_EQ(data->GetTextColor() & 0xFFFFFF, 0x0000FF);
  // Loading the stored RTF into an engine shows the first character's format carries the new
  // colour.
  TRichText engine;
  data->LoadInto(engine);
  EXPECT_EQ(engine.Format(0, 0).Color, 0x0000FFu);
  EXPECT_EQ(replaceHub.Count, 1);
  EXPECT_TRUE(replaceHub.WithBefore);
  // The frame record the dialog made for its targets drew nothing: dropped.
  EXPECT_FALSE(data->Page0Decoration);
}

// On the shadow target the transparent box switches between length 0 with alpha 0 (ticked) and
// length 5 with alpha 0xFF (unticked).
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

// Giving a frame colour while there is no frame sets frame kind 1 and stores the colour with alpha
// 0xFF. Because that record draws a frame, OK keeps it.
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

// A one-frame 4 x 2 image part whose pixels alternate between half-transparent pink and opaque
// red.
class ColorDialogImageTest : public ShownBoardTest {
 protected:
  ColorDialogImageTest() {
    part = new TObj(board, "I", kKindImage, 0);
    part->Width = 4;
    part->Height = 2;
    image = part->GetTypeData<TImageObjData>();
    TImg picture(4, 2);
    for (int i = 0; i < 8; ++i) picture.Pixels[i] = i % 2 ? 0xFFFF0000 : 0x80FFC0CB;
    image->SetFrameImage(0, &picture, nullptr);
  }
  // Returns frame 0 as stored, or nothing when there is no frame.
  std::vector<std::uint32_t> Pixels() {
    const std::unique_ptr<TImg> shown = image->FramePicture(0);
    if (!shown) return {};
    return {shown->Pixels, shown->Pixels + static_cast<std::size_t>(shown->Width) * shown->Height};
  }
  TObj* part = nullptr;
  TImageObjData* image = nullptr;
  TReplaceCount replaceHub;
};

// A pick recolours the stored picture at once, and hiding without OK restores it with no report.
TEST_F(ColorDialogImageTest, PickingBlueThenCancelLeavesTheImageAsItWas) {
  const std::vector<std::uint32_t> before = Pixels();
  ASSERT_EQ(before.size(), 8u);
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  // The whole part comes first, its page second.
  ASSERT_EQ(dialog.Targets(), (std::vector<TColorTarget>{TColorTarget::Part, TColorTarget::Page}));
  EXPECT_EQ(dialog.TargetCode, TColorTarget::Part);
  dialog.FormShow();
  dialog.SetTargetColor(0x0000FF);
  EXPECT_NE(Pixels(), before);
  dialog.FormHide();
  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(replaceHub.Count, 0);
}

// Each SetTargetColor recolours the picture taken at set-up, so the green pick does not stack on
// the blue one. Each pixel keeps its own alpha, 0x80 or 0xFF.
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
  EXPECT_EQ(replaceHub.Count, 1);
}

// A drag on the picker shows the shifted picture where the board paints it
// and stores nothing; the release stores exactly what the board showed, the
// same picture a pick without a drag stores.
TEST_F(ColorDialogImageTest, ADragShowsTheShiftUnstoredAndTheReleaseStoresWhatItShowed) {
  // Paints the whole board into a white 8 x 4 page, giving what the board shows as opposed to what
  // the frame stores.
  auto painted = [this] {
    TImg page(8, 4);
    page.Fill(0xFFFFFFFFu);
    board->Draw(board, page, -1, 1, 1);
    return std::vector<std::uint32_t>(page.Pixels, page.Pixels + 32);
  };
  const std::vector<std::uint32_t> before = Pixels();
  const std::vector<std::uint32_t> paintedBefore = painted();
  // A second part with the same picture, placed away from the first at x 100, is later given the
  // dragged colour directly.
  TObj* twin = new TObj(board, "J", kKindImage, 0);
  twin->Width = 4;
  twin->Height = 2;
  twin->SetX(100);
  const std::unique_ptr<TImg> picture = image->FramePicture(0);
  twin->GetTypeData<TImageObjData>()->SetFrameImage(0, picture.get(), nullptr);

  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  // During the drag the stored frame stays as it was while the painted board changes.
  dialog.HsbImageMouseDown(20, 20, 136, 125);
  dialog.HsbImageMouseMove(90, 60, true, 136, 125);
  EXPECT_EQ(Pixels(), before);
  const std::vector<std::uint32_t> shown = painted();
  EXPECT_NE(shown, paintedBefore);
  // The colour is read before the release, so the twin gets exactly the dragged colour.
  const std::int32_t colour = dialog.GetTargetColor();
  dialog.ImageMouseUp();
  EXPECT_NE(Pixels(), before);
  // After the release the frame is stored, and the board still paints what the drag showed.
  EXPECT_EQ(painted(), shown);
  dialog.OKBtnClick();
  dialog.FormHide();

  TColorEditDialogF direct;
  direct.EditPartColors(twin);
  direct.FormShow();
  direct.SetTargetColor(colour);
  direct.OKBtnClick();
  direct.FormHide();
  const std::unique_ptr<TImg> twinShown = twin->GetTypeData<TImageObjData>()->FramePicture(0);
  ASSERT_TRUE(twinShown);
  // The direct pick on the twin stores the same pixels as the release did.
  EXPECT_EQ(std::vector<std::uint32_t>(twinShown->Pixels, twinShown->Pixels + 8), Pixels());
}

// Hiding the dialog in the middle of a drag restores both the stored frame and what the board
// paints; the 4 x 2 page holds all 8 pixels compared.
TEST_F(ColorDialogImageTest, ClosingWithoutOkInTheMiddleOfADragShowsAndKeepsThePictureAsItWas) {
  const std::vector<std::uint32_t> before = Pixels();
  TImg page(4, 2), pageBefore(4, 2);
  board->Draw(board, pageBefore, -1, 1, 1);
  {
    TColorEditDialogF dialog;
    dialog.EditPartColors(part);
    dialog.FormShow();
    dialog.RgbImageMouseDown(20, 20, 136, 125);
    dialog.RgbImageMouseMove(90, 60, true, 136, 125);
    dialog.FormHide();
  }
  EXPECT_EQ(Pixels(), before);
  board->Draw(board, page, -1, 1, 1);
  EXPECT_TRUE(std::equal(page.Pixels, page.Pixels + 8, pageBefore.Pixels));
}

// On the part target the slider sets the part's Alpha and the transparent box its Local flag.
TEST_F(ColorDialogImageTest, TheSliderFitsThePicturesAlphaAndCancelRestoresItTheOpacityAndLocal) {
  const std::vector<std::uint32_t> before = Pixels();
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  // On "部品" the slider is the part's opacity and "透明" its Local flag.
  dialog.TrTrackBarChange(100);
  dialog.Tr0CheckBoxClick(true);
  EXPECT_EQ(part->Alpha, 100);
  EXPECT_EQ(part->Local, 1);
  dialog.SelectTarget(1);  // ページ: the slider is the picture's
  // On the page target the slider shows the picture's mean alpha rounded: (4 × 128 + 4 × 255 + 4)
  // / 8 = 192.
  EXPECT_EQ(dialog.TrValue(), (4 * 0x80 + 4 * 0xFF + 4) / 8);
  dialog.SetTargetColor(0x0000FF);
  dialog.TrTrackBarChange(0);
  // At zero every pixel's alpha stops at MinVisibleAlpha rather than 0, yet the slider reads 0.
  for (std::uint32_t pixel : Pixels()) EXPECT_EQ(static_cast<int>(pixel >> 24), TColorEditDialogF::MinVisibleAlpha);
  EXPECT_EQ(dialog.TrValue(), 0);
  // Cancel restores the pixels, Alpha 255 and Local 0.
  dialog.FormHide();
  EXPECT_EQ(Pixels(), before);
  EXPECT_EQ(part->Alpha, 255);
  EXPECT_EQ(part->Local, 0);
}

// On "ページ" the "透明" box tells a picture faded out whole; reading the
// target again or a click on the box shows the Local flag once more.
TEST_F(ColorDialogImageTest, ThePageSliderAtZeroTicksTheTransparentBox) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  // On the page target, dragging the slider to 0 ticks the box without touching Local, and leaving
  // 0 unticks it.
  dialog.SelectTarget(1);
  EXPECT_FALSE(dialog.Tr0Ticked());
  dialog.TrTrackBarChange(0);
  EXPECT_TRUE(dialog.Tr0Ticked());
  EXPECT_EQ(part->Local, 0);
  dialog.TrTrackBarChange(10);
  EXPECT_FALSE(dialog.Tr0Ticked());
  dialog.TrTrackBarChange(0);
  // Selecting a target again reloads the box from Local, even when returning to the page with its
  // slider still at 0.
  dialog.SelectTarget(0);
  EXPECT_FALSE(dialog.Tr0Ticked());
  dialog.SelectTarget(1);
  EXPECT_FALSE(dialog.Tr0Ticked());
  dialog.TrTrackBarChange(5);
  dialog.TrTrackBarChange(0);
  ASSERT_TRUE(dialog.Tr0Ticked());
  // Unticking the box after the zero tick leaves Local at 0.
  dialog.Tr0CheckBoxClick(false);
  EXPECT_FALSE(dialog.Tr0Ticked());
  EXPECT_EQ(part->Local, 0);
  dialog.FormHide();
}

// "背景色を透明化" clears the board's background colour out of the page's
// picture; Cancel brings it back.
TEST_F(ColorDialogImageTest, TheBackgroundColourButtonClearsItOutOfThePagesPicture) {
  // The board's colour is yellow; six pixels are opaque yellow and two opaque blue.
  ASSERT_TRUE(board->GetPFile());
  ContainerFormat::SetBoardColour(*board->GetPFile(), 0xFFFF00);
  TImg picture(4, 2);
  for (int i = 0; i < 8; ++i) picture.Pixels[i] = i < 6 ? 0xFFFFFF00 : 0xFF0000FF;
  image->SetFrameImage(0, &picture, nullptr);
  const std::vector<std::uint32_t> before = Pixels();
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  // Only the page's own picture takes it.
  EXPECT_FALSE(dialog.BackColourButtonEnabled());
  // On the part target the button is disabled and a click changes nothing.
  dialog.BackColotToTrColorBtnClick();
  EXPECT_EQ(Pixels(), before);
  dialog.SelectTarget(1);
  ASSERT_TRUE(dialog.BackColourButtonEnabled());
  dialog.BackColotToTrColorBtnClick();
  const std::vector<std::uint32_t> cleared = Pixels();
  ASSERT_EQ(cleared.size(), 8u);
  // The six yellow pixels lose all alpha and blue stays, so the mean alpha is (2 × 255 + 4) / 8 =
  // 64, and some of the change-flag bits under 0x73 are set.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cleared[i] >> 24, 0u) << i;
  EXPECT_EQ(cleared[6], 0xFF0000FFu);
  EXPECT_EQ(dialog.TrValue(), (2 * 255 + 4) / 8);
  EXPECT_NE(part->ChangeFlags & 0x73, 0);
  dialog.FormHide();
  EXPECT_EQ(Pixels(), before);
}

// Each pass builds a three-page part: red, red, grey. The part target recolours every page, while
// the page target recolours only page 0, the one shown.
TEST_F(ColorDialogImageTest, OkOnThePartRecoloursEveryPageAndOnThePageOnlyThatOne) {
  for (TColorTarget target : {TColorTarget::Part, TColorTarget::Page}) {
    SCOPED_TRACE(static_cast<int>(target));
    TObj* pages = new TObj(board, "P", kKindImage, 0);
    pages->Width = 4;
    pages->Height = 2;
    pages->InsertPage(1, "", -1);
    pages->InsertPage(2, "", -1);
    auto* data = pages->GetTypeData<TImageObjData>();
    TImg red(4, 2), grey(4, 2);
    red.Fill(0xFFFF0000u);
    grey.Fill(0xFF808080u);
    data->SetFrameImage(0, &red, nullptr);
    data->SetFrameImage(1, &red, nullptr);
    data->SetFrameImage(2, &grey, nullptr);
    TColorEditDialogF dialog;
    dialog.EditPartColors(pages);
    dialog.FormShow();
    if (target == TColorTarget::Page) dialog.SelectTarget(1);
    ASSERT_EQ(dialog.TargetCode, target);
    dialog.SetTargetColor(0x0000FF);
    dialog.OKBtnClick();
    dialog.FormHide();
    const auto pixel = [&](int page) { return data->FramePicture(page)->Pixels[0]; };
    EXPECT_EQ(pixel(0), 0xFF0000FFu);
    if (target == TColorTarget::Part) {
      EXPECT_EQ(pixel(1), 0xFF0000FFu);
      // Grey has no hue to turn: it stays grey.
      EXPECT_EQ(pixel(2), 0xFF808080u);
    } else {
      EXPECT_EQ(pixel(1), 0xFFFF0000u);
    }
  }
}

// On a text part the slider sets the part's Alpha live, and hiding without OK puts 255 back.
TEST_F(ColorDialogPartTest, TheSliderSetsTheOpacityOfOtherPartsAndCancelPutsItBack) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.FormShow();
  dialog.TrTrackBarChange(100);
  EXPECT_EQ(part->Alpha, 100);
  dialog.FormHide();
  EXPECT_EQ(part->Alpha, 255);
}

class ColorDialogToolTest : public ShownBoardTest {
 protected:
  // Maps the dialog's targets to their display names, in order.
  std::vector<std::string> Names(const TColorEditDialogF& dialog) {
    std::vector<std::string> names;
    for (TColorTarget target : dialog.Targets()) names.emplace_back(TColorEditDialogF::TargetName(target));
    return names;
  }
  static int ChildrenOfKind(const TObj* parent, int kind) {
    return static_cast<int>(
        std::count_if(parent->Children.begin(), parent->Children.end(), [kind](TObj* c) { return c->Kind == kind; }));
  }
  TReplaceCount replaceHub;
};

// The targets depend on the first display item's kind. The last target's option box is captioned
// 一色 in every case and enabled only for lines and push buttons.
TEST_F(ColorDialogToolTest, AGraphOffersTheColourRolesOfItsDisplayKind) {
  const struct {
    TDisplayKind kind;
    std::vector<std::string> names;
    bool optionEnabled;
  } cases[] = {
      {TDisplayKind::Pie, {"背面", "ｸﾞﾗﾌ線", "ｸﾞﾗﾌ線(2)", "ｸﾞﾗﾌ面", "ｸﾞﾗﾌ面(2)"}, false},
      {TDisplayKind::Table, {"文字", "背面", "目盛り", "ｸﾞﾗﾌ面", "ｸﾞﾗﾌ面(2)"}, false},
      {TDisplayKind::Line, {"背面", "目盛り", "ｸﾞﾗﾌ線", "ｸﾞﾗﾌ線(2)", "ｸﾞﾗﾌ面", "ｸﾞﾗﾌ面(2)"}, true},
      {TDisplayKind::PushButton, {"背面", "ｸﾞﾗﾌ面", "ｸﾞﾗﾌ面(2)"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    TObj* graph = new TObj(board, "G", kKindTable, 0);
    graph->GetTypeData<TTableObjData>()->DispItems[0].disptype = static_cast<std::uint32_t>(c.kind);
    TColorEditDialogF dialog;
    dialog.EditPartColors(graph);
    EXPECT_EQ(Names(dialog), c.names);
    // The option box of the graph targets.
    dialog.SelectTarget(static_cast<int>(c.names.size()) - 1);
    EXPECT_EQ(dialog.OptionEnabled(), c.optionEnabled);
    EXPECT_STREQ(dialog.OptionCaption(), "一色");
  }
}

// Graph colours are written into the display item at once: target 0 sets wallcolor1, target 3 sets
// imgcolors, and the transparent box sets imgtype 0. Cancel restores the whole item and reports
// nothing.
TEST_F(ColorDialogToolTest, GraphColoursApplyLiveAndCancelPutsThemBack) {
  TObj* graph = new TObj(board, "G", kKindTable, 0);
  auto* table = graph->GetTypeData<TTableObjData>();
  table->DispItems[0].disptype = static_cast<std::uint32_t>(TDisplayKind::Pie);
  const TTableDispItem before = table->DispItems[0];
  TColorEditDialogF dialog;
  dialog.EditPartColors(graph);
  dialog.FormShow();
  EXPECT_EQ(dialog.CurrentColour, static_cast<std::int32_t>(before.wallcolor1));
  dialog.SetTargetColor(0x123456);
  EXPECT_EQ(table->DispItems[0].wallcolor1, 0x123456u);
  dialog.SelectTarget(3);  // ｸﾞﾗﾌ面
  EXPECT_EQ(dialog.CurrentColour, static_cast<std::int32_t>(before.imgcolors));
  dialog.SetTargetColor(0x00FF00);
  EXPECT_EQ(table->DispItems[0].imgcolors, 0x00FF00u);
  dialog.Tr0CheckBoxClick(true);
  EXPECT_EQ(table->DispItems[0].imgtype, 0);
  EXPECT_TRUE(dialog.Tr0Ticked());
  dialog.FormHide();
  EXPECT_EQ(table->DispItems[0], before);
  EXPECT_EQ(replaceHub.Count, 0);
}

// A figure with no pen or paint gets one of each as a child once the dialog is set up. The pen is
// named "Pen", has Local 1 and starts transparent. OK keeps both and reports once; Cancel removes
// both and reports nothing.
TEST_F(ColorDialogToolTest, AFiguresNewPenAndPaintStayOnOkAndGoOnCancel) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    TObj* figure = new TObj(board, ok ? "F1" : "F2", kKindFigure, 0);
    // The count is reset on each pass so both passes start from zero.
    replaceHub.Count = 0;
    TColorEditDialogF dialog;
    dialog.EditPartColors(figure);
    dialog.FormShow();
    ASSERT_EQ(ChildrenOfKind(figure, kKindPen), 1);
    ASSERT_EQ(ChildrenOfKind(figure, kKindPaint), 1);
    EXPECT_EQ(Names(dialog), (std::vector<std::string>{"ﾍﾟﾝ", "ﾊﾞｹﾂ"}));
    EXPECT_STREQ(dialog.OptionCaption(), "継承");
    TObj* pen = nullptr;
    for (TObj* child : figure->Children)
      if (child->Kind == kKindPen) pen = child;
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->Name, "Pen");
    EXPECT_EQ(pen->Local, 1);
    // A transparent pen given a colour draws with it.
    auto* penData = pen->GetTypeData<TPenObjData>();
    EXPECT_EQ(penData->Mode, TPenObjData::kTransparentMode);
    dialog.SetTargetColor(0xFF0000);
    EXPECT_EQ(penData->Color, 0xFF0000u);
    EXPECT_NE(penData->Mode, TPenObjData::kTransparentMode);
    dialog.SelectTarget(1);
    dialog.SetTargetColor(0x0000FF);
    if (ok) dialog.OKBtnClick();
    dialog.FormHide();
    EXPECT_EQ(ChildrenOfKind(figure, kKindPen), ok ? 1 : 0);
    EXPECT_EQ(ChildrenOfKind(figure, kKindPaint), ok ? 1 : 0);
    EXPECT_EQ(replaceHub.Count, ok ? 1 : 0);
  }
}

// An existing pen's record is saved first. 継承 clears its Local flag, and the colour and
// transparent box change its mode. Cancel gives back the exact saved record, Local 1 and the same
// single pen.
TEST_F(ColorDialogToolTest, CancelGivesAnExistingPenItsRecordAndFlagBack) {
  TObj* figure = new TObj(board, "F", kKindFigure, 0);
  TObj* pen = new TObj(figure, "P", kKindPen, 0);
  pen->Local = 1;
  auto* penData = pen->GetTypeData<TPenObjData>();
  penData->Color = 0x00FF00;
  penData->Mode = 0;
  penData->Save();
  const std::vector<std::uint8_t> record = penData->Record();
  TColorEditDialogF dialog;
  dialog.EditPartColors(figure);
  dialog.FormShow();
  EXPECT_EQ(dialog.CurrentColour, 0x00FF00);
  dialog.OneColorCBoxClick(true);  // 継承
  EXPECT_EQ(pen->Local, 0);
  dialog.SetTargetColor(0x0000FF);
  dialog.Tr0CheckBoxClick(true);
  EXPECT_EQ(penData->Mode, TPenObjData::kTransparentMode);
  dialog.FormHide();
  EXPECT_EQ(penData->Record(), record);
  EXPECT_EQ(pen->Local, 1);
  EXPECT_EQ(ChildrenOfKind(figure, kKindPen), 1);
}

}  // namespace

namespace {

// An illustration of 8 x 4 on a board: red on the left, blue on the right,
// with a second page.
class ColorDialogIllustrationTest : public ShownBoardTest {
 protected:
  // An 8 x 4 illustration part with a second page, rendered by the stub renderer as red on the
  // left and blue on the right.
  ColorDialogIllustrationTest() {
    part = new TObj(board, "W", kKindIllustration, 0);
    part->InsertPage(1, "", -1);
    renderer.Left = 0xFFFF0000u;
    renderer.Right = 0xFF0000FFu;
    TWmfBytes w;
    // The metafile has a red rectangle on the left half and a blue one on the right, in 100 x 50
    // units, loaded at 8 x 4 pixels.
    w.Pen(5, 0, 0).Select(0).Brush(0, 0xFF0000).Select(1).Rectangle(0, 0, 50, 50);
    w.Brush(0, 0x0000FF).Select(2).Rectangle(50, 0, 100, 50);
    illustration = part->GetTypeData<TWMFObjData>();
    illustration->LoadMetafileBytes(w.Bytes(true, 0, 0, 100, 50), 8, 4);
  }
  // Renders the illustration and returns its 32 pixels.
  std::vector<std::uint32_t> Rendered() {
    const std::unique_ptr<TImg> image = illustration->GetImage();
    return {image->Pixels, image->Pixels + 32};
  }
  TStubMetafileRenderer renderer;
  TObj* part = nullptr;
  TWMFObjData* illustration = nullptr;
  TReplaceCount replaceHub;
};

// On the illustration target the preview changes the rendering. OK turns the part into an image
// whose one frame equals the preview on both pages, and reports once with the state before.
TEST_F(ColorDialogIllustrationTest, OkTurnsTheRecolouredIllustrationIntoAOneFrameImage) {
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  ASSERT_EQ(dialog.Targets(), (std::vector<TColorTarget>{TColorTarget::Part, TColorTarget::Illustration}));
  dialog.SelectTarget(1);
  EXPECT_EQ(dialog.Caption, "色 - W ｲﾗｽﾄ画像");
  // The average of four red and four blue columns.
  EXPECT_EQ(dialog.CurrentColour, 0x800080);
  dialog.FormShow();
  dialog.SetTargetColor(0x008000);
  const std::vector<std::uint32_t> previewed = Rendered();
  EXPECT_NE(previewed[0], 0xFFFF0000u);
  dialog.OKBtnClick();
  dialog.FormHide();
  ASSERT_EQ(part->Kind, kKindImage);
  auto* image = part->GetTypeData<TImageObjData>();
  ASSERT_TRUE(image);
  const std::unique_ptr<TImg> frame = image->FramePicture(0);
  ASSERT_TRUE(frame && frame->Width == 8 && frame->Height == 4);
  EXPECT_EQ(std::vector<std::uint32_t>(frame->Pixels, frame->Pixels + 32), previewed);
  // The other page shows the same one frame.
  const std::unique_ptr<TImg> second = image->FramePicture(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(std::vector<std::uint32_t>(second->Pixels, second->Pixels + 32), previewed);
  EXPECT_EQ(replaceHub.Count, 1);
  EXPECT_TRUE(replaceHub.WithBefore);
}

// Cancel keeps the part an illustration and renders it as before. The slider reads the 40 set and
// nothing is reported.
TEST_F(ColorDialogIllustrationTest, CancelPlaysTheMetafileAgain) {
  const std::vector<std::uint32_t> before = Rendered();
  TColorEditDialogF dialog;
  dialog.EditPartColors(part);
  dialog.SelectTarget(1);
  dialog.FormShow();
  dialog.SetTargetColor(0x00FF00);
  dialog.TrTrackBarChange(40);
  EXPECT_EQ(dialog.TrValue(), 40);
  EXPECT_NE(Rendered(), before);
  dialog.FormHide();
  EXPECT_EQ(part->Kind, kKindIllustration);
  EXPECT_EQ(Rendered(), before);
  EXPECT_EQ(replaceHub.Count, 0);
}

}  // namespace
