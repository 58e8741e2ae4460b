#include "platform/GlyphRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/FontAliases.h"
#include "platform/Utf8.h"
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

// A face without Japanese glyphs (a Latin family, or the default an empty
// name gives) draws them from the Japanese face at its em, as the boards'
// desktop links fonts, instead of empty boxes; its own characters stay its own.
TEST(GlyphRenderer, CharactersTheFaceLacksComeFromTheJapaneseFace) {
  TFontRequest japanese{"ＭＳ ゴシック", 40};
  const TGlyphRenderer gothic(japanese);
  ASSERT_TRUE(gothic.IsReady());
  const auto drawn = [](const TGlyphRenderer& renderer, char32_t code, bool turned) {
    TMonoBitmap bitmap = Sized(120, 120);
    if (turned) {
      std::string text;
      AppendUtf8(text, code);
      renderer.DrawTurnedText(bitmap, 20, 100, text, true);
    } else {
      renderer.DrawChar(bitmap, 20, 80, code);
    }
    return bitmap;
  };
  const auto same = [](const TMonoBitmap& a, const TMonoBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  // The ink inside its bounding box: a turned text starts where the face's
  // own ascent puts it, so only its shape is compared.
  const auto shape = [](const TMonoBitmap& a) {
    int left = a.Width(), top = a.Height(), right = 0, bottom = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y)) left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1),
                           bottom = std::max(bottom, y + 1);
    std::vector<bool> bits;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) bits.push_back(a.Pixel(x, y));
    bits.push_back(false);
    bits.resize(bits.size() + static_cast<std::size_t>(std::max(0, right - left)), true);
    return bits;
  };
  for (const char* name : {"", "DejaVu Sans"}) {
    SCOPED_TRACE(name);
    const TGlyphRenderer latin(TFontRequest{name, 40});
    ASSERT_TRUE(latin.IsReady());
    ASSERT_NE(latin.FamilyName(), gothic.FamilyName());
    for (const char32_t code : {U'名', U'ア', U'点'}) {
      EXPECT_EQ(latin.Advance(code), gothic.Advance(code)) << static_cast<int>(code);
      for (const bool turned : {false, true}) {
        const TMonoBitmap mine = drawn(latin, code, turned), theirs = drawn(gothic, code, turned);
        ASSERT_GT(CountInk(theirs), 0);
        if (turned)
          EXPECT_EQ(shape(mine), shape(theirs)) << static_cast<int>(code) << " turned";
        else
          EXPECT_TRUE(same(mine, theirs)) << static_cast<int>(code);
      }
    }
    // Latin letters keep the face's own shapes.
    EXPECT_FALSE(same(drawn(latin, U'g', false), drawn(gothic, U'g', false)));
  }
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

TEST(GlyphRenderer, TextLandsAlikeAtEveryBitOfAByte) {
  const TGlyphRenderer renderer("ＭＳゴシック", 40);
  ASSERT_TRUE(renderer.IsReady());
  // As wide as the text: its last glyph's bytes reach the right edge.
  TMonoBitmap base = Sized(renderer.TextWidth("表12"), 50);
  renderer.DrawText(base, 0, 0, "表12");
  ASSERT_GT(CountInk(base), 0);
  // Each start within a byte splits the glyphs' bytes differently.
  for (int shift = 1; shift <= 16; ++shift) {
    TMonoBitmap moved = Sized(base.Width() + shift, 50);
    renderer.DrawText(moved, shift, 0, "表12");
    for (int y = 0; y < moved.Height(); ++y)
      for (int x = 0; x < moved.Width(); ++x)
        ASSERT_EQ(moved.Pixel(x, y), x >= shift && base.Pixel(x - shift, y)) << shift << ": " << x << "," << y;
  }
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

namespace {

TFontRequest Request(const std::string& name, int height) {
  TFontRequest request;
  request.Name = name;
  request.Height = height;
  return request;
}

struct TInkBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

TInkBox InkBox(const TMonoBitmap& bitmap) {
  TInkBox box;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y))
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x), std::max(box.Bottom, y)};
  return box;
}

