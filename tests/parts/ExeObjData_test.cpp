// Executable parts: the stored picture, its forms and the requests of the
// part object.

#include "parts/ExeObjData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "storage/FileM.h"

namespace {

class ExePicture : public ::testing::Test, protected TOnePartBoard<TExeObjData> {
 protected:
  void SetUp() override {
    MakePart("exe", kKindExe);
    part->Width = 8, part->Height = 4;
  }

  std::vector<std::uint8_t> Picture() const { return StreamBytes(*file, "r/exe!0"); }
  void Store(const std::vector<std::uint8_t>& bytes) { PutBytes(*file, "r/exe!0", bytes); }

};

TEST_F(ExePicture, StoredFormsLoadWithTheirQuality) {
  // Exactly width x 4 x height bytes: raw pixels, quality 100.
  const TImg halves = Halves(8, 4, kRed, kBlue);
  Store(RawBytes(halves));
  std::unique_ptr<TImg> loaded = data->LoadImage(TRect{0, 0, 8, 4});
  EXPECT_EQ(data->Quality, 100);
  EXPECT_EQ(RawBytes(*loaded), RawBytes(halves));
  // Compact at 70; a stored quality outside 10 ... 100 counts as 100.
  Store(CompactBytes(halves, 70));
  data->LoadImage(TRect{0, 0, 8, 4});
  EXPECT_EQ(data->Quality, 70);
  Store(CompactBytes(halves, 5));
  data->LoadImage(TRect{0, 0, 8, 4});
  EXPECT_EQ(data->Quality, 100);
  // Four bytes are one colour.
  Store({0x00, 0x00, 0xFF, 0xFF});
  loaded = data->LoadImage(TRect{0, 0, 8, 4});
  EXPECT_EQ(loaded->Pixels[31], kRed);
}

TEST_F(ExePicture, CameraPartWithoutPictureShowsGrey) {
  data->DeviceMode = 1;
  TImg target(TRect{0, 0, 8, 4});
  TPartTransform shift;
  shift.ic = -4, shift.if_ = -2;  // target (0, 0) is the box's top-left
  shift.fc = 4, shift.ff = 2;
  data->Paint(target, target.Bounds, shift, 255);
  for (int i = 0; i < 32; ++i) ASSERT_EQ(target.Pixels[i], 0x80808080u) << i;
  EXPECT_TRUE(Picture().empty());
}

TEST_F(ExePicture, NewPictureIsCroppedOrPaddedAroundItsCentre) {
  data->SetImage(nullptr);
  EXPECT_GT(Picture().size(), 0u);  // the transparent box, compact
  // 12 x 2, red in its left half: one colour, so stored without loss.
  TImg wide(12, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) wide.Pixels[y * 12 + x] = kRed;
  part->ChangeFlags = 0;
  data->SetImage(&wide);
  EXPECT_EQ(part->ChangeFlags & kChangedAll, kChangedAll);
  const std::unique_ptr<TImg> stored = data->LoadImage(TRect{0, 0, 8, 4});
  // Columns 2 ... 9 of the wide picture, its two rows in the middle.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool red = (y == 1 || y == 2) && x < 4;
      EXPECT_EQ(stored->Pixels[y * 8 + x] >> 24, red ? 0xFFu : 0u) << x << "," << y;
      if (red) {
        EXPECT_EQ(stored->Pixels[y * 8 + x], kRed);
      }
    }
}

TEST_F(ExePicture, PixelReadsClampIntoThePicture) {
  part->Width = part->Height = 64;
  TImg picture(64, 64);
  picture.Pixels[63 * 64] = kGreen;
  Store(RawBytes(picture));
  EXPECT_EQ(data->GetPixel(-5, 1000), kGreen);
  EXPECT_TRUE(data->DrawCache);
  EXPECT_EQ(data->GetPixel(10, 10), 0u);
  data->EditPicture = std::make_unique<TImg>(Solid(64, 64, kBlue));
  EXPECT_EQ(data->GetPixel(0, 0), kBlue);
  EXPECT_FALSE(data->DrawCache);
}

