#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Img.h"
#include "model/Connector.h"
#include "model/Obj.h"
#include "model/PartTransform.h"

namespace {

// A transparent canvas with the origin at its centre pixel: pixel (x, y) of
// the drawing is Pixel(x, y).
struct TCanvas {
  TImg image{TRect{-4, -4, 5, 5}};
  TCanvas() { image.Fill(0); }
  std::uint32_t Pixel(int x, int y) const { return GetImagePixel(image, x, y); }
};

TConnector Handle(int kind, int radius) {
  TConnector c;
  c.Kind = static_cast<std::int8_t>(kind);
  c.Radius = radius;
  return c;
}

}  // namespace

// Radius 2 at the origin over transparent pixels. The centre colour is
// 0x40FFFFFF (0x40000000 for fixed output) at alpha 0x40; the ring is red at
// alpha 0xC0 scaled by its coverage; the kind's mark has full coverage.
TEST(ConnectorDraw, RingCentreAndKindMarks) {
  constexpr std::uint32_t kCentre = 0x40FFFFFF;
  constexpr std::uint32_t kMarkOverCentre = 0xC0FF1212;  // ring at 0xC0 over kCentre
  struct Case {
    int kind;
    int x, y;
    std::uint32_t expected;
  } cases[] = {
      {kConnectorJoinAuto, 0, 0, kMarkOverCentre},
      {kConnectorJoinAuto, 1, 1, kMarkOverCentre},     // on dy = dx
      {kConnectorJoinAuto, 1, 0, kCentre},             // inside, coverage 0
      {kConnectorJoinAuto, 2, 0, 0xC0FF0000},          // on the ring radius
      {kConnectorJoinAuto, 2, 2, 0x20FF0000},          // edge: coverage 43
      {kConnectorJoinAuto, 3, 0, 0},                   // outside
      {kConnectorJoinAuto, -4, -4, 0},
      {kConnectorJoinFixed, -1, -1, kMarkOverCentre},
      {kConnectorDeform, 1, 0, kMarkOverCentre},       // on dy = 0
      {kConnectorDeform, 0, 1, kCentre},
      {kConnectorDeformRotate, 0, -1, kMarkOverCentre},  // on dx = 0
      {kConnectorFixedInput, 1, -1, kMarkOverCentre},    // on dx = -dy
      {kConnectorFixedOutput, 1, 0, 0x40000000},
      {kConnectorFixedOutput, 1, -1, 0xC0ED0000},
      {kConnectorFixedOutput, 2, 0, 0xC0FF0000},
  };
  for (const Case& c : cases) {
    TCanvas canvas;
    const TConnector handle = Handle(c.kind, 2);
    EXPECT_EQ(handle.Draw(&canvas.image, TPartTransform{}, 1.0), (TRect{-2, -2, 3, 3}));
    EXPECT_EQ(canvas.Pixel(c.x, c.y), c.expected) << "kind " << c.kind << " at " << c.x << "," << c.y;
  }
}

TEST(ConnectorDraw, PlacementScaleAndClipping) {
  TPartTransform shifted;
  shifted.fc = 2.5;  // rounds to 3
  shifted.ff = -1.4;  // rounds to -1
  struct Case {
    TPartTransform transform;
    double x, y;
    int radius;
    double scale;
    TRect expected;
  } cases[] = {
      {TPartTransform{}, 0, 0, 2, 1.0, {-2, -2, 3, 3}},
      {TPartTransform{}, 0, 0, 2, 1.9, {-3, -3, 4, 4}},  // 3.8 truncated
      {TPartTransform{}, 0, 0, 0, 1.0, {0, 0, 1, 1}},
      {shifted, 0, 0, 1, 1.0, {2, -2, 5, 1}},
      {TPartTransform{}, 3, 0, 2, 1.0, {1, -2, 5, 3}},   // clipped at the right edge
      {TPartTransform{}, 20, 0, 2, 1.0, {}},             // beside the image
  };
  for (const Case& c : cases) {
    TCanvas canvas;
    TConnector handle = Handle(kConnectorJoinAuto, c.radius);
    handle.X = c.x;
    handle.Y = c.y;
    const TRect drawn = handle.Draw(&canvas.image, c.transform, c.scale);
    if (c.expected.IsEmpty()) {
      EXPECT_TRUE(drawn.IsEmpty());
    } else {
      EXPECT_EQ(drawn, c.expected) << c.x << " r " << c.radius << " x" << c.scale;
    }
    // Nothing is drawn outside the rectangle answered.
    for (int y = -4; y <= 4; ++y)
      for (int x = -4; x <= 4; ++x) {
        const bool inside = x >= drawn.left && x < drawn.right && y >= drawn.top && y < drawn.bottom;
        if (!inside) {
          EXPECT_EQ(canvas.Pixel(x, y), 0u) << x << "," << y;
        }
      }
  }
  // Without an image the whole rectangle is answered.
  TConnector far = Handle(kConnectorJoinAuto, 2);
  far.X = 20;
  EXPECT_EQ(far.Draw(nullptr, TPartTransform{}, 1.0), (TRect{18, -2, 23, 3}));
}

TEST(ConnectorDraw, AbsurdSizesAndPositionsDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    int radius;
    double scale;
  } cases[] = {{0, 2, nan}, {0, 2, inf}, {0, 2, -1.0}, {nan, 2, 1.0}, {1e300, 2, 1.0}, {0, 2000000000, 1e9},
               {0, -5, 1.0}};
  for (const Case& c : cases) {
    TCanvas canvas;
    TConnector handle = Handle(kConnectorJoinAuto, c.radius);
    handle.X = c.x;
    EXPECT_TRUE(handle.Draw(&canvas.image, TPartTransform{}, c.scale).IsEmpty()) << c.x << " " << c.scale;
    EXPECT_TRUE(handle.Draw(nullptr, TPartTransform{}, c.scale).IsEmpty());
    for (int y = -4; y <= 4; ++y)
      for (int x = -4; x <= 4; ++x) EXPECT_EQ(canvas.Pixel(x, y), 0u);
  }
}

TEST(ConnectorDraw, PartDrawsItsConnectorByIndex) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindControl, 0);
  TCanvas canvas;
  EXPECT_EQ(part->DrawConnector(&canvas.image, 0, TPartTransform{}, 1.0), TRect{});
  for (int radius : {1, 2}) {
    auto c = std::make_unique<TConnector>(Handle(kConnectorJoinAuto, radius));
    c->Owner = part;
    c->X = radius == 1 ? -3 : 2;
    part->Connectors.push_back(std::move(c));
  }
  EXPECT_EQ(part->DrawConnector(&canvas.image, 1, TPartTransform{}, 1.0), (TRect{0, -2, 5, 3}));
  EXPECT_EQ(canvas.Pixel(2, 0), 0xC0FF1212u);
  EXPECT_EQ(canvas.Pixel(-3, 0), 0u);  // connector 0 not drawn
  for (int n : {-1, 2, 1000}) {
    EXPECT_EQ(part->DrawConnector(&canvas.image, n, TPartTransform{}, 1.0), TRect{}) << n;
  }
}
