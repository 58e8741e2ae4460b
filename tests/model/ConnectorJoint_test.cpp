// Joints between linked parts: a joined part follows, a part with two
// deforming connectors stretches and turns about the one that stays.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/Connector.h"
#include "model/Obj.h"

namespace {

class ConnectorJoint : public ::testing::Test {
 protected:
  // Creates a radius-5 connector at local (x, y), hands ownership to the part's connector list,
  // then computes its world position from the owner. The returned raw pointer stays usable while
  // the part keeps the connector.
  TConnector* Add(TObj* part, int kind, double x, double y) {
    auto c = std::make_unique<TConnector>();
    c->Owner = part;
    c->Kind = static_cast<std::int8_t>(kind);
    c->X = x;
    c->Y = y;
    c->Radius = 5;
    TConnector* raw = c.get();
    part->Connectors.push_back(std::move(c));
    raw->UpdateWorldPosition();
    return raw;
  }

  // a and b are siblings under root, so a link between their connectors joins two parts on one
  // board.
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* a = new TObj(root.get(), "a", kKindControl, 0);
  TObj* b = new TObj(root.get(), "b", kKindControl, 0);
};

TEST_F(ConnectorJoint, AJoinedPartIsCarriedAlong) {
  TConnector* joint = Add(a, kConnectorJoinAuto, 20, 0);
  TConnector* fixed = Add(b, kConnectorFixedInput, -20, 0);
  // b moves to x 40 before its connector is refreshed, so fixed sits at world x 40 - 20 = 20, the
  // same point as joint on a (0 + 20).
  b->SetX(40);
  fixed->UpdateWorldPosition();
  joint->LinkQuiet(fixed);
  a->SetX(a->X + 30);
  a->SetY(a->Y - 12);
  // a moved by (30, -12); updating its connectors carries the joined part b by the same amount,
  // from (40, 0) to (70, -12).
  a->UpdateConnectors(nullptr);
  EXPECT_DOUBLE_EQ(b->X, 70);
  EXPECT_DOUBLE_EQ(b->Y, -12);
}

TEST_F(ConnectorJoint, AChainOfPartsPassesTheMoveOn) {
  constexpr int kCount = 1000;
  // Shown parts bring their joined parts along.
  constexpr std::uint8_t kShown = 0x10;
  a->RunFlags |= kShown;
  TObj* previous = a;
  TConnector* out = Add(a, kConnectorJoinAuto, 10, 0);
  for (int i = 0; i < kCount; ++i) {
    TObj* next = new TObj(root.get(), "p" + std::to_string(i), kKindControl, 0);
    // Each part stands 20 right of the previous one, so the previous output at +10 and this input
    // at -10 meet at one world point.
    next->SetX(previous->X + 20);
    next->RunFlags |= kShown;
    TConnector* in = Add(next, kConnectorFixedInput, -10, 0);
    out->LinkQuiet(in);
    out = Add(next, kConnectorJoinAuto, 10, 0);
    previous = next;
  }
  // Only a's X is set; the move must travel along all 1000 links, leaving the last part at 5 + 20
  // * 1000 = 20005.
  a->SetX(5);
  EXPECT_DOUBLE_EQ(previous->X, 5 + 20.0 * kCount);
}

TEST_F(ConnectorJoint, TwoDeformConnectorsStretchAndTurnAboutTheAnchor) {
  b->Width = 100;
  // Connectors at both ends of a part 100 wide; anchor is the one expected to stay at world (-50,
  // 0).
  TConnector* anchor = Add(b, kConnectorDeform, -50, 0);
  TConnector* moved = Add(b, kConnectorDeform, 50, 0);
  struct TCase {
    double tx, ty, scaleX, scaleY, angle;
  };
  // Along the line: stretched; straight up from the anchor: turned a quarter.
  const TCase cases[] = {{100, 0, 1.5, 1, 0}, {-50, -100, 1, 1, M_PI / 2}};
  for (const TCase& c : cases) {
    // Position, scale and angle are reset so that each case starts from the same untouched part.
    b->SetX(0), b->SetY(0), b->SetScaleX(1), b->SetScaleY(1), b->SetAngle(0);
    // Case one: target (100, 0) makes the distance from the anchor 150 instead of 100, so scaleX
    // 1.5 and no turn. Case two: (-50, -100) lies 100 straight up from the anchor, so the scale
    // stays 1 and only the angle turns; fabs because the sign follows the screen's y direction.
    moved->MoveToJoint(c.tx, c.ty, nullptr);
    moved->UpdateWorldPosition();
    anchor->UpdateWorldPosition();
    EXPECT_NEAR(moved->WorldX, c.tx, 1e-9);
    EXPECT_NEAR(moved->WorldY, c.ty, 1e-9);
    EXPECT_NEAR(anchor->WorldX, -50, 1e-9);
    EXPECT_NEAR(anchor->WorldY, 0, 1e-9);
    EXPECT_NEAR(b->ScaleX, c.scaleX, 1e-9);
    EXPECT_NEAR(b->ScaleY, c.scaleY, 1e-9);
    EXPECT_NEAR(std::fabs(b->Angle), c.angle, 1e-9);
  }
}

TEST_F(ConnectorJoint, TargetsTooNearChangeNothing) {
  Add(b, kConnectorDeform, -50, 0);
  TConnector* moved = Add(b, kConnectorDeform, 50, 0);
  // A target 0.05 from the connector's current place leaves the part where it is.
  moved->MoveToJoint(50.05, 0, nullptr);
  EXPECT_DOUBLE_EQ(b->X, 0);
  // A target about 0.7 from the anchor at -50 changes neither the scale nor the angle.
  moved->MoveToJoint(-49.5, 0.5, nullptr);
  EXPECT_DOUBLE_EQ(b->ScaleX, 1);
  EXPECT_DOUBLE_EQ(b->Angle, 0);
}

}  // namespace
