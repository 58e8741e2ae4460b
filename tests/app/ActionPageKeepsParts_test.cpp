// The teaching-page builder on a board that holds more than the page it is
// made from: a photo added as a page with a chart made on it, and later pages
// with parts of several kinds. The builder runs as the teacher starts it
// (新規追加 → 教材 → 穴埋め問題１) on a running board; every part keeps its
// pages through the build, its undo and its redo, and through the page turns
// before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/KeyRouting.h"
#include "app/PartPlacement.h"
#include "app/BoardTree.h"
#include "app/InputFixture.h"
#include "app/Placement.h"
#include "app/ProgramHosts.h"
#include "board/JournalBoardHost.h"
#include "board/PenKind.h"
#include "journal/JournalHost.h"
#include "model/ObjPageState.h"
#include "parts/TextObjData.h"
#include "platform/ModalResult.h"
#include "platform/VirtualKeys.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "ui/editors/ActionPageF.h"
#include "ui/panels/NewPartMakers.h"
#include "ui/panels/TmNewF.h"
#include "ui/tables/AddTableObjF.h"

namespace {

using Tool = ToolButtonCode;

class ActionPageKeepsParts : public InputTest {
 protected:
  ActionPageKeepsParts() {
    SetJournalHost(&journalHost);
    InstallNewPartForms();
    Pen(Tool::Pen1, KindNumber(TPenKind::HidingPen), 7, 0);
    dm.PenColor[PenSlotIndex(Tool::Pen1)] = 0x00FF00;
    Pen(Tool::Pen2, KindNumber(TPenKind::FigurePen), 2, 0);
    board = main.ShownBoard();
    // The board runs while the teacher builds, as in the program.
    sim.StartRun(board);
    Run(2);
  }
  ~ActionPageKeepsParts() override {
    sim.StopRun(true, true);
    UninstallNewPartForms();
    SetJournalHost(nullptr);
  }

  void Key(int code) {
    int k = code;
    main.Keys().FormKeyDown(k, 0);
    k = code;
    main.Keys().FormKeyUp(k, 0);
    Run(20);
  }
  void Control(char32_t key) {
    dm.DoMenuCommand(key, 0);
    Run(1);
  }
  // A button of the new-and-add dialog (新規追加).
  void NewAndAdd(TNewButton button) {
    TTmNewF dialog;
    dialog.FormShow();
    dialog.Click(button);
    main.ProcessPending();
  }
  // A click of the arrow on the board where nothing stands.
  void ClickAway() {
    Choose(Tool::Arrow);
    MouseDrag({{4, 4}, {4, 4}});
    Run(2);
  }

  // Page 0: the text "x = 4". Page 1: a photo added as a page, then a bar
  // chart made on it, which is left selected.
  TObj* TextPhotoAndChart() {
    TObj* text = new TObj(board, "Text", kKindText, 0);
    if (TTextObjData* data = text->GetTypeData<TTextObjData>()) {
      data->SetText("x = 4", 40, nullptr);
      data->ApplyPendingText(nullptr);
    }
    TObj photo(nullptr, "photo", kKindImage, -1);
    photo.SetSize(300, 200, nullptr);
    TImg picture(300, 200);
    picture.Fill(0xFF3366AAu);
    photo.TypeData->SetFrameImage(0, &picture, nullptr);
    main.Placement().InsertObjects(&photo, board, PlacementNumber(TPlacement::AddAsPage), {0, 0});
    EXPECT_EQ(board->CurPage, 1);
    hub.MarkUndoStep();
    desktop.AnswerPanel<TAddTableObjF>([](TAddTableObjF& tables) {
      tables.FormShow();
      tables.TableObjBtnClick(TTableKindButton::Bar);
      return kModalOk;
    });
    const std::vector<TObj*> before = board->Children;
    NewAndAdd(TNewButton::Table);
    hub.MarkUndoStep();
    for (TObj* child : board->Children)
      if (child->Kind == kKindTable && std::find(before.begin(), before.end(), child) == before.end()) return child;
    ADD_FAILURE() << "no chart was made";
    return nullptr;
  }
  // The hiding pen over the "4" of the text.
  void CoverTheAnswer() {
    Choose(Tool::Pen1);
    std::vector<std::pair<int, int>> loop;
    for (const auto& side : {Line(205, 135, 245, 135), Line(245, 135, 245, 165), Line(245, 165, 205, 165),
                             Line(205, 165, 205, 135)})
      loop.insert(loop.end(), side.begin(), side.end());
    MouseDrag(loop);
    Run(2);
    hub.MarkUndoStep();
  }
  // 新規追加 → 教材 → 穴埋め問題１ with the defaults.
  void BuildQuiz() {
    desktop.AnswerPanel<TActionPageF>([](TActionPageF& builder) {
      builder.FormShow();
      builder.BoxAnser1BtnClick(TQuizVariant::FilledFramed);
      return kModalOk;
    });
    NewAndAdd(TNewButton::QAPage);
    Run(2);
    hub.MarkUndoStep();
  }

  // Where every part below the board stands: its path and its parent's page
  // ids.
  std::map<std::string, std::set<int>> Standing() const {
    std::map<std::string, std::set<int>> out;
    Collect(board, out);
    return out;
  }
  static void Collect(TObj* part, std::map<std::string, std::set<int>>& out) {
    for (TObj* child : part->Children) {
      std::set<int>& pages = out[child->GetPathFrom(child->Root)];
      for (int p = 0; p < part->PageCount(); ++p)
        if (child->GetPageState(p)) pages.insert(part->GetPageId(p));
      Collect(child, out);
    }
  }
  static bool OnPage(TObj* part, int page) { return part && part->GetPageState(page) != nullptr; }

