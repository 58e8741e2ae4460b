// The undo journal: values, trimming, capture through the hub, and the undo
// and redo walks over parts of a board.

#include "journal/UndoHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "journal/RecObjData.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/ShapeObjData.h"
#include "parts/table/TableObjData.h"
#include "storage/FileM.h"
#include "support/NeutralJournalHost.h"

namespace {

// The run engine's step counter, as the tests set it.
class TStepHost : public TNeutralJournalHost {
 public:
  TStepHost() { SetJournalHost(this); }
  ~TStepHost() override { SetJournalHost(nullptr); }
  std::int64_t StepCount() const override { return Step; }
  void SetUndoRedoState(bool canUndo, bool canRedo) override {
    CanUndo = canUndo;
    CanRedo = canRedo;
  }
  // Page 0 of the board has a drawing layer of 8 x 4 with a copy from before
  // the change.
  bool PageLayer(int page, TDrawLayerView& layer) override {
    if (page != 0) return false;
    layer = {Colour.data(), Changed.data(), 8, 4};
    return true;
  }
  const std::uint8_t* LayerBeforeChange(int page, std::int32_t w, std::int32_t h) override {
    return page == 0 && w == 8 && h == 4 ? Before.data() : nullptr;
  }
  TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) override {
    return rect ? *rect : TRect{0, 0, layer.Width, layer.Height};
  }
  void LayerRestored(int page, const TRect& rect) override { Restored.push_back(rect); }

  std::int64_t Step = 0;
  bool CanUndo = false, CanRedo = false;
  std::vector<std::uint8_t> Colour = std::vector<std::uint8_t>(32, 0);
  std::vector<std::uint8_t> Changed = std::vector<std::uint8_t>(32, 0);
  std::vector<std::uint8_t> Before = std::vector<std::uint8_t>(32, 0);
  std::vector<TRect> Restored;
};

// The hub, noting the replayed changes in their order.
class TWatchedHub : public TCommToBLinkF {
 public:
  TWatchedHub() { SetChangeHub(this); }
  void NotifyChange(TObj* part, TChangeCode code, TObj* source, const TOldValue& oldValue, int page) override {
    if (source == UndoPart) Replayed.push_back(part->Name + ":" + std::to_string(CodeNumber(code)));
    TCommToBLinkF::NotifyChange(part, code, source, oldValue, page);
  }
  std::vector<std::string> Replayed;
};

class UndoHistory : public ::testing::Test {
 protected:
  UndoHistory() { engine.Root = &board; }

  TObj* Make(const std::string& name) { return new TObj(&board, name, kKindControl, 0); }
  // What the pointer does to a part: the value changes, then the report.
  void MoveX(TObj* part, double x, std::int64_t step) {
    host.Step = step;
    const double old = part->X;
    part->X = x;
    part->NotifyXChange(nullptr, old);
  }
  void Undo() {
    hub.RequestUndo();
    history().RunPendingUndo();
  }
  void Redo() {
    hub.RequestRedo();
    history().RunPendingUndo();
  }
  TUndoHistory& history() { return *UndoHistoryOf(&hub); }
  TRecObjData& journal() { return *history().Journal; }

  TFileM fileM_{64};
  TRecordingRunEngine engine;
  TStepHost host;
  TWatchedHub hub;
  TObj board{nullptr, "r", kKindControl, 0};
};

}  // namespace

TEST_F(UndoHistory, ValueWords) {
  TRecObjData& j = journal();
  EXPECT_EQ(j.MakeNumberValue(-5), 0x0100FFFBu);
  EXPECT_EQ(KindOfWord(j.MakeNumberValue(65536)), TValueKind::Double);
  EXPECT_EQ(KindOfWord(j.MakeNumberValue(2.5)), TValueKind::Double);
  EXPECT_EQ(j.MakeTextValue(""), 0u);
  EXPECT_EQ(j.NumberOf(j.MakeNumberValue(-5)), -5.0);
  EXPECT_EQ(j.TextOf(j.MakeTextValue("abc")), "abc");
  // Undo keeps every old number as a double, whatever its value.
  EXPECT_EQ(KindOfWord(*j.MakeUndoValue(TOldValue(std::int32_t{3}))), TValueKind::Double);
  EXPECT_FALSE(j.MakeUndoValue(TOldValue()).has_value());
}

