// Links renewed by overlap between the connectors of parts on one page.

#include <gtest/gtest.h>

#include <memory>

#include "model/Connector.h"
#include "model/Obj.h"

namespace {

struct TPage {
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  // First and second in the page's list of states.
  TObj* first = new TObj(root.get(), "p", kKindControl, 0);
  TObj* second = new TObj(root.get(), "q", kKindControl, 0);

  // The world position is computed before the part takes the connector; Owner is already set by
  // then.
  TConnector* Add(TObj* part, int kind, double x, int radius = 10) {
    auto c = std::make_unique<TConnector>();
    c->Owner = part;
    c->Kind = static_cast<std::int8_t>(kind);
    c->X = x;
    c->Radius = radius;
    c->UpdateWorldPosition();
    part->Connectors.push_back(std::move(c));
    return part->Connectors.back().get();
  }
};

// Whether two overlapping connectors link depends on both kinds and on which part comes first in
// the page: JoinAuto over Deform links only when the JoinAuto's part is first.
TEST(ConnectorRelink, PairsByKindAndPlaceInThePage) {
  struct TCase {
    int kind;          // of the connector relinked
    int other;         // of the connector it overlaps
    bool onFirst;      // the relinked connector's part comes first in the page
    bool linked;
  };
  const TCase cases[] = {
      {kConnectorJoinAuto, kConnectorDeform, true, true},
      {kConnectorJoinFixed, kConnectorFixedInput, true, true},
      {kConnectorJoinAuto, kConnectorDeform, false, false},
      {kConnectorJoinAuto, kConnectorJoinFixed, true, false},
      {kConnectorFixedInput, kConnectorJoinAuto, false, true},
      {kConnectorFixedOutput, kConnectorJoinAuto, true, false},
      {kConnectorFixedOutput, kConnectorDeform, false, false},
      {kConnectorDeform, kConnectorJoinAuto, true, true},
      {kConnectorDeformRotate, kConnectorDeform, false, true},
      {kConnectorDeform, kConnectorFixedInput, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.kind << " with " << c.other << (c.onFirst ? " first" : " second"));
    TPage page;
    TObj* own = c.onFirst ? page.first : page.second;
    TObj* other = c.onFirst ? page.second : page.first;
    // Connectors at x 0 and 5 with radius 10 each overlap.
    TConnector* relinked = page.Add(own, c.kind, 0);
    TConnector* met = page.Add(other, c.other, 5);
    relinked->RelinkByPosition(nullptr);
    // Both ends are checked, since a link must be held by each side.
    EXPECT_EQ(relinked->IsLinkedTo(met), c.linked);
    EXPECT_EQ(met->IsLinkedTo(relinked), c.linked);
  }
}

TEST(ConnectorRelink, TakesTheDeepestOverlapOfEachPartOnly) {
  TPage page;
  TConnector* c = page.Add(page.first, kConnectorJoinAuto, 0);
  // With radius 10 on both sides, distances 15 and 4 overlap and 40 does not; of the two overlaps
  // on one part only the deeper one at 4 links.
  TConnector* far = page.Add(page.second, kConnectorDeform, 15);
  TConnector* near = page.Add(page.second, kConnectorDeform, 4);
  TConnector* apart = page.Add(page.second, kConnectorDeform, 40);
  c->RelinkByPosition(nullptr);
  EXPECT_TRUE(c->IsLinkedTo(near));
  EXPECT_FALSE(c->IsLinkedTo(far));
  EXPECT_FALSE(c->IsLinkedTo(apart));
}

// A link that no longer overlaps goes only while both parts are shown.
TEST(ConnectorRelink, DropsLinksThatNoLongerOverlapBetweenShownParts) {
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    TPage page;
    TConnector* c = page.Add(page.first, kConnectorJoinAuto, 0);
    TConnector* apart = page.Add(page.second, kConnectorDeform, 40);
    // The link is made while the connectors are already 40 apart, so relinking must decide whether
    // it survives.
    c->LinkQuiet(apart);
    if (shown) {
      // 0x10 marks a part as shown, the same flag the joint test uses.
      page.first->RunFlags |= 0x10;
      page.second->RunFlags |= 0x10;
    }
    c->RelinkByPosition(nullptr);
    EXPECT_EQ(c->IsLinkedTo(apart), !shown);
    EXPECT_EQ(apart->IsLinkedTo(c), !shown);
  }
}

TEST(ConnectorRelink, APartWithoutParentOrStatesLinksNothing) {
  TPage page;
  // The root has no parent, so there is no page whose states could be searched.
  TConnector* onRoot = page.Add(page.root.get(), kConnectorJoinAuto, 0);
  onRoot->RelinkByPosition(nullptr);
  EXPECT_TRUE(onRoot->Links.empty());
  // A part off the shown page of its parent finds no states there.
  page.root->InsertPage(1, "", -1);
  // With page 1 shown, the states searched are page 1's, which hold neither part.
  page.root->CurPage = 1;
  TConnector* c = page.Add(page.first, kConnectorJoinAuto, 0);
  page.Add(page.second, kConnectorDeform, 0);
  c->RelinkByPosition(nullptr);
  EXPECT_TRUE(c->Links.empty());
}

}  // namespace
