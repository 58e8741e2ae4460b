// The record part's streams: the record stream written and read back, its
// older forms, damaged streams, the bulk stream and the drawing bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "parts/PartRecordStream.h"
#include "script/Prog.h"
#include "storage/FileM.h"

namespace {

std::int32_t Small(int n) { return static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(n + 65536))); }
std::int32_t Bulk(std::uint32_t index) { return static_cast<std::int32_t>(ValueWord(TValueKind::Bulk, index)); }

class RecStream : public testing::Test {
 protected:
  RecStream() {
    a = new TObj(root.get(), "a", kKindControl, 0);
    rec = new TObj(root.get(), "rec", kKindRecord, 0);
    data = rec->GetTypeData<TRecObjData>();
  }
  std::unique_ptr<TRecArrayData> Strings(const std::string& s) {
    auto datum = std::make_unique<TRecArrayData>();
    datum->SetStrings(std::vector<std::string>{s});
    return datum;
  }

  TProgF compiler;
  TFileM fileM{64};
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* a;
  TObj* rec;
  TRecObjData* data;
};

TEST_F(RecStream, WrittenFieldsReadBack) {
  data->Script = "a/@x=1;\r\n";
  data->CompileText();
  data->AddVarRef(a, "v");
  data->PushValue(2.5);
  data->Strings = {"s", ""};
  data->ExtraPairs = std::vector<std::pair<std::string, std::int32_t>>{{"k", 7}};
  data->DiffBounds = {-3, -2, 4, 5};
  data->State = TRecObjData::TRecState::Paused;
  data->PlayRegistered = true;
  data->PlayCounters = {1, 2, 3, 4, 5, 6};
  data->Snapshot = {2, 1, 0, std::vector<std::uint8_t>(2 * 3 * 2 + 4, 9)};
  data->StartView = {0.1, 0.2, 0.9, 1};
  data->ViewRecorded = true;
  data->PlayPage = 2;
  data->Save();

  TRecObjData back(rec);
  EXPECT_EQ(back.Script, data->Script);
  EXPECT_EQ(back.Journal, data->Journal);
  EXPECT_EQ(back.Values, data->Values);
  EXPECT_EQ(back.ValueCount, static_cast<std::int32_t>(data->Values.size()));
  EXPECT_EQ(back.Strings, data->Strings);
  EXPECT_EQ(back.ExtraPairs, data->ExtraPairs);
  EXPECT_EQ(back.DiffBounds, data->DiffBounds);
  EXPECT_EQ(back.State, TRecObjData::TRecState::Paused);
  EXPECT_TRUE(back.PlayRegistered);
  EXPECT_EQ(back.PlayCounters, data->PlayCounters);
  EXPECT_EQ(back.Snapshot.Block, data->Snapshot.Block);
  EXPECT_EQ(back.StartView, data->StartView);
  EXPECT_TRUE(back.ViewRecorded);
  EXPECT_EQ(back.PlayPage, 2);
  ASSERT_EQ(back.PartRefs.size(), 1u);
  EXPECT_EQ(back.ResolvePartRef(0), a);
  EXPECT_EQ(back.VarRefs.at(0).Variable, "v");
  // New values go after the stored ones.
  EXPECT_EQ(back.PushValue(1), static_cast<std::int32_t>(data->Values.size()));
}

TEST_F(RecStream, SaveCompilesAnEmptyJournal) {
  data->Script = "#5;a/@x=3;";
  data->Save();
  TRecObjData back(rec);
  EXPECT_EQ(back.Journal.size(), 3u);
  EXPECT_EQ(back.Journal[2], Small(3));
}

// The oldest form ends before the references: only the text is kept, and the
// journal is rebuilt from it when next needed.
TEST_F(RecStream, OldestFormKeepsOnlyTheText) {
  data->Script = "a/@x=3;";
  data->CompileText();
  data->AddBulk(std::make_unique<TRecArrayData>());
  std::vector<std::uint8_t> bytes = data->RecordStreamBytes();
  // Cut at the first version marker.
  const std::uint8_t marker[4] = {0x7D, 0xDF, 0x32, 0x01};
  const auto at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
  ASSERT_NE(at, bytes.end());
  bytes.erase(at, bytes.end());
  TRecObjData back(rec);
  EXPECT_TRUE(back.ReadRecordStream(bytes));
  EXPECT_EQ(back.Script, "a/@x=3;");
  EXPECT_TRUE(back.Journal.empty());
  EXPECT_TRUE(back.BulkData.empty());
  EXPECT_EQ(back.State, TRecObjData::TRecState::Recorded);
  EXPECT_EQ(back.GetRecordLengthMs(), 0);
  EXPECT_EQ(back.Journal.size(), 3u);
}