TEST_F(UndoHistory, ValueBufferGrowsWhenFullBeforeTheWrite) {
  TRecObjData& j = journal();
  j.Values.assign(4, 0.0);
  j.ValueCount = 4;  // full, as a loaded stream may leave it
  EXPECT_EQ(j.PushValue(7.5), 4);
  EXPECT_EQ(j.Values.size(), 4u + 1024u);
  EXPECT_EQ(j.Values[4], 7.5);
}

TEST_F(UndoHistory, TrimmingKeepsTheNewestHalfAndRenumbers) {
  TRecObjData& j = journal();
  j.Journal.assign(300'000, 0);
  for (std::size_t i = 0; i < j.Journal.size(); i += 3) {
    j.Journal[i + 1] = CodeNumber(TChangeCode::X);
    j.Journal[i + 2] = static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, 65536 + 1));
  }
  // The oldest entry and the newest use doubles; only the newest stays.
  j.Journal[2] = static_cast<std::int32_t>(ValueWord(TValueKind::Double, static_cast<std::uint32_t>(j.PushValue(1.0))));
  j.Journal[299'999] =
      static_cast<std::int32_t>(ValueWord(TValueKind::Double, static_cast<std::uint32_t>(j.PushValue(2.0))));
  j.UndoPos = 300'000;
  j.LimitUndoJournal();
  EXPECT_EQ(j.Journal.size(), 150'000u);
  EXPECT_EQ(j.UndoPos, 150'000);
  EXPECT_EQ(j.ValueCount, 1);
  EXPECT_EQ(j.NumberOf(static_cast<std::uint32_t>(j.Journal.back())), 2.0);
  EXPECT_TRUE(host.CanUndo);
  EXPECT_FALSE(host.CanRedo);
}

TEST_F(UndoHistory, ChangesOfOneStepAreJoined) {
  TObj* a = Make("A");
  MoveX(a, 5, 7);
  MoveX(a, 6, 7);
  ASSERT_EQ(journal().Journal.size(), 6u);
  EXPECT_NE(static_cast<std::uint32_t>(journal().Journal[1]) & kJoinedBit, 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(journal().Journal[4]) & kJoinedBit, 0u);
}

TEST_F(UndoHistory, FirstCaptureAfterClearingJoinsNothing) {
  TObj* a = Make("A");
  hub.ClearUndoHistory();
  journal().UndoStep = 3;
  MoveX(a, 5, 3);
  ASSERT_EQ(journal().Journal.size(), 3u);
  EXPECT_EQ(journal().UndoPos, 3);
}

TEST_F(UndoHistory, ScaleIsKeptAsPixelWidth) {
  TObj* a = Make("A");
  a->Width = 40;
  a->ScaleX = 2;
  a->NotifyScaleXChange(nullptr, 1.5);
  ASSERT_EQ(journal().Journal.size(), 3u);
  EXPECT_EQ(CodeOfWord(static_cast<std::uint32_t>(journal().Journal[1])), CodeNumber(TChangeCode::Width));
  EXPECT_EQ(journal().NumberOf(static_cast<std::uint32_t>(journal().Journal[2])), 60.0);
  Undo();
  EXPECT_DOUBLE_EQ(a->ScaleX, 1.5);
  Redo();
  EXPECT_DOUBLE_EQ(a->ScaleX, 2);
}

TEST_F(UndoHistory, StepOfThreeUnitsUndoesLastFirstAndRedoesInOrder) {
  TObj* a = Make("A");
  TObj* b = Make("B");
  TObj* c = Make("C");
  hub.MarkUndoStep();
  MoveX(a, 1, 1);
  MoveX(b, 2, 2);
  MoveX(c, 3, 3);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(hub.Replayed, (std::vector<std::string>{"C:2", "B:2", "A:2"}));
  EXPECT_EQ(a->X + b->X + c->X, 0);
  EXPECT_EQ(journal().UndoPos, 0);
  EXPECT_FALSE(host.CanUndo);
  EXPECT_TRUE(host.CanRedo);
  hub.Replayed.clear();
  Redo();
  EXPECT_EQ(hub.Replayed, (std::vector<std::string>{"A:2", "B:2", "C:2"}));
  EXPECT_EQ(a->X, 1);
  EXPECT_EQ(b->X, 2);
  EXPECT_EQ(c->X, 3);
}

TEST_F(UndoHistory, StepsUndoOneAtATimeAndJoinedEntriesStayTogether) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  hub.MarkUndoStep();
  // x and y of one step: one unit.
  host.Step = 2;
  const double oldY = a->Y;
  a->Y = 9;
  a->X = 4;
  a->NotifyYChange(nullptr, oldY);
  a->NotifyXChange(nullptr, 1);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(a->X, 1);
  EXPECT_EQ(a->Y, 0);
  Undo();
  EXPECT_EQ(a->X, 0);
  Undo();  // nothing left: nothing happens
  EXPECT_EQ(a->X, 0);
  Redo();
  EXPECT_EQ(a->X, 1);
  EXPECT_EQ(a->Y, 0);
  Redo();
  EXPECT_EQ(a->X, 4);
  EXPECT_EQ(a->Y, 9);
  Redo();  // at the end: nothing happens
  EXPECT_EQ(a->X, 4);
}

TEST_F(UndoHistory, LaterRequestBeforeTheTickReplacesTheEarlier) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  hub.MarkUndoStep();
  hub.RequestUndo();
  hub.RequestRedo();
  EXPECT_TRUE(history().UndoPending());
  history().RunPendingUndo();
  EXPECT_EQ(a->X, 1);
  EXPECT_FALSE(history().UndoPending());
}

