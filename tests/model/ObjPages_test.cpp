/*
 * Tests the page bookkeeping of TObj: ids parsed from "id\tname" entry texts, allocation of new
 * ids, the id lookup cache, renaming, inserting, moving, swapping and deleting pages with their
 * per-page times and effects, jump-page renumbering, and the reports these changes send. Helpers
 * build a part straight from entry texts, and a five-page fixture puts one child alone on each
 * page. The recording doubles catch reports simply by being alive in a test's scope, so each test
 * declares the one it reads.
 */
#include <gtest/gtest.h>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

namespace {

// Clears the default entries so the listed texts are the only pages; no ids are built here, and
// the tests show the part builds them from these texts on first use.
std::unique_ptr<TObj> PartWithEntries(std::initializer_list<const char*> entries) {
  auto part = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  part->Pages.clear();
  for (const char* e : entries) part->Pages.push_back(TPageEntry{e, nullptr});
  return part;
}

// Copies out the texts so a test can compare them after RebuildPageIds has rewritten their id
// prefixes.
std::vector<std::string> EntryTexts(const TObj& part) {
  std::vector<std::string> texts;
  for (const auto& e : part.Pages) texts.push_back(e.Text);
  return texts;
}

// Records the page-order reports as "before|after first second".
class TPageOrderHub : public TRecordingHub {
 public:
  // The two numbers are page ids, not indexes: moving index 0 to 2 of pages 10, 20, 30 reports "10
  // 30".
  void BeforePageOrderChange(TObj*, int a, int b, TObj*) override {
    Orders.push_back("before " + std::to_string(a) + " " + std::to_string(b));
  }
  void AfterPageOrderChange(TObj*, int a, int b, TObj*) override {
    Orders.push_back("after " + std::to_string(a) + " " + std::to_string(b));
  }
  std::vector<std::string> Orders;
};

}  // namespace

// The first 7 keeps its id, and the repeated 7 takes the lowest free number, 0. "x" has no prefix,
// so it takes the next free number, 1, and becomes "1\tx". GetPageName returns only the part after
// the tab.
TEST(ObjPageIds, DuplicateAndMissingIdsGetFreeNumbersAndKeepOnlyTheName) {
  auto part = PartWithEntries({"7\tA", "7\tB", "x"});
  part->RebuildPageIds();
  EXPECT_EQ(*part->PageIds, (std::vector<std::int32_t>{7, 0, 1}));
  EXPECT_EQ(EntryTexts(*part), (std::vector<std::string>{"7\tA", "0\tB", "1\tx"}));
  EXPECT_EQ(part->GetPageName(1), "B");
}

TEST(ObjPageIds, EntryRules) {
  struct TCase {
    std::vector<const char*> entries;
    std::vector<std::int32_t> ids;
    std::vector<std::string> texts;
  };
  // A leading minus still gives id 12 but leaves the text as it was. Any entry without a usable id
  // is renumbered with the lowest id that no other entry holds.
  const TCase cases[] = {
      {{"-12\tA"}, {12}, {"-12\tA"}},
      {{"\tA", "3\tB"}, {0, 3}, {"0\tA", "3\tB"}},                  // a tab first: no id
      {{"1048575\tA", "5\tB"}, {0, 5}, {"0\tA", "5\tB"}},           // 0xFFFFF is no id
      {{"ab\tA", "0\tB"}, {1, 0}, {"1\tA", "0\tB"}},                // a prefix that is no number
      {{"99999999999999999999\tA"}, {0}, {"0\tA"}},                  // too long for any id
      {{"  name  ", "0\tx"}, {1, 0}, {"1\tname", "0\tx"}},          // the old text trimmed
  };
  for (const TCase& c : cases) {
    auto part = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    part->Pages.clear();
    for (const char* e : c.entries) part->Pages.push_back(TPageEntry{e, nullptr});
    part->RebuildPageIds();
    EXPECT_EQ(*part->PageIds, c.ids) << c.entries[0];
    EXPECT_EQ(EntryTexts(*part), c.texts) << c.entries[0];
  }
}

// A sound part makes its two entries, "0\t" and "1\tPLAY", only when an id is first asked for. An
// index past the end, or a lookup of kNoPage, gives kNoPage.
TEST(ObjPageIds, FreshSoundPartGetsIdsOnFirstUse) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* sound = new TObj(&root, "s", kKindSound, 0);
  EXPECT_EQ(sound->GetPageId(1), 1);
  EXPECT_EQ(EntryTexts(*sound), (std::vector<std::string>{"0\t", "1\tPLAY"}));
  EXPECT_EQ(sound->GetPageId(2), kNoPage);
  EXPECT_EQ(sound->FindPageById(1), 1);
  EXPECT_EQ(sound->FindPageById(kNoPage), kNoPage);
  EXPECT_EQ(sound->FindPageById(7), kNoPage);
}

