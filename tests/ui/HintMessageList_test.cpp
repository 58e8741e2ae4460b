// The message and variable list of the part information window: its header
// with and without compile messages, the part's variables with their
// markers, going to a line, and the list's keys.

#include "ui/editors/HintMessageList.h"

#include <gtest/gtest.h>

#include <string>

#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/WatchHost.h"
#include "script/run/SimMain.h"
#include "support/NeutralEngineHost.h"
#include "ui/editors/HintEditF.h"
#include "ui/HintListFixture.h"

namespace {

// Adds a filter for the watch traces printed while building.
class HintMessageList : public THintListBoard {
 protected:
  // The message-window lines of watched values: the assigning statement
  // carries " ( " + the value line + " )".
  std::vector<std::string> WatchTraces() const {
    // Any queued line holding both " ( " and " )" counts as a trace, wherever they appear in it.
    std::vector<std::string> found;
    for (const std::string& line : print.Queue)
      if (line.find(" ( ") != std::string::npos && line.find(" )") != std::string::npos) found.push_back(line);
    return found;
  }
};

// With no compile errors, the header is kNoErrorsLine with no flags. x follows it, marked as
// assigned but not watched.
TEST_F(HintMessageList, VariablesFollowTheHeaderWithTheirMarkers) {
  ball->Source = "x = 5;";
  compiler.CompilePart(ball, true);
  window.SetTargetPart(ball);
  ASSERT_GE(window.MessageLines.size(), 2u);
  EXPECT_EQ(window.MessageLines[0].first, kNoErrorsLine);
  EXPECT_EQ(window.MessageLines[0].second, 0u);
  EXPECT_TRUE(HasLine(" =x")) << window.MessageLines[1].first;
  EXPECT_EQ(window.MessageLines[1].first.rfind(" =x", 0), 0u) << window.MessageLines[1].first;
  EXPECT_TRUE(window.MessageLines[1].second & kLineNotWatched);
  EXPECT_TRUE(window.MessageLines[1].second & kLineAssigned);
  // Going to the variable's line selects its name in the memo.
  window.GoToSelectedLine(1);
  EXPECT_EQ(window.EquSelection.Start, 0);
  EXPECT_EQ(window.EquSelection.Length, 1);
}

// The header's count is the size of root.CompileErrors, and each message follows the header as its
// own line.
TEST_F(HintMessageList, CompileMessagesCountUnderTheirHeaderAndLeadToTheirPlace) {
  ball->Source = "a = 1;\r\ny = (1 + ;";
  compiler.CompilePart(ball, true);
  ASSERT_FALSE(root.CompileErrors.empty());
  window.SetTargetPart(ball);
  const std::string header = window.MessageLines[0].first;
  EXPECT_EQ(header.rfind("--エラーが " + std::to_string(root.CompileErrors.size()) + " あります ", 0), 0u) << header;
  EXPECT_NE(header.find("-- (Ctrl+Enterで構築と実行)"), std::string::npos);
  EXPECT_EQ(window.MessageLines[1].first, root.CompileErrors[0].Line);
  window.GoToSelectedLine(1);
  // The error lies on the second line: its caret position is past the first.
  EXPECT_GE(window.EquSelection.Start, 7);
  EXPECT_GT(window.EquSelection.Length, 0);
}

// Wall's error shows in Ball's list. Going to it switches both the window and the selection to
// Wall.
TEST_F(HintMessageList, AMessageOfAnotherPartOpensThatPart) {
  wall->Source = "z = (;";
  compiler.CompilePart(wall, true);
  ASSERT_FALSE(root.CompileErrors.empty());
  window.SetTargetPart(ball);
  window.GoToSelectedLine(1);
  EXPECT_EQ(window.TargetPart.Get(), wall);
  EXPECT_EQ(sim.SelectedPart, wall);
  EXPECT_GT(window.EquSelection.Length, 0);
}

}  // namespace

