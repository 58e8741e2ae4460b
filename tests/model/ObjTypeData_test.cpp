/*
 * Tests how a part's contents are cleared and how a board part is merged into another tree one
 * page at a time. The merge fixture builds a two-page "takes" tree and a "board" holding one
 * positioned part. Its helpers find copies by name prefix and read the record a parent keeps for a
 * child on a given page. The merge tests check when the part's linked copy is reused, when a page
 * record is added or updated, and when a new copy is made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "storage/FileM.h"

// After ClearContents the root has no children, pages, script, code, events or page times, and its
// kind name reads empty, yet the engine double still points at it as root.
TEST(ObjTypeData, ClearContentsEmptiesTheRoot) {
  TRecordingRunEngine engine;
  TRecordingCompiler compiler;
  TKindWithTypeData texts(kKindText);
  TObj root(nullptr, "r", kKindText, 0);
  new TObj(&root, "a", kKindImage, 0);
  root.Source = "x = 1";
  root.Code = {1};
  root.EventTable.push_back({2, &root, 0});
  root.PageTimes = std::vector<std::int32_t>{5};
  root.ClearContents();
  EXPECT_TRUE(root.Children.empty());
  EXPECT_EQ(root.PageCount(), 0);
  EXPECT_TRUE(root.Source.empty());
  EXPECT_TRUE(root.Code.empty());
  EXPECT_TRUE(root.EventTable.empty());
  EXPECT_FALSE(root.PageTimes);
  EXPECT_EQ(root.GetKindName(), "");
  EXPECT_EQ(engine.Root, &root);

  // A root without pages stays usable.
  root.SetPagePosition(3);
  // With no pages left, asking for position 3 leaves PagePos at 0, and the next page reads 0.
  EXPECT_EQ(root.PagePos, 0);
  EXPECT_EQ(root.GetNextPage(), 0);
  // A child asked for the shown page (-1) finds no page on the emptied root, so the constructor
  // throws.
  EXPECT_THROW(new TObj(&root, "b", kKindText, -1), std::out_of_range);
}

// Here a and b link to each other, so the root's single call must reach both the child and the
// grandchild.
TEST(ObjTypeData, CopyLinksAreClearedThroughTheTree) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(a, "b", kKindText, 0);
  a->CopyLink = b;
  b->CopyLink = a;
  root.ClearCopyLinks();
  EXPECT_FALSE(a->CopyLink);
  EXPECT_FALSE(b->CopyLink);
}

namespace {

// Type data that shows a camera.
class TCameraData : public TTypeData {
 public:
  bool IsCameraDevice() const override { return true; }
};

// A board part and the board of the takes it is merged into, page by page.
class MergeIntoPage : public ::testing::Test {
 protected:
  // InsertPage gives the takes their second page. The part starts at X 10 and alpha 200, so later
  // merges show which values each page record took.
  MergeIntoPage() {
    takes.InsertPage(1, "", -1);
    part = new TObj(&board, "Box", kKindControl, 0);
    part->SetX(10);
    part->SetAlpha(200);
  }
  // Matches by prefix, so copies whose names gained a suffix to stay unique are counted too.
  std::vector<TObj*> CopiesOf(const std::string& name) const {
    std::vector<TObj*> found;
    for (TObj* child : takes.Children)
      if (child->Name.rfind(name, 0) == 0) found.push_back(child);
    return found;
  }
  // Returns null when the page has no state list and also when the list has no record for that
  // child.
  static const TObjPageState* StateOn(TObj* parent, int page, const TObj* child) {
    const TStateList* states = parent->StatesOf(page);
    if (!states) return nullptr;
    for (const auto& state : *states)
      if (state->Child == child) return state.get();
    return nullptr;
  }

  TFileM fileM_{64};
  TRecordingCompiler compiler_;
  TRecordingHub hub_;
  TObj board{nullptr, "board", kKindControl, 0};
  TObj takes{nullptr, "takes", kKindControl, 0};  // two pages
  TObj* part = nullptr;
};

}  // namespace

TEST_F(MergeIntoPage, ALaterMergeReusesTheLinkedCopyOnTheNewPage) {
  part->MergeIntoPage(&takes);
  ASSERT_EQ(CopiesOf("Box").size(), 1u);
  TObj* copy = CopiesOf("Box")[0];
  EXPECT_EQ(part->CopyLink.Get(), copy);
  EXPECT_EQ(copy->CopyLink.Get(), part);
  ASSERT_NE(StateOn(&takes, 0, copy), nullptr);
  EXPECT_EQ(StateOn(&takes, 0, copy)->X, 10);

  // The part moves and the takes turn to their second page.
  part->SetX(25);
  part->SetAlpha(120);
  takes.SetPagePosition(1);
  // On page 1 the same copy is reused. A new page-1 record takes X 25 and alpha 120, the copy's
  // own fields follow them, and the page-0 record stays at 10.
  part->MergeIntoPage(&takes);
  EXPECT_EQ(CopiesOf("Box"), std::vector<TObj*>{copy});
  const TObjPageState* second = StateOn(&takes, 1, copy);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->X, 25);
  EXPECT_EQ(second->Alpha, 120);
  EXPECT_EQ(copy->X, 25);
  EXPECT_EQ(copy->Alpha, 120);
  EXPECT_EQ(StateOn(&takes, 0, copy)->X, 10);  // the first take keeps its place

  // Merged again on the same page, the record is not doubled.
  part->MergeIntoPage(&takes);
  // A repeated merge on page 1 updates the existing record, so the list keeps one entry.
  EXPECT_EQ(takes.StatesOf(1)->size(), 1u);
}

// Record parts are never copied or linked. A copy whose back link no longer names the part is not
// reused, so a second Box appears. A part whose type data is a camera gets a new copy on each
// merge.
TEST_F(MergeIntoPage, RecordPartsStayOutAndCamerasAndBrokenLinksAreCopiedAfresh) {
  TObj* record = new TObj(&board, "Rec", kKindRecord, 0);
  record->MergeIntoPage(&takes);
  EXPECT_TRUE(CopiesOf("Rec").empty());
  EXPECT_FALSE(record->CopyLink);

  // The copy no longer answers to the part: a new copy.
  part->MergeIntoPage(&takes);
  part->CopyLink.Get()->CopyLink = TObjRef();
  part->MergeIntoPage(&takes);
  EXPECT_EQ(CopiesOf("Box").size(), 2u);

  // RegisterTypeDataFactory returns the factory it replaced, and the last line puts it back for
  // later tests.
  const TTypeDataFactory previous =
      RegisterTypeDataFactory(kKindExe, [](TObj*) -> std::unique_ptr<TTypeData> { return std::make_unique<TCameraData>(); });
  TObj* camera = new TObj(&board, "Cam", kKindExe, 0);
  camera->MergeIntoPage(&takes);
  camera->MergeIntoPage(&takes);
  EXPECT_EQ(CopiesOf("Cam").size(), 2u);
  RegisterTypeDataFactory(kKindExe, previous);
}