// With participant number 3, new ids are drawn from 3000..3999; ids outside that range, such as 1,
// 2 and 3, do not count as taken.
TEST(ObjPageIds, NewIdsComeFromTheParticipantsThousand) {
  TRecordingShareHost net;
  net.Number = 3;
  auto part = PartWithEntries({"3005\ta", "3006\tb", "1\tc", "2\td", "3\te"});
  EXPECT_EQ(part->NewPageId(), 3007);  // 3005 and 3006 are taken
  part->PageIds = std::vector<std::int32_t>();
  for (int i = 0; i < 1000; ++i)
    if (i != 4) part->PageIds->push_back(3000 + i);
  part->Pages.resize(part->PageIds->size());
  // 999 pages: the tries begin at 3999 and wrap to 3000; only 3004 is free.
  EXPECT_EQ(part->NewPageId(), 3004);
  part->PageIds->push_back(3004);
  EXPECT_EQ(part->NewPageId(), kNoPage);
}

// The cache holds {id, index}. After the move, index 2 no longer holds id 30, so the lookup has to
// search again; the pages are then 30, 10, 20.
TEST(ObjPageIds, FindUsesTheCacheOnlyWhileItHolds) {
  auto part = PartWithEntries({"10\ta", "20\tb", "30\tc"});
  EXPECT_EQ(part->FindPageById(30), 2);
  EXPECT_EQ(part->PageIdCache, (std::array<std::int32_t, 2>{30, 2}));
  part->MovePage(2, 0, nullptr);
  EXPECT_EQ(part->FindPageById(30), 0);
  EXPECT_EQ(part->FindPageById(20), 2);
}

// An entry with an id keeps its "12\t" prefix, and one without stays a bare name. Each real rename
// runs the PageName handler once, and index 2 runs nothing, so there are two runs.
TEST(ObjPages, SetPageNameKeepsTheIdAndFiresPageNameEvent) {
  TRecordingExec exec;
  auto part = PartWithEntries({"12\tOld", "Old"});
  part->EventTable.push_back({CodeNumber(TChangeCode::PageName), part.get(), 0});
  part->SetPageName(0, "Q");
  part->SetPageName(1, "Q");
  part->SetPageName(2, "Q");  // past the last page: nothing
  EXPECT_EQ(EntryTexts(*part), (std::vector<std::string>{"12\tQ", "Q"}));
  EXPECT_EQ(exec.Runs, (std::vector<std::string>{"r:15", "r:15"}));
}

// Pages that move take their new numbers and the pages between them shift by one, while 0 and
// negative values are left alone. On an insert at 0, 5 becomes 6; on a delete of 2, 3 becomes 2.
TEST(ObjPages, RenumberJumpPagesAsPagesMove) {
  struct TCase {
    int oldPage, newPage;
    std::vector<int> before, after;
  };
  const TCase cases[] = {
      {1, 3, {1, 2, 3, 0, -2}, {3, 1, 2, 0, -2}},  // move forward
      {3, 1, {3, 1, 2, 0, -2}, {1, 2, 3, 0, -2}},  // move backward
      {-1, 0, {0, 5, -1}, {1, 6, -1}},             // insert at 0
      {-1, 2, {1, 2, 3}, {1, 3, 4}},               // insert inside
      {2, -1, {1, 2, 3, -6}, {1, 2, 2, -6}},       // delete: the deleted page's number stays
  };
  for (const TCase& c : cases) {
    TObj root(nullptr, "r", kKindControl, 0);
    std::vector<TObj*> children;
    for (int j : c.before) {
      children.push_back(new TObj(&root, "c", kKindControl, 0));
      children.back()->JumpPage = static_cast<std::int16_t>(j);
    }
    root.RenumberJumpPages(c.oldPage, c.newPage);
    for (std::size_t i = 0; i < children.size(); ++i)
      EXPECT_EQ(children[i]->JumpPage, c.after[i]) << c.oldPage << "->" << c.newPage << " #" << i;
  }
}

