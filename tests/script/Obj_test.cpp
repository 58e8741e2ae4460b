/*
 * Checks that a root does not count a child as contained while a deferred engine operation holds
 * that child with the engine as holder, and does once the holder is the root.
 */
#include <gtest/gtest.h>

#include "model/Obj.h"
#include "script/run/SimMain.h"

TEST(ObjTree, RootQueuedForDeletionDoesNotContainThePart) {
  TSimMainF engine;
  TObj r(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&r, "a", kKindText, 0);
  engine.DeferredPartOps.push_back({a, &engine, nullptr});
  EXPECT_FALSE(r.Contains(a));
  engine.DeferredPartOps[0].Holder = &r;  // another operation: still contained
  EXPECT_TRUE(r.Contains(a));
}
