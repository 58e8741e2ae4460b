// Removing a part from a page of its parent and deleting it: the reports to
// the change hub, the selection, and the part's streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

// Records the structural reports as text.
class TStructureHub : public TRecordingHub {
 public:
  // Each override appends one line to the log, so a test can compare the whole sequence of reports
  // at once.
  void BeforeParentChildChange(TObj* part, TObj*) override { Log.push_back("before " + part->Name); }
  void AfterParentChildChange(TObj* part, TObj*) override { Log.push_back("after " + part->Name); }
  void NotifyPartReplace(TObj* oldPart, TObj* newPart, int page, TObj*) override {
    Log.push_back("replace " + (oldPart ? oldPart->Name : "-") + " " + (newPart ? newPart->Name : "-") + " " +
                  std::to_string(page));
  }
  void ForgetPartInUndo(TObj* part) override { Log.push_back("undo " + part->Name); }
  void SplitRecordTake(TObj* part, bool resume) override {
    Log.push_back("split " + part->Name + (resume ? " resume" : ""));
  }
  std::vector<std::string> Log;
};

// Writes the stream's own name as its content, so every stream made here has a non-zero size.
void Put(TPFile& file, const std::string& name) {
  TVFile stream(&file, name);
  stream.Write(name.data(), static_cast<std::int32_t>(name.size()));
}

// Lists the streams whose size is above zero, in the iteration order of `file.Streams`.
std::vector<std::string> NonEmptyStreams(TPFile& file) {
  std::vector<std::string> names;
  for (const auto& [name, list] : file.Streams)
    if (list->Size() > 0) names.push_back(name);
  return names;
}

class ObjDelete : public ::testing::Test {
 protected:
  ObjDelete() {
    // The three inserts give the board four pages in all, 0 to 3.
    for (int i = 0; i < 3; ++i) board.InsertPage(1, "", -1);
    p = new TObj(&board, "P", kKindControl, 3);
    c = new TObj(p, "C", kKindControl, 0);
    q = new TObj(&board, "Q", kKindControl, 0);
    pq = new TObj(&board, "PQ", kKindControl, 0);
    // The names join the path of parts with "/" and end in "!" and a suffix. "r/PQ!0" shares its
    // first letters with P's streams, which lets tests check that only P's own streams go.
    for (const char* name : {"r/P!0", "r/P!Icon", "r/P/C!0", "r/Q!0", "r/PQ!0"}) Put(*board.GetPFile(), name);
    PlaceOn(q, 3, 0);
  }
  // Declared before `board`, so the board and its parts are destroyed while the hub and engine
  // doubles still exist.
  TFileM fileM_{64};
  TStructureHub hub;
  TRecordingRunEngine engine;
  TRecordingBoardHost boardEngine;
  TObj board{nullptr, "r", kKindControl, 0};  // four pages
  TObj* p = nullptr;  // on page 3, with a child C
  TObj* c = nullptr;
  TObj* q = nullptr;  // on pages 0 and 3
  TObj* pq = nullptr;
};

}  // namespace

// P stands on page 3 alone, so removing it from that page destroys it together with its child.
TEST_F(ObjDelete, PartOnlyOnThePageIsDeletedWithItsStreams) {
  TObjRef ref = p;
  p->DeleteFromPage(3, nullptr);
  EXPECT_FALSE(ref);
  EXPECT_EQ(board.Children, (std::vector<TObj*>{pq, q}));
  EXPECT_EQ(board.StatesOf(3)->size(), 1u);
  // The streams of P and of its child go; those of PQ, whose name begins
  // like P's, stay.
  EXPECT_EQ(NonEmptyStreams(*board.GetPFile()), (std::vector<std::string>{"r/PQ!0", "r/Q!0"}));
  // Reported as a deletion with the page it was asked for.
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"split P resume", "replace P - 3", "undo P"}));
}

// Q stays on page 0, so the hub gets before and after reports rather than a replace, and all five
// streams remain.
TEST_F(ObjDelete, RemovingFromOnePageOfTwoKeepsThePart) {
  q->DeleteFromPage(3, nullptr);
  EXPECT_EQ(q->Parent, &board);
  EXPECT_FALSE(q->IsOnOtherPage(-1));
  ASSERT_EQ(board.StatesOf(3)->size(), 1u);
  EXPECT_EQ(board.StatesOf(3)->front()->Child, p);
  EXPECT_NE(q->GetPageState(0), nullptr);
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"split Q resume", "before Q", "after Q"}));
  EXPECT_EQ(NonEmptyStreams(*board.GetPFile()).size(), 5u);
}

