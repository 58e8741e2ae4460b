/*
 * Tests the part tree: paths and lookup, defaults set per kind, placement of a new child on a
 * page, sorted children with unique names, and cleanup of page records and references when a part
 * is destroyed. Other tests cover how change flags rise to ancestors, how alpha is derived while
 * editing and while running, the number at the end of a name, and reading a variable as text.
 * Run-state tests set TestRunState().InProgress and reset it before they return, because later
 * tests depend on it.
 */
#include "model/Obj.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/ModelDoubles.h"
#include "model/EquationData.h"
#include "model/ValData.h"
#include "support/TestRunState.h"

namespace {

std::vector<std::string> NamesOf(const TObj& parent) {
  std::vector<std::string> names;
  for (const TObj* child : parent.Children) names.push_back(child->Name);
  return names;
}

}  // namespace

// GetPath includes the root's name, while the "below root" and "from" forms leave it out and the
// folder forms add a trailing slash. The root's own relative paths are therefore all empty.
TEST(ObjTree, PathsAndLookup) {
  TObj r(nullptr, "r", kKindControl, 0);
  TObj* b = new TObj(&r, "b", kKindControl, 0);
  TObj* c = new TObj(b, "c", kKindText, 0);

  EXPECT_EQ(c->GetPath(), "r/b/c");
  EXPECT_EQ(c->GetPathBelowRoot(), "b/c");
  EXPECT_EQ(c->GetFolderPath(), "b/c/");
  EXPECT_EQ(c->GetPathFrom(b), "c");
  EXPECT_EQ(c->GetFolderPathFrom(b), "c/");
  for (const std::string& path : {r.GetPathBelowRoot(), r.GetFolderPath(), r.GetPathFrom(&r)}) EXPECT_EQ(path, "");
  EXPECT_EQ(r.GetPath(), "r");

  // A leading "/" or the root's name as the first segment both anchor at the root, but "rb/c"
  // fails because the root's name must form a whole segment.
  EXPECT_EQ(r.FindByPath("/b/c"), c);
  EXPECT_EQ(r.FindByPath("r/b/c"), c);
  EXPECT_EQ(r.FindByPath("r"), &r);
  EXPECT_EQ(r.FindByPath("rb/c"), nullptr);
  EXPECT_EQ(r.FindByPath("/b/x"), nullptr);
  EXPECT_EQ(r.FindChild("b/c"), c);
  // FindChild resolves a path starting from this part's children, so a grandchild's bare name is
  // not found.
  EXPECT_EQ(r.FindChild("c"), nullptr);
  EXPECT_EQ(r.FindDescendant(""), &r);
  EXPECT_EQ(r.FindDescendant("b/c"), c);
  // The search stops at an "@" segment and returns the deepest part matched before it: the root
  // for "@x", and b for "b/@x".
  EXPECT_EQ(r.FindDescendantOrSelf("@x"), &r);
  EXPECT_EQ(r.FindDescendantOrSelf("b/@x"), b);

  EXPECT_TRUE(r.Contains(c));
  EXPECT_FALSE(b->Contains(&r));
  EXPECT_FALSE(r.Contains(nullptr));
  EXPECT_TRUE(b->IsAncestorOf(c));
  EXPECT_TRUE(r.HasKind(kKindText));
  EXPECT_FALSE(b->HasKind(kKindImage));
  EXPECT_EQ(c->Root, &r);
}

TEST(ObjTree, ConstructionByKind) {
  // A root given an empty name is named "_0" and starts with one page, every change flag set, and
  // itself as Root.
  TObj root(nullptr, "", kKindControl, 0);
  EXPECT_EQ(root.Name, "_0");
  EXPECT_EQ(root.PageCount(), 1);
  EXPECT_EQ(root.Root, &root);
  EXPECT_EQ(root.Parent, nullptr);
  EXPECT_EQ(root.ChangeFlags, kChangedAll);

  struct Case {
    int kind;
    int size, pages, time0, time1, mouse;
  } cases[] = {
      {kKindSound, 64, 2, -1, 200, 0},
      {kKindMidi, 64, 2, -1, 200, 0},
      {kKindRecord, 64, 2, -1, 20, 3},
      {kKindText, 32, 1, 1000, 0, 0},
  };
  // Each kind sets its own size, page count, page times and mouse modes. Two-page kinds name their
  // second page "PLAY".
  for (const Case& c : cases) {
    TObj* part = new TObj(&root, "p", c.kind, 0);
    EXPECT_EQ(part->Width, c.size) << c.kind;
    EXPECT_EQ(part->Height, c.size) << c.kind;
    ASSERT_EQ(part->PageCount(), c.pages) << c.kind;
    EXPECT_EQ(part->GetPageTime(0), c.time0) << c.kind;
    if (c.pages == 2) {
      EXPECT_EQ(part->GetPageName(1), "PLAY");
      EXPECT_EQ(part->GetPageTime(1), c.time1) << c.kind;
    }
    EXPECT_EQ(part->MouseModes, c.mouse) << c.kind;
    delete part;
  }
}

