#include "platform/GlyphRenderer.h"

#include <gtest/gtest.h>

#include "platform/FontAliases.h"
#include "support/MonoBitmaps.h"

namespace {

TEST(FontAliases, MapsDesktopNamesToInstalledFamilies) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳゴシック", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},         {"ＭＳ Ｐ明朝", "IPAPMincho"},   {"Tahoma", "sans-serif"},
      {"DejaVu Serif", "DejaVu Serif"},  // no alias: unchanged
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveFontAlias(c.name), c.family) << c.name;
}

TEST(GlyphRenderer, JapaneseNamesFindTheInstalledJapaneseFonts) {
  const struct {
    const char* name;
    const char* family;
  } cases[] = {{"ＭＳゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"ＭＳ 明朝", "IPAMincho"}};
  for (const auto& c : cases) {
    const TGlyphRenderer renderer(c.name, 32);
    ASSERT_TRUE(renderer.IsReady()) << c.name;
    EXPECT_EQ(renderer.FamilyName(), c.family) << c.name;
  }
}

TEST(GlyphRenderer, DrawsJapaneseTextInBlackAndWhite) {
  const TGlyphRenderer renderer("ＭＳゴシック", 40);
  ASSERT_TRUE(renderer.IsReady());
  const std::string text = "日本語テキスト";
  const int width = renderer.TextWidth(text);
  // A full-width character of the gothic advances by about one cell height.
  EXPECT_GT(width, 7 * 30);
  EXPECT_LT(width, 7 * 50);

  TMonoBitmap bitmap = Sized(width + 20, 60);
  renderer.DrawText(bitmap, 10, 10, text);
  const int ink = CountInk(bitmap);
  EXPECT_GT(ink, 500);
  EXPECT_LT(ink, bitmap.Width() * bitmap.Height() / 2);
  // Nothing lands left of the pen start or above the cell.
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < 10; ++x) EXPECT_FALSE(bitmap.Pixel(x, y));
  for (int x = 0; x < bitmap.Width(); ++x) EXPECT_FALSE(bitmap.Pixel(x, 9));
}

TEST(GlyphRenderer, InkOutsideTheBitmapIsDropped) {
  const TGlyphRenderer renderer("ＭＳゴシック", 40);
  ASSERT_TRUE(renderer.IsReady());
  TMonoBitmap whole = Sized(200, 60);
  renderer.DrawText(whole, 0, 0, "漢字");
  // Shifted so that the glyphs hang over every edge of a small bitmap.
  TMonoBitmap small = Sized(30, 20);
  renderer.DrawText(small, -15, -10, "漢字");
  EXPECT_GT(CountInk(small), 0);
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x) EXPECT_EQ(small.Pixel(x, y), whole.Pixel(x + 15, y + 10)) << x << "," << y;
  TMonoBitmap empty = Sized(0, 0);
  renderer.DrawText(empty, 0, 0, "漢字");
  EXPECT_EQ(empty.Width(), 0);
}

TEST(GlyphRenderer, HeightsOutOfRangeDrawNothing) {
  for (const int height : {0, -12, TGlyphRenderer::kMaxHeight + 1}) {
    const TGlyphRenderer renderer("ＭＳゴシック", height);
    EXPECT_FALSE(renderer.IsReady()) << height;
    EXPECT_EQ(renderer.TextWidth("abc"), 0);
    TMonoBitmap bitmap = Sized(50, 50);
    renderer.DrawText(bitmap, 0, 0, "abc");
    EXPECT_EQ(CountInk(bitmap), 0);
  }
}

TEST(GlyphRenderer, MalformedUtf8IsDrawnWithoutReadingPastTheText) {
  const TGlyphRenderer renderer("Tahoma", 20);
  ASSERT_TRUE(renderer.IsReady());
  const std::string broken = std::string("A\xE3\x81") + "\xFF" + "\xF0\x9F";
  TMonoBitmap bitmap = Sized(200, 30);
  renderer.DrawText(bitmap, 0, 0, broken);
  EXPECT_GT(CountInk(bitmap), 0);
  EXPECT_GT(renderer.TextWidth(broken), 0);
}

}  // namespace
