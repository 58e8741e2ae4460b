// Baking a scale or rotation into a part's content, and moving or resizing
// its box, keep what the board shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/ImageObjData.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Computed as the arc cosine of -1, so the quarter and half turns below are π/2 and π at full
// double precision.
const double kPi = std::acos(-1.0);

// A picture that resamples well: every channel changes by at most 3 a
// pixel and the alpha falls to 0 at the border, so that hard edges do not
// decide the comparison (each resampling samples at pixel corners, which
// moves edges by a fraction of a pixel). A smooth picture is all a bake can
// promise to keep within one step per channel.
TImg SmoothPicture(int w, int h) {
  // Pixels are stored row by row, so pixel (i, j) sits at index j * w + i, as the loop below
  // writes it.
  TImg picture(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      // Distance to the nearest edge. In a 100 x 50 picture, pixel (2, 10) has border 2 and so
      // alpha 6. The largest border there is 24, so alpha tops out at 72 and the cap of 255 only
      // matters for pictures at least 171 pixels on both sides.
      const int border = std::min({i, w - 1 - i, j, h - 1 - j});
      const auto a = static_cast<std::uint32_t>(std::min(border * 3, 255));
      // Red follows the column and green the row, so neighbours differ by at most 1 in these
      // channels. Blue stays at 0x80.
      const auto r = static_cast<std::uint32_t>(i % 256), g = static_cast<std::uint32_t>(j % 256);
      // Packed with alpha in the top byte, then red, green and blue. The 64-bit product keeps the
      // index from overflowing on large pictures.
      picture.Pixels[std::int64_t{j} * w + i] = a << 24 | r << 16 | g << 8 | 0x80u;
    }
  return picture;
}

// The page rendered over white, as a board shows it.
TImg RenderPage(TObj* root, double page) {
  TImg img(root->Width, root->Height);
  // White under the page, so pixels left transparent compare as white both before and after a
  // bake.
  img.Fill(0xFFFFFFFF);
  root->Draw(root, img, page, 1, 1);
  return img;
}

// The box corners of a part where the page shows them, in any order.
std::vector<std::pair<double, double>> CornersAtPage(TObj* part, TObj* root, int page) {
  // The four corners in the part's own coordinates, centred on its origin. The box spans plus and
  // minus half its width and height.
  double xs[4] = {-part->Width / 2.0, part->Width / 2.0, part->Width / 2.0, -part->Width / 2.0};
  double ys[4] = {-part->Height / 2.0, -part->Height / 2.0, part->Height / 2.0, part->Height / 2.0};
  double sx, sy, angle;
  int alpha;
  // The corner arrays are rewritten with their place on the page. The scale, angle and alpha
  // outputs are not used.
  part->TransformAtPage(root, page, xs, ys, 4, sx, sy, angle, alpha);
  std::vector<std::pair<double, double>> corners;
  // Rounding to a millionth lets two sets of corners compare exactly despite floating noise.
  // Sorting makes the comparison independent of which corner comes first, which changes when a
  // bake turns the box.
  for (int i = 0; i < 4; ++i) corners.emplace_back(std::round(xs[i] * 1e6) / 1e6, std::round(ys[i] * 1e6) / 1e6);
  std::sort(corners.begin(), corners.end());
  return corners;
}

// The largest difference over all four bytes of every pixel. The two pictures must have the same
// size, since only a's dimensions bound the loop.
int LargestChannelDifference(const TImg& a, const TImg& b) {
  int largest = 0;
  for (std::int64_t i = 0; i < std::int64_t{a.Width} * a.Height; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest, std::abs(static_cast<int>((a.Pixels[i] >> shift) & 0xFF) -
                                           static_cast<int>((b.Pixels[i] >> shift) & 0xFF)));
  return largest;
}

std::int64_t StreamSize(TObj* part, const std::string& suffix) {
  TPFile* file = part->GetPFile();
  const std::string name = part->GetPath() + suffix;
  // A missing stream counts as size 0, so a dropped rendering and an emptied one read the same.
  return file->Exists(name) ? TVFile(file, name).Size() : 0;
}