// Every cut of a stream reads without a crash, reports itself and allocates
// nothing its bytes do not hold.
TEST_F(RecStream, CutStreamsAreRefused) {
  data->Script = "a/@x=1;a/@x=\"t\";";
  data->CompileText();
  data->Snapshot = {2, 1, 0, std::vector<std::uint8_t>(16, 1)};
  const std::vector<std::uint8_t> full = data->RecordStreamBytes();
  TRecObjData back(rec);
  EXPECT_TRUE(back.ReadRecordStream(full));
  for (std::size_t size = 1; size < full.size(); ++size) {
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
    back.ReadRecordStream(cut);
    EXPECT_LE(back.Journal.size(), data->Journal.size());
  }
  // A bulk count far beyond the entries is held to them.
  std::vector<std::uint8_t> lying = full;
  const std::size_t bulkAt = 4 + data->Script.size() + 4 + 4 + data->Journal.size() * 4 + 4 + data->Values.size() * 8 +
                             4 + 4 + 1 + 4;
  ASSERT_LT(bulkAt + 4, lying.size());
  lying[bulkAt] = 0xFF;
  lying[bulkAt + 1] = 0xFF;
  lying[bulkAt + 2] = 0xFF;
  lying[bulkAt + 3] = 0x7F;
  back.ReadRecordStream(lying);
  EXPECT_LE(back.BulkData.size(), back.Journal.size() / 3);
}

TEST_F(RecStream, BulkStreamKeepsTheUsedDataInOrder) {
  data->AddBulk(Strings("unused"));
  const std::uint32_t used = data->AddBulk(Strings("twice"));
  const std::uint32_t other = data->AddBulk(Strings("once"));
  const std::int32_t ref = data->AddPartRef(a);
  data->Journal = {ref, 14, static_cast<std::int32_t>(other), ref, 14, static_cast<std::int32_t>(used),
                   ref, 14, static_cast<std::int32_t>(used)};
  data->WriteBulkStream();
  EXPECT_EQ(data->Journal[2], Bulk(0));
  EXPECT_EQ(data->Journal[5], Bulk(1));
  EXPECT_EQ(data->Journal[8], Bulk(1));
  ASSERT_EQ(data->BulkData.size(), 2u);
  data->Save();

  // Read back lazily: the data come when the text needs them.
  TRecObjData back(rec);
  ASSERT_EQ(back.BulkData.size(), 2u);
  EXPECT_EQ(back.BulkData[0], nullptr);
  back.WriteText();
  EXPECT_NE(back.Script.find("a/@d=\" once\";\r\na/@d=\" twice\";"), std::string::npos) << back.Script;
  ASSERT_NE(back.BulkData[1], nullptr);
  EXPECT_EQ(back.BulkData[1]->Strings, std::vector<std::string>{"twice"});
}

TEST_F(RecStream, DrawingBounds) {
  // A 10 x 6 plane: three pixels in row 2 from column 3, and a run from
  // column 8 of row 0 into row 1.
  auto datum = std::make_unique<TRecArrayData>();
  datum->Kind = TRecArrayKind::DrawingDiff;
  datum->Data = {10, 0, 6, 0};
  datum->Ints = {0, 1, 4 + 23, 4 + 26};
  const std::uint32_t word = data->AddBulk(std::move(datum));
  const std::int32_t board = data->AddPartRef(root.get());
  data->Journal = {board, 50, static_cast<std::int32_t>(word)};
  data->ComputeDrawingBounds();
  EXPECT_EQ(data->DiffBounds, (TRect{-3, -2, 2, 1}));
  data->BulkData[0]->Ints = {0, 1, 4 + 23, 4 + 26, 4 + 8, 4 + 13};
  data->ComputeDrawingBounds();
  EXPECT_EQ(data->DiffBounds, (TRect{-6, -4, 6, 1}));
  // A run over a billion rows is measured, not walked.
  data->BulkData[0]->Data = {1, 0, 1, 0};
  data->BulkData[0]->Ints = {0, 1, 4, 2000000000};
  data->ComputeDrawingBounds();
  EXPECT_EQ(data->DiffBounds.bottom, 1999999996 + 1);
  data->Journal = {kWaitReference, 0, 4};
  data->ComputeDrawingBounds();
  EXPECT_EQ(data->DiffBounds, (TRect{0, 0, 0, 0}));
}

}  // namespace
