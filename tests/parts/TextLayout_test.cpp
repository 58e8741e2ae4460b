// The line layouts of text parts and their measuring, with the test font
// pinned: the Makefile installs IPA Gothic, which stands in for "ＭＳ ゴシック".

#include "parts/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "parts/RichText.h"
#include "platform/GlyphRenderer.h"
#include "support/GoldenPicture.h"

namespace {

TCharFormat Points(int points) {
  TCharFormat format;
  format.SetPoints(points);
  return format;
}

TRichText Text(const std::string& plain, TTextAlign align = TTextAlign::Left, int points = 50) {
  TRichText text;
  text.SetDefaultFormat(Points(points));
  text.SetPlainText(plain);
  text.SetAlignment(align);
  return text;
}

TImg Canvas(int w, int h) { return TImg(TRect{0, 0, w, h}); }

std::uint32_t At(const TImg& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return 0;
  return image.Pixels[static_cast<std::size_t>(y) * image.Width + x];
}

// Whether b is a moved by (dx, dy), every pixel of both compared.
bool IsShifted(const TImg& a, const TImg& b, int dx, int dy) {
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x)
      if (At(b, x, y) != At(a, x - dx, y - dy)) return false;
  return true;
}

TRect Ink(const TImg& image) {
  TRect r{image.Width, image.Height, 0, 0};
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x)
      if (At(image, x, y) >> 24) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r;
}

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto face = TTextObjDataF::Face(Points(50), 66, false);
    ASSERT_EQ(face->FamilyName(), "IPAGothic") << "the tests are written for the pinned font";
  }
};

TEST_F(TextLayout, SecondLineStartsOneLineHeightAndTheSpacingBelowTheFirst) {
  const int spacing = 7;
  TImg one = Canvas(200, 400), two = Canvas(200, 400);
  const TTextBlockSize single = TTextObjDataF::RenderHorizontal(Text("あ"), one, spacing, 0, 1);
  const TTextBlockSize size = TTextObjDataF::RenderHorizontal(Text("あ\r\nあ"), two, spacing, 0, 1);
  const int h = std::max(TTextObjDataF::PixelHeight(1, 50), TTextObjDataF::Face(Points(50), 66, false)->CellHeight());
  EXPECT_GE(h, 66);
  EXPECT_EQ(single.Height, h + spacing);
  EXPECT_EQ(size.Height, 2 * (h + spacing));
  // The second line is the first one moved down by h + L.
  TImg second = Canvas(200, 400);
  for (int y = 6 + h + spacing; y < 400; ++y)
    for (int x = 0; x < 200; ++x) second.Pixels[y * 200 + x] = At(two, x, y);
  EXPECT_TRUE(IsShifted(one, second, 0, h + spacing));
  // The first line's cell starts 6 pixels below the top.
  EXPECT_GE(Ink(one).top, 6);
}

TEST_F(TextLayout, RightAndCentredLinesStartFromTheImagesWidth) {
  const int width = 400;
  const int lineWidth = TTextObjDataF::Face(Points(50), 66, false)->TextWidth("ABC");
  const int ascent = TTextObjDataF::Face(Points(50), 66, false)->Ascent();
  TImg left = Canvas(width, 120), right = Canvas(width, 120), centre = Canvas(width, 120);
  TTextObjDataF::RenderHorizontal(Text("ABC"), left, 0, 0, 1);
  TTextObjDataF::RenderHorizontal(Text("ABC", TTextAlign::Right), right, 0, 0, 1);
  TTextObjDataF::RenderHorizontal(Text("ABC", TTextAlign::Centre), centre, 0, 0, 1);
  // Left lines start at the margin of 6; right-aligned characters sit with
  // their tops together (o - a lower), centred ones on the line's size.
  EXPECT_TRUE(IsShifted(left, right, width - lineWidth - 6, 66 - ascent));
  EXPECT_TRUE(IsShifted(left, centre, (width - lineWidth) / 2 - 6, 0));
}