TEST_F(UndoHistory, JumpBeyondTheStartGoesToTheStart) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  MoveX(a, 2, 2);
  MoveX(a, 3, 3);
  history().RequestUndoJump(static_cast<std::int32_t>(TUndoRequest::MarkJump));
  history().RequestUndoJump(-5);
  history().RunPendingUndo();
  EXPECT_EQ(journal().UndoPos, 0);
  EXPECT_EQ(a->X, 0);
  // Back and forth by the same units from the same mark returns to it.
  history().RequestUndoJump(-2);
  history().RunPendingUndo();
  history().RequestUndoJump(0);
  history().RunPendingUndo();
  EXPECT_EQ(journal().UndoPos, 9);
  EXPECT_EQ(a->X, 3);
}

TEST_F(UndoHistory, PartGoneStopsTheWalkAndLeavesTheHistoryConsistent) {
  TObj* a = Make("A");
  TObj* b = Make("B");
  TObj* c = Make("C");
  MoveX(a, 1, 1);
  MoveX(b, 2, 2);
  MoveX(c, 3, 3);
  hub.MarkUndoStep();
  // A peer deletes B: not captured.
  b->DeleteFromPage(-1, &board);
  Undo();
  EXPECT_EQ(c->X, 0);
  EXPECT_EQ(a->X, 1);  // not applied after the failure
  EXPECT_TRUE(journal().Journal.empty());
  EXPECT_EQ(journal().UndoPos, 0);
  EXPECT_FALSE(host.CanUndo);
  EXPECT_FALSE(host.CanRedo);
}

TEST_F(UndoHistory, ReplayedChangesAreNotCapturedAgain) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(journal().Journal.size(), 3u);
  // A change on a statement's or a peer's behalf is not the user's.
  a->X = 8;
  a->NotifyXChange(&board, 0);
  EXPECT_EQ(journal().Journal.size(), 3u);
}

