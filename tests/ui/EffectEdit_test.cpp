// The image-effect editor of text parts: what it opens with, the ranges of
// its bars, the preview and what OK stores.

#include "ui/editors/EffectEditF.h"

#include <cmath>

#include "core/Img.h"
#include "parts/TextObjData.h"
#include "ui/ShownBoardFixture.h"

namespace {

// The text part "Hello" is the form's target. hub counts the replacement changes that OK makes.
class EffectEditTest : public ShownBoardTest {
 protected:
  EffectEditTest() {
    part = new TObj(board, "T", kKindText, 0);
    part->SetText("Hello");
    form.SetTargetPart(part);
  }
  // The effect lives in the board's file under the part's path plus "!Effect".
  std::string EffectStream() const { return part->GetPath() + "!Effect"; }
  bool Stored() const { return board->GetPFile()->Exists(EffectStream()); }
  // The stored record is read from the start of the stream.
  TEffect StoredEffect() const {
    TVFile stream(board->GetPFile(), EffectStream());
    stream.Seek(0);
    return TEffect(&stream);
  }

  TObj* part = nullptr;
  TEffectEditF form;
  TReplaceCount hub;
};

// For an image part, FormShow returns false and closes the form. A later OK stores nothing and
// counts no change.
TEST_F(EffectEditTest, AnImagePartClosesTheEditorStoringNothing) {
  TObj* image = new TObj(board, "I", kKindImage, 0);
  form.SetTargetPart(image);
  EXPECT_FALSE(form.FormShow());
  EXPECT_TRUE(form.Closed);
  form.OkBtnClick();
  EXPECT_FALSE(board->GetPFile()->Exists(image->GetPath() + "!Effect"));
  EXPECT_EQ(hub.Count, 0);
}

TEST_F(EffectEditTest, APartWithoutAnEffectOpensWithTheDefaultsAndOkStoresARecordReadingBackEqual) {
  ASSERT_FALSE(Stored());
  ASSERT_TRUE(form.FormShow());
  EXPECT_EQ(form.Caption, "文字の枠や影の設定 - T");
  const TEffect& e = form.WorkEffect;
  EXPECT_EQ(e.ShadowAngle, 45);
  EXPECT_EQ(e.ShadowDistance, 4);
  EXPECT_EQ(e.ShadowOpacity, 128);
  EXPECT_EQ(e.FrameOuterWidth, 2);
  EXPECT_EQ(e.BlurRadius, 1);
  EXPECT_EQ(e.BlurRate, 10);
  form.WorkEffect.ShadowOn = true;
  // NumberOf("17") gives 17.
  form.WorkEffect.ShadowDistance = TEffectEditF::NumberOf("17");
  form.ParamDataChange();
  form.OkBtnClick();
  ASSERT_TRUE(Stored());
  const TEffect stored = StoredEffect();
  // OK stores a record that reads back equal to WorkEffect. It makes one change with a Before
  // bracket and closes the form, and opening again reads the stored record.
  EXPECT_EQ(stored, form.WorkEffect);
  EXPECT_EQ(stored.ShadowDistance, 17);
  EXPECT_EQ(hub.Count, 1);
  EXPECT_TRUE(hub.WithBefore);
  EXPECT_TRUE(form.Closed);

  // Opened again, it shows what was stored.
  ASSERT_TRUE(form.FormShow());
  EXPECT_TRUE(form.WorkEffect.ShadowOn);
  EXPECT_EQ(form.WorkEffect.ShadowDistance, 17);
}

// Switching to scale mode clamps the parameters: -50 becomes 0, 250 becomes 200 and 100.7 becomes
// 100.
TEST_F(EffectEditTest, AnotherColourModeKeepsTheParametersInItsRanges) {
  ASSERT_TRUE(form.FormShow());
  form.WorkEffect.ColorParams = {-50, 250, 100.7, 0};
  form.WorkEffect.ColorMode = TEffect::kColorScale;
  form.SelectDataChange();
  EXPECT_EQ(form.WorkEffect.ColorParams, (std::array<double, 4>{0, 200, 100, 0}));
  EXPECT_STREQ(TEffectEditF::ColorBars(TEffect::kColorScale)[0].Label, "透明度倍率");
  form.WorkEffect.ColorMode = TEffect::kColorHue;
  form.WorkEffect.ColorParams = {1e300, std::nan(""), -3, 500};
  form.SelectDataChange();
  // In hue mode, 1e300 becomes 200, NaN becomes 0, -3 becomes 0 and 500 becomes 200. Reset gives
  // {100,0,0,0}.
  EXPECT_EQ(form.WorkEffect.ColorParams, (std::array<double, 4>{200, 0, 0, 200}));
  form.ResetColorBtnClick();
  EXPECT_EQ(form.WorkEffect.ColorParams, (std::array<double, 4>{100, 0, 0, 0}));
  EXPECT_EQ(TEffectEditF::NumberOf("abc"), 0);
}

// While Busy, OK only sets OkPending, and a second preview request returns null. FinishPreview
// then stores once and closes.
TEST_F(EffectEditTest, OkDuringAPreviewStoresOnceAfterIt) {
  ASSERT_TRUE(form.FormShow());
  form.WorkEffect.FrameOn = true;
  form.Busy = true;
  form.OkBtnClick();
  EXPECT_FALSE(Stored());
  EXPECT_TRUE(form.OkPending);
  EXPECT_FALSE(form.Closed);
  // A second preview asked for meanwhile only waits.
  EXPECT_EQ(form.RunPreview(), nullptr);
  form.FinishPreview();
  ASSERT_TRUE(Stored());
  EXPECT_TRUE(StoredEffect().FrameOn);
  EXPECT_EQ(hub.Count, 1);
  EXPECT_TRUE(form.Closed);
}

TEST_F(EffectEditTest, TheCloseBoxDuringAPreviewClosesAfterIt) {
  ASSERT_TRUE(form.FormShow());
  form.Busy = true;
  // The close query is refused while a preview runs. FinishPreview then closes the form without
  // storing.
  EXPECT_FALSE(form.FormCloseQuery());
  EXPECT_FALSE(form.Closed);
  form.FinishPreview();
  EXPECT_TRUE(form.Closed);
  EXPECT_FALSE(Stored());
}

TEST_F(EffectEditTest, ThePreviewLaysTheEffectedTextOverTheCheckerboard) {
  ASSERT_TRUE(form.FormShow());
  form.WorkEffect.ShadowOn = true;
  const std::unique_ptr<TImg> preview = form.RunPreview();
  ASSERT_TRUE(preview);
  // The preview has the part's size and clears Busy once it is done.
  EXPECT_EQ(preview->Width, part->Width);
  EXPECT_EQ(preview->Height, part->Height);
  EXPECT_FALSE(form.Busy);
  int ink = 0, checker = 0;
  for (int i = 0; i < preview->Width * preview->Height; ++i) {
    const std::uint32_t p = preview->Pixels[i];
    // Checker pixels are 0xFFF0F0F0. Any pixel that is neither that colour nor white counts as ink
    // from the effected text.
    checker += p == 0xFFF0F0F0;
    ink += p != 0xFFF0F0F0 && p != 0xFFFFFFFF;
  }
  EXPECT_GT(ink, 0);
  EXPECT_GT(checker, 0);
  EXPECT_FALSE(Stored());
}

TEST(EffectEditScale, FitsTheBoxAndAnEmptyPartHasNone) {
  // For 1000x500, the plain ratio would be 0.255 but the result is 0.25. 10x10 gives 5, 100000x10
  // gives 0.01, and a zero width gives 0.
  EXPECT_DOUBLE_EQ(TEffectEditF::FittingScale(255, 255, 1000, 500), 0.25);
  EXPECT_DOUBLE_EQ(TEffectEditF::FittingScale(255, 255, 10, 10), 5);
  EXPECT_DOUBLE_EQ(TEffectEditF::FittingScale(255, 255, 100000, 10), 0.01);
  EXPECT_EQ(TEffectEditF::FittingScale(255, 255, 0, 10), 0);
}

}  // namespace
