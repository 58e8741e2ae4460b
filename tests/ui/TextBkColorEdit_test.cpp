// The frame, background and shadow form: its boxes, the records it writes
// on OK, and the preview's size.

#include "ui/ShownBoardFixture.h"
#include "ui/editors/TextBkColorEditF.h"

#include "core/Img.h"
#include "parts/TextObjData.h"

namespace {

class FrameFormTest : public ShownBoardTest {
 protected:
  // Each case works on a text part "T" on the shown board, and the form is aimed at it before
  // FormShow.
  FrameFormTest() {
    part = new TObj(board, "T", kKindText, 0);
    part->SetText("Hello");
    data = part->GetTypeData<TTextObjData>();
    form.TargetPart = part;
  }
  TObj* part = nullptr;
  TTextObjData* data = nullptr;
  TTextBkColorEditF form;
  // Count and WithBefore are read after OK to see how the part's change was reported.
  TReplaceCount hubCount;
};

TEST(FrameFormBoxes, MarginsInPerCentAndPixels) {
  // Per-cent text comes back unchanged through MarginValue and MarginText; SizeText drops the
  // sign, so "20000%" then reads as 20000 plain pixels, and text that is not a number gives 0.
  EXPECT_EQ(TTextBkColorEditF::MarginValue("50%"), 0x1000032);
  EXPECT_EQ(TTextBkColorEditF::MarginText(0x1000032), "50%");
  EXPECT_EQ(TTextBkColorEditF::SizeText("20000%"), "20000");
  EXPECT_EQ(TTextBkColorEditF::MarginValue(TTextBkColorEditF::SizeText("20000%")), 20000);
  EXPECT_EQ(TTextBkColorEditF::MarginValue("12"), 12);
  EXPECT_EQ(TTextBkColorEditF::MarginValue("x"), 0);
  // RateText clamps to 0 to 255.
  EXPECT_EQ(TTextBkColorEditF::RateText("300"), "255");
  EXPECT_EQ(TTextBkColorEditF::RateText("-4"), "0");
  EXPECT_EQ(TTextBkColorEditF::RateText("128"), "128");
}

TEST(FrameFormBoxes, ThePreviewsLongerSideIs200AndAnEmptyPartHasNone) {
  double scale = 0;
  int w = 0, h = 0;
  // The longer side is scaled to 200: 800 x 100 gives scale 0.25 and 200 x 25, and 50 x 100 is
  // scaled up to 100 x 200; a zero side gives false.
  ASSERT_TRUE(TTextBkColorEditF::PreviewScale(800, 100, scale, w, h));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 25);
  EXPECT_DOUBLE_EQ(scale, 0.25);
  ASSERT_TRUE(TTextBkColorEditF::PreviewScale(50, 100, scale, w, h));
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 200);
  EXPECT_FALSE(TTextBkColorEditF::PreviewScale(0, 100, scale, w, h));
  EXPECT_FALSE(TTextBkColorEditF::PreviewScale(100, 0, scale, w, h));
}

TEST_F(FrameFormTest, AColourChosenWhileItsElementIsOffSwitchesItOn) {
  ASSERT_TRUE(form.FormShow());
  // Picking a frame colour while no frame is drawn turns on frame type 1, and picking a shadow
  // colour with no shadow sets its length to 5.
  form.FrameColors[0] = 0xFF0000;
  form.DataChange(TDecorationControl::FrameLook);
  EXPECT_EQ(form.FrameType, 1);
  form.ShadowColor = 0x0000FF;
  form.DataChange(TDecorationControl::Shadow);
  EXPECT_EQ(form.ShadowLength, "5");
  form.OkBtnClick();
  ASSERT_TRUE(data->Page0Decoration);
  EXPECT_EQ(data->Page0Decoration->FrameType, 1);
  // Chosen colours are stored with the top byte set to 0xFF.
  EXPECT_EQ(data->Page0Decoration->FrameColor1, 0xFFFF0000u);
  EXPECT_EQ(data->Page0Decoration->ShadowLength, 5);
  EXPECT_EQ(data->Page0Decoration->ShadowColor, 0xFF0000FFu);
  // OK reports one change, carrying the part's earlier state.
  EXPECT_EQ(hubCount.Count, 1);
  EXPECT_TRUE(hubCount.WithBefore);
  form.FormHide();
}

