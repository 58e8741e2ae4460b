// The page-time and animation editor: time texts and scroll positions,
// scaling of page times, the loop count and wait times, per-page effects,
// page moves and deletes with their drawings, and a refresh that never
// writes.

#include "ui/panels/AnimEditF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Img.h"
#include "model/Obj.h"
#include "support/FakeClock.h"
#include "support/NeutralChangeHub.h"
#include "ui/ShownBoardFixture.h"
#include "ui/panels/PageTimeText.h"

namespace {

// Outside editing, the text is padded on the left to eight characters; in the edit box it is not.
// Below 60000 ms the text shows seconds with three decimals, and from 60000 ms it shows minutes
// and seconds with two decimals. Both -1000 and -1 show the same stop text.
TEST(PageTimeTexts, ShownAndRead) {
  const struct {
    int ms;
    bool inEdit;
    std::string text;
  } shown[] = {
      {75432, false, " 1'15.43"}, {950, false, "   0.950"}, {-1000, false, " -1:停止"}, {-1, true, "-1:停止"},
      {59999, false, "  59.999"}, {60000, false, " 1'00.00"},
      // 119.996 s rounds to 2'00.00, not to 1'59.00.
      {119996, false, " 2'00.00"},
  };
  for (const auto& c : shown) EXPECT_EQ(PageTimeText(c.ms, c.inEdit), c.text) << c.ms;
  // Per this table, reading rounds 0.0005 s up to 1 ms and reads "-3" as -2999. Text that is not a
  // number, including empty text and "nan", reads as 0, and 1e30 is capped at 2000000000.
  const struct {
    std::string text;
    int ms;
  } read[] = {{"12", 12000}, {"0.0005", 1}, {"1'15.5", 75500}, {"abc", 0}, {"", 0}, {"-3", -2999},
              {"1e30", 2000000000}, {"nan", 0}};
  for (const auto& c : read) EXPECT_EQ(ReadPageTime(c.text), c.ms) << c.text;
  // Wait times are clamped to 0..60000 ms, so 75 s gives 60000 and a negative value gives 0.
  EXPECT_EQ(ReadWaitTime("75"), 60000);
  EXPECT_EQ(ReadWaitTime("-2"), 0);
}

// The rows mark where the step size changes. Positions below 20 step by 10 ms, 20 to 36 by 50 ms
// (35 gives 200 + 15 * 50 = 950), 36 to 126 by 100 ms, 126 to 146 by 1000 ms, and 146 to 176 by
// 5000 ms. The last row is the stop value.
TEST(PageTimeTexts, ScrollPositions) {
  const struct {
    int position, ms;
  } cases[] = {{0, 0},         {19, 190},     {20, 200},       {35, 950},      {36, 1000},  {40, 1400},
               {125, 9900},    {126, 10000},  {145, 29000},    {146, 30000},   {175, 175000}, {176, 180000},
               {233, 3600000}, {234, -1000}};
  for (const auto& c : cases) EXPECT_EQ(PageTimeAtScroll(c.position), c.ms) << c.position;
  // Every position shows the time it gives.
  for (int p = 0; p <= kStopPosition; ++p) EXPECT_EQ(ScrollForPageTime(PageTimeAtScroll(p)), p) << p;
  // Any negative time maps to the stop position, and a time past the scale maps to the position
  // just before it.
  EXPECT_EQ(ScrollForPageTime(-5), kStopPosition);
  EXPECT_EQ(ScrollForPageTime(2000000000), kStopPosition - 1);
}

// Counts the part-information brackets and undo steps.
class TCountingHub : public TNeutralChangeHub {
 public:
  // The constructor installs this hub in place of the current one and keeps a reference to that
  // one, so the destructor can put it back.
  TCountingHub() : Previous(ChangeHub()) { SetChangeHub(this); }
  ~TCountingHub() override { SetChangeHub(&Previous); }
  void BeforePartInfoChange(TObj*, TObj*) override { ++Before; }
  void AfterPartInfoChange(TObj*, TObj*) override { ++After; }
  void MarkUndoStep() override { ++Steps; }
  int Before = 0, After = 0, Steps = 0;

