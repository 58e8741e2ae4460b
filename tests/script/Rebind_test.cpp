// References between parts' statements follow renamed, deleted and newly
// declaring parts; implicit variables go with their last reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Code.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

// Each test builds parts under A and sets their source with Compile. It then inspects the per-part
// variable entries: Entry finds one by the name a statement uses, and Own gives the value a part
// holds itself.
class Rebind : public ::testing::Test {
 protected:
  void Compile(TObj* part, const std::string& source) {
    part->Source = source;
    prog.CompilePart(part, false);
  }
  // FindVariable's result is halved to index Variables, so a result of 6 picks entry 3; any
  // negative result means no entry and gives nullptr.
  TVariableEntry* Entry(TObj* owner, const std::string& reference) {
    const int index = prog.FindVariable(owner, reference);
    return index < 0 ? nullptr : &owner->Variables[static_cast<std::size_t>(index / 2)];
  }
  // The value held in the part's own entry, the one a reader's ForeignValue points at; nullptr
  // when the name is not found.
  TValData* Own(TObj* owner, const std::string& name) {
    TVariableEntry* entry = Entry(owner, name);
    return entry ? entry->Value.get() : nullptr;
  }

  TProgF prog;
  TPrintF print;
  TObj root{nullptr, "", kKindControl, 0};
  // A hangs under root and is the parent or ancestor of every part the tests build.
  TObj* a = new TObj(&root, "A", kKindControl, 0);
};

TEST_F(Rebind, ADeletedPartLeavesNoBindingToIt) {
  TObj* b = new TObj(a, "B", kKindText, 0);
  Compile(b, "x = 1;");
  Compile(a, "y = B@x + B@y;");
  const TValData* bx = Own(b, "x");
  ASSERT_EQ(Entry(a, "B@x")->ForeignValue, bx);
  // The first pass deletes the B built above with ErrorFlag set; the second rebuilds and
  // recompiles B and A, then deletes with the flag clear. Either way the flag must come back
  // unchanged and A must keep no link to B or its x.
  for (bool flag : {true, false}) {
    if (!flag) {
      b = new TObj(a, "B", kKindText, 0);
      Compile(b, "x = 1;");
      Compile(a, "y = B@x + B@y;");
      bx = Own(b, "x");
    }
    prog.ErrorFlag = flag;
    const TObj* gone = b;
    b->DeleteFromPage(-1, nullptr);
    EXPECT_EQ(prog.ErrorFlag, flag);
    for (const TVariableEntry& entry : a->Variables) {
      EXPECT_NE(entry.ForeignValue, bx);
      EXPECT_NE(entry.Referenced.Get(), gone);
    }
    EXPECT_EQ(ValidateCompiledForm(*a), "");
  }
}

TEST_F(Rebind, ReferencesFollowARenamedPart) {
  TObj* b = new TObj(a, "B", kKindText, 0);
  TObj* c = new TObj(a, "C", kKindText, 0);
  Compile(b, "x = 1;");
  Compile(c, "x = 2;");
  Compile(a, "y = B@x;");
  ASSERT_EQ(Entry(a, "B@x")->ForeignValue, Own(b, "x"));
  // Rename must return 0; after B becomes D, A's B@x may disappear or stay unbound, but it must
  // not keep pointing at D's x.
  EXPECT_EQ(b->Rename("D", true), 0);
  const TVariableEntry* after = Entry(a, "B@x");
  EXPECT_TRUE(!after || after->ForeignValue != Own(b, "x"));
  // Giving C the freed name must bind A's B@x to C's x without any Compile call in the test.
  EXPECT_EQ(c->Rename("B", true), 0);
  ASSERT_NE(Entry(a, "B@x"), nullptr);
  EXPECT_EQ(Entry(a, "B@x")->ForeignValue, Own(c, "x"));
  EXPECT_EQ(ValidateCompiledForm(*a), "");
}

TEST_F(Rebind, ADeclaringParentTakesOverItsChildsParentReference) {
  Compile(a, "speed = 1;");
  TObj* m = new TObj(a, "M", kKindControl, 0);
  TObj* leaf = new TObj(m, "L", kKindText, 0);
  Compile(m, "speed = 5;");
  Compile(leaf, "y = @@speed;");
  TValData* mx = Own(m, "speed");
  TValData* ax = Own(a, "speed");
  ASSERT_NE(mx, nullptr);
  ASSERT_NE(ax, nullptr);
  // As bound before M declared its x: to the grandparent's.
  TVariableEntry* ref = Entry(leaf, "@@speed");
  ASSERT_NE(ref, nullptr);
  // The stale binding is set by hand (value, referenced part and the dependant entry on A's speed)
  // so that RecompileReferrers has something to move.
  ref->ForeignValue = ax;
  ref->Referenced = a;
  ax->Dependants.emplace_back(leaf, 0);
  prog.ErrorFlag = true;
  // Recompiling M's referrers must rebind the leaf to M's own speed, the nearer declaration, and
  // leave ErrorFlag as it was set.
  prog.RecompileReferrers(m);
  EXPECT_TRUE(prog.ErrorFlag);
  EXPECT_EQ(Entry(leaf, "@@speed")->ForeignValue, mx);
}

