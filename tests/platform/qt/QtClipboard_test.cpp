/*
 * Tests the Qt clipboard through TQtDesktop, writing text, RTF, a file list and a picture together
 * and reading each back. It also reads pictures that other programs offer. Helpers build raw BMP
 * and PNG bytes by hand, so a test can offer a picture of any size or a damaged one. Each test
 * then checks whether ReadClipboardImage reads the picture, refuses it as too large or finds it
 * unreadable.
 */
#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Img.h"
#include "platform/PictureLimit.h"
#include "platform/UriList.h"
#include "platform/qt/QtDesktop.h"

namespace {

bool Offers(const std::vector<std::string>& formats, const std::string& type) {
  return std::find(formats.begin(), formats.end(), type) != formats.end();
}

// Appends the low size bytes of value, least significant first; PutLittleEndian(b, 54, 4) adds 36
// 00 00 00.
void PutLittleEndian(QByteArray& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of the size, every pixel the colour (0xRRGGBB), as another
// program might offer it.
QByteArray Bmp(int width, int height, uint32_t colour) {
  // Rows are padded to a multiple of four bytes: width 2 gives 6 bytes of pixels and a stride of
  // 8.
  const int stride = (width * 3 + 3) / 4 * 4;
  QByteArray bytes("BM");
  // The file size is the 14-byte file header plus the 40-byte info header, 54 in all, followed by
  // the rows.
  PutLittleEndian(bytes, 54 + stride * height, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 54, 4);
  // 40 is the info header's size: 4 bytes each for size, width and height, 2 each for planes and
  // bit count, and 24 for the six zero fields below.
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, width, 4);
  PutLittleEndian(bytes, height, 4);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 24, 2);
  for (int i = 0; i < 6; ++i) PutLittleEndian(bytes, 0, 4);
  QByteArray row;
  // Writing three bytes low first puts blue, green and red in the order BMP stores them, so the
  // pixel reads back as the colour given.
  for (int x = 0; x < width; ++x) PutLittleEndian(row, colour, 3);
  row.resize(stride, '\0');
  // Every row is the same, so it does not matter that BMP rows run from bottom to top.
  for (int y = 0; y < height; ++y) bytes.append(row);
  return bytes;
}

void OfferAsAnotherProgram(const QString& type, const QByteArray& bytes) {
  // The clipboard takes ownership of the QMimeData.
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(QtClipboard, TextRtfPictureAndFileListWrittenTogetherReadBackEqual) {
  TQtDesktop desktop;
  TImg picture(3, 2);
  // Alphas of 0xFF, 0x80, 0x00 and 0x01 check that the picture round-trips exactly, keeping the
  // colour even where a pixel is fully transparent.
  const uint32_t pixels[] = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF123456, 0x01ABCDEF, 0xFFFFFFFF};
  std::copy(std::begin(pixels), std::end(pixels), picture.Pixels);
  const std::vector<std::string> files{"/home/先生/板書 1.jpeg", "/tmp/b.png"};
  const std::string text = "板書\r\nです";
  const std::string rtf = "{\\rtf1\\ansi 板書}";
  desktop.WriteClipboard(
      {{{"text/plain", text}, {"text/rtf", rtf}, {"text/uri-list", MakeUriList(files)}}, &picture});

  const std::vector<std::string> formats = desktop.ClipboardFormats();
  // The picture is offered under kClipboardImageType alongside the three text formats.
  for (const char* type : {"text/plain", "text/rtf", "text/uri-list", kClipboardImageType})
    EXPECT_TRUE(Offers(formats, type)) << type;
  std::string read;
  ASSERT_TRUE(desktop.ReadClipboard("text/plain", read));
  EXPECT_EQ(read, text);
  ASSERT_TRUE(desktop.ReadClipboard("text/rtf", read));
  EXPECT_EQ(read, rtf);
  ASSERT_TRUE(desktop.ReadClipboard("text/uri-list", read));
  EXPECT_EQ(ReadUriList(read), files);
  // A format that was not written cannot be read.
  EXPECT_FALSE(desktop.ReadClipboard("text/html", read));
  // back starts at 1 x 1 and must take on the clipboard picture's size.
  TImg back(1, 1);
  ASSERT_EQ(desktop.ReadClipboardImage(back), TClipboardPicture::Read);
  ASSERT_EQ(back.Width, 3);
  ASSERT_EQ(back.Height, 2);
  EXPECT_TRUE(std::equal(std::begin(pixels), std::end(pixels), back.Pixels));
}