 private:
  TChangeHub& Previous;
};

// Each test starts from a three-page part with its own page times 1000, 2000 and 3000, already set
// as the editor's target.
class AnimEdit : public ShownBoardTest {
 protected:
  AnimEdit() {
    part = new TObj(board, "A", kKindControl, 0);
    part->InsertPage(1, "", -1);
    part->InsertPage(2, "", -1);
    part->PageTimes = std::vector<std::int32_t>{1000, 2000, 3000};
    editor.SetTargetPart(part);
  }
  std::vector<int> Times() {
    std::vector<int> out;
    for (int i = 0; i < part->PageCount(); ++i) out.push_back(part->GetPageTime(i));
    return out;
  }
  // The selection is the range of grid rows from first to last, both included.
  void Select(int first, int last) { editor.PageTimeGridClick(first, last); }

  TObj* part = nullptr;
  // This member is declared before the editor, so the editor is destroyed first and the original
  // hub is restored only after that.
  TCountingHub counting;
  TAnimEditF editor;
};

// The selected pages total 6000 ms, so typing 12 s scales each page by 2. The whole edit is one
// undo step inside one before/after bracket.
TEST_F(AnimEdit, TypedTimeScalesTheSelectedPages) {
  Select(0, 2);
  EXPECT_EQ(editor.PageTimeText, "   6.000");
  editor.PageTimeText = "12";
  editor.PageTimeEditExit();
  EXPECT_EQ(Times(), (std::vector<int>{2000, 4000, 6000}));
  EXPECT_EQ(counting.Steps, 1);
  EXPECT_EQ(counting.Before, 1);
  EXPECT_EQ(counting.After, 1);
  EXPECT_EQ(editor.GridRows[2][1], "   6.000");
  EXPECT_EQ(editor.TotalText, "  12.000");
}

TEST_F(AnimEdit, UpAndDownStepTheSelectedTimes) {
  Select(0, 0);
  // With one page selected, the up key adds 100 ms to it.
  editor.PageTimeEditKeyDown(true, false, false);
  EXPECT_EQ(Times(), (std::vector<int>{1100, 2000, 3000}));
  Select(0, 2);
  // Here the selected total is 1100 + 2000 + 3000 = 6100 ms, and one step raises it to 6200.
  editor.PageTimeEditKeyDown(true, false, false);
  // All pages: one time for every page, kept as the default.
  EXPECT_EQ(Times(), (std::vector<int>{6200, 6200, 6200}));
  EXPECT_FALSE(part->PageTimes.has_value());
  EXPECT_EQ(part->DefaultPageTime, 6200);
  EXPECT_EQ(counting.Steps, 2);
}

// A new total scales the pages in proportion. For example, 9 s over 6000 ms multiplies each page
// by 1.5, and 5 s gives 833.33 and 1666.67, stored as 833 and 1666.
TEST_F(AnimEdit, TotalSpreadsOverThePages) {
  const struct {
    std::string total;
    std::vector<int> times;
  } cases[] = {
      {"9", {1500, 3000, 4500}},
      // Shares of -1000 rounded down: -167, -334, -500.
      {"5", {833, 1666, 2500}},
      {"0", {0, 0, 0}},
      {"-1", {-1000, -1000, -1000}},
  };
  for (const auto& c : cases) {
    part->PageTimes = std::vector<std::int32_t>{1000, 2000, 3000};
    // Each case first resets the times, then refreshes so that the total text shows the 6000 ms
    // being edited.
    editor.RefreshEditor(true);
    editor.TotalText = c.total;
    editor.TotalPageTimeEditExit();
    EXPECT_EQ(Times(), c.times) << c.total;
  }
  // After the last case every page stops, so the total and each grid row show the stop text.
  EXPECT_EQ(editor.TotalText, " -1:停止");
  EXPECT_EQ(editor.GridRows[0][1], " -1:停止");
  // Each total edit counts as one undo step.
  EXPECT_EQ(counting.Steps, 4);
}

TEST_F(AnimEdit, ScrollBarsSetTimes) {
  Select(1, 1);
  // The time scroll bar sets only the selected page, position 40 giving 1400 ms. The editor keeps
  // that position.
  editor.TimeScrollBarChange(TAnimControl::TimeScroll, 40);
  EXPECT_EQ(Times(), (std::vector<int>{1000, 1400, 3000}));
  EXPECT_EQ(editor.TimeScrollPosition, 40);
  editor.TimeScrollBarChange(TAnimControl::TimeScroll, kStopPosition);
  EXPECT_EQ(Times(), (std::vector<int>{1000, -1000, 3000}));
  // The whole total at 0: every page stops nowhere.
  editor.TimeScrollBarChange(TAnimControl::TotalScroll, 0);
  EXPECT_EQ(Times(), (std::vector<int>{0, 0, 0}));
}

// Each case sets an index and a typed text. A typed count outside the list (index -1) is clamped
// to 0..255, and text that is not a number gives 0. A count not among the standard entries adds a
// 17th item, and that item goes away once the count is a standard one again.
TEST_F(AnimEdit, LoopCountAndWaitTimes) {
  const struct {
    int index;
    std::string text;
    int count;
    std::size_t items;
  } cases[] = {{3, "", 3, 16}, {-1, "20", 20, 17}, {16, "300", 255, 17}, {-1, "abc", 0, 16}};
  for (const auto& c : cases) {
    editor.LoopCountIndex = c.index;
    editor.LoopCountText = c.text;
    editor.CBoxClick(TAnimControl::LoopCount);
    EXPECT_EQ(part->AnimCount, c.count) << c.text;
    EXPECT_EQ(editor.LoopCountItems.size(), c.items) << c.text;
  }
  // A stored count that is not a standard entry shows up as the added last item, index 16, and is
  // selected.
  part->AnimCount = 20;
  editor.RefreshEditor(true);
  EXPECT_EQ(editor.LoopCountItems.back(), "20回");
  EXPECT_EQ(editor.LoopCountIndex, 16);
  // The typed 75 s is clamped to 60000 ms and shown again at seven characters wide.
  editor.Time1Text = "75";
  editor.EditExit(TAnimControl::Time1);
  EXPECT_EQ(part->AnimMinWait, 60000);
  EXPECT_EQ(editor.Time1Text, " 60.000");
  // The four loop-count clicks and the wait edit make five undo steps.
  EXPECT_EQ(counting.Steps, 5);
}

TEST_F(AnimEdit, EffectEditsKeepEveryPageBackground) {
  part->PageEffects = std::vector<std::uint32_t>{0x01000000, 0x02020100, 0x03000000};
  editor.RefreshEditor(true);
  editor.EffectAtPageChecked = false;
  editor.EffectClassIndex = 3;
  // With the per-page box off, every page's word keeps its top byte, takes the new class in bits
  // 16 to 23, and has its lower bits cleared.
  editor.CBoxClick(TAnimControl::AnimEffect);
  EXPECT_EQ(*part->PageEffects, (std::vector<std::uint32_t>{0x01030000, 0x02030000, 0x03030000}));
  // One page alone: only the current page changes, marked as its own.
  Select(1, 1);
  editor.EffectAtPageChecked = true;
  editor.ParamIndex = 6;
  // With the box on, only page 1 changes. Variant 6 goes into bits 8 to 15, the top bit of the
  // word is set, and the box stays checked.
  editor.CBoxClick(TAnimControl::AnimParam);
  EXPECT_EQ(*part->PageEffects, (std::vector<std::uint32_t>{0x01030000, 0x82030600, 0x03030000}));
  EXPECT_TRUE(editor.EffectAtPageChecked);
  // A random class lists "なし" and starts from variant 0.
  editor.EffectClassIndex = 5;
  // Choosing class 5 resets the variant to 0 on the page being edited.
  editor.CBoxClick(TAnimControl::AnimEffect);
  EXPECT_EQ(part->PageEffects->at(1), 0x82050000u);
  EXPECT_EQ(editor.ParamItems, std::vector<std::string>{"なし"});
}

// The part has no per-page list yet. Editing the current page (page 0) creates the list with every
// entry equal to DefaultPageEffect and marks only page 0 as its own.
TEST_F(AnimEdit, FirstPerPageEffectLeavesTheOtherPagesWithout) {
  part->PageEffects.reset();
  part->DefaultPageEffect = 0x02000000;
  editor.EffectAtPageChecked = true;
  editor.EffectClassIndex = 2;
  editor.CBoxClick(TAnimControl::AnimEffect);
  EXPECT_EQ(*part->PageEffects, (std::vector<std::uint32_t>{0x82020000, 0x02000000, 0x02000000}));
}

TEST_F(AnimEdit, RefreshAndPreviewNeverWrite) {
  // A variant its class lacks and a mode out of range are shown, not mended.
  part->PageEffects = std::vector<std::uint32_t>{0x01021E04, 0x01021E04, 0x01021E04};
  part->AnimMode = 9;
  part->ChangeFlags = 0;
  // Twelve ticks alternate full and partial refreshes, each followed by a preview tick. None of
  // them may change the part, its change flags or the hub counters.
  for (int tick = 0; tick < 12; ++tick) {
    editor.RefreshEditor(tick % 2 == 0);
    editor.AnimTimerTimer();
  }
  EXPECT_EQ(part->PageEffects->at(0), 0x01021E04u);
  EXPECT_EQ(part->AnimMode, 9);
  EXPECT_EQ(part->ChangeFlags, 0);
  EXPECT_EQ(counting.Before + counting.After + counting.Steps, 0);
  // The controls fall back to their first entry, while the part keeps its out-of-range values.
  EXPECT_EQ(editor.ModeChecked, 0);
  EXPECT_EQ(editor.ParamIndex, 0);
  ASSERT_NE(editor.Preview, nullptr);
}

TEST_F(AnimEdit, PartThatLeftTheBoardIsDropped) {
  // A part whose parent chain does not reach the shown board is refused as a target.
  TObj elsewhere(nullptr, "other", kKindControl, 0);
  TObj* loose = new TObj(&elsewhere, "loose", kKindControl, 0);
  editor.SetTargetPart(loose);
  EXPECT_EQ(editor.Target(), nullptr);
  editor.SetTargetPart(part);
  ASSERT_EQ(editor.Target(), part);
  // After the target is deleted, the next timer tick or click drops it, and the caption then shows
  // no part name.
  delete part;
  editor.AnimTimerTimer();
  editor.CBoxClick(TAnimControl::AutoAnim);
  EXPECT_EQ(editor.Target(), nullptr);
  EXPECT_EQ(editor.Caption, "ｱﾆﾒｰｼｮﾝ設定 -");
}

TEST_F(AnimEdit, JumpListReachesTheStoredPage) {
  board->SetPageName(0, "top");
  part->JumpPage = 2;
  // The list starts at -7, so index 7 is page 0 and index 4 is -3. The stored page 2 is listed
  // last, in parentheses.
  const std::vector<std::string> items = editor.JumpPageItems();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0], "-7:ｸﾘｯｸで移動しない");
  EXPECT_EQ(items[7], "0:top");
  EXPECT_EQ(items[9], "(2):");
  editor.JumpPageIndex = 4;
  editor.CBoxClick(TAnimControl::JumpPage);
  EXPECT_EQ(part->JumpPage, -3);
}