TEST_F(UndoHistory, TextComesBackAndGoesAgain) {
  TObj* a = Make("A");
  a->Text = "new";
  a->NotifyTextChange(nullptr, std::string("old"));
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(a->Text, "old");
  Redo();
  EXPECT_EQ(a->Text, "new");
  a->Text = "";
  a->NotifyTextChange(nullptr, std::string("new"));
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(a->Text, "new");
  Redo();
  EXPECT_EQ(a->Text, "");
}

TEST_F(UndoHistory, DeletedPartComesBack) {
  TObj* a = Make("A");
  a->X = 12;
  a->Text = "kept";
  a->DeleteFromPage(-1, nullptr);
  ASSERT_EQ(board.FindDescendant("A"), nullptr);
  hub.MarkUndoStep();
  Undo();
  TObj* back = board.FindDescendant("A");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->X, 12);
  EXPECT_EQ(back->Text, "kept");
  EXPECT_NE(back->GetPageState(0), nullptr);
  Redo();
  EXPECT_EQ(board.FindDescendant("A"), nullptr);
  Undo();
  EXPECT_NE(board.FindDescendant("A"), nullptr);
}

TEST_F(UndoHistory, NewPartGoesAwayOnUndo) {
  TObj* a = Make("A");
  hub.NotifyPartReplace(nullptr, a, 0, nullptr);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(board.FindDescendant("A"), nullptr);
  Redo();
  EXPECT_NE(board.FindDescendant("A"), nullptr);
}

TEST_F(UndoHistory, ANewChangeDropsTheRedoPart) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  hub.MarkUndoStep();
  MoveX(a, 2, 2);
  hub.MarkUndoStep();
  Undo();
  MoveX(a, 7, 3);
  EXPECT_EQ(journal().Journal.size(), 6u);
  EXPECT_FALSE(host.CanRedo);
  Undo();
  EXPECT_EQ(a->X, 1);
}

TEST_F(UndoHistory, DrawingIsTakenBackAndBroughtBack) {
  for (int i : {9, 10, 11}) {
    host.Colour[static_cast<std::size_t>(i)] = 0xC3;
    host.Changed[static_cast<std::size_t>(i)] = 1;
  }
  const std::vector<std::uint8_t> drawn = host.Colour;
  const TRect stroke{1, 1, 4, 2};
  hub.NotifyDrawingChange(0, &stroke, nullptr, false);
  ASSERT_EQ(journal().Journal.size(), 3u);
  EXPECT_EQ(CodeOfWord(static_cast<std::uint32_t>(journal().Journal[1])), CodeNumber(TChangeCode::DrawingDiff));
  // The flags were forwarded and cleared.
  EXPECT_EQ(host.Changed, std::vector<std::uint8_t>(32, 0));
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(host.Colour, host.Before);
  ASSERT_FALSE(host.Restored.empty());
  EXPECT_EQ(host.Restored.back(), (TRect{1, 1, 4, 2}));
  // Putting pixels back is no new change for undo.
  EXPECT_EQ(journal().Journal.size(), 3u);
  EXPECT_EQ(host.Changed, std::vector<std::uint8_t>(32, 0));
  Redo();
  EXPECT_EQ(host.Colour, drawn);
}

TEST_F(UndoHistory, DrawingReportWithoutChangedPixelsForwardsNothing) {
  host.Colour[5] = 0xC3;  // drawn, but its flag was already forwarded
  const std::uint64_t edits = hub.LocalEdits;
  const TRect rect{0, 0, 8, 4};
  hub.NotifyDrawingChange(0, &rect, nullptr, false);
  EXPECT_TRUE(journal().Journal.empty());
  EXPECT_EQ(hub.LocalEdits, edits);
}

TEST_F(UndoHistory, DrawingOfAPeerIsNotCaptured) {
  host.Colour[5] = 0xC3;
  host.Changed[5] = 1;
  hub.NotifyDrawingChange(0, nullptr, &board, false);
  EXPECT_TRUE(journal().Journal.empty());
  EXPECT_EQ(host.Changed[5], 0);
}

