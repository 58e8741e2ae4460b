#include <gtest/gtest.h>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/TextObjData.h"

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