// Mostly red or mostly blue and opaque: the executable part samples its
// picture smoothly and keeps it in the compact form, which blurs colour
// edges a little.
bool Red(std::uint32_t pixel) { return (pixel >> 24) > 0xF0 && (pixel >> 16 & 0xFF) > 0xC0 && (pixel & 0xFF) < 0x40; }
// The green byte is not checked by either test.
bool Blue(std::uint32_t pixel) { return (pixel >> 24) > 0xF0 && (pixel >> 16 & 0xFF) < 0x40 && (pixel & 0xFF) > 0xC0; }

void PutPixels(TObj* part, const std::string& suffix, const TImg& picture) {
  TVFile stream(part->GetPFile(), part->GetPath() + suffix);
  // Clear and Seek(0) make the stream hold only this picture, written as 4 raw bytes per pixel.
  stream.Clear();
  stream.Seek(0);
  stream.Write(picture.Pixels, picture.Width * picture.Height * 4);
}

class ObjBake : public ::testing::Test {
 protected:
  void SetUp() override {
    root->Width = root->Height = 420;
    AddPage(root.get());
  }

  // An image part showing the smooth picture.
  TObj* SmoothPart(TObj* parent, const char* name, int w, int h) {
    // Made with a parent and never deleted by the test; only the root is held by a unique_ptr.
    TObj* part = new TObj(parent, name, kKindImage, 0);
    part->Width = w, part->Height = h;
    TImg picture = SmoothPicture(w, h);
    // Frame 0 gets a smooth picture of exactly the box size.
    part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
    return part;
  }

  // Declared before root, so the file manager is built before the board and destroyed after it.
  TFileM fileM{64};
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
};

}  // namespace

// Page 0 has scale 2 and page 1 has scale 4. The largest, 4, is baked in, giving a 400 x 200 box.
// The page scales then become 2/4 = 0.5 and 4/4 = 1, and the positions stay where they were.
TEST_F(ObjBake, ScaleBakeUsesTheLargestScaleOfAnyPageAndKeepsEveryPage) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  image->SetX(10);
  image->SetScaleX(2);
  image->SetScaleY(2);
  TObjPageState* other = PlaceOn(image, 1, -20);
  other->ScaleX = other->ScaleY = 4;
  const TImg page0 = RenderPage(root.get(), 0), page1 = RenderPage(root.get(), 1);

  // True is the flag these tests pass for scale bakes; the rotation bakes pass false.
  image->BakeTransform(true, nullptr);

  EXPECT_EQ(image->Width, 400);
  EXPECT_EQ(image->Height, 200);
  EXPECT_EQ(image->ScaleX, 0.5);
  EXPECT_EQ(image->ScaleY, 0.5);
  EXPECT_EQ(image->GetPageState(0)->ScaleX, 0.5);
  EXPECT_EQ(other->ScaleX, 1);
  EXPECT_EQ(other->ScaleY, 1);
  EXPECT_EQ(image->X, 10);
  EXPECT_EQ(other->X, -20);
  // One step per channel is the tolerance the smooth picture is built for.
  EXPECT_LE(LargestChannelDifference(page0, RenderPage(root.get(), 0)), 1);
  EXPECT_LE(LargestChannelDifference(page1, RenderPage(root.get(), 1)), 1);
}

TEST_F(ObjBake, MirroredScaleIsBakedIntoTheContent) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  // Scale -1.5 becomes a 150-wide picture at scale 1, with the mirroring moved into the pixels.
  image->SetScaleX(-1.5);
  const TImg before = RenderPage(root.get(), 0);

  image->BakeTransform(true, nullptr);

  EXPECT_EQ(image->Width, 150);
  EXPECT_EQ(image->Height, 50);
  EXPECT_EQ(image->ScaleX, 1);
  EXPECT_LE(LargestChannelDifference(before, RenderPage(root.get(), 0)), 1);
  // The picture itself is mirrored now: its left column was the right one.
  TImageObjData* data = image->GetTypeData<TImageObjData>();
  // Red grows with the column in the source. Column 10 now comes from near source column 93, and
  // column 140 from near column 6.
  EXPECT_GT(data->GetPixel(10, 25) >> 16 & 0xFF, data->GetPixel(140, 25) >> 16 & 0xFF);
}

