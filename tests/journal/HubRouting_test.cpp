// Who hears of a change: the hub hands each report, by its kind and by where
// the change came from, to live sharing, the undo history, the recording
// record parts and the list page.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "storage/FileM.h"
#include "support/NeutralJournalHost.h"

namespace {

using C = TChangeCode;

// Registers itself as the journal host for its lifetime and reports a step count of 1.
class TStepHost : public TNeutralJournalHost {
 public:
  TStepHost() { SetJournalHost(this); }
  ~TStepHost() override { SetJournalHost(nullptr); }
  std::int64_t StepCount() const override { return 1; }
};

// The main window, counting the rebuilds of its list page.
class TListBoardHost : public TRecordingBoardHost {
 public:
  void RebuildListPage() override { ++Rebuilds; }
  int Rebuilds = 0;
};

class HubRouting : public ::testing::Test {
 protected:
  // The hub, the run engine's root and the shown board are set before any part is made, and peer
  // changes are marked as coming through receive.
  HubRouting() {
    SetChangeHub(&hub);
    engine.Root = &board;
    boardHost.Shown = &board;
    share.Source = &receive;
    board.InsertPage(1, "", 31);
    a = new TObj(&board, "a", kKindControl, 0);
    peer = new TObj(&board, "peer", kKindRecord, 0);
    rec = new TObj(&board, "rec", kKindRecord, 0);
    data = rec->GetTypeData<TRecObjData>();
    data->Script = "-";
  }
  // Leaves no hub set after the fixture, so later tests do not report to this one.
  ~HubRouting() override { SetChangeHub(nullptr); }

  // Every receiver empty, the record part recording.
  void Reset() {
    // The record part is stopped and waits again before Recording is set, so its own journal
    // starts empty.
    data->StopRecording();
    data->StartWaiting(nullptr);
    data->State = TRecObjData::TRecState::Recording;
    hub.ClearUndoHistory();
    share.Changed.clear();
    boardHost.Rebuilds = 0;
  }

  TFileM fileM{64};
  TRecordingRunEngine engine;
  TListBoardHost boardHost;
  TRecordingShareHost share;
  TStepHost host;
  TCommToBLinkF hub;
  // The part through which a peer's changes are applied.
  TObj receive{nullptr, "RecForRecive", kKindRecord, 0};
  TObj board{nullptr, "board", kKindControl, 0};
  TObj* a;
  TObj* peer;  // a record part that plays
  TObj* rec;
  TRecObjData* data;
};

}  // namespace

