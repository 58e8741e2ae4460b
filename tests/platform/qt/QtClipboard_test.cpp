#include "platform/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>

#include "core/Img.h"
#include "platform/UriList.h"
#include "platform/qt/QtDesktop.h"

namespace {

bool Offers(const std::vector<std::string>& formats, const std::string& type) {
  return std::find(formats.begin(), formats.end(), type) != formats.end();
}

void PutLittleEndian(QByteArray& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP of the size, every pixel the colour (0xRRGGBB), as another
// program might offer it.
QByteArray Bmp(int width, int height, uint32_t colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  QByteArray bytes("BM");
  PutLittleEndian(bytes, 54 + stride * height, 4);
  PutLittleEndian(bytes, 0, 4);
  PutLittleEndian(bytes, 54, 4);
  PutLittleEndian(bytes, 40, 4);
  PutLittleEndian(bytes, width, 4);
  PutLittleEndian(bytes, height, 4);
  PutLittleEndian(bytes, 1, 2);
  PutLittleEndian(bytes, 24, 2);
  for (int i = 0; i < 6; ++i) PutLittleEndian(bytes, 0, 4);
  QByteArray row;
  for (int x = 0; x < width; ++x) PutLittleEndian(row, colour, 3);
  row.resize(stride, '\0');
  for (int y = 0; y < height; ++y) bytes.append(row);
  return bytes;
}

void OfferAsAnotherProgram(const QString& type, const QByteArray& bytes) {
  auto* data = new QMimeData;
  data->setData(type, bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

TEST(QtClipboard, TextRtfPictureAndFileListWrittenTogetherReadBackEqual) {
  TQtDesktop desktop;
  TImg picture(3, 2);
  const uint32_t pixels[] = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF123456, 0x01ABCDEF, 0xFFFFFFFF};
  std::copy(std::begin(pixels), std::end(pixels), picture.Pixels);
  const std::vector<std::string> files{"/home/先生/板書 1.jpeg", "/tmp/b.png"};
  const std::string text = "板書\r\nです";
  const std::string rtf = "{\\rtf1\\ansi 板書}";
  desktop.WriteClipboard(
      {{{"text/plain", text}, {"text/rtf", rtf}, {"text/uri-list", MakeUriList(files)}}, &picture});

  const std::vector<std::string> formats = desktop.ClipboardFormats();
  for (const char* type : {"text/plain", "text/rtf", "text/uri-list", kClipboardImageType})
    EXPECT_TRUE(Offers(formats, type)) << type;
  std::string read;
  ASSERT_TRUE(desktop.ReadClipboard("text/plain", read));
  EXPECT_EQ(read, text);
  ASSERT_TRUE(desktop.ReadClipboard("text/rtf", read));
  EXPECT_EQ(read, rtf);
  ASSERT_TRUE(desktop.ReadClipboard("text/uri-list", read));
  EXPECT_EQ(ReadUriList(read), files);
  EXPECT_FALSE(desktop.ReadClipboard("text/html", read));
  TImg back(1, 1);
  ASSERT_TRUE(desktop.ReadClipboardImage(back));
  ASSERT_EQ(back.Width, 3);
  ASSERT_EQ(back.Height, 2);
  EXPECT_TRUE(std::equal(std::begin(pixels), std::end(pixels), back.Pixels));
}

TEST(QtClipboard, AnotherProgramsPictureIsMeasuredBeforeItIsDecoded) {
  TQtDesktop desktop;
  OfferAsAnotherProgram("image/bmp", Bmp(2, 3, 0x336699));
  EXPECT_TRUE(Offers(desktop.ClipboardFormats(), kClipboardImageType));
  TImg picture(1, 1);
  ASSERT_TRUE(desktop.ReadClipboardImage(picture));
  ASSERT_EQ(picture.Width, 2);
  ASSERT_EQ(picture.Height, 3);
  EXPECT_EQ(picture.Pixels[5], 0xFF336699u);

  // One pixel wider than a reader may allocate for: none, though the desktop
  // could decode it.
  OfferAsAnotherProgram("image/bmp", Bmp(65535 * 16 + 1, 1, 0x336699));
  EXPECT_FALSE(desktop.ReadClipboardImage(picture));
  EXPECT_EQ(picture.Width, 2);
}

TEST(QtClipboard, EmptyClipboardOffersNothing) {
  TQtDesktop desktop;
  QGuiApplication::clipboard()->clear();
  EXPECT_TRUE(desktop.ClipboardFormats().empty());
  TImg picture(1, 1);
  EXPECT_FALSE(desktop.ReadClipboardImage(picture));
}

}  // namespace
