#include <QImage>
#include <gtest/gtest.h>

#include <array>

#include "core/Bmp.h"
#include "core/HeaderIcon.h"
#include "core/Img.h"

// The header icon body, wrapped as an ICO file, must read in other readers
// too: Qt's is the one every desktop here has.
TEST(IconFileQt, QtReadsTheHeaderIcon) {
  TImg image(32, 32);
  for (int i = 0; i < 1024; ++i) image.Pixels[i] = i < 512 ? 0xFFFF0000u : (i % 2 ? 0u : 0xFF0000FFu);
  std::array<uint8_t, 2176> bits{};
  ASSERT_TRUE(MakeHeaderIconBits(image, bits));
  const std::vector<uint8_t> file = MakeIconFile(bits);
  QImage icon;
  ASSERT_TRUE(icon.loadFromData(file.data(), static_cast<int>(file.size()), "ICO"));
  ASSERT_EQ(icon.width(), 32);
  ASSERT_EQ(icon.height(), 32);
  icon = icon.convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(icon.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(icon.pixel(0, 31), 0xFF0000FFu);
  EXPECT_EQ(qAlpha(icon.pixel(1, 31)), 0);
}