namespace {

// Toggling y's line turns its " =" marker into "?=", sets kLineWatched, and makes the window the
// watch host. x stays unwatched.
TEST_F(HintMessageList, AWatchedVariablePrintsEveryAssignmentWithItsCalls) {
  Build(ball, "x = 5;\r\ny = x + 1;");
  window.SetTargetPart(ball);
  const int y = LineIndex(" =y");
  ASSERT_GE(y, 0);
  window.ToggleWatchOfSelectedLine(y);
  EXPECT_EQ(window.MessageLines[static_cast<std::size_t>(y)].first.rfind("?=y", 0), 0u);
  EXPECT_TRUE(window.MessageLines[static_cast<std::size_t>(y)].second & kLineWatched);
  EXPECT_EQ(WatchHost(), &window);
  // The marker survives the list being built again.
  window.RefreshMessageList();
  ASSERT_TRUE(HasLine("?=y"));
  EXPECT_FALSE(HasLine("?=x"));

  print.Queue.clear();
  Build(ball, "x = 7;\r\ny = x + 1;");
  // The run of x's statement started the run of y's: two levels, the value
  // on the inner one, before what started it.
  ASSERT_EQ(print.Queue.size(), 2u);
  // x's statement ran because the statements were updated, and y's ran because of x. The watched
  // value y[1] = 8. appears on the indented line.
  EXPECT_EQ(print.Queue[0], "? board/Ball(1) x = 7; << 関係式の更新による実行");
  EXPECT_EQ(print.Queue[1], "? - board/Ball(2) y = x + 1; ( y[1] = 8. ) << 変数 x による実行");

  // Clicked again: no marker, nothing printed, nobody watching.
  window.ToggleWatchOfSelectedLine(LineIndex("?=y"));
  EXPECT_TRUE(HasLine(" =y"));
  EXPECT_EQ(WatchHost(), nullptr);
  print.Queue.clear();
  Build(ball, "x = 9;\r\ny = x + 1;");
  EXPECT_TRUE(WatchTraces().empty());
}

// A watched attribute is traced with its value and a system-variable tag.
TEST_F(HintMessageList, AWatchedAttributeOfThePartPrintsItsValue) {
  Build(ball, "@x = 30;");
  window.SetTargetPart(ball);
  const int line = LineIndex(" =@x");
  ASSERT_GE(line, 0) << window.MessageLines.back().first;
  window.ToggleWatchOfSelectedLine(line);
  EXPECT_TRUE(HasLine("?=@x"));
  print.Queue.clear();
  Build(ball, "@x = 40;");
  const std::vector<std::string> traces = WatchTraces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_EQ(traces[0], "? board/Ball(1) @x = 40; ( @x = 40. (ｼｽﾃﾑ変数) ) << 関係式の更新による実行");
}

// Toggling the header line changes nothing and sets no watch host. Destroying the window clears
// the host it had become.
TEST_F(HintMessageList, WatchesEndWithTheirWindowAndTheHeaderTogglesNothing) {
  Build(ball, "v = 1;");
  {
    THintEditF other;
    other.Visible = true;
    other.SetTargetPart(ball);
    ASSERT_EQ(other.MessageLines.size(), 2u);
    other.ToggleWatchOfSelectedLine(0);
    EXPECT_EQ(other.MessageLines[0].first, kNoErrorsLine);
    EXPECT_EQ(WatchHost(), nullptr);
    other.ToggleWatchOfSelectedLine(1);
    EXPECT_EQ(WatchHost(), &other);
  }
  // The window went: the runner tells nobody, and runs on.
  EXPECT_EQ(WatchHost(), nullptr);
  print.Queue.clear();
  Build(ball, "v = 2;");
  EXPECT_TRUE(print.Queue.empty());
}

// The deleted part's entry stays in the list. Ball's @x is not traced through it, but can still be
// watched by toggling its own line.
TEST_F(HintMessageList, AWatchedPartThatLeftTheBoardIsNoLongerWatched) {
  TObj* gone = new TObj(&root, "Gone", kKindControl, 0);
  Build(gone, "@x = 1;");
  window.SetTargetPart(gone);
  window.ToggleWatchOfSelectedLine(LineIndex(" =@x"));
  ASSERT_TRUE(HasLine("?=@x"));
  delete gone;
  // Another part's same attribute is not watched through the gone entry,
  // and runs without reading the freed part.
  Build(ball, "@x = 2;");
  window.SetTargetPart(ball);
  EXPECT_TRUE(HasLine(" =@x"));
  print.Queue.clear();
  Build(ball, "@x = 3;");
  EXPECT_TRUE(WatchTraces().empty());
  window.ToggleWatchOfSelectedLine(LineIndex(" =@x"));
  EXPECT_TRUE(HasLine("?=@x"));
}

// The attribute line appears only after Wall's statements read @Ball@x. Its kind is kept in bits
// 8–15 of the line flags.
TEST_F(HintMessageList, AnAttributeShowsOnceASiblingReadsIt) {
  window.SetTargetPart(ball);
  EXPECT_FALSE(HasLine("  @x"));
  Build(wall, "y = @Ball@x;");
  window.RefreshMessageList();
  const int line = LineIndex("  @x <@Wall> = ");
  ASSERT_GE(line, 0) << window.MessageLines.back().first;
  EXPECT_EQ(window.MessageLines[static_cast<std::size_t>(line)].second & 0xFF00u, kLineAttribute);
  // It is watched like the part's own values.
  window.ToggleWatchOfSelectedLine(line);
  EXPECT_TRUE(HasLine("? @x <@Wall> = "));
}

// A variable line fills Variable and leaves AttributeId at -1. An attribute line leaves Variable
// null with a positive AttributeId. The header refuses the drag and clears ReferenceText.
TEST_F(HintMessageList, ADraggedLineCarriesWhatTheBoardBuildsFrom) {
  Build(ball, "v = 5;\r\n@x = 3;");
  window.SetTargetPart(ball);
  ASSERT_TRUE(window.BeginVariableDrag(LineIndex(" =v")));
  EXPECT_EQ(window.DragRecord.ReferenceText, "v");
  EXPECT_EQ(window.DragRecord.Part.Get(), ball);
  EXPECT_NE(window.DragRecord.Variable, nullptr);
  EXPECT_EQ(window.DragRecord.AttributeId, -1);

  ASSERT_TRUE(window.BeginVariableDrag(LineIndex(" =@x")));
  EXPECT_EQ(window.DragRecord.ReferenceText, "@x");
  EXPECT_EQ(window.DragRecord.Part.Get(), ball);
  EXPECT_EQ(window.DragRecord.Variable, nullptr);
  EXPECT_GT(window.DragRecord.AttributeId, 0);

  // The header carries nothing.
  EXPECT_FALSE(window.BeginVariableDrag(0));
  EXPECT_TRUE(window.DragRecord.ReferenceText.empty());
}

// The reference names the table T, so the record carries T's 3×5 grid, not Wall. The search keeps
// the last line that mentions "@T@D".
TEST_F(HintMessageList, ATablesDataIsDraggedAsItsGrid) {
  TObj* table = new TObj(&root, "T", kKindTable, 0);
  auto* data = table->GetTypeData<TTableObjData>();
  ASSERT_NE(data, nullptr);
  data->SetTableSize(3, 5, true);
  Build(wall, "s = @T@D;");
  window.SetTargetPart(wall);
  int line = -1;
  for (std::size_t i = 0; i < window.MessageLines.size(); ++i)
    if (window.MessageLines[i].first.find("@T@D") != std::string::npos) line = static_cast<int>(i);
  ASSERT_GE(line, 0);
  ASSERT_TRUE(window.BeginVariableDrag(line));
  EXPECT_EQ(window.DragRecord.ReferenceText, "@D");
  EXPECT_EQ(window.DragRecord.Part.Get(), table);
  EXPECT_EQ(window.DragRecord.Type, TVariableDragRecord::kTableData);
  EXPECT_EQ(window.DragRecord.DimCount, 2);
  EXPECT_EQ(window.DragRecord.Dims[0], 3);
  EXPECT_EQ(window.DragRecord.Dims[1], 5);
}

}  // namespace

