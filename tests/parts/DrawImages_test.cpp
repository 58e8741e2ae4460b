// Pen drawing turned into "$DrawImage" parts and back.

#include "model/DrawImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/Obj.h"
#include "parts/FramePixels.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Opaque blue (level 3) and a half-transparent red (alpha level 2, red 3).
constexpr std::uint8_t kBluePixel = 0xF0;
constexpr std::uint8_t kRedPixel = 0x83;

// The result is empty both when the page has no draw-data stream and when the stream holds no
// bytes. Seek(0) makes the read start at the stream's beginning, and the read is skipped for an
// empty stream.
std::vector<std::uint8_t> StreamBytes(TObj* board, int page) {
  TPFile* file = board->GetPFile();
  const std::string name = DrawDataStreamName(page);
  if (!file->Exists(name)) return {};
  TVFile stream(file, name);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// Makes w x (h + 2) zero bytes, two rows more than the h rows the tests address. A zero byte is an
// empty pixel.
std::vector<std::uint8_t> Layer(int w, int h) { return std::vector<std::uint8_t>(static_cast<std::size_t>(w) * (h + 2), 0); }

// The layer is stored row by row, with no bounds check. w must be the layer's own width, which is
// 80 in the scaled test, not the board's.
void Put(std::vector<std::uint8_t>& layer, int w, int x, int y, std::uint8_t v) {
  layer[static_cast<std::size_t>(y) * w + x] = v;
}

// rfind at position 0 is a prefix test for "$DrawImage". A page with no state list gives an empty
// result.
std::vector<TObj*> DrawImagesOf(TObj* board, int page) {
  std::vector<TObj*> parts;
  if (TStateList* list = board->StatesOf(page))
    for (auto& state : *list)
      if (state->Child->Name.rfind("$DrawImage", 0) == 0) parts.push_back(state->Child);
  return parts;
}

class DrawImages : public ::testing::Test {
 protected:
  // A 40 x 30 image board with page 1 inserted, so pages 0 and 1 exist. fileM is declared before
  // board, so it is built first and destroyed last.
  DrawImages() {
    board->Width = 40, board->Height = 30;
    board->InsertPage(1, "", -1);
  }
  TFileM fileM{64};
  std::unique_ptr<TObj> board = std::make_unique<TObj>(nullptr, "board", kKindImage, 0);
};

TEST_F(DrawImages, CornerDrawingBecomesOnePartOverItAndGoesBack) {
  // A 3 x 2 patch at the top-left corner.
  auto layer = Layer(40, 30);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) Put(layer, 40, x, y, x == 1 ? kRedPixel : kBluePixel);
  EncodeDrawData(*board->GetPFile(), 0, 40, 30, layer.data());
  // Kept so that the round trip can be checked byte for byte.
  const auto before = StreamBytes(board.get(), 0);

  // nullptr and -1 make the call convert every page of the board. Only page 0 has drawing here, so
  // the result is the one part made there.
  TObj* part = ConvertDrawDataToImages(board.get(), nullptr, -1);

  ASSERT_NE(part, nullptr);
  ASSERT_EQ(DrawImagesOf(board.get(), 0).size(), 1u);
  EXPECT_TRUE(DrawImagesOf(board.get(), 1).empty());
  EXPECT_EQ(part->Width, 3);
  EXPECT_EQ(part->Height, 2);
  // Centre of the box: x 1.5 - 20, y 15 - 1 (y upward).
  EXPECT_DOUBLE_EQ(part->X, -18.5);
  EXPECT_DOUBLE_EQ(part->Y, 14.0);
  EXPECT_DOUBLE_EQ(part->ScaleX, 1.0);
  // Bit 0x10 is set in RunFlags, and MouseFlags is 0.
  EXPECT_EQ(part->RunFlags & 0x10, 0x10);
  EXPECT_EQ(part->MouseFlags, 0);
  EXPECT_EQ(FramePixel(part, 0, 0, 0), 0xFF0000FFu);
  // Alpha level 2 comes back as 0xAA and level 3 as 0xFF, each a multiple of 85. Red 3 becomes
  // 0xFF.
  EXPECT_EQ(FramePixel(part, 0, 1, 1), 0xAAFF0000u);
  // Once turned into a part, the drawing leaves the page's stream empty.
  EXPECT_TRUE(StreamBytes(board.get(), 0).empty());

  ConvertDrawImagesToDrawData(board.get(), board.get());

  EXPECT_TRUE(DrawImagesOf(board.get(), 0).empty());
  EXPECT_EQ(StreamBytes(board.get(), 0), before);
}