TEST(GlyphRendererFaces, TurnedTextRunsUpOrDownFromItsStart) {
  const TGlyphRenderer renderer("ＭＳゴシック", 40);
  ASSERT_TRUE(renderer.IsReady());
  const std::string text = "縦書き";
  const int width = renderer.TextWidth(text);
  // Reading upwards from (100, 150): the text lies right of x and above y.
  TMonoBitmap up = Sized(200, 200);
  renderer.DrawTurnedText(up, 100, 150, text, true);
  const TInkBox a = InkBox(up);
  EXPECT_GE(a.Left, 100);
  EXPECT_LE(a.Right, 100 + 40);
  EXPECT_LE(a.Bottom, 150);
  EXPECT_GE(a.Top, 150 - width);
  EXPECT_GT(a.Height(), a.Width());
  // Reading downwards from (100, 20): left of x and below y.
  TMonoBitmap down = Sized(200, 200);
  renderer.DrawTurnedText(down, 100, 20, text, false);
  const TInkBox b = InkBox(down);
  EXPECT_LE(b.Right, 100);
  EXPECT_GE(b.Left, 100 - 40);
  EXPECT_GE(b.Top, 20);
  EXPECT_LE(b.Bottom, 20 + width);
  // The two are each other turned half a turn: about the same ink.
  EXPECT_NEAR(CountInk(up), CountInk(down), CountInk(up) / 50);
  // The renderer draws unturned text afterwards.
  TMonoBitmap after = Sized(200, 60);
  renderer.DrawText(after, 0, 0, text);
  EXPECT_GT(InkBox(after).Width(), InkBox(after).Height());
}

TEST(GlyphRendererFaces, CellHeightFacesTakeBoldAndItalicToo) {
  const TGlyphRenderer plain("ＭＳゴシック", 40), bold("ＭＳゴシック", 40, {true, false}),
      italic("ＭＳゴシック", 40, {false, true});
  TMonoBitmap a = Sized(120, 60), b = Sized(120, 60), c = Sized(120, 60);
  plain.DrawText(a, 10, 5, "Il");
  bold.DrawText(b, 10, 5, "Il");
  italic.DrawText(c, 10, 5, "Il");
  EXPECT_GT(CountInk(b), CountInk(a) * 5 / 4);
  EXPECT_GE(bold.TextWidth("Il"), plain.TextWidth("Il"));
  // The top of the slanted "I" lies right of the upright one's.
  const auto firstInk = [](const TMonoBitmap& bitmap, int y) {
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.Pixel(x, y)) return x;
    return -1;
  };
  const int top = InkBox(a).Top + 2;
  EXPECT_GT(firstInk(c, top), firstInk(a, top));
}

TEST(GlyphRendererFaces, EmHeightsTakeTheFacesWindowsMetrics) {
  const TGlyphRenderer face(Request("ＭＳ ゴシック", 66));
  ASSERT_TRUE(face.IsReady());
  ASSERT_EQ(face.FamilyName(), "IPAGothic");
  // IPA Gothic: usWinAscent 1802 and usWinDescent 401 of 2048 units.
  EXPECT_EQ(face.Ascent(), 58);
  EXPECT_EQ(face.CellHeight(), 58 + 13);
  // Full-width characters advance by the em, half-width ones by half of it;
  // advances add up without kerning.
  EXPECT_EQ(face.Advance(U'あ'), 66);
  EXPECT_EQ(face.Advance('A'), 33);
  EXPECT_EQ(face.TextWidth("AV"), face.Advance('A') + face.Advance('V'));
}