TEST_F(AnimEdit, DeletingEveryPageKeepsOne) {
  // Bit 0x01 is set here so that the test can check it is cleared once only one page is left.
  part->MouseModes = 0x21;
  Select(0, 2);
  editor.DeleteSelectedPages();
  EXPECT_EQ(part->PageCount(), 1);
  EXPECT_EQ(part->CurPage, 0);
  // Clicking to the next page needs a second page.
  EXPECT_EQ(part->MouseModes, 0x20);
  // With a single page left, the delete button is disabled.
  EXPECT_FALSE(editor.DeletePageEnabled);
}

TEST_F(AnimEdit, DeletingShowsItsProgressAndClosesIt) {
  // The deletion takes long enough for its progress window to come up.
  TFakeClock clock;
  // At the next pump the fake clock jumps 1500 ms, enough for the progress window to be shown
  // during the deletion.
  desktop.OnNextPump([&clock] { clock.Advance(1500); });
  Select(0, 1);
  editor.DeleteSelectedPages();
  ASSERT_EQ(part->PageCount(), 1);
  const auto& changes = desktop.progressChanges();
  const bool shown = std::any_of(changes.begin(), changes.end(), [](const TProgressSnapshot& p) {
    return p.visible && p.caption == "ﾍﾟｰｼﾞ削除中" && !p.cancelVisible;
  });
  EXPECT_TRUE(shown);
  ASSERT_FALSE(changes.empty());
  // The last progress change hides the window again.
  EXPECT_FALSE(changes.back().visible);
}