TEST_F(TextLayout, ACharacterAdvancesAQuarterOfItsMagnifiedWidthLessOne) {
  TImg one = Canvas(300, 100), two = Canvas(300, 100);
  TTextObjDataF::RenderHorizontal(Text("A"), one, 0, 0, 1);
  TTextObjDataF::RenderHorizontal(Text("AA"), two, 0, 0, 1);
  const int w4 = TTextObjDataF::Face(Points(50), 4 * 66, false)->Advance('A');
  const int step = (w4 + 2) / 4 - 1;
  // Glyphs are ORed: the pair is the letter and the letter moved by a step.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(At(two, x, y), At(one, x, y) | At(one, x - step, y)) << x << "," << y;
  // For this face the magnified width is four times the plain one.
  const int w = TTextObjDataF::Face(Points(50), 66, false)->Advance('A');
  if (w4 == 4 * w) {
    EXPECT_EQ(step, w - 1);
  }
}

TEST_F(TextLayout, MeasuringCountsLinesUpToTheLastNonEmptyOne) {
  EXPECT_EQ(TTextObjDataF::Measure(Text(""), false, 0, 0), CentredBox(12, 12));
  const auto face = TTextObjDataF::Face(Points(50), 66, false);
  const TRect one = TTextObjDataF::Measure(Text("AB"), false, 5, 3);
  EXPECT_EQ(one.Width(), face->TextWidth("AB") + 3 + 12);
  EXPECT_EQ(one.Height(), face->CellHeight() + 12);
  EXPECT_EQ(TTextObjDataF::Measure(Text("AB\r\n\r\n"), false, 5, 3), one);
  // An empty line between counts with its mark's height.
  const TRect two = TTextObjDataF::Measure(Text("AB\r\n\r\nA"), false, 5, 3);
  EXPECT_EQ(two.Height(), 2 * face->CellHeight() + 66 + 2 * 5 + 12);
  // Vertical writing turns the rectangle.
  const TRect down = TTextObjDataF::Measure(Text("AB\r\n\r\nA"), true, 5, 3);
  EXPECT_EQ(down.Width(), two.Height());
  EXPECT_EQ(down.Height(), two.Width());
  EXPECT_EQ(down.left, -(down.Width() / 2));
  // A line spacing that pulls the lines past each other leaves one pixel.
  EXPECT_EQ(TTextObjDataF::Measure(Text("A\r\nB\r\nC"), false, -1000, 0).Height(), 1);
}

TEST_F(TextLayout, AnItalicLastLetterMeasuresHalfItsWidthWider) {
  TRichText upright = Text("AB");
  TRichText leaning = Text("AB");
  TRichText leaningFirst = Text("AB");
  leaning.Delete(1, 1);
  TCharFormat italic = Points(50);
  italic.Italic = true;
  leaning.AddChar('B', italic);
  leaningFirst.Delete(0, 2);
  leaningFirst.AddChar('A', italic);
  leaningFirst.AddChar('B', Points(50));
  const int b = TTextObjDataF::Face(italic, 66, false)->Advance('B');
  const int a = TTextObjDataF::Face(italic, 66, false)->Advance('A');
  const int plain = TTextObjDataF::Measure(upright, false, 0, 0).Width();
  const int uprightA = TTextObjDataF::Face(Points(50), 66, false)->Advance('A');
  const int uprightB = TTextObjDataF::Face(Points(50), 66, false)->Advance('B');
  EXPECT_EQ(TTextObjDataF::Measure(leaning, false, 0, 0).Width(), plain - uprightB + b + b / 2);
  EXPECT_EQ(TTextObjDataF::Measure(leaningFirst, false, 0, 0).Width(), plain - uprightA + a);
}

