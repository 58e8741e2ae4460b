/*
 * Checks how parts get names: MakeUniqueName strips characters that cannot appear in a name and
 * takes the smallest free number after the base, children stay ordered by name whichever way they
 * arrive, and Rename re-sorts, fires an event and clears or keeps compiled code. Siblings are
 * built under a throwaway root, and a probe part asks for names as one more sibling.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"

TEST(ObjNames, SmallestFreeNumberWins) {
  TObj root(nullptr, "r", kKindControl, 0);
  // Three parts all asked for "Text" end up as Text, Text1 and Text2.
  new TObj(&root, "Text", kKindText, 0);
  TObj* text1 = new TObj(&root, "Text", kKindText, 0);
  new TObj(&root, "Text", kKindText, 0);
  EXPECT_EQ(text1->Name, "Text1");
  TObj* text3 = new TObj(&root, "Text", kKindText, 0);
  EXPECT_EQ(text3->Name, "Text3");
  delete text1;
  TObj probe(&root, "probe", kKindText, 0);
  EXPECT_EQ(probe.MakeUniqueName("Text", false), "Text1");
  // The number in a proposed name is dropped when that name is taken, and the smallest free number
  // is used: 1, freed by the deletion above.
  EXPECT_EQ(probe.MakeUniqueName("Text2", false), "Text1");
  EXPECT_EQ(probe.MakeUniqueName("Other", false), "Other");
  EXPECT_EQ(probe.MakeUniqueName("a/b@c", false), "abc");  // cleaned first
}

TEST(ObjNames, SpellingsOfOneNumber) {
  struct Case {
    std::vector<const char*> siblings;
    const char* proposed;
    bool tolerant;
    const char* expected;
  } cases[] = {
      {{"A1", "A01"}, "A01", false, "A"},
      {{"A1", "A01"}, "A01", true, "A"},
      {{"A1"}, "A01", false, "A01"},
      {{"A", "A1"}, "A1", true, "A2"},
      {{"B5"}, "B5", false, "B"},
      {{"C", "C99999"}, "C", false, "C1"},  // numbers beyond 9999 count as 0
  };
  for (const Case& c : cases) {
    TObj root(nullptr, "r", kKindControl, 0);
    for (const char* name : c.siblings) {
      TObj* sibling = new TObj(&root, "x", kKindText, 0);
      // Assigned directly, so siblings may share a name or a spelling, unlike names made through
      // the constructor.
      sibling->Name = name;  // as a reader may have stored it
    }
    TObj probe(&root, "probe", kKindText, 0);
    EXPECT_EQ(probe.MakeUniqueName(c.proposed, c.tolerant), c.expected) << c.proposed;
  }
}

TEST(ObjNames, AllNumbersTaken) {
  TObj root(nullptr, "r", kKindControl, 0);
  for (int i = 0; i < 10000; ++i) {
    const std::string name = i ? "N" + std::to_string(i) : "N";
    EXPECT_EQ((new TObj(&root, name, kKindControl, 0))->Name, name);
  }
  TObj probe(&root, "probe", kKindText, 0);
  // With N and N1 through N9999 all taken, the expected result is N10001.
  EXPECT_EQ(probe.MakeUniqueName("N", false), "N10001");
}

// Children stand in name order however they came: one by one, or appended by
// a reader in the file's order.
TEST(ObjNames, ChildrenStayInNameOrder) {
  TObj root(nullptr, "r", kKindControl, 0);
  const auto names = [&root] {
    std::vector<std::string> list;
    for (const TObj* child : root.Children) list.push_back(child->Name);
    return list;
  };
  // The order ignores case: a, B, c, d.
  for (const char* name : {"d", "B", "a", "c"}) new TObj(&root, name, kKindControl, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "B", "c", "d"}));

  // A reader appends what the file lists, in the file's order.
  std::unique_ptr<TObj> read = TObj::CreateBlank();
  read->Name = "0";
  read->Parent = &root;
  read->Root = &root;
  // The released pointer now sits in root.Children after d, out of name order.
  root.Children.push_back(read.release());
  new TObj(&root, "e", kKindControl, 0);
  // Adding the next child sorts the whole list, which moves "0" to the front.
  EXPECT_EQ(names(), (std::vector<std::string>{"0", "a", "B", "c", "d", "e"}));

  // Index 2 is B; its deletion takes it off the list before b is added.
  delete root.Children[2];
  new TObj(&root, "b", kKindControl, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"0", "a", "b", "c", "d", "e"}));
}

TEST(ObjNames, RenameSortsFiresAndCompilesUnlessStarred) {
  TRecordingCompiler compiler;
  TRecordingExec exec;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* b = new TObj(&root, "b", kKindText, 0);
  TObj* c = new TObj(&root, "c", kKindText, 0);
  ListenToAll(c);
  c->Code = {1, 2, 3};

  // An exact rename to "*a" sorts c before b. The expected run "*a:13" shows an event fired under
  // the new name.
  EXPECT_EQ(c->Rename("*a", true), 0);
  EXPECT_EQ(root.Children.front(), c);
  EXPECT_EQ(c->Code.size(), 3u);  // a starred name is not compiled
  EXPECT_EQ(exec.Runs, std::vector<std::string>{"*a:13"});

  // Not exact, so "b" is made unique against the sibling b as b1; the compiled code is cleared,
  // and the path and lookup follow the new name.
  EXPECT_EQ(c->Rename("b", false), 0);
  EXPECT_EQ(c->Name, "b1");
  EXPECT_TRUE(c->Code.empty());
  EXPECT_EQ(c->GetPath(), "r/b1");
  EXPECT_EQ(root.FindByPath("/b1"), c);

  EXPECT_EQ(c->Rename("b", true), 0);  // exact: not made unique
  EXPECT_EQ(c->Name, "b");
  // An exact rename is refused with -1 for a name with a slash or for an empty name, and the old
  // name stays.
  EXPECT_EQ(c->Rename("x/y", true), -1);  // would split the path
  EXPECT_EQ(c->Rename("", true), -1);
  EXPECT_EQ(c->Name, "b");
  EXPECT_EQ(c->Rename("x/y", false), 0);  // cleaned
  EXPECT_EQ(c->Name, "xy");
  EXPECT_EQ(b->Name, "b");
}