// The inserted page takes id 3, the lowest free id, along with time 1000 and effect 0x40000.
// Existing times and effects shift with their pages, so the effect set on page 2 ends up at index
// 3.
TEST(ObjPages, InsertMoveAndSwapKeepPerPageValuesTogether) {
  TRecordingExec exec;
  auto part = PartWithEntries({"0\ta", "1\tb", "2\tc"});
  part->EventTable.push_back({CodeNumber(TChangeCode::PageCount), part.get(), 0});
  part->SetPageTime(1, 500);
  part->SetPageEffect(2, 0x2040000);
  part->InsertPage(0, "n", -1);
  EXPECT_EQ(EntryTexts(*part), (std::vector<std::string>{"3\tn", "0\ta", "1\tb", "2\tc"}));
  EXPECT_EQ(*part->PageIds, (std::vector<std::int32_t>{3, 0, 1, 2}));
  EXPECT_EQ(*part->PageTimes, (std::vector<std::int32_t>{1000, 1000, 500, 1000}));
  EXPECT_EQ((*part->PageEffects)[3], 0x2040000u);
  // With 4 pages, index 5 is past the end, so nothing is inserted.
  part->InsertPage(5, "x", -1);  // past the end: nothing
  EXPECT_EQ(part->PageCount(), 4);

  part->MovePage(2, 0, nullptr);
  EXPECT_EQ(part->GetPageName(0), "b");
  EXPECT_EQ((*part->PageTimes)[0], 500);
  EXPECT_EQ(part->GetPageId(0), 1);
  part->SwapPages(0, 3, nullptr);
  EXPECT_EQ(EntryTexts(*part), (std::vector<std::string>{"2\tc", "3\tn", "0\ta", "1\tb"}));
  EXPECT_EQ(*part->PageIds, (std::vector<std::int32_t>{2, 3, 0, 1}));
  EXPECT_EQ(*part->PageEffects, (std::vector<std::uint32_t>{0x2040000, 0x40000, 0x40000, 0x40000}));
  EXPECT_EQ(exec.Runs.size(), 4u);  // insert, move, and the two moves of the swap
}

// The second move targets index 3 of 3 pages, so it is refused and sends no report.
TEST(ObjPages, MoveReportsBothIdsAroundTheMove) {
  TPageOrderHub hub;
  auto part = PartWithEntries({"10\ta", "20\tb", "30\tc"});
  part->MovePage(0, 2, nullptr);
  EXPECT_EQ(hub.Orders, (std::vector<std::string>{"before 10 30", "after 10 30"}));
  part->MovePage(0, 3, nullptr);  // out of range: nothing
  EXPECT_EQ(hub.Orders.size(), 2u);
}

namespace {

// A part with five pages, a child alone on each page with x = 10 x page.
struct TFivePages {
  // Four AddPage calls give five pages. Child i is made on page i, and its state there gets x = 10
  // * i. TObjRef handles let the tests check whether a child was deleted.
  TFivePages() {
    for (int i = 1; i < 5; ++i) AddPage(parent);
    for (int i = 0; i < 5; ++i) {
      TObj* child = new TObj(parent, "c", kKindControl, i);
      child->GetPageState(i)->X = 10.0 * i;
      children.push_back(child->Ref());
    }
    parent->RebuildPageIds();
  }
  void Show(int page) {
    parent->SetPagePosition(page);
    ASSERT_EQ(parent->CurPage, page);
  }
  // root must be declared before parent because parent's initializer uses root.get(). root owns
  // the whole tree.
  std::unique_ptr<TObj> root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
  TObj* parent = new TObj(root.get(), "p", kKindControl, 0);
  std::vector<TObjRef> children;
};

}  // namespace

TEST(ObjPages, DeletingAPageChoosesTheNewShownPage) {
  struct TCase {
    int shown, deleted, shownAfter;
    double xAfter;  // x of the child shown afterwards
  };
  // Deleting a page below the shown one shifts the shown index down. Deleting the shown page shows
  // the page before it, except at page 0, where the following page becomes the new page 0.
  const TCase cases[] = {
      {3, 2, 2, 30},  // the old page 3 is now page 2
      {3, 3, 2, 20},
      {3, 4, 3, 30},
      {0, 0, 0, 10},  // the old page 1 is applied as the new page 0
  };
  for (const TCase& c : cases) {
    TFivePages t;
    t.Show(c.shown);
    t.parent->DeletePage(c.deleted, nullptr);
    EXPECT_EQ(t.parent->PageCount(), 4);
    EXPECT_EQ(t.parent->CurPage, c.shownAfter) << c.shown << "/" << c.deleted;
    EXPECT_EQ(t.parent->PagePos, c.shownAfter);
    EXPECT_FALSE(t.children[c.deleted]) << "the part alone on the deleted page is deleted";
    const TStateList* shown = t.parent->StatesOf(t.parent->CurPage);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->front()->Child->X, c.xAfter) << c.shown << "/" << c.deleted;
    EXPECT_EQ(t.parent->PageIds->size(), 4u);
  }
}