TEST_F(ObjBake, RotationBakeTurnsTheBoxAndCarriesTheChildren) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  image->SetX(30);
  // A quarter turn about the centre. The bake swaps the box to 50 x 100, sets the angle to 0 and
  // keeps X at 30.
  image->SetAngle(kPi / 2);
  TObj* child = SmoothPart(image, "child", 20, 10);
  child->SetX(30);
  child->SetY(5);
  double before[2][4];
  child->GetCornerPoints(root.get(), before[0], before[1]);
  const auto box = CornersAtPage(image, root.get(), 0);

  // The child takes over the quarter turn, both on its own placement and on its page-0 state, so
  // its corners stay put to within 1e-9.
  image->BakeTransform(false, nullptr);

  EXPECT_EQ(image->Width, 50);
  EXPECT_EQ(image->Height, 100);
  EXPECT_EQ(image->Angle, 0);
  EXPECT_EQ(image->X, 30);
  EXPECT_NEAR(child->Angle, kPi / 2, 1e-12);
  EXPECT_NEAR(child->GetPageState(0)->Angle, kPi / 2, 1e-12);
  double after[2][4];
  child->GetCornerPoints(root.get(), after[0], after[1]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(after[0][i], before[0][i], 1e-9) << i;
    EXPECT_NEAR(after[1][i], before[1][i], 1e-9) << i;
  }
  // The turned box covers the same four points as before.
  EXPECT_EQ(CornersAtPage(image, root.get(), 0), box);
}

TEST_F(ObjBake, RotationBakeKeepsTheOtherPagesOfTheParent) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  image->SetAngle(kPi / 2);
  TObjPageState* other = PlaceOn(image, 1, 40);
  // Page 1 holds a half turn. After baking π/2, π - π/2 is left on that page, and its scale is
  // untouched.
  other->Angle = kPi;
  other->ScaleX = other->ScaleY = 0.5;
  const auto box = CornersAtPage(image, root.get(), 1);

  image->BakeTransform(false, nullptr);

  EXPECT_NEAR(other->Angle, kPi / 2, 1e-12);
  EXPECT_EQ(other->ScaleX, 0.5);
  EXPECT_EQ(CornersAtPage(image, root.get(), 1), box);
}

TEST_F(ObjBake, ConnectorsFollowTheContent) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  image->SetAngle(kPi / 2);
  auto connector = std::make_unique<TConnector>();
  connector->Owner = image;
  // Connector at (40, 10) in the part's coordinates. Its place on the board is taken before the
  // bake and compared after.
  connector->X = 40, connector->Y = 10;
  image->Connectors.push_back(std::move(connector));
  double x = 40, y = 10;
  image->TransformToAncestor(root.get(), &x, &y, 1);

  image->BakeTransform(false, nullptr);

  double bx = image->Connectors[0]->X, by = image->Connectors[0]->Y;
  image->TransformToAncestor(root.get(), &bx, &by, 1);
  EXPECT_NEAR(bx, x, 1e-9);
  EXPECT_NEAR(by, y, 1e-9);
}

TEST_F(ObjBake, NothingToBakeTouchesNothing) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  TRecordingExec exec;
  // With every event listened to, the identity transform runs nothing and keeps the box.
  ListenToAll(image);
  image->BakeTransform(true, nullptr);
  image->BakeTransform(false, nullptr);
  EXPECT_TRUE(exec.Runs.empty());
  EXPECT_EQ(image->Width, 100);
}

