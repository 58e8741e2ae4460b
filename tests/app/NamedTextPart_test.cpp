// A statement naming a child or sibling that does not exist: the compile
// says so once, and the main window then makes a text part of that name, so
// that the statement binds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StatementsTest.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "app/PartCommands.h"
#include "parts/TextObjData.h"
#include "script/PrintF.h"
#include "script/Prog.h"

namespace {

class NamedTextPart : public StatementsTest {
 protected:
  NamedTextPart() {
    board = Board(640, 480);
    a = new TObj(board, "A", kKindText, 0);
  }
  void Compile(TObj* part, const std::string& source) {
    part->Source = source;
    prog.CompilePart(part, false);
  }
  int QueuedNamedParts() const {
    int count = 0;
    for (const TEventData& item : main.Commands().Queued()) count += item.Code == TCommandCode::AddNamedTextPart;
    return count;
  }
  std::vector<TObj*> ChildrenNamed(TObj* parent, const std::string& name) const {
    std::vector<TObj*> found;
    for (TObj* child : parent->Children)
      if (child->Name == name) found.push_back(child);
    return found;
  }

  TObj* board = nullptr;
  TObj* a = nullptr;
};

TEST_F(NamedTextPart, AMissingChildIsMadeOnceAndTheStatementBindsToIt) {
  Compile(a, "y = B@apples;");
  EXPECT_TRUE(prog.ErrorFlag);
  // Compiled again before the queue runs: asked twice, made once.
  Compile(a, "y = B@apples;");
  EXPECT_GE(QueuedNamedParts(), 2);
  EXPECT_TRUE(ChildrenNamed(a, "B").empty());

  main.ProcessPending();
  const std::vector<TObj*> made = ChildrenNamed(a, "B");
  ASSERT_EQ(made.size(), 1u);
  TObj* b = made[0];
  EXPECT_EQ(b->Kind, kKindText);
  EXPECT_EQ(b->Text, "B");
  ASSERT_NE(b->GetTypeData<TTextObjData>(), nullptr);
  EXPECT_EQ(b->GetTypeData<TTextObjData>()->GetText(), "B");
  // The tree was compiled again: the reference now has its variable.
  const int entry = prog.FindVariable(a, "B@apples");
  ASSERT_GE(entry, 0);
  EXPECT_NE(a->Variables[static_cast<std::size_t>(entry / 2)].ForeignValue, nullptr);
  EXPECT_FALSE(a->Code.empty());
}

TEST_F(NamedTextPart, ADeletedSiblingComesBackAsATextPartAndItsReadersKeepTheirCode) {
  TObj* b = new TObj(board, "B", kKindText, 0);
  TObj* c = new TObj(board, "C", kKindText, 0);
  Compile(b, "apples = 1; pears = 2;");
  Compile(c, "z = @B@apples + @B@pears; w = 3;");
  Compile(a, "v = @B@apples;");
  ASSERT_FALSE(prog.ErrorFlag);
  const std::size_t cLength = c->Code.size();
  const std::size_t aLength = a->Code.size();

  // (How often each reader compiles is the rebinding's test; here the undo
  // history's copy of the deleted part compiles too.)
  b->DeleteFromPage(-1, nullptr);
  for (TObj* reader : {a, c})
    for (const TVariableEntry& entry : reader->Variables) EXPECT_EQ(entry.ForeignValue, nullptr) << reader->Name;

  main.ProcessPending();
  ASSERT_EQ(ChildrenNamed(board, "B").size(), 1u);
  EXPECT_EQ(ChildrenNamed(board, "B")[0]->Kind, kKindText);
  EXPECT_EQ(c->Code.size(), cLength);
  EXPECT_EQ(a->Code.size(), aLength);
}

TEST_F(NamedTextPart, NothingIsMadeUnderAPartThatLeftTheBoard) {
  TObj loose(nullptr, "Loose", kKindText, -1);
  main.Parts().AddNamedTextPart(&loose, "B");
  EXPECT_TRUE(loose.Children.empty());
  main.Parts().AddNamedTextPart(a, "B");
  main.Parts().AddNamedTextPart(a, "B");
  EXPECT_EQ(ChildrenNamed(a, "B").size(), 1u);
}

}  // namespace
