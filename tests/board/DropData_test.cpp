/*
 * Tests that DecodeDropData reduces a list of MIME parts to one result. Local file paths from a
 * uri-list take precedence, leaving no items or picture. Otherwise a picture decoded from an image
 * part comes before a link or text item, and the title comes from the second line of a moz-url
 * part. Exchange text is kept beside files. The helpers build parts from plain text, from UTF-16
 * little-endian text and from a 2 x 1 PNG.
 */
#include "board/DropData.h"

#include <gtest/gtest.h>

#include "board/ExchangeMime.h"
#include "core/Bmp.h"
#include "core/Jpeg.h"
#include "core/Png.h"

namespace {

// The text's bytes are copied unchanged, so cases can carry NUL bytes or invalid UTF-8.
TMimePart Part(const std::string& type, const std::string& text) {
  return {type, std::vector<std::uint8_t>(text.begin(), text.end())};
}

// "text/x-moz-url" as browsers write it: UTF-16 little-endian.
TMimePart MozUrl(const std::u16string& text) {
  TMimePart part{"text/x-moz-url", {}};
  for (char16_t unit : text) {
    // Each code unit gives two bytes, low byte first.
    part.Bytes.push_back(static_cast<std::uint8_t>(unit));
    part.Bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return part;
}

// Two opaque pixels, a dark colour and white, make the 2 x 1 image that every encoder here writes,
// with a row stride of 2.
constexpr std::uint32_t kPixels[] = {0xFF102030, 0xFFFFFFFF};

TMimePart Png() {
  TMimePart part{"image/png", {}};
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed encode is reported
  // and the part is still returned.
  EXPECT_TRUE(EncodePng(kPixels, 2, 1, 2, false, part.Bytes));
  return part;
}

TEST(DropData, LocalFilesWinOverEverythingElse) {
  const TDropData drop = DecodeDropData({
      Png(),
      Part("text/plain", "some text"),
      Part("text/uri-list", "file:///tmp/a%20b.png\r\n# comment\r\nhttp://example.org/x\r\nfile://elsewhere/c\r\n"
                            "file:///tmp/%E5%86%99%E7%9C%9F.jpg\r\n"),
  });
  // Only file URLs with an empty host become paths. The comment line, the http link and the file
  // URL naming another host are dropped, and percent escapes decode to UTF-8 characters.
  EXPECT_EQ(drop.Files, (std::vector<std::string>{"/tmp/a b.png", "/tmp/写真.jpg"}));
  EXPECT_TRUE(drop.Items.empty());
  EXPECT_FALSE(drop.Picture.HasPixels());
}

TEST(DropData, EachKindOfDropGivesItsItem) {
  struct TCase {
    const char* what;
    std::vector<TMimePart> parts;
    std::vector<std::string> items;
    std::string title;
  };
  // A uri-list gives a link only when it holds exactly one entry. Blank text, text over 4 MiB and
  // a title with a control character give no item, text stops at a NUL, and invalid bytes become
  // U+FFFD.
  const TCase cases[] = {
      {"browser link", {MozUrl(u"http://example.org/photo.jpg?x=1\n写真"), Part("text/plain", "text")},
       {"*1http://example.org/photo.jpg?x=1"}, "写真"},
      {"link list of one", {Part("text/uri-list", "https://example.org/a\r\n"), Part("text/plain", "t")},
       {"*1https://example.org/a"}, ""},
      {"link list of two is no link", {Part("text/uri-list", "http://a/1\r\nhttp://a/2\r\n")}, {}, ""},
      {"text", {Part("text/plain", "こんにちは\nworld")}, {"*2こんにちは\nworld"}, ""},
      {"text with a charset", {Part("Text/Plain; charset=utf-8", "abc")}, {"*2abc"}, ""},
      {"bad UTF-8 replaced", {Part("text/plain", "a\xFF" "b")}, {"*2a\xEF\xBF\xBD" "b"}, ""},
      {"text ends at a NUL", {Part("text/plain", std::string("ab\0cd", 5))}, {"*2ab"}, ""},
      {"blank text", {Part("text/plain", " \r\n\t")}, {}, ""},
      {"title alone", {MozUrl(u"not a link\nThe title")}, {"*3The title"}, "The title"},
      {"title with a control character", {MozUrl(u"nolink\nA\x01" u"B")}, {}, ""},
      {"text too long", {Part("text/plain", std::string((4 << 20) + 1, 'x'))}, {}, ""},
      {"foreign type", {Part("application/x-other", "http://example.org")}, {}, ""},
      {"nothing", {}, {}, ""},
  };
  for (const TCase& c : cases) {
    const TDropData drop = DecodeDropData(c.parts);
    EXPECT_TRUE(drop.Files.empty()) << c.what;
    EXPECT_EQ(drop.Items, c.items) << c.what;
    EXPECT_EQ(drop.Title, c.title) << c.what;
    EXPECT_FALSE(drop.Picture.HasPixels()) << c.what;
  }
}

TEST(DropData, APictureComesWithItsTitleBeforeLinkAndText) {
  const TDropData drop =
      DecodeDropData({MozUrl(u"http://example.org/p.png\nPhoto"), Part("text/plain", "text"), Png()});
  // The picture's item is a bare "*2", although a link and text are present too.
  EXPECT_EQ(drop.Items, std::vector<std::string>{"*2"});
  EXPECT_EQ(drop.Title, "Photo");
  ASSERT_TRUE(drop.Picture.HasPixels());
  EXPECT_EQ(drop.Picture.Bounds, (TRect{0, 0, 2, 1}));
  EXPECT_EQ(drop.Picture.Pixels[0], kPixels[0]);
  EXPECT_EQ(drop.Picture.Pixels[1], kPixels[1]);
}

TEST(DropData, ADamagedPictureGivesWayToTheNextTypeOrToText) {
  TMimePart bmp{"image/bmp", EncodeBmp(kPixels, 2, 1, 2)};
  TMimePart jpeg{"image/jpeg", {}};
  ASSERT_TRUE(EncodeJpeg(kPixels, 2, 1, 2, 90, jpeg.Bytes));
  TMimePart damaged = Png();
  // Halving the PNG makes it undecodable, so decoding falls through to the next part.
  damaged.Bytes.resize(damaged.Bytes.size() / 2);

  const TDropData fromBmp = DecodeDropData({damaged, bmp});
  EXPECT_EQ(fromBmp.Items, std::vector<std::string>{"*2"});
  ASSERT_TRUE(fromBmp.Picture.HasPixels());
  // The top byte is masked off, so only the colour channels are compared.
  EXPECT_EQ(fromBmp.Picture.Pixels[0] & 0xFFFFFF, kPixels[0] & 0xFFFFFF);

  const TDropData fromJpeg = DecodeDropData({damaged, jpeg});
  EXPECT_EQ(fromJpeg.Items, std::vector<std::string>{"*2"});
  // JPEG is lossy, so only the decoded width is checked.
  EXPECT_EQ(fromJpeg.Picture.Width, 2);

  const TDropData text = DecodeDropData({damaged, Part("text/plain", "caption")});
  EXPECT_EQ(text.Items, std::vector<std::string>{"*2caption"});
  EXPECT_FALSE(text.Picture.HasPixels());
}

TEST(DropData, TheExchangeTextIsKeptWhenItIsShortText) {
  const std::string name = "/run/user/1000/tarmola/123/exchange.tmr 123";
  const TDropData drop = DecodeDropData({Part(kExchangeMimeType, name), Part("text/uri-list", "file:///tmp/x.jpeg\r\n")});
  EXPECT_EQ(drop.Exchange, name);
  EXPECT_EQ(drop.Files, std::vector<std::string>{"/tmp/x.jpeg"});
  // Exchange text is dropped at 4097 bytes, with a NUL or with a cut-off UTF-8 sequence; 4096
  // bytes is still kept.
  for (const std::string& bad : {std::string(4097, 'a'), std::string("a\0b", 3), std::string("\xC3")})
    EXPECT_EQ(DecodeDropData({Part(kExchangeMimeType, bad)}).Exchange, "") << bad.size();
  EXPECT_EQ(DecodeDropData({Part(kExchangeMimeType, std::string(4096, 'a'))}).Exchange.size(), 4096u);
}

}  // namespace