TEST_F(AnimEdit, ThePreviewShowsThePageNumbersOnRedAndBlue) {
  // Class 2 (a wipe) halfway: the left half turned to the second page.
  part->PageEffects = std::vector<std::uint32_t>{0x00020100, 0x00020100, 0x00020100};
  editor.PreviewPhase = 0.5;
  editor.AnimTimerTimer();
  ASSERT_NE(editor.Preview, nullptr);
  const TImg& shown = *editor.Preview;
  ASSERT_EQ(shown.Width, 80);
  // White ink of a glyph in each half, over the half's own colour.
  const auto count = [&shown](int from, int to, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < shown.Height; ++y)
      for (int x = from; x < to; ++x) n += (shown.Pixels[static_cast<std::size_t>(y) * 80 + x] | 0xFF000000) == colour;
    return n;
  };
  EXPECT_GT(count(0, 40, 0xFFFFFFFF), 40);
  EXPECT_GT(count(40, 80, 0xFFFFFFFF), 40);
  // The top-left pixel is expected to be blue and the bottom-right one red.
  EXPECT_EQ(shown.Pixels[0] | 0xFF000000, 0xFF0000FFu);
  EXPECT_EQ(shown.Pixels[79 * 80 + 79] | 0xFF000000, 0xFFFF0000u);
}