TEST(ObjTree, NewPartLandsOnTheShownPageWithANeutralState) {
  TObj root(nullptr, "r", kKindControl, 0);
  AddPage(&root);
  AddPage(&root);
  root.CurPage = 2;
  // Page -1 places the part on the parent's shown page, here 2, so page 0 gets no state list. The
  // new record starts neutral: full alpha, unit scale and position 0.
  TObj* part = new TObj(&root, "a", kKindText, -1);
  EXPECT_EQ(root.StatesOf(0), nullptr);
  TObjPageState* state = part->GetPageState(2);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Alpha, 255);
  EXPECT_EQ(state->ScaleX, 1.0);
  EXPECT_EQ(state->ScaleY, 1.0);
  EXPECT_EQ(state->PagePos, 0);
  // The stored target page of a new record means "none".
  EXPECT_EQ(state->TargetPage, -1);
}

TEST(ObjTree, PageOutsideTheParentIsRefusedAndChangesNothing) {
  TObj root(nullptr, "r", kKindControl, 0);
  // Page 3 does not exist on a one-page parent. The throw happens before the child joins the
  // parent or any record is made.
  EXPECT_THROW(new TObj(&root, "a", kKindText, 3), std::out_of_range);
  EXPECT_TRUE(root.Children.empty());
  EXPECT_EQ(root.StatesOf(0), nullptr);
}

// The second "b" is renamed "b1", and the sort puts "a" first and "b1" last, with "B" and "b"
// between them.
TEST(ObjTree, ChildrenStaySortedAndNamesUnique) {
  TObj root(nullptr, "r", kKindControl, 0);
  new TObj(&root, "b", kKindText, 0);
  new TObj(&root, "B", kKindText, 0);
  new TObj(&root, "a", kKindText, 0);
  new TObj(&root, "b", kKindText, 0);
  const auto names = NamesOf(root);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], "a");
  EXPECT_EQ(std::count(names.begin(), names.end(), "b"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "b1"), 1);
  EXPECT_EQ(names[3], "b1");
}

// Deleting a removes its records from every page. Page 1 held only a's record, so its list is
// freed, while page 0 keeps b's record.
TEST(ObjTree, DestroyingAPartRemovesItsStatesFromEveryPage) {
  TObj root(nullptr, "r", kKindControl, 0);
  AddPage(&root);
  TObj* a = new TObj(&root, "a", kKindText, 0);
  TObj* b = new TObj(&root, "b", kKindText, 0);
  PlaceOn(a, 1, 5);
  delete a;
  ASSERT_NE(root.StatesOf(0), nullptr);
  EXPECT_EQ(root.StatesOf(0)->size(), 1u);
  EXPECT_EQ(root.StatesOf(1), nullptr);  // left empty: freed
  EXPECT_EQ(root.Children, std::vector<TObj*>{b});
  delete b;
  EXPECT_TRUE(root.Children.empty());
  EXPECT_EQ(root.StatesOf(0), nullptr);
}

TEST(ObjTree, ReferencesReadNoneOnceThePartIsGone) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* a = new TObj(&root, "a", kKindText, 0);
  // FollowPart and the plain TObjRef both read null after the delete, so neither keeps a dangling
  // pointer.
  root.FollowPart = a;
  TObjRef ref = a;
  EXPECT_EQ(ref.Get(), a);
  delete a;
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_FALSE(root.FollowPart);
}

TEST(ObjTree, DestroyingALargeTreeWithVariablesAndEquationsIsClean) {
  TRecordingRunEngine engine;
  TRecordingHub hub;
  TestRunState().InProgress = true;
  {
    auto root = std::make_unique<TObj>(nullptr, "Board", kKindControl, 0);
    int made = 1;
    // The loop stops when made reaches 10000. Each group counts as 1 plus up to 99 parts, so after
    // group k made is 1 + 100(k+1). Group 99 is the 100th group; it gets only 98 parts and ends
    // made at exactly 10000. Renaming the repeated "G" makes the last group G99.
    for (int i = 0; made < 10000; ++i) {
      TObj* group = new TObj(root.get(), "G", kKindControl, 0);
      ++made;
      for (int j = 0; j < 99 && made < 10000; ++j, ++made) {
        TObj* part = new TObj(group, "P", j % 2 ? kKindText : kKindImage, 0);
        TVariableEntry own;
        own.Name = "v";
        own.Key = 0x100000;
        own.Value = std::make_unique<TValData>(part);
        own.Value->Type = kValueText;
        own.Value->Values.Texts = {"t"};
        own.Value->Dependants.emplace_back(group, 0);
        part->Variables.push_back(std::move(own));
        part->Equations.push_back(std::make_unique<TEquationData>(part));
        part->Equations.back()->Coefficients = {1, 2, 3};
        part->EventTable.push_back({2, group, 0});
      }
    }
    // Selected and Root point into the tree, and once the tree is destroyed at the end of the
    // block both must read null.
    engine.Selected = root->Children[5]->Children[7];
    engine.Root = root.get();
    EXPECT_EQ(root->Children.size(), 100u);
    EXPECT_EQ(root->Children.back()->Name, "G99");
  }
  TestRunState().InProgress = false;
  EXPECT_EQ(engine.Selected, nullptr);
  EXPECT_EQ(engine.Root, nullptr);
}

