#include "net/Net.h"

#include <gtest/gtest.h>

#include "model/Obj.h"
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

}  // namespace