// The board's pages carry their drawings by page id through moves and
// deletes made in the editor.
class AnimEditBoard : public EngineTest {
 protected:
  // Every page except page 3 gets a drawing stream whose first byte is its page id (cut to 8 bits)
  // and whose second byte is 7. A stream therefore shows which page it belongs to wherever that
  // page moves.
  AnimEditBoard() {
    board = Attached(40, 30, 5);
    main.ShownBoard = board;
    board->EnsurePageIds();
    for (int i = 0; i < 5; ++i)
      if (i != 3) PutStream(board, DrawDataStreamName(i), TBytes{std::uint8_t(board->GetPageId(i)), 7});
    editor.SetTargetPart(board);
  }
  // Each page's drawing stream, by page id ("-" for none).
  void ExpectDrawingsFollowIds(const std::string& step) {
    // Saving and freeing the caches writes any drawing data still held in memory, so the streams
    // that are read reflect the moves.
    dm.SaveAndFreeDrawDataCaches();
    for (int i = 0; i < board->PageCount(); ++i) {
      const int id = board->GetPageId(i);
      const TBytes bytes = Stream(board, DrawDataStreamName(i));
      // Page 3 never had a drawing, so wherever it ends up its stream must be empty or start with
      // 0.
      if (id == missingId)
        EXPECT_TRUE(bytes.empty() || bytes[0] == 0) << step << " page " << i;
      else
        EXPECT_EQ(bytes, (TBytes{std::uint8_t(id), 7})) << step << " page " << i;
    }
  }
  TObj* board = nullptr;
  int missingId = -1;
  TCountingHub counting;
  TAnimEditF editor;
};

TEST_F(AnimEditBoard, MovesAndDeletesKeepEachPageDrawing) {
  missingId = board->GetPageId(3);
  std::vector<int> before;
  for (int i = 0; i < 5; ++i) before.push_back(board->GetPageId(i));
  editor.PageTimeGridClick(2, 3);
  // The selection moves up one row, to 1..2, which is why SelectionFirst is checked as 1.
  editor.MoveBtnClick(true);  // page 1 goes after 2 and 3
  EXPECT_EQ(board->GetPageId(3), before[1]);
  EXPECT_EQ(editor.SelectionFirst, 1);
  ExpectDrawingsFollowIds("forward");
  editor.PageTimeGridClick(0, 1);
  // The order before this move is ids 0, 2, 3, 1, 4. Moving rows 0..1 back puts id 3 first, giving
  // 3, 0, 2, 1, 4.
  editor.MoveBtnClick(false);  // page 2 goes before 0 and 1
  EXPECT_EQ(board->GetPageId(0), before[3]);
  EXPECT_EQ(board->GetPageId(3), before[1]);
  ExpectDrawingsFollowIds("back");
  editor.PageTimeGridClick(1, 2);
  // This removes ids 0 and 2, leaving three pages whose drawings must still match their ids.
  editor.DeleteSelectedPages();
  EXPECT_EQ(board->PageCount(), 3);
  ExpectDrawingsFollowIds("deleted");
}

}  // namespace
