// The part search window: matching in pre-order, letter case without widths,
// the history, sorting by a column, stepping through the pages that carry a
// part, and parts removed after a search.

#include "ui/editors/FindObjF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/ObjPageState.h"
#include "script/run/SimMain.h"

namespace {

class FindObj : public testing::Test {
 protected:
  FindObj() {
    sim.RunStarted = true;
    sim.RunRoot = &root;
    a = new TObj(&root, "a", kKindControl, 0);
    b = new TObj(&root, "xAbCx", kKindText, 0);
    b->Text.clear();
    c = new TObj(a, "c", kKindControl, 0);
    c->Text = "ABC";
    wide = new TObj(&root, "w", kKindControl, 0);
    wide->Text = "ａｂｃ";
    form.Visible = true;
    form.SelectedPartChanged();
  }
  ~FindObj() override { sim.RunStarted = false; }

  std::vector<TObj*> Found() const {
    std::vector<TObj*> parts;
    for (const TObjRef& part : form.Rows) parts.push_back(part.Get());
    return parts;
  }
  void Search(const std::string& keyword) {
    form.KeywordText = keyword;
    form.FindExecBtnClick();
  }

  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj *a, *b, *c, *wide;
  TFindObjF form;
};

TEST_F(FindObj, AnEmptyKeywordListsEveryPartInPreOrder) {
  Search("");
  // Children in their stored (name) order.
  EXPECT_EQ(Found(), (std::vector<TObj*>{&root, a, c, wide, b}));
  EXPECT_EQ(form.Cells.size(), 5u);
  EXPECT_EQ(form.Cells[0][2], "/");
  EXPECT_EQ(form.Cells[2][2], "a");
  EXPECT_EQ(form.Cells[2][1], "ABC");
  // The board root is the selection while nothing is selected: marked.
  EXPECT_EQ(form.MarkedRow, 1);
  EXPECT_EQ(form.Cells[0][0], "■");
}

TEST_F(FindObj, LetterCaseIsFoldedButNotCharacterWidths) {
  Search("abc");
  EXPECT_EQ(Found(), (std::vector<TObj*>{c, b}));
  EXPECT_EQ(form.Caption, "部品検索 - \"abc\"");
  EXPECT_EQ(LowerLetters("ÀΩЖＡ"), "àωжａ");
}

TEST_F(FindObj, AMatchMaySpanTheNameAndTheKindName) {
  const std::string kind = b->GetKindName();
  ASSERT_FALSE(kind.empty());
  Search("xabcx " + kind);
  EXPECT_EQ(Found(), (std::vector<TObj*>{b}));
  // Without a match: one empty row, nothing to select.
  Search("nothing here");
  EXPECT_TRUE(form.Rows.empty());
  EXPECT_EQ(form.Cells.size(), 1u);
  form.CellClick(1, 3);
  EXPECT_EQ(form.KeywordText, "");
}

TEST_F(FindObj, TheHistoryKeepsOneEntryPerKeywordAndAtMost21) {
  for (int i = 0; i < 30; ++i) Search("k" + std::to_string(i));
  Search("K3");
  Search("k3");
  EXPECT_EQ(form.History.size(), 21u);
  EXPECT_EQ(form.History.front(), "k3");
  EXPECT_EQ(std::count(form.History.begin(), form.History.end(), "K3") +
                std::count(form.History.begin(), form.History.end(), "k3"),
            1);
}

TEST_F(FindObj, ATitleClickSortsAndASecondRestoresTheSearchOrder) {
  Search("");
  form.TitleClick(3);
  EXPECT_EQ(form.Titles[3], "部品名 ▲");
  EXPECT_EQ(Found(), (std::vector<TObj*>{a, &root, c, wide, b}));
  form.TitleClick(3);
  EXPECT_EQ(form.SortColumn, -1);
  EXPECT_EQ(form.Titles[3], "部品名");
  EXPECT_EQ(Found(), (std::vector<TObj*>{&root, a, c, wide, b}));
}

TEST_F(FindObj, ClicksStepThroughThePagesThatCarryThePart) {
  TObj* host = new TObj(&root, "host", kKindControl, 0);
  for (int page = 1; page < 6; ++page) host->InsertPage(page, "", -1);
  TObj* child = new TObj(host, "child", kKindControl, 0);
  // The child shows on pages 0, 2 and 5 of its parent only.
  StateOnParentPage(child, 2);
  StateOnParentPage(child, 5);
  for (int page : {1, 3, 4})
    if (TStateList* list = host->StatesOf(page))
      std::erase_if(*list, [&](const auto& state) { return state->Child == child; });
  Search("child");
  ASSERT_EQ(Found(), (std::vector<TObj*>{child}));
  std::vector<int> shown;
  for (int click = 0; click < 4; ++click) {
    form.CellClick(1, 3);
    shown.push_back(host->CurPage);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 5, 0}));
  EXPECT_EQ(sim.SelectedPart, child);
  EXPECT_EQ(form.KeywordText, "child");
}

TEST_F(FindObj, APartRemovedWhileHiddenIsNeverRead) {
  Search("");
  form.Visible = false;
  delete c;
  form.Visible = true;
  // Its row selects nothing; a re-sort drops it from both lists.
  form.CellClick(3, 3);
  EXPECT_EQ(form.KeywordText, "");
  form.TitleClick(3);
  EXPECT_EQ(Found(), (std::vector<TObj*>{a, &root, wide, b}));
  EXPECT_EQ(form.Matches.size(), 4u);
}

}  // namespace