TEST_F(HubRouting, EachReportReachesItsReceivers) {
  // Where a report comes from: nothing for a local edit, the hub's undo part, the part applying a
  // peer's changes, or a record part that plays.
  enum TSource { kLocal, kUndo, kReceive, kPeer };
  struct TCase {
    const char* Name;
    TSource From;
    bool Shared, Undo, Recorded, ListPage;
  };
  using TReport = std::function<void(TObj* source)>;
  int made = 0;
  // Each report is paired with the cases it runs under; a case says whether sharing, the undo
  // history, the recording record part and the list page each hear of it.
  const std::vector<std::pair<TReport, std::vector<TCase>>> table = {
      {[&](TObj* s) {
         const double old = a->X;
         a->X = old + 1;
         hub.NotifyChange(a, C::X, s, old, -1);
       },
       {{"x, local", kLocal, true, true, true, false},
        {"x, undo replay", kUndo, true, false, true, false},
        {"x, from a peer", kReceive, false, false, true, false},
        {"x, played", kPeer, false, false, true, false}}},
      {[&](TObj* s) {
         const double old = rec->PagePos;
         hub.NotifyChange(rec, C::PagePos, s, old, -1);
       },
       {{"a record part's own page", kLocal, false, false, false, false}}},
      {[&](TObj* s) { hub.NotifyChange(&board, C::SimSpeed, s, 100.0, -1); },
       {{"run speed", kLocal, true, false, false, false}}},
      {[&](TObj* s) { hub.NotifyTextChange(a, C::Text, "new", s, -1, "old"); },
       {{"text, local", kLocal, true, false, false, false},
        {"text, from a peer", kReceive, false, false, false, false}}},
      {[&](TObj* s) {
         hub.BeforeConnectorChange(a, s);
         auto c = std::make_unique<TConnector>();
         c->Owner = a;
         a->Connectors.push_back(std::move(c));
         hub.AfterConnectorChange(a, s);
       },
       {{"connectors, local", kLocal, true, true, true, false},
        {"connectors, undo replay", kUndo, true, false, true, false},
        {"connectors, from a peer", kReceive, false, false, true, false},
        {"connectors, played", kPeer, true, false, true, false}}},
      {[&](TObj* s) {
         hub.BeforeParentChildChange(a, s);
         StateOnParentPage(a, 1).X += 1;
         hub.AfterParentChildChange(a, s);
       },
       {{"page states, local", kLocal, true, true, false, false},
        {"page states, from a peer", kReceive, false, false, false, false}}},
      {[&](TObj* s) {
         hub.BeforePartInfoChange(a, s);
         a->Memo += "+";
         hub.AfterPartInfoChange(a, s);
       },
       {{"information, local", kLocal, true, true, false, false},
        {"information, played", kPeer, true, false, false, false}}},
      {[&](TObj* s) { hub.AfterPageOrderChange(a, 1, 2, s); },
       {{"page order, local", kLocal, true, false, false, true},
        {"page order, from a peer", kReceive, false, false, false, true}}},
      {[&](TObj* s) {
         // The counter gives each new part its own name, since this report runs for two cases.
         TObj* fresh = new TObj(&board, "new" + std::to_string(++made), kKindControl, 0);
         hub.NotifyPartReplace(nullptr, fresh, -1, s);
       },
       {{"new part, local", kLocal, true, true, false, true},
        {"new part, from a peer", kReceive, false, false, false, true}}},
  };
  // Indexed by TSource, so kLocal gives no source.
  TObj* const sources[] = {nullptr, hub.UndoPart, &receive, peer};
  for (const auto& [report, cases] : table)
    for (const TCase& t : cases) {
      SCOPED_TRACE(t.Name);
      // Clearing every receiver first keeps one case's reports out of the next.
      Reset();
      report(sources[t.From]);
      EXPECT_EQ(!share.Changed.empty(), t.Shared);
      // The undo history is read through the hub, whose ClearUndoHistory emptied it in Reset.
      EXPECT_EQ(!UndoHistoryOf(&hub)->Journal->Journal.empty(), t.Undo);
      EXPECT_EQ(!data->Journal.empty(), t.Recorded);
      EXPECT_EQ(boardHost.Rebuilds > 0, t.ListPage);
    }
}

TEST_F(HubRouting, SharingIsToldWhichPart) {
  Reset();
  hub.NotifyChange(a, C::Y, nullptr, 0.0, -1);
  EXPECT_EQ(share.Changed, std::vector<TObj*>{a});
  // A deleted part is gone: its parent's children are what changed.
  Reset();
  TObj* gone = new TObj(&board, "gone", kKindControl, 0);
  // A deletion reports the parent, since the part itself no longer exists.
  hub.NotifyPartReplace(gone, nullptr, -1, nullptr);
  EXPECT_EQ(share.Changed, std::vector<TObj*>{&board});
  delete gone;
}

// A part whose root is not the shown board is not shared, for number and text changes alike.
TEST_F(HubRouting, PartsOfAnotherBoardAreNotShared) {
  TObj other{nullptr, "other", kKindControl, 0};
  TObj* b = new TObj(&other, "b", kKindControl, 0);
  Reset();
  hub.NotifyChange(b, C::X, nullptr, 0.0, -1);
  hub.NotifyTextChange(b, C::Text, "t", nullptr, -1, "");
  EXPECT_TRUE(share.Changed.empty());
}
