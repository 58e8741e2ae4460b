// A board with a pen stroke and a half-transparent red picture part over it,
// saved as a board file and opened again as the program opens boards: the
// part and the stroke come back. With TARMOLA_KEEP_PLACE_BOARD naming a path,
// the board is also kept there, to be tried in the program.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/TrialBoard.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "storage/DrawData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/TempDir.h"

namespace {

constexpr int kBoardW = 1024, kBoardH = 768;
// An opaque blue pen pixel of the layer: blue and alpha at level 3.
constexpr std::uint8_t kOpaqueBlue = 3 * 16 + 3 * 64;
constexpr std::uint32_t kHalfRed = 0x80FF0000;

TEST(PlaceTrialBoard, StrokeAndHalfTransparentPartComeBackFromTheFile) {
  TFileM files;
  TTempDir folder;
  std::unique_ptr<TObj> board = NewTrialBoard("配置の例", kBoardW, kBoardH);

  // A horizontal stroke, eight pixels thick, across the middle of the layer.
  std::vector<std::uint8_t> layer(static_cast<std::size_t>(kBoardW) * (kBoardH + 2), 0);
  for (int y = kBoardH / 2 - 4; y < kBoardH / 2 + 4; ++y)
    for (int x = 200; x < 824; ++x) layer[static_cast<std::size_t>(y) * kBoardW + x] = kOpaqueBlue;
  EncodeDrawData(*board->GetPFile(), 0, kBoardW, kBoardH, layer.data());

  TObj* part = new TObj(board.get(), "赤", kKindImage, 0);
  part->Width = 200, part->Height = 150;
  TImg red(200, 150);
  red.Fill(kHalfRed);
  ASSERT_TRUE(part->TypeData);
  part->TypeData->SetFrameImage(0, &red, nullptr);
  part->MouseFlags = 4;
  board->ApplyPagePosition(2, nullptr);

  const std::string path = folder.File("place.tmr");
  ASSERT_NO_FATAL_FAILURE(SaveTrialBoard(std::move(board), path, "TARMOLA_KEEP_PLACE_BOARD"));

  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read && read->GetPFile());
  ASSERT_EQ(read->Children.size(), 1u);
  EXPECT_TRUE(read->ContainsOnCurrentPage(read->Children[0]));
  TImg page(CentredBox(kBoardW, kBoardH));
  read->Draw(read.get(), page, -1, 1, 1);
  const std::uint32_t centre = GetImagePixel(page, 0, 0);
  EXPECT_EQ(centre >> 24, 0x80u);
  EXPECT_EQ(centre & 0xFFFFFF, 0xFF0000u);
  std::int32_t w = 0, h = 0;
  const std::vector<std::uint8_t> back = DecodeDrawData(*read->GetPFile(), 0, w, h);
  ASSERT_EQ(w, kBoardW);
  ASSERT_EQ(h, kBoardH);
  EXPECT_EQ(back[static_cast<std::size_t>(kBoardH / 2) * kBoardW + 300], kOpaqueBlue);
}

}  // namespace
