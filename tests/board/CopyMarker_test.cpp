// The copy marker in a picture's alpha and in its text, and links read from
// other programs' clipboard bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/ClipboardLink.h"
#include "board/CopyMarker.h"
#include "core/Img.h"

namespace {

TEST(CopyMarker, TheMarkerTextNamesAnInstanceOnlyWhenWellFormed) {
  const struct {
    std::string text;
    std::optional<std::uint32_t> instance;
  } cases[] = {
      {"BRIS1234", 1234},
      {CopyMarkerText(4294967295u), 4294967295u},
      {std::string("BRIS77\0", 7), 77},  // the terminating NUL some programs keep
      {"BRIS4294967296", std::nullopt},  // past 32 bits
      {"BRIS", std::nullopt},
      {"BRIS-5", std::nullopt},
      {"bris12", std::nullopt},
      {"XBRIS12", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(InstanceOfMarkerText(c.text), c.instance) << c.text;
}

// The id's bytes, most significant first, then "BRIS", in the alpha of the
// first eight pixels row by row; the colours stay.
TEST(CopyMarker, ThePictureCarriesTheIdInItsFirstEightAlphaBytes) {
  TImg picture(3, 4);
  picture.Fill(0xFF123456u);
  WriteCopyMarker(picture, 0x0A0B0C0Du);
  const std::uint8_t expected[] = {0x0A, 0x0B, 0x0C, 0x0D, 'B', 'R', 'I', 'S', 0xFF};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(picture.Pixels[i] >> 24, expected[i]) << i;
    EXPECT_EQ(picture.Pixels[i] & 0xFFFFFF, 0x123456u) << i;
  }
  EXPECT_EQ(InstanceOfPictureMarker(picture), 0x0A0B0C0Du);
}

// A picture of four to seven pixels leaves the unread bytes as "BRIS", so
// its alpha alone names an instance; fewer pixels, or other letters, none.
TEST(CopyMarker, SmallAndForeignPicturesAreReadAsThePartSays) {
  const struct {
    int w, h;
    bool marked;
    std::optional<std::uint32_t> instance;
  } cases[] = {
      {2, 2, true, 0x01020304u}, {1, 4, false, 0xFFFFFFFFu}, {1, 3, true, std::nullopt},
      {4, 4, false, std::nullopt}, {1, 1, true, std::nullopt},
  };
  for (const auto& c : cases) {
    TImg picture(c.w, c.h);
    picture.Fill(0xFFFFFFFFu);
    if (c.marked) WriteCopyMarker(picture, 0x01020304u);
    EXPECT_EQ(InstanceOfPictureMarker(picture), c.instance) << c.w << " x " << c.h;
  }
}

TEST(ClipboardLink, LinksComeFromTheFirstLineOrTheOnlyUri) {
  const std::string utf16 = std::string("h\0t\0t\0p\0:\0/\0/\0a\0\n\0T\0", 20);
  EXPECT_EQ(LinkOfMozUrl("https://example.org/x?y=1\nTitle"), "https://example.org/x?y=1");
  EXPECT_EQ(LinkOfMozUrl(utf16), "http://a");
  EXPECT_EQ(LinkOfMozUrl("not a link\nTitle"), "");
  EXPECT_EQ(LinkOfMozUrl(std::string("h\0", 2) + std::string("\x00\xD8", 2)), "");
  EXPECT_EQ(SingleLinkOfUriList("# comment\r\nhttps://example.org/\r\n"), "https://example.org/");
  EXPECT_EQ(SingleLinkOfUriList("https://a/\r\nhttps://b/\r\n"), "");
  EXPECT_EQ(SingleLinkOfUriList("file:///tmp/a.png\r\n"), "");
  EXPECT_EQ(SingleLinkOfUriList("FILE:///tmp/a.png"), "");
  EXPECT_EQ(SingleLinkOfUriList("https://e\xB9\xB9xample.org/"), "");  // not UTF-8
  EXPECT_EQ(SingleLinkOfUriList(std::string(9000, 'a').insert(0, "http://")), "");
}

}  // namespace
