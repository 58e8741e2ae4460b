// The warnings the compiler gives a record part about its own text.

#include <gtest/gtest.h>

#include <string>

#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/PrintF.h"

namespace {

class Messages : public ::testing::Test {
 protected:
  // A text part under the control root, used to show a part that is not a record part gets no
  // warning.
  Messages() { part = new TObj(&root, "p", kKindText, 0); }
  TProgF prog;
  TPrintF print;
  TObj root{nullptr, "", kKindControl, 0};
  TObj* part = nullptr;
};

TEST_F(Messages, RecordPartWarningsStopAfterTheNotice) {
  TObj* record = new TObj(&root, "r", kKindRecord, 0);
  TRecObjData* data = record->GetTypeData<TRecObjData>();
  ASSERT_NE(data, nullptr);
  // 103 warnings give 101 messages: the first 100, then one notice that adding stopped.
  for (int i = 0; i < 103; ++i) prog.AddRecordPartWarning(record, "a b", 1, "w", 3);
  ASSERT_EQ(data->Messages.size(), 101u);
  EXPECT_EQ(data->Messages[0].first, "** 警告 ** " + record->GetPath() + " (1,3) \"b\" << w >>");
  EXPECT_EQ(data->Messages[0].second, 3);
  EXPECT_NE(data->Messages[100].first.find("ﾒｯｾｰｼﾞが100を超えたためﾒｯｾｰｼﾞの追加を中断しました。"), std::string::npos);
  data->Messages.clear();
  prog.AddRecordPartWarning(record, "   ", 0, "w", 0);
  EXPECT_EQ(data->Messages[0].first, "** 警告 ** " + record->GetPath() + " (1,2) << w >>");  // no token: the second-to-last character
  prog.AddRecordPartWarning(part, "a", 0, "w", 0);  // not a record part: nothing
}

}  // namespace