namespace {

// Installs itself as the engine host while it lives, so a test can create one locally, and records
// only the command codes.
class TSavePosts : public TNeutralEngineHost {
 public:
  TSavePosts() { SetEngineHost(this); }
  ~TSavePosts() override { SetEngineHost(nullptr); }
  void PostCommand(TCommandValue, TCommandValue, TCommandCode code) override { Posted.push_back(code); }
  std::vector<TCommandCode> Posted;
};

TEST_F(HintMessageList, ListKeysGoToTheLineAndSaveTheBoard) {
  TSavePosts host;
  Build(ball, "v = 5;");
  window.SetTargetPart(ball);
  const int line = LineIndex(" =v");
  ASSERT_GT(line, 0);
  using K = THintEditF::TListKey;
  EXPECT_TRUE(window.MsgListBoxKeyDown(K::Space, line));
  EXPECT_EQ(window.ListIndex, line);
  EXPECT_TRUE(window.MsgListBoxKeyDown(K::Enter, -1));
  EXPECT_EQ(window.ListIndex, 0);
  EXPECT_TRUE(window.MsgListBoxKeyDown(K::CtrlS, line));
  EXPECT_EQ(host.Posted, std::vector<TCommandCode>{TCommandCode::Save});
  EXPECT_FALSE(window.MsgListBoxKeyDown(K::Other, line));
}

}  // namespace