// With a pixel at (79, 59), the centre x 79.5 gives (79.5 - 40) x 0.5 = 19.75, and y gives (30 -
// 59.5) x 0.5 = -14.75.
TEST_F(DrawImages, LayerOfAnotherSizeIsScaledToTheBoard) {
  // A layer twice the board's size: the part's scale halves it.
  auto layer = Layer(80, 60);
  Put(layer, 80, 79, 59, kBluePixel);
  EncodeDrawData(*board->GetPFile(), 1, 80, 60, layer.data());

  TObj* part = ConvertDrawDataToImages(board.get(), nullptr, -1);

  ASSERT_NE(part, nullptr);
  EXPECT_EQ(DrawImagesOf(board.get(), 1).size(), 1u);
  EXPECT_DOUBLE_EQ(part->ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(part->X, (79.5 - 40) * 0.5);
  EXPECT_DOUBLE_EQ(part->Y, (30 - 59.5) * 0.5);
  // The board is left on its page.
  EXPECT_EQ(board->CurPage, 0);
}

// Page 0 holds only a pixel with alpha level 0, and page 1 holds bytes that do not decode. Neither
// page yields a part, and the board gains no children.
TEST_F(DrawImages, EmptyOrDamagedLayersMakeNoPart) {
  auto layer = Layer(40, 30);
  Put(layer, 40, 5, 5, 0x3F);  // colour bits with alpha level 0
  EncodeDrawData(*board->GetPFile(), 0, 40, 30, layer.data());
  {
    TVFile stream(board->GetPFile(), DrawDataStreamName(1));
    const std::uint8_t damaged[] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0, 200};
    stream.Write(damaged, sizeof damaged);
  }
  EXPECT_EQ(ConvertDrawDataToImages(board.get(), nullptr, -1), nullptr);
  EXPECT_TRUE(board->Children.empty());
  // A part is no board root: nothing.
  TObj* child = new TObj(board.get(), "child", kKindImage, 0);
  EXPECT_EQ(ConvertDrawDataToImages(child, nullptr, -1), nullptr);
}

TEST_F(DrawImages, OnlyTheFirstDrawImageOfAPageIsTaken) {
  auto layer = Layer(40, 30);
  Put(layer, 40, 0, 0, kBluePixel);
  EncodeDrawData(*board->GetPFile(), 0, 40, 30, layer.data());
  // Each conversion of page 0 adds another "$DrawImage" part, so the second leaves two.
  ConvertDrawDataToImages(board.get(), nullptr, -1);
  Put(layer, 40, 0, 0, 0);
  Put(layer, 40, 39, 29, kBluePixel);
  EncodeDrawData(*board->GetPFile(), 0, 40, 30, layer.data());
  ConvertDrawDataToImages(board.get(), nullptr, -1);
  ASSERT_EQ(DrawImagesOf(board.get(), 0).size(), 2u);

  // Into page 1 of a second board.
  auto other = std::make_unique<TObj>(nullptr, "other", kKindImage, 0);
  other->Width = 40, other->Height = 30;
  other->InsertPage(1, "", -1);
  // Draws into page 1 of the other board from the source's page 0. The layer shows only the first
  // part's pixel at (0, 0).
  DrawPartsIntoDrawData(board.get(), other.get(), 0, 0, 1);

  std::int32_t w = 0, h = 0;
  const auto got = DecodeDrawData(*other->GetPFile(), 1, w, h);
  ASSERT_EQ(w, 40);
  EXPECT_EQ(got[0], kBluePixel);
  // Index 29 x 40 + 39 = 1199 is the bottom-right pixel, where only the second part drew.
  EXPECT_EQ(got[29 * 40 + 39], 0);
  // The source keeps its parts.
  EXPECT_EQ(DrawImagesOf(board.get(), 0).size(), 2u);
}

// Alpha up to 42 rounds to level 0, which is empty, and 43 to level 1. Each channel is cut the
// same way: red 43 gives level 1, and green 42 gives level 0.
TEST_F(DrawImages, FaintPixelsAreEmptyInTheLayer) {
  struct Case {
    std::uint32_t colour;
    std::uint8_t layer;
  };
  const Case cases[] = {
      {0x2AFFFFFF, 0},     // alpha 42: level 0
      {0x2BFFFFFF, 0x7F},  // alpha 43: level 1, white
      {0xFF000000, 0xC0},  // opaque black
      {0xFF2B2A00, 0xC1},  // red 43 is level 1, green 42 level 0
  };
  for (const Case& c : cases) {
    TObj* part = new TObj(board.get(), "$DrawImage", kKindImage, 0);
    // A 4 x 4 square over the layer's top-left corner.
    part->Width = 4, part->Height = 4;
    // The centre (-18, 13) on the 40 x 30 board puts the 4 x 4 square over layer columns 0 to 3
    // and rows 0 to 3, so pixel (1, 1) lies inside.
    part->SetX(-18);
    part->SetY(13);
    StoreSolidFrame(part, 0, c.colour);
    // The conversion removes the part, so each case starts with no children.
    ConvertDrawImagesToDrawData(board.get(), board.get());
    std::int32_t w = 0, h = 0;
    const auto got = DecodeDrawData(*board->GetPFile(), 0, w, h);
    // An empty result, as for the alpha-0 case, counts as an empty pixel.
    EXPECT_EQ(got.empty() ? 0 : got[1 * 40 + 1], c.layer) << std::hex << c.colour;
    EXPECT_TRUE(board->Children.empty());
  }
}

}  // namespace