TEST(ObjTree, ChangeFlagsTravelUp) {
  TRecordingBoardHost window;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* figure = new TObj(&root, "f", kKindFigure, 0);
  TObj* pen = new TObj(figure, "p", kKindPen, 0);
  root.ChangeFlags = figure->ChangeFlags = pen->ChangeFlags = 0;

  // Flags widen as they rise: the figure above the pen gets 0x73 and the root 0x70, and the board
  // host is asked to redraw.
  pen->SetChangeFlags(kChangedAll);
  EXPECT_EQ(figure->ChangeFlags, 0x73);
  EXPECT_EQ(root.ChangeFlags, 0x70);
  EXPECT_TRUE(window.Pending);

  window.Pending = false;
  root.ChangeFlags = figure->ChangeFlags = pen->ChangeFlags = 0;
  // Content changes pass up unchanged as 0x10 at every level and request no redraw.
  pen->SetChangeFlags(kChangedContent);
  EXPECT_EQ(pen->ChangeFlags, 0x10);
  EXPECT_EQ(figure->ChangeFlags, 0x10);
  EXPECT_EQ(root.ChangeFlags, 0x10);
  EXPECT_FALSE(window.Pending);
}

TEST(ObjTree, EffectiveAlphaWhileEditing) {
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* image = new TObj(&root, "i", kKindImage, 0);
  image->Local = 1;
  image->Alpha = 200;
  EXPECT_EQ(image->GetEffectiveAlpha(nullptr), 99);  // 255/2 = 127, x200/255 = 99, x255/255
  TObj* pen = new TObj(&root, "p", kKindPen, 0);
  pen->Local = 1;
  // A local pen is not faded as a local image is.
  EXPECT_EQ(pen->GetEffectiveAlpha(nullptr), 255);
  image->Clip = 1;  // drawn from its own parent: not halved
  // With Clip set and drawn from its own parent, the image keeps its full alpha of 200.
  EXPECT_EQ(image->GetEffectiveAlpha(&root), 200);
}

TEST(ObjTree, EffectiveAlphaWhileRunning) {
  TRecordingRunEngine engine;
  TRecordingBoardHost board;
  TestRunState().InProgress = true;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "a", kKindText, 0);
  part->Alpha = 200;
  EXPECT_EQ(part->GetEffectiveAlpha(nullptr), 200);
  engine.Selected = part;
  // A selected part is scaled by 224/256: 200*224/256 = 175.
  EXPECT_EQ(part->GetEffectiveAlpha(nullptr), 200 * 224 / 256);
  engine.Selected = nullptr;
  part->Local = 1;
  // While running, a local part is invisible unless the board shows local parts. If it does, alpha
  // is 127*200/255 = 99.
  EXPECT_EQ(part->GetEffectiveAlpha(nullptr), 0);
  board.ShowsLocalParts = true;
  EXPECT_EQ(part->GetEffectiveAlpha(nullptr), 127 * 200 / 255);
  TestRunState().InProgress = false;
}

TEST(ObjTree, NameNumber) {
  TObj root(nullptr, "r", kKindControl, 0);
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"Box12", 12}, {"Box", 0}, {"Box99999999999999", 0}, {"B0x7", 7}};
  for (const Case& c : cases) {
    TObj part(&root, c.name, kKindText, 0);
    EXPECT_EQ(part.GetNameNumber(), c.number) << c.name;
  }
}

TEST(ObjTree, VariableText) {
  TObj root(nullptr, "r", kKindControl, 0);
  // The lambda appends an entry owned by root and returns its value, so each call site can fill in
  // the values directly.
  auto add = [&root](const char* name, std::uint32_t key, std::uint8_t type) -> TValData& {
    TVariableEntry entry;
    entry.Name = name;
    entry.Key = key;
    entry.Value = std::make_unique<TValData>(&root);
    entry.Value->Type = type;
    root.Variables.push_back(std::move(entry));
    return *root.Variables.back().Value;
  };
  add("n", 0x400000, kValueReal).Values.Reals = {9};  // the parent's: not own
  add("n", 0x100000, kValueUndeclared);                // another type: search goes on
  add("n", 0x100000, kValueReal).Values.Reals = {2.5};
  add("i", 0x100001, kValueInteger).Values.Integers = {-7};
  add("t", 0x100002, kValueText).Values.Texts = {"abc", "d"};
  // The lookup skips the parent's key and the undeclared entry and reads 2.5. A text variable
  // gives its first text, and an unknown name gives an empty string.
  EXPECT_EQ(root.GetVariableText("n"), "2.5");
  EXPECT_EQ(root.GetVariableText("i"), "-7");
  EXPECT_EQ(root.GetVariableText("t"), "abc");
  EXPECT_EQ(root.GetVariableText("x"), "");
}
