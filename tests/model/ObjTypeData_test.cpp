#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/TextObjData.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

TEST(ObjTypeData, KindsAndNames) {
  TObj root(nullptr, "r", kKindControl, 0);
  struct Case {
    int kind;
    const char* name;
  } cases[] = {{1, "画像"},  {2, "ペン"},  {3, "ﾊﾞｹﾂ"},  {4, "図形"},  {5, ""},       {6, "記録"},
               {7, "ﾃｷｽﾄ"}, {8, "画像"},  {10, "ｻｳﾝﾄﾞ"}, {11, "MIDI"}, {12, "表ｸﾞﾗﾌ"}, {13, "実行"},
               {14, "ｲﾗｽﾄ"}, {15, "道具"}, {16, "形"}};
  for (const Case& c : cases) {
    TObj part(&root, "p", c.kind, 0);
    EXPECT_EQ(part.GetKindName(), c.name) << c.kind;
    EXPECT_EQ(part.TypeData == nullptr, c.kind == kKindControl) << c.kind;
    EXPECT_EQ(part.IsBitmapPart(), c.kind == 1 || c.kind == 8 || c.kind == 13) << c.kind;
  }
}

TEST(ObjTypeData, RecreatingReplacesTheOldObject) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj part(&root, "p", kKindText, 0);
  part.GetTypeData<TTextObjData>()->PlainText = "old";
  part.CreateTypeData();
  EXPECT_EQ(part.GetTypeData<TTextObjData>()->PlainText, "");
  part.Kind = kKindExe;
  part.CreateTypeData();
  EXPECT_EQ(part.GetTypeData<TTextObjData>(), nullptr);
  part.GetTypeData<TExeObjData>()->DisplayMode = 1;
  EXPECT_FALSE(part.IsBitmapPart());
  part.DeleteTypeData();
  EXPECT_EQ(part.GetKindName(), "");
}

TEST(ObjTypeData, ClearContentsEmptiesTheRoot) {
  TSimMainF engine;
  TProgF compiler;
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
  EXPECT_EQ(engine.RunRoot, &root);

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
