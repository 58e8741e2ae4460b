/*
 * Tests that a part's kind-specific data object is built for the part's current Kind, rebuilt from
 * scratch when asked again, and dropped on request. They also test how merging a part into another
 * tree twice either reuses the first copy or adds a new one.
 */
#include <gtest/gtest.h>

#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/TextObjData.h"
#include "storage/FileM.h"

// CreateTypeData builds the data object for whatever Kind holds at that moment. Changing Kind to
// an executable part and calling it again swaps the text data for executable data, and GetTypeData
// of the old class then yields null.
TEST(ObjTypeData, RecreatingReplacesTheOldObject) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj part(&root, "p", kKindText, 0);
  part.GetTypeData<TTextObjData>()->PlainText = "old";
  // Called again for the same kind, the text data is built anew, so the earlier text does not
  // survive.
  part.CreateTypeData();
  EXPECT_EQ(part.GetTypeData<TTextObjData>()->PlainText, "");
  part.Kind = kKindExe;
  part.CreateTypeData();
  EXPECT_EQ(part.GetTypeData<TTextObjData>(), nullptr);
  part.GetTypeData<TExeObjData>()->DisplayMode = 1;
  // Only DisplayMode is set here, and that alone does not make the executable part count as a
  // bitmap part.
  EXPECT_FALSE(part.IsBitmapPart());
  part.DeleteTypeData();
  EXPECT_EQ(part.GetKindName(), "");
}

// A merged part reuses its earlier copy, but an executable part that shows a
// camera is copied afresh each time.
TEST(ObjTypeData, MergingReusesTheCopyUnlessThePartShowsACamera) {
  TFileM fileM(64);
  TObj board(nullptr, "board", kKindControl, 0);
  TObj takes(nullptr, "takes", kKindControl, 0);
  TObj* exe = new TObj(&board, "Exe", kKindExe, 0);
  TObj* camera = new TObj(&board, "Cam", kKindExe, 0);
  camera->GetTypeData<TExeObjData>()->DeviceMode = 1;
  // Two takes are enough to tell the cases apart: one child left means the copy was reused, two
  // children mean it was copied afresh.
  for (int take = 0; take < 2; ++take) {
    exe->MergeIntoPage(&takes);
    camera->MergeIntoPage(&takes);
  }
  int exes = 0, cameras = 0;
  // Children are sorted by whether their name starts with "Cam". Every other child counts as a
  // copy of the plain executable part.
  for (const TObj* child : takes.Children) (child->Name.rfind("Cam", 0) == 0 ? cameras : exes) += 1;
  EXPECT_EQ(exes, 1);
  EXPECT_EQ(cameras, 2);
}
