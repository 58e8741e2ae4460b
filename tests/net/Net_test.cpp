#include "net/Net.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/Obj.h"
#include "net/NetClientData.h"
#include "net/NetShareHost.h"

namespace {

TEST(Net, AChangedPartIsListedOnceForSending) {
  TNetF net;
  TNetShareHost host;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(&root, "b", kKindControl, 0);
  // Nothing shared: nothing is gathered for sending.
  host.AddChangedPart(a);
  EXPECT_TRUE(net.ChangedParts.empty());
  net.State = TShareState::Joined;
  host.AddChangedPart(a);
  host.AddChangedPart(b);
  host.AddChangedPart(a);
  host.AddChangedPart(nullptr);
  ASSERT_EQ(net.ChangedParts.size(), 2u);
  EXPECT_EQ(net.ChangedParts[0], a);
  EXPECT_EQ(net.ChangedParts[1], b);
  // A part deleted meanwhile reads as none.
  delete a;
  EXPECT_EQ(net.ChangedParts[0].Get(), nullptr);
  EXPECT_FALSE(host.SetTopBoxConnected());
  net.SetTopBoxMark = true;
  EXPECT_TRUE(host.SetTopBoxConnected());
}

// Changes are gathered for sending only where a board takes them: a
// serving board drops them while no board has joined.
TEST(Net, ChangesAreGatheredOnlyWhileABoardTakesThem) {
  TNetF net;
  TNetShareHost host;
  struct TCase {
    TShareState state;
    int joined, departed;
    bool gathered;
  };
  const TCase cases[] = {{TShareState::Idle, 0, 0, false},   {TShareState::Serving, 0, 0, false},
                         {TShareState::Serving, 0, 1, false}, {TShareState::Serving, 1, 1, true},
                         {TShareState::Joined, 0, 0, true},   {TShareState::PortSearch, 1, 0, false}};
  for (const TCase& c : cases) {
    net.State = c.state;
    net.Links.Slots.clear();
    for (int i = 0; i < c.departed; ++i) net.Links.Slots.push_back(nullptr);
    for (int i = 0; i < c.joined; ++i) net.Links.Slots.push_back(std::make_shared<TNetClientData>(-1, "127.0.0.1", 55089, 0));
    EXPECT_EQ(host.Sharing(), c.gathered) << static_cast<int>(c.state) << ", " << c.joined << " joined";
  }
  net.Links.Slots.clear();
}

}  // namespace