// Each part T starts on page 0 and is placed on page 3 as well. Page -2 removes it from the
// current page only, -1 deletes it with a replace report, and -3 deletes it without one. Page 4
// does not exist, so the call changes nothing and reports nothing.
TEST_F(ObjDelete, PageArguments) {
  struct TCase {
    int page;
    bool deleted;
    std::vector<std::string> log;
  } cases[] = {
      {-2, false, {"split T resume", "before T", "after T"}},  // the current page, 0
      {-1, true, {"split T resume", "replace T - -1", "undo T"}},
      {-3, true, {"split T resume", "undo T"}},  // quiet
      {4, false, {}},                           // no such page
  };
  for (const TCase& c : cases) {
    hub.Log.clear();
    TObj* part = new TObj(&board, "T", kKindControl, 0);
    PlaceOn(part, 3, 0);
    TObjRef ref = part;
    part->DeleteFromPage(c.page, nullptr);
    EXPECT_EQ(!ref, c.deleted) << c.page;
    EXPECT_EQ(hub.Log, c.log) << c.page;
    if (ref) {
      EXPECT_EQ(part->GetPageState(0) == nullptr, c.page == -2) << c.page;
    }
    // Destroys the parts that survived; for deleted ones the reference yields null.
    delete ref.Get();
  }
}

// The last argument is the source of the change. PQ as source gives no split and no undo report.
// The part set as the hub's undo part gives both.
TEST_F(ObjDelete, ChangesOfOtherSourcesDoNotSplitTheTake) {
  q->DeleteFromPage(3, pq);
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"before Q", "after Q"}));
  TObj undo(nullptr, "Undo", kKindRecord, 0);
  hub.UndoPart = &undo;
  hub.Log.clear();
  q->DeleteFromPage(-3, &undo);
  EXPECT_EQ(hub.Log, (std::vector<std::string>{"split Q resume", "undo Q"}));
}

// The sound also stands on page 0, yet removing it from page 1 destroys it because its parent is a
// record part.
TEST_F(ObjDelete, SoundInsideARecordPartIsAlwaysDeleted) {
  TObj* record = new TObj(&board, "Rec", kKindRecord, 0);
  TObj* sound = new TObj(record, "S", kKindSound, 0);
  PlaceOn(sound, 1, 0);
  TObjRef ref = sound;
  sound->DeleteFromPage(1, nullptr);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(record->Children.empty());
}

// Removing Q from page 3, which is not shown, keeps the selection and the carried part. Removing
// it from the shown page 0 clears both.
TEST_F(ObjDelete, SelectionIsRestoredWhenAnotherPageLosesThePart) {
  engine.SelectPart(q);
  boardEngine.Carried = q;
  q->DeleteFromPage(3, nullptr);
  EXPECT_EQ(engine.Selected, q);
  EXPECT_EQ(boardEngine.Carried.Get(), q);

  PlaceOn(q, 3, 0);
  q->DeleteFromPage(0, nullptr);  // the shown page
  EXPECT_EQ(engine.Selected, nullptr);
  EXPECT_FALSE(boardEngine.Carried);
}

TEST_F(ObjDelete, DeletingAPartForgetsTheSelectionInsideIt) {
  engine.SelectPart(c);
  boardEngine.Carried = c;
  p->DeleteFromPage(-1, nullptr);
  EXPECT_EQ(engine.Selected, nullptr);
  EXPECT_FALSE(boardEngine.Carried);
}

// Builds a bare connector so the test needs only the link, with no position or kind.
TEST_F(ObjDelete, DeletingDropsTheLinksOfItsConnectors) {
  auto joint = [](TObj* part) {
    auto connector = std::make_unique<TConnector>();
    connector->Owner = part;
    part->Connectors.push_back(std::move(connector));
    return part->Connectors.back().get();
  };
  TConnector* a = joint(q);
  TConnector* b = joint(pq);
  a->LinkQuiet(b);
  q->DeleteFromPage(-1, nullptr);
  EXPECT_TRUE(b->Links.empty());
}

// With no parent there is no page to leave, so the part is destroyed and nothing is reported.
TEST_F(ObjDelete, PartWithoutParentIsDestroyedAtOnce) {
  TObj* loose = new TObj(nullptr, "L", kKindControl, 0);
  TObjRef ref = loose;
  loose->DeleteFromPage(0, nullptr);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(hub.Log.empty());
}
