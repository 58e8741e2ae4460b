// A board with a record part, a part to move and a record part holding a
// recording, saved as a board file and opened again as the program opens
// boards: the recording comes back with its journal. With
// TARMOLA_RECORD_TRIAL_BOARD naming a path, the board is also kept there, to
// be tried in the program.

#include <gtest/gtest.h>

#include <memory>

#include "app/TrialBoard.h"
#include "core/Img.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/TempDir.h"

namespace {

constexpr int kBoardW = 1024, kBoardH = 768;
constexpr std::uint32_t kBlue = 0xFF3060E0;

TEST(RecordTrialBoard, RecordingComesBackFromTheFile) {
  TFileM files;
  TTempDir folder;
  std::unique_ptr<TObj> board = NewTrialBoard("記録の例", kBoardW, kBoardH);

  TObj* box = new TObj(board.get(), "箱", kKindImage, 0);
  box->Width = 120, box->Height = 120;
  box->X = -250;
  TImg blue(120, 120);
  blue.Fill(kBlue);
  ASSERT_TRUE(box->TypeData);
  box->TypeData->SetFrameImage(0, &blue, nullptr);
  box->MouseFlags = 4;  // dragged in run mode

  TObj* empty = new TObj(board.get(), "記録", kKindRecord, 0);
  empty->X = 300, empty->Y = 250;

  // A recording of the box moving right, written as record text.
  TObj* played = new TObj(board.get(), "再生", kKindRecord, 0);
  played->X = 300, played->Y = 100;
  played->ScaleY = -1;  // upside down: it waits for a click
  auto* journal = played->GetTypeData<TRecObjData>();
  ASSERT_NE(journal, nullptr);
  journal->Script = "箱/@x=-250;#50;箱/@x=-100;#50;箱/@x=50;\r\n";
  journal->CompileText();
  ASSERT_EQ(journal->TextErrors, 0);
  journal->State = TRecObjData::TRecState::Recorded;
  for (TObj* part : {box, empty, played}) TakePlacement(StateOnParentPage(part, 0), part);
  // A second page to turn to: each page a take of the record button.
  board->InsertPage(1, "", -1);
  board->ApplyPagePosition(2, nullptr);

  const std::string path = folder.File("record.tmr");
  ASSERT_NO_FATAL_FAILURE(SaveTrialBoard(std::move(board), path, "TARMOLA_RECORD_TRIAL_BOARD"));

  std::unique_ptr<TObj> read = TObj::OpenBoard(path);
  ASSERT_TRUE(read && read->GetPFile());
  EXPECT_EQ(read->PageCount(), 2);
  TObj* back = read->FindChild("再生");
  ASSERT_NE(back, nullptr);
  auto* backJournal = back->GetTypeData<TRecObjData>();
  ASSERT_NE(backJournal, nullptr);
  EXPECT_FALSE(backJournal->IsJournalEmpty());
  EXPECT_NE(backJournal->Script.find("#50;"), std::string::npos);
  ASSERT_NE(read->FindChild("記録"), nullptr);
  EXPECT_TRUE(read->FindChild("記録")->GetTypeData<TRecObjData>()->IsJournalEmpty());
}

}  // namespace