TEST_F(ObjBake, VanishingScaleBakesWithoutDividingByZero) {
  TObj* image = SmoothPart(root.get(), "image", 100, 50);
  // A zero x scale gives a width of 1, not 0, and leaves a finite scale behind.
  image->SetScaleX(0);
  image->BakeTransform(true, nullptr);
  EXPECT_EQ(image->Width, 1);
  EXPECT_EQ(image->Height, 50);
  EXPECT_TRUE(std::isfinite(image->ScaleX));
}

TEST_F(ObjBake, SetBoundsRectMovesTheOriginAndKeepsTheScreen) {
  TObj* part = SmoothPart(root.get(), "part", 20, 20);
  TObj* child = SmoothPart(part, "child", 4, 4);
  child->SetX(3);
  double cx = 0, cy = 0;
  child->TransformToAncestor(root.get(), &cx, &cy, 1);
  PlaceOn(part, 1, 7);

  // A 20 x 20 box cut to its 10 x 10 corner. The new centre is (5, 5) in the rectangle, which is X
  // +5 and Y -5, since the rectangle's y runs opposite to Y. Page 1's X of 7 becomes 12.
  part->SetBoundsRect({0, 0, 10, 10}, nullptr);

  EXPECT_EQ(part->Width, 10);
  EXPECT_EQ(part->Height, 10);
  EXPECT_EQ(part->X, 5);
  EXPECT_EQ(part->Y, -5);
  EXPECT_EQ(part->GetPageState(1)->X, 12);
  EXPECT_EQ(part->GetPageState(1)->Y, -5);
  double x = 0, y = 0;
  child->TransformToAncestor(root.get(), &x, &y, 1);
  EXPECT_EQ(x, cx);
  EXPECT_EQ(y, cy);
  // The child moves by -5, from 3 to -2, which keeps it in the same place on the board.
  EXPECT_EQ(child->GetPageState(0)->X, -2);
}

TEST_F(ObjBake, SetBoundsRectLimits) {
  struct TCase {
    int kind;
    TRect rect;
    int width, height;
  };
  // Pen and sound parts keep 32 x 32 whatever the rectangle. A reversed rectangle is still 10 x
  // 10, a 30000-wide one is cut to 10000, and an empty width gives 2.
  const TCase cases[] = {
      {kKindPen, {0, 0, 100, 7}, 32, 32},
      {kKindSound, {-5, -5, 5, 5}, 32, 32},
      {kKindImage, {10, 10, 0, 0}, 10, 10},       // reversed
      {kKindImage, {0, 0, 30000, 5}, 10000, 5},   // cut around its middle
      {kKindImage, {3, 3, 3, 9}, 2, 6},           // empty width
  };
  for (const TCase& c : cases) {
    TObj* part = new TObj(root.get(), "p", c.kind, 0);
    part->SetBoundsRect(c.rect, nullptr);
    EXPECT_EQ(part->Width, c.width) << c.kind;
    EXPECT_EQ(part->Height, c.height) << c.kind;
    delete part;
  }
}

TEST_F(ObjBake, ResizeBoxKeepsTheCentreAndFiresOnlyOnChange) {
  TObj* part = SmoothPart(root.get(), "part", 20, 20);
  part->SetX(7);
  TRecordingExec exec;
  part->EventTable.push_back({7, part, 0});
  part->EventTable.push_back({9, part, 0});
  // The same 20 x 20 box about the same centre is no change, so no event runs.
  part->ResizeBox({-10, -10, 10, 10}, nullptr);
  EXPECT_TRUE(exec.Runs.empty());
  // Width 30 about the kept centre leaves X at 7. Only the event with code 7 runs; 9 does not.
  part->ResizeBox({0, 0, 30, 20}, nullptr);
  EXPECT_EQ(part->Width, 30);
  EXPECT_EQ(part->X, 7);
  EXPECT_EQ(exec.Runs, std::vector<std::string>{"part:7"});
}

