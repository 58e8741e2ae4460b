/*
 * DropMimeParts copies from a QMimeData only the types the board reads (uri list, moz url, bmp,
 * the exchange type, plain text), each with its raw bytes, and skips the rest. DecodeDropData then
 * turns those parts into a TDropData with items and a picture. Find and Text look parts up by type
 * and show their bytes.
 */
#include "app/qt/DropMimeParts.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

#include "board/ExchangeMime.h"

namespace {

// Returns the first part of the type, or null when none has it.
const TMimePart* Find(const std::vector<TMimePart>& parts, const std::string& type) {
  const auto part = std::find_if(parts.begin(), parts.end(), [&](const TMimePart& p) { return p.Type == type; });
  return part == parts.end() ? nullptr : &*part;
}

// Missing parts read as "(none)" so a failed comparison shows what was absent.
std::string Text(const TMimePart* part) { return part ? std::string(part->Bytes.begin(), part->Bytes.end()) : "(none)"; }

TEST(DropMimeParts, TheTypesWeReadArriveWithTheirBytesAndNoOthers) {
  QMimeData data;
  data.setData("text/uri-list", "file:///tmp/a.png\r\n");
  // The length-4 constructor keeps the NUL bytes, which must survive unchanged.
  data.setData("text/x-moz-url", QByteArray("h\0t\0", 4));
  data.setData("image/bmp", "BMbytes");
  data.setData(kExchangeMimeType, "exchange");
  data.setData("application/x-other", "other");
  data.setText(QString::fromUtf8("板書"));
  const std::vector<TMimePart> parts = DropMimeParts(data);
  EXPECT_EQ(Text(Find(parts, "text/uri-list")), "file:///tmp/a.png\r\n");
  EXPECT_EQ(Text(Find(parts, "text/x-moz-url")), std::string("h\0t\0", 4));
  EXPECT_EQ(Text(Find(parts, "image/bmp")), "BMbytes");
  EXPECT_EQ(Text(Find(parts, kExchangeMimeType)), "exchange");
  EXPECT_EQ(Text(Find(parts, "text/plain")), "板書");
  // The unread type and a PNG never set are both absent.
  EXPECT_EQ(Find(parts, "application/x-other"), nullptr);
  EXPECT_EQ(Find(parts, "image/png"), nullptr);
}

TEST(DropMimeParts, AnImageObjectComesAsAPngThatDecodes) {
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30));
  QMimeData data;
  data.setImageData(image);
  const TDropData drop = DecodeDropData(DropMimeParts(data));
  // An image object decodes to the single item "*2" with the picture attached.
  EXPECT_EQ(drop.Items, std::vector<std::string>{"*2"});
  ASSERT_TRUE(drop.Picture.HasPixels());
  EXPECT_EQ(drop.Picture.Width, 3);
  // ARGB of the fill colour: opaque 0xFF, then 10 = 0x0A, 20 = 0x14, 30 = 0x1E.
  EXPECT_EQ(drop.Picture.Pixels[0], 0xFF0A141Eu);
}

}  // namespace
