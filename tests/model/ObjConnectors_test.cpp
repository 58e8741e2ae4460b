/*
 * Exercises the connector and part-tree operations of TObj. These cover hit tests that pick a
 * connector under a point, the search for a deform connector, and adding a connector at a board
 * position. They also cover deleting connectors that are bound to variables or linked to other
 * parts, and the pre-order tree index. Further tests check events sent over linked connectors
 * while the handler deletes the sender, and world positions refreshed after a move. The last
 * builds and tears down a large board.
 */
#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/EquationData.h"
#include "model/PartConnector.h"
#include "model/ValData.h"

namespace {

}  // namespace

// The fixed input at -5 and the automatic join at 5 are both 5 away from the origin. The free
// search skips the input and returns the join. The join search at -4 also returns the join, though
// the input is nearer.
TEST(ObjConnectors, FindUnderAPoint) {
  TObj part(nullptr, "p", kKindControl, 0);
  TConnector* first = AddConnector(&part, -5, 0, kConnectorFixedInput);
  TConnector* second = AddConnector(&part, 5, 0, kConnectorJoinAuto);
  TConnector* output = AddConnector(&part, 0, 20, kConnectorFixedOutput, 3);
  EXPECT_EQ(part.FindConnectorAt(0, 0, 0), first) << "equal distances: the first in list order";
  EXPECT_EQ(part.FindFreeConnectorAt(0, 0, 0), second);
  EXPECT_EQ(part.FindJoinConnectorAt(-4, 0, 0), second);
  EXPECT_EQ(part.FindConnectorAt(0, 15, 0), nullptr);
  EXPECT_EQ(part.FindConnectorAt(0, 15, 2), output) << "the margin widens the circle";
  EXPECT_EQ(part.FindFreeConnectorAt(0, 20, 0), nullptr);
}

// The search counts the kConnectorDeform and kConnectorDeformRotate entries, not the automatic
// join. It answers -1 unless there are exactly two. `best` carries the squared distance of the
// best hit so far: the connector 3 away gives 9.
TEST(ObjConnectors, FindDeformConnectorNeedsExactlyTwo) {
  TObj part(nullptr, "p", kKindControl, 0);
  TPartTransform m;
  // Large enough that no earlier hit limits the first search.
  int best = 1 << 30;
  AddConnector(&part, -3, 0, kConnectorDeform);
  EXPECT_EQ(part.FindDeformConnectorAt(0, 0, m, best), -1);
  AddConnector(&part, 3, 0, kConnectorDeformRotate);
  AddConnector(&part, 0, 0, kConnectorJoinAuto);
  EXPECT_EQ(part.FindDeformConnectorAt(0, 0, m, best), 1) << "equal distances: the later one";
  EXPECT_EQ(best, 9);
  best = 4;
  EXPECT_EQ(part.FindDeformConnectorAt(0, 0, m, best), -1) << "not nearer than the best so far";
  best = 1 << 30;
  EXPECT_EQ(part.FindDeformConnectorAt(27, 0, m, best), -1) << "24 pixels away: out of reach";
  // At 26 the rotate connector at 3 is 23 away and still in reach, so the limit lies between 23
  // and 24.
  EXPECT_EQ(part.FindDeformConnectorAt(26, 0, m, best), 1);
  AddConnector(&part, 9, 9, kConnectorDeform);
  EXPECT_EQ(part.FindDeformConnectorAt(0, 0, m, best), -1);
  EXPECT_EQ(part.CountDeformConnectors(), 3);
}

// The board point (110, -40) on a part at X 100 with ScaleX 2 becomes local X (110 - 100) / 2 = 5,
// and the world position is kept as given.
TEST(ObjConnectors, AddingAgainReplacesALooseAutomaticConnector) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "p", kKindControl, 0);
  part->X = 100, part->Y = 50, part->ScaleX = 2;
  part->AddConnectorAt(110, -40, nullptr);
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(part->Connectors[0]->X, 5);
  EXPECT_EQ(part->Connectors[0]->Y, 10);
  EXPECT_EQ(part->Connectors[0]->WorldX, 110);
  EXPECT_EQ(part->Connectors[0]->WorldY, -40);
  EXPECT_EQ(part->Connectors[0]->Radius, 10);
  // A second add near the unlinked automatic connector moves it rather than adding one: the count
  // stays 1 and X becomes (100 - 100) / 2 = 0.
  part->AddConnectorAt(100, -50, nullptr);
  ASSERT_EQ(part->Connectors.size(), 1u);
  EXPECT_EQ(part->Connectors[0]->X, 0);
}