  TJournalBoardHost journalHost{dm};
  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
  TExecDM exec;
  TObj* board = nullptr;
};

constexpr char32_t kCtrlY = 25, kCtrlZ = 26;

TEST_F(ActionPageKeepsParts, EveryPartStaysOnItsPagesThroughTheBuildItsUndoAndItsRedo) {
  TObj* chart = TextPhotoAndChart();
  ASSERT_TRUE(chart);
  ClickAway();
  // Page 2: a figure and a table; page 3: a record part and a cover of its
  // own, a part of two pages with its page controls.
  Key(kVkPageDown);
  ASSERT_EQ(board->CurPage, 2);
  Choose(Tool::Pen2);
  MouseDrag(Line(60, 60, 140, 110));
  Run(2);
  desktop.AnswerPanel<TAddTableObjF>([](TAddTableObjF& tables) {
    tables.FormShow();
    tables.TableObjBtnClick(TTableKindButton::NumberedTable);
    return kModalOk;
  });
  NewAndAdd(TNewButton::Table);
  ClickAway();
  Key(kVkPageDown);
  ASSERT_EQ(board->CurPage, 3);
  NewAndAdd(TNewButton::Rec);
  ClickAway();
  Choose(Tool::Pen1);
  MouseDrag(Line(300, 60, 360, 60));
  Run(2);
  hub.MarkUndoStep();
  for (int turn = 0; turn < 3; ++turn) Key(kVkPageUp);
  ASSERT_EQ(board->CurPage, 0);
  CoverTheAnswer();
  hub.MarkUndoStep();

  std::set<int> kinds;
  for (TObj* child : board->Children) kinds.insert(child->Kind);
  ASSERT_TRUE(kinds.count(kKindText) && kinds.count(kKindImage) && kinds.count(kKindTable) &&
              kinds.count(kKindFigure) && kinds.count(kKindRecord));
  const std::map<std::string, std::set<int>> before = Standing();
  const std::string beforeTree = DescribeTree(board);
  const int pages = board->PageCount();

  BuildQuiz();
  ASSERT_EQ(board->PageCount(), pages + 1);
  ASSERT_EQ(board->CurPage, 1);
  const std::map<std::string, std::set<int>> built = Standing();
  for (const auto& [path, ids] : before) {
    SCOPED_TRACE(path);
    const auto found = built.find(path);
    ASSERT_NE(found, built.end());
    // Its pages, each under the same id; the quiz page may hold it too.
    for (int id : ids) EXPECT_TRUE(found->second.count(id)) << "left page " << id;
  }
  EXPECT_TRUE(OnPage(chart, 2));
  // The cover became a blank with its card.
  int cards = 0;
  for (TObj* child : board->Children) cards += child->Text.rfind("BoxAnser_", 0) == 0 && OnPage(child, 1);
  EXPECT_EQ(cards, 1);
  const std::string builtTree = DescribeTree(board);

  // One Ctrl+Z takes the quiz page back and leaves the board as it was;
  // Ctrl+Y brings the page back as it was made.
  Control(kCtrlZ);
  EXPECT_EQ(DescribeTree(board), beforeTree);
  EXPECT_TRUE(dm.ToolBar().RedoAvailable);
  Control(kCtrlY);
  EXPECT_EQ(DescribeTree(board), builtTree);
}

// The chart made on the photo page is selected; the teacher turns back to
// the text, clicks away, looks at the photo page again and returns. The
// chart goes along for a turn and back, but never leaves the photo page,
// and the quiz built afterwards leaves it there too.
TEST_F(ActionPageKeepsParts, AChartCarriedAlongByPageTurnsStaysOnThePhotoPage) {
  TObj* chart = TextPhotoAndChart();
  ASSERT_TRUE(chart);
  const TObjRef alive = chart;
  Key(kVkPageUp);
  ASSERT_EQ(board->CurPage, 0);
  // Carried along with the selection.
  EXPECT_TRUE(OnPage(chart, 0));
  ClickAway();
  Key(kVkPageDown);
  ASSERT_TRUE(alive);
  EXPECT_FALSE(OnPage(chart, 0));
  EXPECT_TRUE(OnPage(chart, 1));
  Key(kVkPageUp);
  ASSERT_TRUE(alive) << "the chart was deleted by a page turn";
  EXPECT_TRUE(OnPage(chart, 1));
  EXPECT_FALSE(OnPage(chart, 0));

  CoverTheAnswer();
  BuildQuiz();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(OnPage(chart, 2));
  EXPECT_FALSE(OnPage(chart, 0));
  EXPECT_FALSE(OnPage(chart, 1));
}

// Still selected when the teacher turns back, the chart shows on the text
// page as well; the quiz built from that page leaves it there.
TEST_F(ActionPageKeepsParts, TheBuildersOwnPageTurnTakesNothingFromThePageItIsMadeFrom) {
  TObj* chart = TextPhotoAndChart();
  ASSERT_TRUE(chart);
  Key(kVkPageUp);
  ASSERT_TRUE(OnPage(chart, 0));
  CoverTheAnswer();
  BuildQuiz();
  EXPECT_TRUE(OnPage(chart, 0));
  EXPECT_TRUE(OnPage(chart, 2));
}

}  // namespace
