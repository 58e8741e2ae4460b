/*
 * Tests compiling a part's source through the fixture's compiler and checking the triggers the
 * compile registers: dependant statements on variables and entries in event tables. They check
 * that a second compile leaves the same triggers, that readers stand in tree order whatever the
 * compile order, and how starred parts, running after a compile, compile messages and a compile
 * broken off by an exception behave. The driver's two helpers flatten a variable's dependants and
 * an object's event table into plain values, so a whole state can be snapshotted and compared with
 * EXPECT_EQ. Every test relies on the fixture's root, its part named P, compiler, Compile and
 * Messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CompiledCode.h"
#include "model/ValData.h"

// Adds only snapshot helpers to the shared compiled-part fixture; the part, the board root and the
// compiler come from CompiledPart.
class CompileDriver : public CompiledPart {
 protected:
  // Var's result halved is the slot in Variables, as with FindVariable in the declaration tests;
  // the variable must already exist and hold a value. Each dependant becomes its object pointer,
  // taken with Get(), and its statement position.
  std::vector<std::pair<TObj*, std::int32_t>> DependantsOf(TObj* owner, const std::string& name) {
    std::vector<std::pair<TObj*, std::int32_t>> list;
    for (const auto& [who, at] : owner->Variables[Var(name, owner) / 2].Value->Dependants) list.emplace_back(who.Get(), at);
    return list;
  }
  // Each row reads code, handler name and statement position, with "-" for an entry without a
  // handler; for example "7:P:0" is code 7 handled by the part P at statement 0.
  static std::vector<std::string> Table(const TObj& holder) {
    std::vector<std::string> rows;
    for (const TEventEntry& e : holder.EventTable)
      rows.push_back(std::to_string(e.Code) + ":" + (e.Handler ? e.Handler->Name : "-") + ":" + std::to_string(e.Statement));
    return rows;
  }
};

// The text reads the part's own x, the child's x, a system width and the pointer position, so
// triggers land on the part, the child and the board root all in one compile.
TEST_F(CompileDriver, CompilingTwiceLeavesTheSameTriggers) {
  // The child is named C so that the reference C@x in the text binds to it.
  TObj* child = new TObj(part, "C", kKindText, 0);
  const std::string text = "y = x + C@x + @width; z = @mousex;";
  ASSERT_TRUE(Compile(text)) << Messages();
  const auto dependants = DependantsOf(part, "x");
  const auto childTable = Table(*child), partTable = Table(*part), rootTable = Table(root);
  // Same text again: no trigger may be duplicated, dropped or moved.
  ASSERT_TRUE(Compile(text));
  EXPECT_EQ(DependantsOf(part, "x"), dependants);
  EXPECT_EQ(Table(*child), childTable);
  EXPECT_EQ(Table(*part), partTable);
  EXPECT_EQ(Table(root), rootTable);
  // The read of C@x leaves one entry in the child's table, handled by P at statement 0.
  EXPECT_EQ(childTable, (std::vector<std::string>{"2:P:0"}));
  // The part's own table holds only the entry from @width, at statement 0.
  EXPECT_EQ(partTable, (std::vector<std::string>{"7:P:0"}));
  // The pointer position lives on the board root.
  ASSERT_EQ(rootTable.size(), 1u);
  // Only the code and handler are pinned; z's statement position depends on how many words the
  // first statement takes.
  EXPECT_EQ(rootTable[0].substr(0, 5), "24:P:");
}

TEST_F(CompileDriver, TriggersFollowTheTreeOrder) {
  TObj* first = new TObj(&root, "A", kKindText, 0);
  TObj* second = new TObj(&root, "B", kKindText, 0);
  // The root compiles a statement of its own first, so the root's own entry heads v's dependants
  // ahead of A and B.
  ASSERT_TRUE(Compile("v = 1;", &root));
  // Compiled in reverse order, the dependants still list A before B.
  ASSERT_TRUE(Compile("w = @@v + 1;", second)) << Messages();
  ASSERT_TRUE(Compile("w = @@v * 2;", first)) << Messages();
  const auto list = DependantsOf(&root, "v");
  // Three entries: the root's own, then A and B, even though B was compiled before A.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].first, &root);
  EXPECT_EQ(list[1].first, first);
  EXPECT_EQ(list[2].first, second);
  // A recompile of A keeps its place.
  ASSERT_TRUE(Compile("w = @@v * 3;", first));
  EXPECT_EQ(DependantsOf(&root, "v")[1].first, first);
}

// Readers at every depth, compiled in a scrambled order, stand in the board
// root's table in the order of a walk down the tree; a recompile keeps each
// one's place.
TEST_F(CompileDriver, TriggersAtEveryDepthFollowTheTreeOrder) {
  TObj* a = new TObj(&root, "A", kKindControl, 0);
  TObj* a1 = new TObj(a, "A1", kKindText, 0);
  TObj* a2 = new TObj(a, "A2", kKindControl, 0);
  TObj* a2x = new TObj(a2, "A2x", kKindText, 0);
  TObj* b = new TObj(&root, "B", kKindControl, 0);
  TObj* b1 = new TObj(b, "B1", kKindText, 0);
  TObj* c = new TObj(&root, "C", kKindText, 0);
  // Handler names of the root's event table, in table order, with "-" for an entry without a
  // handler.
  const auto readers = [&] {
    std::vector<std::string> names;
    for (const TEventEntry& e : root.EventTable) names.push_back(e.Handler ? e.Handler->Name : "-");
    return names;
  };
  std::vector<std::string> expected;
  // A recursive generic lambda gets itself passed in; each child is named before its own subtree,
  // which gives a pre-order walk.
  const auto walk = [&](const auto& self, const TObj* node) -> void {
    for (const TObj* child : node->Children) {
      expected.push_back(child->Name);
      self(self, child);
    }
  };
  walk(walk, &root);
  // Eight names: the fixture's part plus the seven objects made here, all under the root.
  ASSERT_EQ(expected.size(), 8u);
  // A scrambled order, with deep parts before their parents, so any ordering by compile time would
  // show up.
  for (TObj* p : {b1, a2x, c, part, a, b, a2, a1}) ASSERT_TRUE(Compile("z = @mousex;", p)) << Messages();
  EXPECT_EQ(readers(), expected);
  // Recompiling a mix of depths checks after each one that no reader has moved.
  for (TObj* p : {a2, c, part, b1}) {
    ASSERT_TRUE(Compile("z = @mousex + 1;", p));
    EXPECT_EQ(readers(), expected) << p->Name;
  }
}

TEST_F(CompileDriver, StarredPartsRegisterNothing) {
  // The leading '*' marks the part as starred; the inner part is made after the rename, under it.
  part->Name = "*Hidden";
  TObj* inner = new TObj(part, "Inner", kKindText, 0);
  ASSERT_TRUE(Compile("y = x + @x;"));
  // The inner part reads its parent's x with @@x, which would normally make the part's x list it
  // as a dependant.
  ASSERT_TRUE(Compile("y = @@x;", inner)) << Messages();
  EXPECT_TRUE(DependantsOf(part, "x").empty());
  EXPECT_TRUE(part->EventTable.empty());
  // Still compiled, so a caller can run it.
  EXPECT_FALSE(part->Code.empty());
  TStatementLog log;
  // Run with the log alive, so each statement run is recorded.
  compiler.RunPartCode(part, true);
  // Two runs: the inner part's statement and the part's own, as RunPartCode also runs children.
  EXPECT_EQ(log.Runs.size(), 2u);
}

TEST_F(CompileDriver, VariablesReadByNoStatementNameThePartOnly) {
  // z is declared and read nowhere, and x is read only through #, which registers no statement.
  ASSERT_TRUE(Compile("int z; y = #x;")) << Messages();
  // The lone entry is the owning part with position -1, the mark for "no statement".
  EXPECT_EQ(DependantsOf(part, "x"), (std::vector<std::pair<TObj*, std::int32_t>>{{part, -1}}));
  EXPECT_EQ(DependantsOf(part, "z").size(), 1u);
  EXPECT_EQ(DependantsOf(part, "z")[0].second, -1);
}

TEST_F(CompileDriver, RunsAfterwardsOnlyWhenItCompiled) {
  TStatementLog log;
  part->Source = "x = 1; y = 2;";
  compiler.CompilePart(part, true);
  // Each entry holds the part name, the statement's position and 200; the second statement begins
  // at word 11, so the first takes words 0 to 10.
  EXPECT_EQ(log.Runs, (std::vector<TStatementLog::TEntry>{{"P", 0, 200}, {"P", 11, 200}}));

  log.Runs.clear();
  // The second statement cannot compile, so nothing runs, not even the first statement, which is
  // valid.
  part->Source = "x = 1; 5 = y;";
  compiler.CompilePart(part, true);
  EXPECT_TRUE(compiler.ErrorFlag);
  EXPECT_TRUE(log.Runs.empty());
}

TEST_F(CompileDriver, RunPartCodeRunsChildrenFirstAndStopsAtAnError) {
  TObj* child = new TObj(part, "C", kKindText, 0);
  ASSERT_TRUE(Compile("a = 1;", child));
  ASSERT_TRUE(Compile("b = 1; c = 2;"));
  TStatementLog log;
  compiler.RunPartCode(part, true);
  // The child's single statement runs before both of the part's statements.
  EXPECT_EQ(log.Runs, (std::vector<TStatementLog::TEntry>{{"C", 0, 200}, {"P", 0, 200}, {"P", 11, 200}}));

  log.Runs.clear();
  // With ErrorFlag already set, RunPartCode returns before running anything at all.
  compiler.ErrorFlag = true;  // as a run-time error leaves it
  compiler.RunPartCode(part, true);
  EXPECT_TRUE(log.Runs.empty());
}

TEST_F(CompileDriver, MessagesOfTheLastCompileOnly) {
  EXPECT_FALSE(Compile("5 = x;"));
  // A failing compile leaves one message on the board root, not on the part.
  EXPECT_EQ(root.CompileErrors.size(), 1u);
  EXPECT_TRUE(Compile("x = 5;"));
  // A successful compile clears the messages of the one before it.
  EXPECT_TRUE(root.CompileErrors.empty());
  // CompileTime is refreshed by the compile as a stamp of eight characters with a colon as its
  // third character.
  EXPECT_EQ(compiler.CompileTime.size(), 8u);
  EXPECT_EQ(compiler.CompileTime[2], ':');
}

TEST_F(CompileDriver, BrokenOffCompileIsAFailure) {
  TStatementLog log;
  // With Throw set the log throws from inside the compile; the compiler catches it, sets ErrorFlag
  // and reports the generic message checked below.
  log.Throw = true;
  part->Source = "x = 1;";
  compiler.CompilePart(part, true);
  EXPECT_TRUE(compiler.ErrorFlag);
  EXPECT_NE(Messages().find("不明なエラーが発生しました。"), std::string::npos) << Messages();
  // Nothing half-built stays behind: no code, no statement registered.
  EXPECT_TRUE(part->Code.empty());
  // Every variable that still has a value must have no registered dependant.
  for (const TVariableEntry& entry : part->Variables)
    if (entry.Value) {
      EXPECT_TRUE(entry.Value->Dependants.empty());
    }
}