TEST_F(TextLayout, TheFirstColumnIsAtTheRight) {
  TImg both = Canvas(300, 200), first = Canvas(300, 200);
  TTextObjDataF::RenderVertical(Text("あ\r\nい"), both, 0, 0, 1);
  TTextObjDataF::RenderVertical(Text("あ"), first, 0, 0, 1);
  const TRect a = Ink(first);
  EXPECT_GT(a.left, 300 - 6 - 66 - 2);
  EXPECT_LE(a.right, 300 - 6);
  // The second column is to the left of the first.
  TImg rest = Canvas(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < a.left; ++x) rest.Pixels[y * 300 + x] = At(both, x, y);
  const TRect b = Ink(rest);
  EXPECT_LT(b.right, a.left);
  EXPECT_GT(b.right, 0);
}

using TLine = std::vector<std::pair<char32_t, TCharFormat>>;

TRichText Lines(const std::vector<TLine>& lines) {
  TRichText text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text.AddBreak(lines[i - 1].back().second, TTextAlign::Left);
    for (const auto& [code, format] : lines[i]) text.AddChar(code, format);
  }
  return text;
}

// A character drawn again in one layout, in another format or place, is
// drawn as its own format and place ask: the second line looks the same
// whichever characters of the same formats come before it.
TEST_F(TextLayout, ACharacterMetAgainIsDrawnForItsOwnFormatAndPlace) {
  TCharFormat plain = Points(40), underlined = Points(40), big = Points(60);
  underlined.Underline = true;
  const struct {
    const char* what;
    bool vertical;
    int charSpacing;
    double scale;
    TLine first, other, second;
  } cases[] = {
      {"underline beside a column", true, 0, 1, {{U'あ', underlined}}, {{U'い', underlined}}, {{U'あ', plain}}},
      // A quarter-pixel step apart: the spacing is left out at a line's end.
      {"spacing", false, 5, 1.25, {{U'あ', plain}, {U'い', plain}}, {{U'う', plain}, {U'い', plain}}, {{U'あ', plain}}},
      {"a taller line", false, 0, 1, {{U'あ', plain}, {U'い', big}}, {{U'う', plain}, {U'い', big}}, {{U'あ', plain}}},
  };
  for (const auto& c : cases) {
    const auto render = [&](const std::vector<TLine>& lines) {
      TImg image = Canvas(400, 400);
      if (c.vertical) {
        TTextObjDataF::RenderVertical(Lines(lines), image, 30, c.charSpacing, c.scale);
      } else {
        TTextObjDataF::RenderHorizontal(Lines(lines), image, 30, c.charSpacing, c.scale);
      }
      return image;
    };
    const TImg met = render({c.first, c.second}), fresh = render({c.other, c.second});
    const TRect first = Ink(render({c.first})), other = Ink(render({c.other}));
    int inked = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        const bool second = c.vertical ? x < std::min(first.left, other.left) : y >= std::max(first.bottom, other.bottom);
        if (!second) continue;
        ASSERT_EQ(At(met, x, y), At(fresh, x, y)) << c.what << " " << x << "," << y;
        inked += (At(met, x, y) >> 24) != 0;
      }
    EXPECT_GT(inked, 0) << c.what;
  }
}

// Golden pictures of our own renderer, looked at once: mixed formats across,
// and vertical writing with upright and lying characters.
TEST_F(TextLayout, GoldenMixedFormatsAcross) {
  TRichText text;
  ReadRtf("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}"
          "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green90\\blue200;}"
          "\\pard\\qc\\f0\\fs48\\cf1 Red \\b bold\\b0  \\cf2\\fs72\\i big\\i0\\par"
          "\\pard\\fs36\\cf0\\ul under\\ulnone  \\strike struck\\strike0  \\u26085?\\u26412?\\par}",
          text);
  TImg image = Canvas(360, 130);
  TTextObjDataF::RenderHorizontal(text, image, 0, 2, 1);
  ExpectGoldenPicture("text", "mixed_across", image);
}

TEST_F(TextLayout, GoldenVertical) {
  TRichText text = Text("縦書き「テスト」\r\nー。AB12", TTextAlign::Left, 24);
  TImg image = Canvas(100, 400);
  TTextObjDataF::RenderVertical(text, image, 4, 0, 1);
  ExpectGoldenPicture("text", "vertical", image);
}

}  // namespace
