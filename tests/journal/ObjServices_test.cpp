// The record parts on the current page of a part.

#include <gtest/gtest.h>

#include "model/Obj.h"
#include "model/ObjServicesFixture.h"

TEST_F(ObjServices, RecordPartsOnTheCurrentPage) {
  TObj* group = new TObj(&board, "G", kKindControl, 0);
  TObj* record = new TObj(group, "Rec", kKindRecord, 0);
  new TObj(&board, "Other", kKindText, 0);
  record->ChangeFlags = 0;
  EXPECT_EQ(board.RefreshRecordParts(true), 2);
  EXPECT_EQ(record->ChangeFlags, kChangedAll);
  EXPECT_EQ(board.RefreshRecordParts(false), 2);
}
