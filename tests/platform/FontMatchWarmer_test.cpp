#include "platform/FontMatchWarmer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/GlyphRenderer.h"
#include "platform/MonoBitmap.h"

namespace {

// The ink a renderer leaves for a text, row by row.
std::string Ink(const TGlyphRenderer& renderer, const std::string& text) {
  TMonoBitmap bitmap;
  bitmap.SetWidth(renderer.TextWidth(text) + 2);
  bitmap.SetHeight(renderer.CellHeight() + 2);
  renderer.DrawText(bitmap, 1, 1, text);
  std::string rows;
  for (int y = 0; y < bitmap.Height(); ++y)
    rows.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)), static_cast<std::size_t>(bitmap.Stride()));
  return rows;
}

}  // namespace

// A font asked for while the warmer opens the same name, from another
// thread, is the font asked for without it, and draws the same ink.
TEST(FontMatchWarmer, AFontAskedForMeanwhileIsTheFontAskedForWithout) {
  const std::string name = "ＭＳ ゴシック";
  const std::string text = "板書 Board 123";
  std::string family, ink;
  {
    TFontMatchWarmer warmer(name);
    const TGlyphRenderer meanwhile(name, 24);
    ASSERT_TRUE(meanwhile.IsReady());
    family = meanwhile.FamilyName();
    ink = Ink(meanwhile, text);
  }
  const TGlyphRenderer after(name, 24);
  ASSERT_TRUE(after.IsReady());
  EXPECT_EQ(after.FamilyName(), family);
  EXPECT_EQ(Ink(after, text), ink);
  EXPECT_NE(ink.find_first_not_of('\0'), std::string::npos);
}
