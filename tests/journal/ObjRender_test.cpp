// The kinds' own painters on a board of three pages.

#include <gtest/gtest.h>

#include <memory>

#include "core/BusyGuard.h"
#include "core/Img.h"
#include "core/Messages.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/PartPainter.h"

namespace {

// Fixture whose SetUp gives the 64 x 64 board two more pages with AddPage and swaps out the
// installed part painter. TearDown puts that painter back, so later tests see it again.
class ObjRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetPartPainter returns the painter it replaces, which is kept here for TearDown.
    Previous = SetPartPainter(nullptr);
    root->Width = root->Height = 64;
    AddPage(root.get());
    AddPage(root.get());
  }
  void TearDown() override { SetPartPainter(Previous); }

  // Renders the whole part tree into a fresh 64 x 64 image at the given page position. The tests
  // use positions 0 and 1.
  TImg Render(double position) {
    TImg img(64, 64);
    root->Draw(root.get(), img, position, 1, 1);
    return img;
  }

  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TPartPainter Previous = nullptr;
};

}  // namespace

TEST_F(ObjRender, PartsWithoutContentRenderEmpty) {
  // The kinds' own painters: parts whose streams are missing paint nothing.
  SetPartPainter(nullptr);
  // One part of each listed kind is made, with Clip set, and each is placed with PlaceOn. None is
  // given content, so no kind's painter has anything to draw.
  for (int kind : {kKindImage, kKindPen, kKindPaint, kKindFigure, kKindRecord, kKindText, kKindImageCompressed,
                   kKindSound, kKindMidi, kKindTable, kKindExe, kKindIllustration, kKindTool, kKindShape}) {
    TObj* part = new TObj(root.get(), "p", kind, 0);
    part->Clip = 1;
    PlaceOn(part, 1, 10);
  }
  EXPECT_TRUE(IsImageTransparent(Render(0)));
  EXPECT_TRUE(IsImageTransparent(Render(1)));
  // No painter may leave a busy guard open after either render.
  EXPECT_EQ(BusyGuard().Depth(), 0);
}