TEST_F(FrameFormTest, AFrameThatDrawsNothingRemovesTheRecord) {
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->FrameType = 1;
  ASSERT_TRUE(form.FormShow());
  // A frame of width 0, or with both rates 0, draws nothing, so OK drops the record.
  form.FrameWidth = "0";
  form.DataChange(TDecorationControl::Other);
  form.OkBtnClick();
  EXPECT_FALSE(data->Page0Decoration);

  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->FrameType = 1;
  ASSERT_TRUE(form.FormShow());
  form.FrameRates = {"0", "0"};
  form.DataChange(TDecorationControl::Other);
  form.OkBtnClick();
  EXPECT_FALSE(data->Page0Decoration);
}

TEST_F(FrameFormTest, PerPageSettingsGiveAOnePagePartASecondPageAndTheClickAction) {
  ASSERT_EQ(part->PageCount(), 1);
  ASSERT_TRUE(form.FormShow());
  // Per-page settings on a one-page part also set the next-page mouse action; OK then adds a
  // second page and mouse mode 1, and page 1 colours go to the other-pages record.
  form.UseOtherPages = true;
  form.UseOtherPagesClick();
  EXPECT_TRUE(form.NextPageMouseAction);
  form.SelectPage(1);
  form.BkColor = 0x00FF00;
  form.DataChange(TDecorationControl::Background);
  form.OkBtnClick();
  EXPECT_EQ(part->PageCount(), 2);
  EXPECT_EQ(part->GetMouseMode(), 1);
  ASSERT_TRUE(data->OtherPagesDecoration);
  EXPECT_EQ(data->OtherPagesDecoration->BackgroundKind(), 1);
  EXPECT_EQ(data->OtherPagesDecoration->BackgroundColor & 0xFFFFFF, 0x00FF00u);
}

TEST_F(FrameFormTest, CancelLeavesThePartAndDefaultsClearIt) {
  data->Page0Decoration = std::make_unique<TTextBkColorData>();
  data->Page0Decoration->ShadowLength = 7;
  ASSERT_TRUE(form.FormShow());
  form.ShadowLength = "20";
  form.DataChange(TDecorationControl::Other);
  // Hiding without OK writes and reports nothing, so the stored length 7 stays.
  form.FormHide();  // no OK
  EXPECT_EQ(data->Page0Decoration->ShadowLength, 7);
  EXPECT_EQ(hubCount.Count, 0);
  ASSERT_TRUE(form.FormShow());
  // Defaults followed by OK remove both records.
  form.SetDefaultBtnClick();
  form.OkBtnClick();
  EXPECT_FALSE(data->Page0Decoration);
  EXPECT_FALSE(data->OtherPagesDecoration);
}

TEST_F(FrameFormTest, TheFormClosesOnAPartThatIsNotText) {
  // The board is not a text part, so FormShow refuses it.
  form.TargetPart = board;
  EXPECT_FALSE(form.FormShow());
}

TEST_F(FrameFormTest, ThePreviewOfAWidePartIs200PixelsWide) {
  part->SetText("a much wider text than it is high");
  ASSERT_TRUE(form.FormShow());
  const std::unique_ptr<TImg> preview = form.DrawPreview();
  ASSERT_TRUE(preview);
  // The width may miss 200 by up to 2 pixels.
  EXPECT_NEAR(preview->Width, 200, 2);
  EXPECT_LT(preview->Height, preview->Width);
  // The text shows: some pixel is not white.
  int ink = 0;
  // The top byte is masked off so only the colour decides whether a pixel is white.
  for (int i = 0; i < preview->Width * preview->Height; ++i) ink += (preview->Pixels[i] & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 0);
}

}  // namespace