// The deleted page's child is also placed on page 3 at x 99, so it survives. Its state moves to
// index 2, and the report pairs the deleted page's id with 1048575.
TEST(ObjPages, DeletingAPageRemovesOnlyThatStateOfPartsOnOtherPages) {
  TPageOrderHub hub;
  TFivePages t;
  TObj* both = t.children[1].Get();
  PlaceOn(both, 3, 99);
  const int id1 = t.parent->GetPageId(1);
  t.parent->DeletePage(1, nullptr);
  ASSERT_TRUE(t.children[1]);
  EXPECT_FALSE(both->IsOnOtherPage(-1));
  EXPECT_EQ(both->GetPageState(2)->X, 99);  // old page 3
  EXPECT_EQ(hub.Orders, (std::vector<std::string>{"before " + std::to_string(id1) + " 1048575",
                                                  "after " + std::to_string(id1) + " 1048575"}));
}

// Deleting the only page leaves one blank page that keeps the old id. The name is empty, the time
// returns to 1000, and the part alone on the page is deleted.
TEST(ObjPages, DeletingTheOnlyPageEmptiesIt) {
  TPageOrderHub hub;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* image = new TObj(&root, "i", kKindImage, 0);
  new TObj(image, "c", kKindControl, 0);
  image->SetPageName(0, "name");
  image->SetPageTime(0, 300);
  const int id = image->GetPageId(0);
  image->DeletePage(0, nullptr);
  EXPECT_EQ(image->PageCount(), 1);
  EXPECT_TRUE(image->Children.empty());
  EXPECT_EQ(image->GetPageName(0), "");
  EXPECT_EQ(image->GetPageTime(0), 1000);
  EXPECT_EQ(image->GetPageId(0), id);
  EXPECT_EQ(hub.Orders.back(), "after " + std::to_string(id) + " 1048575");
}

// The PageCount handler deletes the part itself. DeletePage must return without touching it again,
// and the parent's ref going null shows it is gone.
TEST(ObjPages, DeletingAPageSurvivesAHandlerThatDeletesThePart) {
  TRecordingExec exec;
  TFivePages t;
  t.parent->EventTable.push_back({CodeNumber(TChangeCode::PageCount), t.parent, 0});
  TObjRef parent = t.parent;
  exec.Action = [](TObj* part, int code) {
    if (code == CodeNumber(TChangeCode::PageCount)) delete part;
  };
  t.parent->DeletePage(2, nullptr);
  EXPECT_FALSE(parent);
  EXPECT_TRUE(t.root->Children.empty());
}

// A one-page part stores its effect in DefaultPageEffect and makes no per-page list. The hub
// records the change with the old value 0x40000.
TEST(ObjPages, PageEffectWords) {
  TRecordingHub hub;
  auto one = PartWithEntries({"0\ta"});
  one->ChangePageEffect(0x50300, nullptr, -1);
  EXPECT_EQ(one->DefaultPageEffect, 0x50300u);
  EXPECT_FALSE(one->PageEffects);
  EXPECT_EQ(hub.Changes, (std::vector<std::string>{"r:97"}));
  EXPECT_EQ(std::get<std::int32_t>(hub.LastOld), 0x40000);

  auto three = PartWithEntries({"0\ta", "1\tb", "2\tc"});
  three->CurPage = 1;
  // The background goes into the top byte of the current page's word, so 0x40000 becomes
  // 0x3040000.
  three->SetPageBackground(3, nullptr);
  EXPECT_EQ(*three->PageEffects, (std::vector<std::uint32_t>{0x40000, 0x3040000, 0x40000}));
  EXPECT_EQ(three->GetPageBackgroundRaw(1), 3);
  three->SetPageEffect(0, 0x123);
  EXPECT_EQ(three->GetPageEffectAt(0), 0x123u);
  one->SetPageEffect(0, 7);
  EXPECT_EQ(one->DefaultPageEffect, 7u);
  EXPECT_FALSE(one->PageEffects);
}

// Setting the same value again sends no report, and 70000 does not fit the 16-bit JumpPage, so
// only the first call reports.
TEST(ObjPages, JumpPageSetterReportsAndRefusesWhatDoesNotFit) {
  TRecordingHub hub;
  TObj root(nullptr, "r", kKindControl, 0);
  root.SetJumpPage(4, nullptr);
  root.SetJumpPage(4, nullptr);
  root.SetJumpPage(70000, nullptr);
  EXPECT_EQ(root.JumpPage, 4);
  EXPECT_EQ(hub.Changes, (std::vector<std::string>{"r:98"}));
}
