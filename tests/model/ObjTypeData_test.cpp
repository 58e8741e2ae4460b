#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

TEST(ObjTypeData, ClearContentsEmptiesTheRoot) {
  TRecordingRunEngine engine;
  TRecordingCompiler compiler;
  TKindWithTypeData texts(kKindText);
  TObj root(nullptr, "r", kKindText, 0);
  new TObj(&root, "a", kKindImage, 0);
  root.Source = "x = 1";
  root.Code = {1};
  root.EventTable.push_back({2, &root, 0});
  root.PageTimes = std::vector<std::int32_t>{5};
  root.ClearContents();
  EXPECT_TRUE(root.Children.empty());
  EXPECT_EQ(root.PageCount(), 0);
  EXPECT_TRUE(root.Source.empty());
  EXPECT_TRUE(root.Code.empty());
  EXPECT_TRUE(root.EventTable.empty());
  EXPECT_FALSE(root.PageTimes);
  EXPECT_EQ(root.GetKindName(), "");
  EXPECT_EQ(engine.Root, &root);

  // A root without pages stays usable.
  root.SetPagePosition(3);
  EXPECT_EQ(root.PagePos, 0);
  EXPECT_EQ(root.GetNextPage(), 0);
  EXPECT_THROW(new TObj(&root, "b", kKindText, -1), std::out_of_range);
}

TEST(ObjTypeData, CopyLinksAreClearedThroughTheTree) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(a, "b", kKindText, 0);
  a->CopyLink = b;
  b->CopyLink = a;
  root.ClearCopyLinks();
  EXPECT_FALSE(a->CopyLink);
  EXPECT_FALSE(b->CopyLink);
}