TEST(QtClipboard, AnotherProgramsPictureIsMeasuredBeforeItIsDecoded) {
  TQtDesktop desktop;
  OfferAsAnotherProgram("image/bmp", Bmp(2, 3, 0x336699));
  EXPECT_TRUE(Offers(desktop.ClipboardFormats(), kClipboardImageType));
  TImg picture(1, 1);
  ASSERT_EQ(desktop.ReadClipboardImage(picture), TClipboardPicture::Read);
  ASSERT_EQ(picture.Width, 2);
  ASSERT_EQ(picture.Height, 3);
  // Pixel 5 is the last of the 2 x 3 picture; the BMP has no alpha, so it reads back opaque.
  EXPECT_EQ(picture.Pixels[5], 0xFF336699u);

  // One pixel wider than a picture may be: refused as too large, though the
  // desktop could decode it.
  OfferAsAnotherProgram("image/bmp", Bmp(kMaxPictureSide + 1, 1, 0x336699));
  EXPECT_EQ(desktop.ReadClipboardImage(picture), TClipboardPicture::TooLarge);
  // A refused picture leaves the destination as it was, still 2 pixels wide.
  EXPECT_EQ(picture.Width, 2);
}

uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only on a set bit. This is the reflected CRC-32 that PNG chunks carry.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The start of a PNG of the size: its signature and header, nothing after.
QByteArray PngHeader(uint32_t width, uint32_t height) {
  QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
  QByteArray chunk("IHDR");
  // Width and height go in most significant byte first, as PNG stores numbers.
  for (uint32_t v : {width, height})
    for (int shift : {24, 16, 8, 0}) chunk.append(static_cast<char>((v >> shift) & 0xFF));
  chunk.append("\x08\x02\x00\x00\x00", 5);
  const uint32_t crc = Crc32(chunk);
  // The length field counts only the chunk's data and excludes the tag: 4 + 4 bytes of size plus 5
  // more make 13.
  for (int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((13u >> shift) & 0xFF));
  bytes.append(chunk);
  for (int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((crc >> shift) & 0xFF));
  // An empty data chunk: a reader learns the size only once it meets one.
  const QByteArray data("IDAT");
  const uint32_t dataCrc = Crc32(data);
  // A zero data length, then the tag and its CRC.
  bytes.append(QByteArray(4, '\0'));
  bytes.append(data);
  for (int shift : {24, 16, 8, 0}) bytes.append(static_cast<char>((dataCrc >> shift) & 0xFF));
  return bytes;
}

// A picture another program offers that cannot be used says why, as the
// same picture named on the command line would.
TEST(QtClipboard, AnUnusablePictureSaysWhy) {
  TQtDesktop desktop;
  const QByteArray huge = "<svg xmlns='http://www.w3.org/2000/svg' width='30000' height='30000'>"
                          "<rect width='30000' height='30000' fill='red'/></svg>";
  const struct {
    const char* name;
    const char* type;
    QByteArray bytes;
    TClipboardPicture why;
  } cases[] = {
      {"damaged PNG", "image/png", PngHeader(40, 30) + QByteArray(20, '\x5a'), TClipboardPicture::Unreadable},
      {"PNG of 30000 x 30000", "image/png", PngHeader(30000, 30000), TClipboardPicture::TooLarge},
      {"SVG of 30000 x 30000", "image/svg+xml", huge, TClipboardPicture::TooLarge},
      {"BMP at the limit", "image/bmp", Bmp(kMaxPictureSide, 1, 0x336699), TClipboardPicture::Read},
  };
  // The damaged PNG has a sound header but junk after it, so it is unreadable. The 30000-pixel PNG
  // and SVG are refused as too large from their stated size alone, and the PNG has no pixel data
  // at all. A BMP exactly kMaxPictureSide wide is still read, so the limit is inclusive.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OfferAsAnotherProgram(c.type, c.bytes);
    // Whatever image type another program offers, the desktop lists it as kClipboardImageType.
    ASSERT_TRUE(Offers(desktop.ClipboardFormats(), kClipboardImageType));
    TImg picture(1, 1);
    EXPECT_EQ(desktop.ReadClipboardImage(picture), c.why);
  }
}

TEST(QtClipboard, EmptyClipboardOffersNothing) {
  TQtDesktop desktop;
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(desktop.ClipboardFormats().empty());
  TImg picture(1, 1);
  // After clear nothing is listed, and reading a picture answers None rather than a failure.
  EXPECT_EQ(desktop.ReadClipboardImage(picture), TClipboardPicture::None);
}

}  // namespace
