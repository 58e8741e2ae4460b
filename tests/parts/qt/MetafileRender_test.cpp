// Illustration parts drawn by the program's metafile renderer, from
// metafiles written by another library: the box they fill, the own size,
// what turns transparent, and both forms of the older kind.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "parts/OnePartBoard.h"
#include "parts/PartKinds.h"
#include "parts/WMFObjData.h"
#include "platform/qt/QtMetafileRenderer.h"
#include "storage/FileM.h"
#include "support/UemfMetafiles.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kCyan = 0x00FFFF, kRed = 0xFF0000, kBlack = 0x000000;

// 100 x 50: white on the left, cyan in the middle, red at the top right,
// and nothing at the bottom right.
const std::vector<TMetaRect> kScene = {
    {0, 0, 50, 50, kWhite},
    {50, 0, 75, 50, kCyan},
    {75, 0, 100, 25, kRed},
};

class MetafileRenderTest : public ::testing::Test, protected TOnePartBoard<TWMFObjData> {
 protected:
  MetafileRenderTest() {
    RegisterPartKinds();
    MakePart("W", kKindIllustration);
  }
  // The rendered pixel at a point given in the metafile's 100 x 50 units.
  std::uint32_t At(const TImg& image, int x, int y) {
    return image.Pixels[std::int64_t{y} * image.Height / 50 * image.Width + std::int64_t{x} * image.Width / 100];
  }

  TQtMetafileRenderer renderer;
};

TEST_F(MetafileRenderTest, EachFormFillsTheBoxWithWhiteAndTheUnpaintedTransparent) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"enhanced", UemfEnhanced(100, 50, kScene)},
      {"placeable", UemfWindows(true, 100, 50, kScene)},
      {"plain", UemfWindows(false, 100, 50, kScene)},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(data->LoadMetafileBytes(c.bytes, 200, 100)) << c.name;
    const std::unique_ptr<TImg> image = data->GetImage();
    ASSERT_EQ(image->Width, 200) << c.name;
    ASSERT_EQ(image->Height, 100) << c.name;
    EXPECT_EQ(At(*image, 10, 10), 0u) << c.name << ": white";
    EXPECT_EQ(At(*image, 60, 40), 0xFF000000u | kCyan) << c.name << ": cyan";
    EXPECT_EQ(At(*image, 90, 10), 0xFF000000u | kRed) << c.name << ": red";
    EXPECT_EQ(At(*image, 90, 40), 0u) << c.name << ": unpainted";
    // Stretched over the whole box: the red reaches its far corner (the
    // older form's outline is kept half a unit inside it).
    EXPECT_EQ(image->Pixels[2 * 200 + 198], 0xFF000000u | kRed) << c.name;
  }
}

TEST_F(MetafileRenderTest, ABlackPictureCoversTheWholeBox) {
  ASSERT_TRUE(data->LoadMetafileBytes(UemfEnhanced(100, 50, {{0, 0, 100, 50, kBlack}}), 200, 100));
  const std::unique_ptr<TImg> image = data->GetImage();
  for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 99}, {199, 99}, {100, 50}})
    EXPECT_EQ(image->Pixels[y * 200 + x], 0xFF000000u) << x << ", " << y;
}

TEST_F(MetafileRenderTest, APaletteKeepsWhiteAndKeysTheFirstFreeNumber) {
  const std::vector<std::uint8_t> bytes =
      UemfEnhanced(100, 50, {{0, 0, 50, 50, kWhite}, {50, 0, 100, 50, 0x000003}}, {0x000001, 0x000002});
  ASSERT_TRUE(data->LoadMetafileBytes(bytes, 100, 50));
  const std::unique_ptr<TImg> image = data->GetImage();
  EXPECT_EQ(At(*image, 10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(*image, 70, 10), 0u);
}

TEST_F(MetafileRenderTest, TheBoxIsCutToTheLargestSideOrTakesTheFilesSize) {
  const std::vector<std::uint8_t> bytes = UemfEnhanced(96, 48, {{0, 0, 96, 48, kRed}});
  const struct {
    int width, height, boxWidth, boxHeight;
  } cases[] = {{20000, 5, 10000, 5}, {0, 0, 96, 48}};
  for (const auto& c : cases) {
    ASSERT_TRUE(data->LoadMetafileBytes(bytes, c.width, c.height));
    EXPECT_EQ(part->Width, c.boxWidth) << c.width;
    EXPECT_EQ(part->Height, c.boxHeight) << c.width;
    const std::unique_ptr<TImg> image = data->GetImage();
    EXPECT_EQ(image->Pixels[std::int64_t{c.boxWidth} * c.boxHeight - 1], 0xFF000000u | kRed) << c.width;
  }
}

}  // namespace