TEST_F(Rebind, UnusedImplicitVariablesGoAndTheOwnerCompilesAgain) {
  TObj* c = new TObj(a, "c", kKindText, 0);
  Compile(c, "z = w2;");
  Compile(a, "y = c@v + c@w;");
  ASSERT_NE(Own(c, "v"), nullptr);
  ASSERT_NE(Own(c, "w"), nullptr);
  // c's source declares neither v nor w; A's reads of c@v and c@w added both to c.
  const std::size_t before = c->Variables.size();
  Compile(a, "y = c@w;");
  // With A reading only c@w, the drop removes v alone, so the count falls by exactly one and A's
  // binding to w survives.
  prog.DropUnusedImplicitVariables(c, nullptr);
  EXPECT_EQ(Own(c, "v"), nullptr);
  EXPECT_EQ(c->Variables.size(), before - 1);
  ASSERT_NE(Own(c, "w"), nullptr);
  EXPECT_EQ(Entry(a, "c@w")->ForeignValue, Own(c, "w"));
  EXPECT_EQ(ValidateCompiledForm(*c), "");
  EXPECT_EQ(ValidateCompiledForm(*a), "");
  // The last reader gone, the other goes too.
  Compile(a, "y = 1;");
  prog.DropUnusedImplicitVariables(c, nullptr);
  EXPECT_EQ(Own(c, "w"), nullptr);
  EXPECT_EQ(ValidateCompiledForm(*c), "");
}

// No call of its own: the reader's compile lets the variables it stopped
// reading go from the parts around it.
TEST_F(Rebind, AnImplicitVariableGoesWithItsLastReader) {
  TObj* c = new TObj(a, "c", kKindText, 0);
  TObj* d = new TObj(a, "d", kKindText, 0);
  Compile(c, "z = 1;");
  Compile(a, "y = c@v + c@w;");
  // d reads c's w through its own reference, so w has two readers.
  Compile(d, "q = @c@w;");
  ASSERT_NE(Own(c, "v"), nullptr);
  ASSERT_NE(Own(c, "w"), nullptr);
  Compile(a, "y = c@w;");
  EXPECT_EQ(Own(c, "v"), nullptr);
  ASSERT_NE(Own(c, "w"), nullptr);
  EXPECT_EQ(Entry(a, "c@w")->ForeignValue, Own(c, "w"));
  EXPECT_EQ(Entry(d, "@c@w")->ForeignValue, Own(c, "w"));
  // Read by d still, w stays when a stops reading it.
  Compile(a, "y = 1;");
  ASSERT_NE(Own(c, "w"), nullptr);
  // d's recompile drops w's last read, so w goes; z is declared by c's own source and stays.
  Compile(d, "q = 2;");
  EXPECT_EQ(Own(c, "w"), nullptr);
  EXPECT_NE(Own(c, "z"), nullptr);
  for (TObj* p : {a, c, d}) EXPECT_EQ(ValidateCompiledForm(*p), "") << p->Name;
  EXPECT_TRUE(root.CompileErrors.empty());
}

TEST_F(Rebind, ADeletedPartsReadersCompileAgainOnceAndSaySo) {
  TObj* b = new TObj(a, "B", kKindText, 0);
  TObj* c = new TObj(a, "C", kKindText, 0);
  TObj* e = new TObj(a, "E", kKindText, 0);
  Compile(c, "w = 3;");
  Compile(b, "x = 1; y = 2; q = @C@w;");
  Compile(c, "z = @B@x + @B@y; w = 3;");
  Compile(e, "v = @B@x; u = @B@y;");
  ASSERT_TRUE(root.CompileErrors.empty());
  const std::uint64_t before = prog.Compiles;
  b->DeleteFromPage(-1, nullptr);
  // Each reader once, and nothing else: the deleted part is not compiled.
  EXPECT_EQ(prog.Compiles - before, 2u);
  // The readers name a sibling that is gone: messages for them alone.
  int aboutReaders = 0;
  // Every message must be about c or e, and there must be at least two of them.
  for (const TCompileMessage& line : root.CompileErrors) {
    EXPECT_TRUE(line.Part.Get() == c || line.Part.Get() == e);
    aboutReaders += line.Part.Get() == c || line.Part.Get() == e;
  }
  EXPECT_GE(aboutReaders, 2);
  for (TObj* reader : {c, e}) {
    for (const TVariableEntry& entry : reader->Variables) EXPECT_EQ(entry.ForeignValue, nullptr);
    EXPECT_EQ(ValidateCompiledForm(*reader), "");
  }
  // What the deleted part read of C lets go of C.
  for (const auto& [reader, statement] : Own(c, "w")->Dependants) EXPECT_EQ(reader.Get(), c);
}

