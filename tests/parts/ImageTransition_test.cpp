// Image parts between two pages: the painter hands the effect module the
// current frame as the old picture and the next page's frame as the new one.

#include <gtest/gtest.h>

#include <memory>

#include "core/Img.h"
#include "model/Obj.h"
#include "model/PageEffectHost.h"
#include "parts/ImageObjData.h"
#include "parts/OnePartBoard.h"
#include "parts/PartStreams.h"
#include "model/PartTransform.h"
#include "storage/FileM.h"

namespace {

// Records what it was given and shows the new picture's left half.
class TLeftHalfEffect : public TPageEffectHost {
 public:
  // Registers this object as the page effect host for the test's lifetime; the destructor clears
  // it again so no later code reaches a destroyed object.
  TLeftHalfEffect() { SetPageEffectHost(this); }
  ~TLeftHalfEffect() override { SetPageEffectHost(nullptr); }
  // Records each argument, reading the target's first pixel before any copy so it shows the
  // picture handed in as the old one; a null source leaves the target untouched.
  void ApplyEffect(TImg& target, TImg* source, std::uint32_t word, double progress, TObj* part) override {
    ++Calls;
    Word = word;
    Progress = progress;
    Part = part;
    OldPixel = target.Pixels[0];
    NewPixel = source ? source->Pixels[0] : 0;
    Area = target.Area;
    if (!source) return;
    for (int y = 0; y < target.Height; ++y)
      for (int x = 0; x < target.Width / 2; ++x) target.Pixels[y * target.Width + x] = source->Pixels[y * target.Width + x];
  }
  int Calls = 0;
  std::uint32_t Word = 0, OldPixel = 0, NewPixel = 0;
  double Progress = 0;
  TObj* Part = nullptr;
  TRect Area;
};

class ImageTransition : public ::testing::Test, protected TOnePartBoard<TImageObjData> {
 protected:
  void SetUp() override {
    // An 8 x 4 image part with a second page inserted: page 0 is solid red, page 1 solid blue.
    MakePart("img", kKindImage);
    part->Width = 8, part->Height = 4;
    part->InsertPage(1, "", -1);
    TImg red = Solid(8, 4, kRed), blue = Solid(8, 4, kBlue);
    data->SetFrameImage(0, &red, nullptr);
    data->SetFrameImage(1, &blue, nullptr);
    SetWord(0x00020100);  // wipe from the left
  }
  // The same effect word is set on every page.
  void SetWord(std::uint32_t word) {
    for (int page = 0; page < part->PageCount(); ++page) part->SetPageEffect(page, word);
  }
  // Paints the part into a fresh 8 x 4 picture and reads its second row (pixels 8 to 15) as B for
  // blue, R for red, ? otherwise.
  std::string Painted() {
    TImg target(8, 4);
    data->Paint(target, target.Bounds, TPartTransform{}, 255);
    std::string out;
    for (int x = 0; x < 8; ++x) out += target.Pixels[8 + x] == kBlue ? 'B' : target.Pixels[8 + x] == kRed ? 'R' : '?';
    return out;
  }
  TLeftHalfEffect effect;
};

TEST_F(ImageTransition, HalfWayTheNextFrameComesInThroughTheEffect) {
  part->CurPage = 0;
  part->PagePos = 0.5;
  // Half way from page 0, the effect copies columns 0 to 3 of the blue frame over the red one.
  EXPECT_EQ(Painted(), "BBBBRRRR");
  EXPECT_EQ(effect.Calls, 1);
  EXPECT_EQ(effect.OldPixel, kRed);
  EXPECT_EQ(effect.NewPixel, kBlue);
  EXPECT_EQ(effect.Word, 0x00020100u);
  EXPECT_DOUBLE_EQ(effect.Progress, 0.5);
  EXPECT_EQ(effect.Part, part);
  EXPECT_EQ(effect.Area, (TRect{0, 0, 8, 4}));
}

TEST_F(ImageTransition, OnAWholePageOrWithoutEffectThePageIsDrawnAsItIs) {
  part->CurPage = 0;
  part->PagePos = 0;
  EXPECT_EQ(Painted(), "RRRRRRRR");
  part->PagePos = 0.5;
  SetWord(0);
  EXPECT_EQ(Painted(), "RRRRRRRR");
  // Neither painting above called the effect.
  EXPECT_EQ(effect.Calls, 0);
}

}  // namespace