// c1 and c2 bind the same variable and c0 links to b's connector. Deleting one connector renumbers
// the rest. Deleting with -1 removes all of them, drops the far side of each link and leaves the
// variable with no bound connector.
TEST(ObjConnectors, DeletingAllUnbindsAndUnlinks) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(&root, "b", kKindControl, 0);
  TVariableEntry v;
  v.Name = "v";
  v.Key = 1u << 20;
  v.Value = std::make_unique<TValData>(a);
  a->Variables.push_back(std::move(v));
  TConnector* c0 = AddConnector(a, 0, 0, kConnectorJoinFixed);
  TConnector* c1 = AddConnector(a, 1, 0, kConnectorJoinFixed);
  TConnector* c2 = AddConnector(a, 2, 0, kConnectorJoinFixed);
  TConnector* other = AddConnector(b, 0, 0, kConnectorJoinFixed);
  c1->BindVariableIndex(0);
  c2->BindVariableIndex(0);
  c0->Link(other, nullptr);
  a->DeleteConnector(1, nullptr);
  // Numbers moved: the variable's lowest bound connector is now number 1.
  EXPECT_EQ(a->Variables[0].Value->FirstConnector, 1);
  a->DeleteConnector(-1, nullptr);
  EXPECT_TRUE(a->Connectors.empty());
  EXPECT_TRUE(other->Links.empty());
  EXPECT_EQ(a->Variables[0].Value->FirstConnector, -1);
}

// The index is the pre-order position from the root: r 0, a 1, x 2, y 3, b 4. The subtree count
// includes the part itself.
TEST(ObjConnectors, TreeIndexAndSubtreeCount) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* first = new TObj(&root, "a", kKindControl, 0);
  new TObj(first, "x", kKindControl, 0);
  new TObj(first, "y", kKindControl, 0);
  TObj* second = new TObj(&root, "b", kKindControl, 0);
  EXPECT_EQ(root.GetTreeIndex(), 0);
  EXPECT_EQ(first->GetTreeIndex(), 1);
  EXPECT_EQ(second->GetTreeIndex(), 4);
  EXPECT_EQ(root.CountSubtree(), 5);
}

TEST(ObjConnectors, EventsTravelOnlyFromMultiPagePartsAndTables) {
  // The pass marks each connector while it sends; the marks are clear again
  // afterwards and a pass that deletes the part ends cleanly.
  TRecordingExec exec;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "p", kKindControl, 0);
  TObj* other = new TObj(&root, "o", kKindControl, 0);
  TConnector* c = AddConnector(part, 0, 0, kConnectorJoinFixed);
  c->Link(AddConnector(other, 0, 0, kConnectorJoinFixed), nullptr);
  part->EventTable.push_back({CodeNumber(TChangeCode::PagePos), part, 0});
  AddPage(part);
  part->FireEvent(TChangeCode::PagePos);
  EXPECT_FALSE(c->Propagating);
  EXPECT_EQ(exec.Runs, (std::vector<std::string>{"p:1"}));
  // The reference clears when the part is destroyed inside the second pass, which is how the test
  // sees that the handler's delete happened.
  TObjRef ref = part;
  exec.Action = [](TObj* p, int) { delete p; };
  part->FireEvent(TChangeCode::PagePos);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(other->Connectors[0]->Links.empty());
}

// SetX refreshes WorldX as local X plus the part's X, but only once bit 0x10 of RunFlags is set.
// With the bit set, X 20 gives 21.
TEST(ObjConnectors, MovingAShownPartUpdatesItsConnectors) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "p", kKindControl, 0);
  TConnector* c = AddConnector(part, 1, 0, kConnectorJoinFixed);
  part->SetX(10);
  EXPECT_EQ(c->WorldX, 1) << "a hidden part's connectors wait";
  part->RunFlags |= 0x10;
  part->SetX(20);
  EXPECT_EQ(c->WorldX, 21);
  root.RunFlags |= 0x10;
  // A direct field write refreshes nothing. UpdateConnectorsOnPage on the root then recomputes and
  // returns 1, giving 30 + 1.
  part->X = 30;
  EXPECT_EQ(root.UpdateConnectorsOnPage(nullptr), 1);
  EXPECT_EQ(c->WorldX, 31);
}

// A board of 10,000 parts in nested groups, every part with linked
// connectors, variables and an equation: destroying it must free everything
// once (the address and leak sanitizers check).
TEST(ObjTreeLifetime, LargeBoardWithConnectorsDestroysCleanly) {
  auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  std::vector<TObj*> groups;
  // Starts at 1 to count the root.
  int made = 1;
  for (int g = 0; g < 100; ++g) {
    TObj* group = new TObj(root.get(), "g", kKindControl, 0);
    ++made;
    TConnector* previous = nullptr;
    // The `made` bound trims the last group: 1 + 100 + 100 × 99 would be 10001, so the hundredth
    // group gets 98 parts.
    for (int i = 0; i < 99 && made < 10000; ++i, ++made) {
      TObj* part = new TObj(group, "p", i % 2 ? kKindText : kKindControl, 0);
      TVariableEntry v;
      v.Name = "v";
      v.Key = 1u << 20;
      v.Value = std::make_unique<TValData>(part);
      part->Variables.push_back(std::move(v));
      part->Equations.push_back(std::make_unique<TEquationData>(part));
      TConnector* c = AddConnector(part, 0, 0, kConnectorJoinFixed);
      c->BindVariableIndex(0);
      // Chains the connectors within one group only, so each deleted group takes its whole chain.
      if (previous) previous->LinkQuiet(c);
      previous = c;
    }
    groups.push_back(group);
  }
  EXPECT_EQ(root->CountSubtree(), 10000);
  // Half the groups go first, one by one, while their neighbours stay.
  for (std::size_t g = 0; g < groups.size(); g += 2) groups[g]->DeleteFromPage(-1, nullptr);
  EXPECT_EQ(root->Children.size(), 50u);
  root.reset();
}