// Rebinding leaves no trigger behind where a reader no longer reads: a stale
// one would rerun the reader for a part it no longer names, and a rename back
// and forth would pile them up.
TEST_F(Rebind, ARenameTakesTheReadersTriggersAlong) {
  TObj* b = new TObj(a, "B", kKindText, 0);
  TObj* c = new TObj(a, "C", kKindText, 0);
  Compile(b, "x = 1;");
  Compile(c, "z = @B@x + @B@y;");
  // Counts C's hooks on B: event-table entries whose handler is C plus dependants of B's current x
  // that are C; x is looked up anew on each call.
  const auto readsOfC = [&] {
    const TValData* x = Own(b, "x");
    return std::count_if(b->EventTable.begin(), b->EventTable.end(),
                         [&](const TEventEntry& e) { return e.Handler.Get() == c; }) +
           std::count_if(x->Dependants.begin(), x->Dependants.end(),
                         [&](const auto& pair) { return pair.first.Get() == c; });
  };
  const auto bound = readsOfC();
  ASSERT_EQ(bound, 2);
  // Each rename away must clear all of C's hooks and each rename back must restore exactly the
  // first count, so repeated round trips add none.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(b->Rename("D", true), 0);
    EXPECT_EQ(readsOfC(), 0);
    ASSERT_EQ(b->Rename("B", true), 0);
    EXPECT_EQ(Entry(c, "@B@x")->ForeignValue, Own(b, "x"));
    EXPECT_EQ(readsOfC(), bound);
  }
}

TEST_F(Rebind, ASiblingReadingAnAttributeTakesTheNewVariableOfItsName) {
  TObj* b = new TObj(a, "B", kKindText, 0);
  TObj* c = new TObj(a, "C", kKindText, 0);
  Compile(b, "y = 1;");
  Compile(c, "z = @B@x;");
  // Before B declares x, C's entry names B but holds no value, while B's event table holds entries
  // for C.
  const TVariableEntry* before = Entry(c, "@B@x");
  ASSERT_NE(before, nullptr);
  ASSERT_EQ(before->ForeignValue, nullptr);
  ASSERT_EQ(before->Referenced.Get(), b);
  const auto readsOfC = [&] {
    return std::count_if(b->EventTable.begin(), b->EventTable.end(),
                         [&](const TEventEntry& e) { return e.Handler.Get() == c; });
  };
  ASSERT_GT(readsOfC(), 0);
  // Declaring x in B must bind C's entry to the new variable and remove C's entries from B's event
  // table.
  Compile(b, "y = 1; x = 5;");
  ASSERT_NE(Own(b, "x"), nullptr);
  EXPECT_EQ(Entry(c, "@B@x")->ForeignValue, Own(b, "x"));
  EXPECT_EQ(readsOfC(), 0);
  EXPECT_EQ(ValidateCompiledForm(*c), "");
}

TEST_F(Rebind, RunPartCodeStopsAtTheFirstFailure) {
  TExecDM exec;
  TSimMainF sim;
  TObj* b = new TObj(a, "B", kKindText, 0);
  // The second statement divides by zero, so the run must set ErrorFlag, keep x = 1 and never
  // store z, which stays 0.
  Compile(b, "x = 1; y = x / 0; z = 3;");
  ASSERT_FALSE(prog.ErrorFlag);
  prog.RunPartCode(b, false);
  EXPECT_TRUE(prog.ErrorFlag);
  EXPECT_EQ(Own(b, "x")->RealAt(0), 1);
  EXPECT_EQ(Own(b, "z")->RealAt(0), 0);
  // With descendants: a failing child stops its parent's statements too.
  prog.ErrorFlag = false;
  Compile(a, "w = 7;");
  prog.RunPartCode(a, true);
  EXPECT_EQ(Own(a, "w")->RealAt(0), 0);
}

TEST_F(Rebind, ACopyKeepsItsOwnAndItsChildrensValues) {
  TObj* b = new TObj(a, "B", kKindControl, 0);
  TObj* inner = new TObj(b, "In", kKindText, 0);
  Compile(b, "int n; string s;");
  Compile(inner, "double r;");
  // Values go straight into element 0 of each variable with no statement run, so only a copy of
  // the stored data can reproduce them.
  Own(b, "n")->StoreReal(Own(b, "n")->Values, 0, 42);
  Own(b, "s")->StoreText(Own(b, "s")->Values, 0, "kept");
  Own(inner, "r")->StoreReal(Own(inner, "r")->Values, 0, 2.5);
  // The copy goes under A beside B; it must be a new part with its own variable objects holding
  // the same values, its one child included.
  TObj* copy = TObj::CreateCopy(a, b, true, -1);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, b);
  EXPECT_EQ(Own(copy, "n")->RealAt(0), 42);
  EXPECT_EQ(Own(copy, "s")->TextAt(0), "kept");
  ASSERT_EQ(copy->Children.size(), 1u);
  EXPECT_EQ(Own(copy->Children[0], "r")->RealAt(0), 2.5);
  EXPECT_NE(Own(copy, "n"), Own(b, "n"));
}

}  // namespace