TEST_F(UndoHistory, DraggingFromTheButtonMovesFromWhereThePressBegan) {
  TObj* a = Make("A");
  MoveX(a, 1, 1);
  MoveX(a, 2, 2);
  MoveX(a, 3, 3);
  history().DragJump(-1);
  history().RunPendingUndo();
  EXPECT_EQ(a->X, 2);
  // Farther along the same drag: counted from where it began.
  history().DragJump(-2);
  history().RunPendingUndo();
  EXPECT_EQ(a->X, 1);
  // A new press starts from the position it finds.
  hub.MarkUndoStep();
  history().DragJump(1);
  history().RunPendingUndo();
  EXPECT_EQ(a->X, 2);
}

// A table's cells: a typed cell is one step, and a bar dragged over several
// engine steps between two presses is one step as well.
TEST_F(UndoHistory, TableCellsTypedOrDraggedUndoOneStepAtATime) {
  TObj* table = new TObj(&board, "T", kKindTable, 0);
  auto* data = table->GetTypeData<TTableObjData>();
  ASSERT_NE(data, nullptr);
  data->SetTableSize(2, 2, false);
  auto cell = [&](int column, int row) {
    const std::size_t rows = data->DataCells()->size() / 2;
    return data->DataCells()->at(static_cast<std::size_t>(column) * rows + static_cast<std::size_t>(row));
  };
  hub.ClearUndoHistory();
  hub.MarkUndoStep();
  host.Step = 1;
  data->SetCellText(0, 0, "12");
  EXPECT_TRUE(host.CanUndo);
  hub.MarkUndoStep();
  for (int step = 2; step <= 4; ++step) {
    host.Step = step;
    data->SetCellText(1, 1, std::to_string(step * 10));
  }
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(cell(0, 0), "12");
  EXPECT_EQ(cell(1, 1), "");
  Undo();
  EXPECT_EQ(cell(0, 0), "");
  EXPECT_FALSE(host.CanUndo);
  Redo();
  Redo();
  EXPECT_EQ(cell(0, 0), "12");
  EXPECT_EQ(cell(1, 1), "40");
}

TEST_F(UndoHistory, TableResizedKeepsItsNewGridOnUndo) {
  TObj* table = new TObj(&board, "T", kKindTable, 0);
  auto* data = table->GetTypeData<TTableObjData>();
  ASSERT_NE(data, nullptr);
  data->SetTableSize(2, 2, false);
  hub.ClearUndoHistory();
  host.Step = 1;
  data->SetTableSize(3, 3, true);
  // The old cells belong to another grid: nothing to put back.
  EXPECT_TRUE(journal().Journal.empty());
}

// A part turned to another page turns back, its target page with it; so
// does the board's own page, reported as a plain page position. The entries
// name pages by their ids.
TEST_F(UndoHistory, PageTurnsUndoAndRedo) {
  TObj* book = Make("P");
  book->InsertPage(1, "", -1);
  book->InsertPage(2, "", -1);
  board.InsertPage(1, "", -1);
  hub.MarkUndoStep();
  host.Step = 1;
  book->SetPagePositionFrom(nullptr, 2, 2);
  EXPECT_TRUE(host.CanUndo);
  hub.MarkUndoStep();
  host.Step = 2;
  board.SetPagePositionQuiet(1);
  hub.NotifyChange(&board, TChangeCode::PagePos, nullptr, 0.0, -1);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(board.PagePos, 0);
  EXPECT_EQ(book->PagePos, 2);
  Undo();
  EXPECT_EQ(book->PagePos, 0);
  EXPECT_EQ(book->TargetPage, -1);
  Redo();
  EXPECT_EQ(book->PagePos, 2);
  EXPECT_EQ(book->TargetPage, 2);
  Redo();
  EXPECT_EQ(board.PagePos, 1);
}

TEST_F(UndoHistory, PagesTurnedByAnAnimationAreNoUndoStep) {
  TObj* book = Make("P");
  book->InsertPage(1, "", -1);
  book->AnimRunning = 1;
  host.Step = 1;
  book->SetPagePositionFrom(nullptr, -1, 1);
  EXPECT_TRUE(journal().Journal.empty());
}