TEST_F(ObjBake, BakeScaleTreeBakesHoldersAndKeepsTheirMirroring) {
  TObj* holder = new TObj(root.get(), "holder", kKindControl, 0);
  holder->Width = 40, holder->Height = 20;
  // Scale (-2, 1) and a quarter turn on a 40 x 20 holder.
  holder->SetScaleX(-2);
  holder->SetAngle(kPi / 2);
  TObj* inner = new TObj(holder, "inner", kKindControl, 0);
  inner->SetScaleY(3);
  TObj* image = SmoothPart(holder, "image", 10, 10);
  image->SetScaleX(2);

  // The holder's baked scale passes to its children: the inner holder ends up 64 x 96 at scale 1.
  // The image part keeps its box.
  holder->BakeScaleTree(nullptr);

  // Scale (2, 1) baked into 80 x 20, mirrored again, then the quarter turn.
  EXPECT_EQ(holder->Width, 20);
  EXPECT_EQ(holder->Height, 80);
  EXPECT_EQ(holder->ScaleX, -1);
  EXPECT_EQ(holder->Angle, 0);
  // The inner holder took the outer one's x scale and then baked its own.
  EXPECT_EQ(inner->Width, 64);
  EXPECT_EQ(inner->Height, 96);
  EXPECT_EQ(inner->ScaleX, 1);
  EXPECT_EQ(inner->ScaleY, 1);
  // Image parts are not baked by the tree bake.
  EXPECT_EQ(image->Width, 10);
}

TEST_F(ObjBake, ExecutablePicturesAreBakedAndCroppedWithTheBox) {
  TObj* exe = new TObj(root.get(), "exe", kKindExe, 0);
  exe->Width = 8, exe->Height = 4;
  TImg halves(8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) halves.Pixels[y * 8 + x] = x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
  PutPixels(exe, "!0", halves);
  exe->SetScaleX(2);

  exe->BakeTransform(true, nullptr);

  // Scale 2 doubles the 8-wide box to 16.
  ASSERT_EQ(exe->Width, 16);
  TExeObjData* data = exe->GetTypeData<TExeObjData>();
  std::unique_ptr<TImg> baked = data->LoadImage(TRect{0, 0, 16, 4});
  // Row 1 starts at index 16. Columns 7 and 8, where the halves meet, and the outer columns are
  // left out because smooth sampling mixes colours there.
  for (int x = 1; x < 7; ++x) EXPECT_TRUE(Red(baked->Pixels[16 + x])) << x;
  for (int x = 9; x < 15; ++x) EXPECT_TRUE(Blue(baked->Pixels[16 + x])) << x;

  // The left half of the box: only red is left.
  exe->SetBoundsRect({-8, -2, 0, 2}, nullptr);
  ASSERT_EQ(exe->Width, 8);
  const std::unique_ptr<TImg> cropped = data->LoadImage(TRect{0, 0, 8, 4});
  // Row 1 of the 8-wide crop starts at index 8.
  for (int x = 1; x < 7; ++x) EXPECT_TRUE(Red(cropped->Pixels[8 + x])) << x;
}

TEST_F(ObjBake, TablesDropTheirRenderingWhenTheBoxChanges) {
  TObj* table = new TObj(root.get(), "table", kKindTable, 0);
  table->Width = 8, table->Height = 4;
  PutPixels(table, "!1", TImg(8, 4));
  table->SetScaleX(2);
  table->BakeTransform(true, nullptr);
  EXPECT_EQ(table->Width, 16);
  // The bake drops the table's "!1" rendering instead of resampling it.
  EXPECT_EQ(StreamSize(table, "!1"), 0);

  PutPixels(table, "!1", TImg(16, 4));
  // A changed box drops the rendering again.
  table->SetBoundsRect({0, 0, 4, 4}, nullptr);
  EXPECT_EQ(table->Width, 4);
  EXPECT_EQ(StreamSize(table, "!1"), 0);
}