TEST(GlyphRendererFaces, BoldAndItalicAreMadeWhereTheFamilyHasNoSuchFace) {
  TFontRequest bold = Request("ＭＳ ゴシック", 40), italic = bold;
  bold.Bold = true;
  italic.Italic = true;
  const TGlyphRenderer regular(Request("ＭＳ ゴシック", 40)), heavy(bold), leaning(italic);
  TMonoBitmap a = Sized(80, 60), b = Sized(80, 60), c = Sized(80, 60);
  regular.DrawChar(a, 10, 45, 'l');
  heavy.DrawChar(b, 10, 45, 'l');
  leaning.DrawChar(c, 10, 45, 'l');
  EXPECT_GT(CountInk(b), CountInk(a) * 5 / 4);
  EXPECT_GE(heavy.Advance('l'), regular.Advance('l'));
  // The oblique letter's top lies right of where the upright one's does.
  const auto topRight = [](const TMonoBitmap& m) {
    const TInkBox box = InkBox(m);
    int right = -1;
    for (int x = 0; x < m.Width(); ++x)
      if (m.Pixel(x, box.Top)) right = x;
    return right;
  };
  EXPECT_GT(topRight(c), topRight(a) + 2);
}

TEST(GlyphRendererFaces, UnderlineAndStrikeOutRunAcrossTheAdvance) {
  TFontRequest lined = Request("ＭＳ ゴシック", 40);
  lined.Underline = true;
  TFontRequest struck = Request("ＭＳ ゴシック", 40);
  struck.StrikeOut = true;
  const TGlyphRenderer under(lined), through(struck);
  TMonoBitmap u = Sized(60, 60), s = Sized(60, 60);
  under.DrawChar(u, 5, 40, ' ');
  through.DrawChar(s, 5, 40, ' ');
  const TInkBox line = InkBox(u), strike = InkBox(s);
  EXPECT_EQ(line.Left, 5);
  EXPECT_EQ(line.Width(), under.Advance(' '));
  EXPECT_GT(line.Top, 40);  // below the baseline
  EXPECT_EQ(strike.Width(), through.Advance(' '));
  EXPECT_LT(strike.Bottom, 40);  // above it
}

TEST(GlyphRendererFaces, VerticalFacesTurnFullWidthCharactersOnly) {
  const TGlyphRenderer across(Request("ＭＳ ゴシック", 48)), down(Request("@ＭＳ ゴシック", 48));
  ASSERT_TRUE(down.IsVertical());
  ASSERT_EQ(down.FamilyName(), "IPAGothic");
  const auto draw = [](const TGlyphRenderer& face, char32_t code) {
    TMonoBitmap m = Sized(face.Advance(code) + 20, face.CellHeight() + 20);
    face.DrawChar(m, 10, 10 + face.Ascent(), code);
    return m;
  };
  // A character without a vertical form is the same glyph turned a quarter
  // counter-clockwise: as much ink, its sides exchanged.
  const TMonoBitmap a = draw(across, U'あ'), turned = draw(down, U'あ');
  EXPECT_EQ(CountInk(turned), CountInk(a));
  EXPECT_EQ(InkBox(turned).Width(), InkBox(a).Height());
  EXPECT_EQ(InkBox(turned).Height(), InkBox(a).Width());
  // The full stop's vertical form sits at the top right of its cell, which
  // the turn brings to the top left; across, it sits at the bottom left.
  const TMonoBitmap stop = draw(across, U'。'), verticalStop = draw(down, U'。');
  EXPECT_GT(InkBox(stop).Top, 10 + across.CellHeight() / 2);
  EXPECT_LT(InkBox(verticalStop).Bottom, 10 + down.CellHeight() / 2);
  EXPECT_LT(InkBox(verticalStop).Right, 10 + down.Advance(U'。') / 2);
  // Half-width characters are drawn as across, lying once the bitmap turns.
  const TMonoBitmap latin = draw(across, 'A'), lying = draw(down, 'A');
  for (int y = 0; y < latin.Height(); ++y)
    for (int x = 0; x < latin.Width(); ++x) ASSERT_EQ(lying.Pixel(x, y), latin.Pixel(x, y));
}

}  // namespace