TEST_F(UndoHistory, RenameIsUndoneAndRedone) {
  TObj* holder = Make("H");
  TObj* a = new TObj(holder, "A", kKindControl, 0);
  hub.MarkUndoStep();
  host.Step = 1;
  ASSERT_EQ(a->Rename("B", false), 0);
  hub.NotifyPartRename("A", a, nullptr);
  EXPECT_TRUE(host.CanUndo);
  hub.MarkUndoStep();
  Undo();
  EXPECT_EQ(a->Name, "A");
  EXPECT_EQ(holder->FindChild("A"), a);
  // The replay is no new change: redo is still there.
  EXPECT_TRUE(host.CanRedo);
  Redo();
  EXPECT_EQ(a->Name, "B");
}

// A part made on the board, then edited in a dialog that reports the whole
// edit as the part replaced by its copy from before: one undo brings back
// the part as it was made, and redo the edit.
TEST_F(UndoHistory, PartReplacedByItsCopyFromBeforeUndoesToThatCopy) {
  hub.ClearUndoHistory();
  hub.MarkUndoStep();
  host.Step = 1;
  TObj* table = new TObj(&board, "T", kKindTable, 0);
  table->GetTypeData<TTableObjData>()->SetTableSize(3, 5, false);
  hub.NotifyPartReplace(nullptr, table, -1, nullptr);
  hub.MarkUndoStep();

  host.Step = 2;
  std::unique_ptr<TObj> before(TObj::CreateCopy(nullptr, table, false, -1));
  auto* data = table->GetTypeData<TTableObjData>();
  data->Cells[0] = "0.3";
  data->Cells[1] = "0.5";
  data->Save(true);
  hub.NotifyPartReplace(before.get(), table, -1, nullptr);
  hub.MarkUndoStep();

  Undo();
  ASSERT_EQ(board.Children.size(), 1u);
  TObj* undone = board.Children[0];
  EXPECT_EQ(undone->Name, "T");
  auto* undoneData = undone->GetTypeData<TTableObjData>();
  ASSERT_NE(undoneData, nullptr);
  EXPECT_EQ(undoneData->Cells.at(0), "");
  EXPECT_TRUE(host.CanRedo);
  Redo();
  ASSERT_EQ(board.Children.size(), 1u);
  EXPECT_EQ(board.Children[0]->GetTypeData<TTableObjData>()->Cells.at(0), "0.3");
}

TEST_F(UndoHistory, AShapesBoxChangeUndoneDrawsTheShapeAgainForTheOldSize) {
  TObj* shape = new TObj(&board, "S", kKindShape, 0);
  shape->Text = "Rect,0,0,4,-16777216,0";
  auto* data = shape->GetTypeData<TShapeObjData>();
  ASSERT_NE(data, nullptr);
  host.Step = 1;
  data->SetShapeSize(100, 50, nullptr);
  hub.MarkUndoStep();
  const std::int32_t t = data->Inset;
  ASSERT_GT(t, 0);
  host.Step = 2;
  data->SetShapeSize(200, 100, nullptr);
  hub.MarkUndoStep();
  ASSERT_EQ(shape->Width, 200 + 2 * t);

  Undo();
  EXPECT_EQ(shape->Width, 100 + 2 * t);
  EXPECT_EQ(shape->Height, 50 + 2 * t);
  // The outline lies on the inner box's edges, not outside the smaller box
  // as a crop of the larger picture would leave it.
  EXPECT_EQ(data->Picture.PixelAt(t, t + 25) >> 24, 0xFFu);
  EXPECT_EQ(data->Picture.PixelAt(t + 100, t + 25) >> 24, 0xFFu);
  EXPECT_EQ(data->Picture.PixelAt(t + 50, t) >> 24, 0xFFu);
  EXPECT_EQ(data->Picture.PixelAt(t + 50, t + 25) >> 24, 0u);
  Redo();
  EXPECT_EQ(shape->Width, 200 + 2 * t);
  EXPECT_EQ(data->Picture.PixelAt(t + 200, t + 50) >> 24, 0xFFu);
}
