// The frame around the selected part: handle sizes, the pixel rules of the
// band, handles and centre lines, and the plain frames of its children.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "core/Img.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

const double kPi = std::acos(-1.0);
constexpr std::uint32_t kBand = 0x300000FF;    // blue at strength 48 on nothing
constexpr std::uint32_t kHandle = 0x30FFFFFF;  // white at strength 48

class ObjEditFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    root->Width = root->Height = 400;
    part = new TObj(root.get(), "part", kKindControl, 0);
    part->Width = 200, part->Height = 100;
    engine.Selected = part;
  }

  TImg Frame(TObj* selected, int& hw, int& hh, std::uint32_t fill = 0) {
    TImg img(400, 400);
    img.Fill(fill);
    selected->GetEditFrameRect(&img, root.get(), 1, 1, hw, hh);
    return img;
  }

  TImg Frame() {
    int hw = 0, hh = 0;
    return Frame(part, hw, hh);
  }

  TRecordingRunEngine engine;
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = nullptr;
};

}  // namespace

TEST_F(ObjEditFrame, HandlesShrinkOnShortSides) {
  struct TCase {
    int width, height;
    double scale;
    int hw, hh;
  };
  const TCase cases[] = {
      {200, 100, 1, 24, 24}, {40, 30, 2, 16, 6}, {49, 200, 1, 0, 24}, {40, 200, 1, 0, 24}, {100, 97, 1, 24, 24},
  };
  for (const TCase& c : cases) {
    part->Width = c.width, part->Height = c.height;
    part->SetScaleX(c.scale);
    part->SetScaleY(c.scale);
    int hw = -1, hh = -1;
    Frame(part, hw, hh);
    EXPECT_EQ(hw, c.hw) << c.width;
    EXPECT_EQ(hh, c.hh) << c.height;
  }
  // Without a selected part the frame is plain.
  engine.Selected = nullptr;
  int hw = 0, hh = 0;
  const TImg img = Frame(part, hw, hh);
  EXPECT_EQ(hw, -8);
  EXPECT_EQ(hh, -8);
}

TEST_F(ObjEditFrame, PixelRulesOfTheSelectedFrame) {
  const TImg img = Frame();
  struct TCase {
    int x, y;
    std::uint32_t pixel;
  };
  const TCase cases[] = {
      {110, 0, kBand},          // the band along a side
      {110, 40, kHandle},       // a corner handle
      {100, 40, 0x307F7FFF},    // a handle on the box's edge: white, then blue
      {0, 10, kBand},           // the vertical centre line
      {1, 10, kBand},           // still on it: one pixel each side
      {10, 0, kBand},           // the horizontal one
      {2, 10, 0},               // inside the ring
      {124, 0, 0},              // beyond the outer limit
      {-110, -40, kHandle},     // mirrored corners alike
  };
  for (const TCase& c : cases) EXPECT_EQ(GetImagePixel(img, c.x, c.y), c.pixel) << c.x << "," << c.y;
}

TEST_F(ObjEditFrame, ColoursFollowTheMouseSettings) {
  struct TCase {
    std::uint8_t flags, modes;
    std::uint32_t colour;
  };
  const TCase cases[] = {{0, 0, 0x30000000}, {0, 1, 0x30FF0000}, {4, 0, 0x300000FF}, {5, 0x10, 0x30FF00FF}};
  for (const TCase& c : cases) {
    part->MouseFlags = c.flags, part->MouseModes = c.modes;
    EXPECT_EQ(GetImagePixel(Frame(), 110, 0), c.colour) << int{c.flags};
  }
}

TEST_F(ObjEditFrame, OpaquePixelsGetASixteenthTint) {
  int hw = 0, hh = 0;
  const TImg img = Frame(part, hw, hh, 0xFFFFFFFF);
  EXPECT_EQ(GetImagePixel(img, 110, 0), 0xFFD6D6FFu);
}

TEST_F(ObjEditFrame, ChildrenGetPlainFrames) {
  TObj* child = new TObj(part, "child", kKindControl, 0);
  child->Width = child->Height = 40;
  child->SetX(50);
  TObj* hidden = new TObj(part, "hidden", kKindControl, 0);
  hidden->Width = hidden->Height = 40;
  hidden->SetX(-50);
  hidden->SetAlpha(0);
  TObj* pen = new TObj(part, "pen", kKindPen, 0);
  pen->Width = pen->Height = 20;
  pen->SetX(-20);

  const TImg img = Frame();
  EXPECT_EQ(GetImagePixel(img, 69, 10), 0x600000FFu);  // outer half of the band
  EXPECT_EQ(GetImagePixel(img, 63, 10), 0x60FFFFFFu);  // inner half
  EXPECT_EQ(GetImagePixel(img, 61, 10), 0u);
  EXPECT_EQ(GetImagePixel(img, -69, 10), 0u);
  EXPECT_EQ(GetImagePixel(img, -29, 5), 0u);

  // Drag modes 5 to 7 draw the plain frame fainter.
  child->MouseFlags = 5;
  EXPECT_EQ(GetImagePixel(Frame(), 69, 10), 0x300000FFu);
}

TEST_F(ObjEditFrame, FrameFollowsRotationAndIgnoresMirroring) {
  const TImg plain = Frame();
  part->SetScaleX(-1);
  const TImg mirrored = Frame();
  for (int y = -130; y < 130; y += 3)
    for (int x = -130; x < 130; x += 3) ASSERT_EQ(GetImagePixel(mirrored, x, y), GetImagePixel(plain, x, y));

  part->SetScaleX(1);
  part->SetAngle(kPi / 2);
  const TImg turned = Frame();
  EXPECT_EQ(GetImagePixel(turned, 0, 110), kBand);
  EXPECT_EQ(GetImagePixel(turned, -40, 110), kHandle);
  EXPECT_EQ(GetImagePixel(turned, 110, 0), 0u);
}

TEST_F(ObjEditFrame, FarPartsKeepTheirFrame) {
  // In 32 bits the local coordinates of these pixels wrap.
  part->SetX(200000);
  TImg img(TRect{199850, -100, 200150, 100});
  int hw = 0, hh = 0;
  part->GetEditFrameRect(&img, root.get(), 1, 1, hw, hh);
  EXPECT_EQ(GetImagePixel(img, 200110, 0), kBand);
  EXPECT_EQ(GetImagePixel(img, 199890, 40), kHandle);
  EXPECT_EQ(GetImagePixel(img, 200002, 10), 0u);
}

TEST_F(ObjEditFrame, AreaIsTheUnionBoundsAndEmptyOffThePage) {
  TObj* child = new TObj(part, "child", kKindControl, 0);
  child->Width = child->Height = 40;
  child->SetX(110);
  int hw = 0, hh = 0;
  EXPECT_EQ(part->GetEditFrameRect(nullptr, root.get(), 1, 1, hw, hh), (TRect{-100, -50, 130, 50}));

  AddPage(root.get());
  root->SetPagePosition(1);
  TImg img(400, 400);
  EXPECT_EQ(part->GetEditFrameRect(&img, root.get(), 1, 1, hw, hh), TRect{});
  EXPECT_EQ(GetImagePixel(img, 110, 0), 0u);
  // An ancestor that is not above the part gives nothing either.
  EXPECT_EQ(part->GetEditFrameRect(&img, child, 1, 1, hw, hh), TRect{});
}
