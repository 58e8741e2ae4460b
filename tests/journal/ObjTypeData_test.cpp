// Every kind with its type data, as the program registers them.

#include <gtest/gtest.h>

#include "model/Obj.h"

// For each kind number in the table, checks three things: the name GetKindName gives, that
// TypeData is null exactly when the kind equals kKindControl, and that IsBitmapPart holds only for
// kinds 1, 8 and 13.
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
    // The kind number is streamed into each failure message so a failing case can be found.
    EXPECT_EQ(part.TypeData == nullptr, c.kind == kKindControl) << c.kind;
    EXPECT_EQ(part.IsBitmapPart(), c.kind == 1 || c.kind == 8 || c.kind == 13) << c.kind;
  }
}
