// A board with an illustration (a small scene drawn as an enhanced
// metafile: a sun, a hill, a house with a curved roof path, on white) saved
// and opened again as the program opens boards: the part keeps its
// metafile and shows the scene with the white ground transparent. With
// TARMOLA_ILLUSTRATION_TRIAL_BOARD naming a path, the board is also kept
// there, to be tried in the program (the colour dialog from the board menu
// turns the illustration into an image part).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/TrialBoard.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "parts/MetafileBytes.h"
#include "parts/PartKinds.h"
#include "parts/WMFObjData.h"
#include "platform/qt/QtMetafileRenderer.h"
#include "storage/FileM.h"
#include "support/TempDir.h"

namespace {

constexpr int kBoardW = 800, kBoardH = 600;
constexpr int kSolid = 0;

// 400 x 300 reference pixels (4000 x 3000 hundredths of a millimetre).
std::vector<std::uint8_t> Scene() {
  using E = TEmfRecord;
  TEmfBytes e;
  e.Brush(1, kSolid, 0xFFFFFF).Select(1).Select(0x80000008).Record(E::Rectangle, {0, 0, 400, 300});
  e.Brush(2, kSolid, 0xFFC000).Select(2).Pen(3, kSolid, 4, 0xE06000).Select(3).Record(E::Ellipse, {290, 20, 370, 100});
  e.Brush(4, kSolid, 0x40A040).Select(4).Select(0x80000008);
  e.Points16(E::Polygon16, {0, 300, 120, 170, 260, 230, 400, 160, 400, 300});
  e.Brush(5, kSolid, 0xC03030).Select(5).Pen(6, kSolid, 3, 0x401010).Select(6);
  e.Record(E::Rectangle, {60, 190, 160, 270});
  e.Brush(7, kSolid, 0x804020).Select(7);
  e.Record(E::BeginPath, {})
      .Record(E::MoveToEx, {50, 195})
      .Points(E::PolyBezierTo, {80, 140, 140, 140, 170, 195})
      .Record(E::CloseFigure, {})
      .Record(E::EndPath, {})
      .Record(E::StrokeAndFillPath, {0, 0, 0, 0});
  return e.Bytes(0, 0, 4000, 3000);
}

TEST(IllustrationTrialBoard, TheSceneComesBackFromTheFileWithItsGroundTransparent) {
  RegisterPartKinds();
  TFileM files;
  TQtMetafileRenderer renderer;
  TTempDir folder;
  std::unique_ptr<TObj> board = NewTrialBoard("イラストの例", kBoardW, kBoardH);
  TObj* part = new TObj(board.get(), "Picture", kKindIllustration, 0);
  const std::vector<std::uint8_t> scene = Scene();
  ASSERT_TRUE(part->GetTypeData<TWMFObjData>()->LoadMetafileBytes(scene, 0, 0));
  // The metafile's own size: 4000 hundredths of a millimetre at 96 a inch.
  EXPECT_EQ(part->Width, 151);
  EXPECT_EQ(part->Height, 113);
  part->GetTypeData<TWMFObjData>()->LoadMetafileBytes(scene, 400, 300);
  board->ApplyPagePosition(2, nullptr);

  const std::string path = folder.File("illustration.tmr");
  ASSERT_NO_FATAL_FAILURE(SaveTrialBoard(std::move(board), path, "TARMOLA_ILLUSTRATION_TRIAL_BOARD"));

  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read);
  TObj* picture = read->FindChild("Picture");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->Kind, kKindIllustration);
  auto* data = picture->GetTypeData<TWMFObjData>();
  ASSERT_TRUE(data);
  const std::unique_ptr<TImg> image = data->GetImage();
  ASSERT_EQ(image->Width, 400);
  auto at = [&](int x, int y) { return image->Pixels[y * 400 + x]; };
  EXPECT_EQ(at(10, 10), 0u) << "white ground";
  EXPECT_EQ(at(330, 60), 0xFFFFC000u) << "sun";
  EXPECT_EQ(at(20, 290), 0xFF40A040u) << "hill";
  EXPECT_EQ(at(110, 230), 0xFFC03030u) << "house";
  EXPECT_EQ(at(110, 170), 0xFF804020u) << "roof";
  // Played again from the metafile the board kept, the scene is the same.
  data->RenderRaster();
  const std::unique_ptr<TImg> again = data->GetImage();
  EXPECT_TRUE(std::equal(again->Pixels, again->Pixels + 400 * 300, image->Pixels));
}

}  // namespace