TEST_F(ExePicture, StoreContentReencodesOnlyAboveTheQuality) {
  const TImg halves = Halves(8, 4, kRed, kBlue);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stored;
    bool reencoded;
  } cases[] = {{"compact at 60", CompactBytes(halves, 60), false},
               {"compact at 80", CompactBytes(halves, 80), false},
               {"compact at 90", CompactBytes(halves, 90), true},
               {"raw", RawBytes(halves), true}};
  for (const Case& c : cases) {
    SetUp();
    Store(c.stored);
    data->ReopenStreams();
    std::vector<std::string> names;
    data->StoreContent(80, names);
    if (!c.reencoded) {
      EXPECT_TRUE(names.empty()) << c.name;
      EXPECT_EQ(Picture(), c.stored) << c.name;
      continue;
    }
    EXPECT_EQ(names, std::vector<std::string>{"r/exe!0"}) << c.name;
    EXPECT_EQ(StreamBytes(*file, ":r/exe!0"), c.stored) << c.name;
    ASSERT_GT(Picture().size(), 4u) << c.name;
    EXPECT_EQ(Picture()[2], 80) << c.name;
    EXPECT_EQ(data->Quality, 100) << c.name;  // the open board keeps its picture
  }
}

TEST_F(ExePicture, CompressOnlyLowersTheQuality) {
  const TImg halves = Halves(8, 4, kRed, kBlue);
  const std::vector<std::uint8_t> q50 = CompactBytes(halves, 50);
  Store(q50);
  data->CompressImages(60);
  EXPECT_EQ(Picture(), q50);
  Store(CompactBytes(halves, 80));
  data->CompressImages(60);
  EXPECT_EQ(Picture()[2], 60);
  EXPECT_EQ(data->Quality, 60);
  Store(RawBytes(halves));
  data->CompressImages(60);
  EXPECT_EQ(Picture()[2], 60);
}

// The picture painting holds is written back only when it was changed:
// encoding an unchanged picture again loses a little at every save.
TEST_F(ExePicture, CommitWritesOnlyChangedPictures) {
  const std::vector<std::uint8_t> q70 = CompactBytes(Halves(8, 4, kRed, kBlue), 70);
  Store(q70);
  TImg target(TRect{-4, -2, 4, 2});
  data->Paint(target, target.Bounds, TPartTransform{}, 255);
  ASSERT_TRUE(data->EditPicture);
  data->CommitEditImage();
  EXPECT_FALSE(data->EditPicture);
  EXPECT_EQ(Picture(), q70);

  data->Paint(target, target.Bounds, TPartTransform{}, 255);
  data->EditPicture->Fill(kGreen);
  data->CommitEditImage();
  EXPECT_NE(Picture(), q70);
  EXPECT_EQ(data->GetPixel(5, 3), kGreen);
}

TEST_F(ExePicture, BoundsKeepThePictureInPlace) {
  Store(RawBytes(Solid(8, 4, kRed)));
  data->SetBounds(TRect{-4, -2, 8, 2});
  part->Width = 12;
  const std::unique_ptr<TImg> stored = data->LoadImage(TRect{0, 0, 12, 4});
  for (int x = 0; x < 12; ++x) {
    if (x < 8)
      EXPECT_EQ(stored->Pixels[12 + x], kRed) << x;
    else
      EXPECT_EQ(stored->Pixels[12 + x] >> 24, 0u) << x;
  }
  EXPECT_EQ(data->GetContentRect(), (TRect{-6, -2, 2, 2}));
}

TEST_F(ExePicture, BakeTurnsThePicture) {
  // Only the left column shows: one colour, stored without loss.
  TImg picture(8, 4);
  for (int y = 0; y < 4; ++y) picture.Pixels[y * 8] = kBlue;
  Store(RawBytes(picture));
  // A quarter turn: the new 4 x 8 box's point (x, y) shows the old (y, -x).
  TPartTransform k;
  k.ia = 0, k.ib = 1, k.id = -1, k.ie = 0;
  data->BakeTransform(k, 4, 8);
  part->Width = 4, part->Height = 8;
  const std::unique_ptr<TImg> baked = data->LoadImage(TRect{0, 0, 4, 8});
  // The old left column is now the top row, as a quarter-turned part shows
  // on the page: a quarter turn takes whole pixels, each new pixel the one
  // under its top-left corner, so the column's first pixel falls off the
  // edge and the row starts with a transparent one.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t pixel = baked->Pixels[y * 4 + x];
      if (y == 0 && x > 0)
        EXPECT_EQ(pixel, kBlue) << x << "," << y;
      else
        EXPECT_EQ(pixel >> 24, 0u) << x << "," << y;
    }
}

}  // namespace
