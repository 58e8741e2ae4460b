// Compiled statements stored with a board: saved, reopened and run from the
// stored code, they give the stack machine's results of before the save.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "model/EquationData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "model/ValData.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempDir.h"

namespace {

class StoredCodeReopen : public ::testing::Test {
 protected:
  TRecordingDesktop desktop;
  TFileM fileM{64};
  TProgF compiler;
  TExecDM exec;
  TPrintF print;
  TSimMainF sim;
  TTempDir dir;
};

// Every own variable of the subtree, by path and name, with its values.
struct TValue {
  std::string Where;
  int Type;
  TValues Values;
};

void CollectValues(TObj* part, std::vector<TValue>& out) {
  for (const TVariableEntry& entry : part->Variables)
    if (entry.Value) out.push_back({part->GetPathBelowRoot() + ":" + entry.Name, entry.Value->Type, entry.Value->Values});
  for (TObj* child : part->Children) CollectValues(child, out);
}

// Values cleared so that only the run can give them back.
void ClearValues(TObj* part) {
  for (TVariableEntry& entry : part->Variables) {
    if (!entry.Value) continue;
    for (double& v : entry.Value->Values.Reals) v = 0;
    for (std::int32_t& v : entry.Value->Values.Integers) v = 0;
    for (std::string& v : entry.Value->Values.Texts) v.clear();
  }
  for (TObj* child : part->Children) ClearValues(child);
}

std::vector<TValue> RunCleared(TProgF& compiler, TObj& root) {
  ClearValues(&root);
  compiler.RunPartCode(&root, true);
  std::vector<TValue> values;
  CollectValues(&root, values);
  return values;
}

TEST_F(StoredCodeReopen, ReopenedStoredCodeRunsTheSame) {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* p = new TObj(root.get(), "P", kKindControl, 0);
  TObj* q = new TObj(root.get(), "Q", kKindControl, 0);
  p->Source =
      "x + y = 10;\r\n"
      "x - y = k;\r\n"
      "k = 4;\r\n"
      "a = 3; n = a * 7 % 5;\r\n"
      "double d[3]; d[1] = a / 2; d[2] = d[1] + x;\r\n"
      "s = \"v\" !! a !! \"-\" !! y;\r\n";
  q->Source = "r = @P@a * 10 + @P@x;";
  compiler.CompileTree(root.get(), true);
  ASSERT_TRUE(root->CompileErrors.empty()) << root->CompileErrors[0].Line;
  ASSERT_EQ(p->Equations.size(), 2u);
  const std::vector<TValue> before = RunCleared(compiler, *root);
  // The run did the work: the equations were solved, the texts joined.
  double x = -1;
  for (const TValue& v : before)
    if (v.Where == "P:x") x = v.Values.Reals.at(0);
  EXPECT_EQ(x, 7);

  const std::string path = dir.File("code.brd");
  {
    TVFile tree(root->GetPFile(), "/");
    tree.WriteInt(root->NumberObjects(0));
    root->WriteTree(tree);
  }
  ASSERT_EQ(root->GetPFile()->SaveNative(path, false), 0);

  compiler.CompileTime = "not compiled";
  std::unique_ptr<TObj> reopened = TObj::OpenBoard(path);
  ASSERT_EQ(reopened->Kind, kKindControl);
  // Nothing was compiled: the stored code validated and is what runs.
  EXPECT_EQ(compiler.CompileTime, "not compiled");
  TObj* p2 = reopened->FindChild("P");
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->Code, p->Code);
  EXPECT_EQ(p2->Constants, p->Constants);
  EXPECT_EQ(p2->StringPool, p->StringPool);
  ASSERT_EQ(p2->Equations.size(), 2u);
  EXPECT_EQ(p2->Equations[1]->Terms, p->Equations[1]->Terms);

  const std::vector<TValue> after = RunCleared(compiler, *reopened);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(before[i].Where);
    EXPECT_EQ(after[i].Where, before[i].Where);
    EXPECT_EQ(after[i].Type, before[i].Type);
    EXPECT_EQ(after[i].Values.Reals, before[i].Values.Reals);
    EXPECT_EQ(after[i].Values.Integers, before[i].Values.Integers);
    EXPECT_EQ(after[i].Values.Texts, before[i].Values.Texts);
  }
  // A change of P's variable still reaches Q's statement through the
  // reopened references.
  TObj* q2 = reopened->FindChild("Q");
  ASSERT_NE(q2, nullptr);
  const int r = compiler.FindVariable(q2, "r");
  ASSERT_GE(r, 0);
  EXPECT_EQ(q2->Variables[static_cast<std::size_t>(r / 2)].Value->RealAt(0), 37);
  EXPECT_TRUE(print.Queue.empty());
}

// A board whose statements were stored as text only, as a tool other than
// the statement editor writes one, runs them once opened.
TEST_F(StoredCodeReopen, StatementsStoredWithoutTheirCodeRunWhenOpened) {
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* p = new TObj(root.get(), "P", kKindControl, 0);
  p->Source = "x = @simtime * 2;";
  TObj* blank = new TObj(root.get(), "B", kKindControl, 0);
  blank->Source = " \r\n";
  const std::string path = dir.File("text.brd");
  {
    TVFile tree(root->GetPFile(), "/");
    tree.WriteInt(root->NumberObjects(0));
    root->WriteTree(tree);
  }
  ASSERT_EQ(root->GetPFile()->SaveNative(path, false), 0);

  std::unique_ptr<TObj> reopened = TObj::OpenBoard(path);
  ASSERT_EQ(reopened->Kind, kKindControl);
  TObj* p2 = reopened->FindChild("P");
  ASSERT_NE(p2, nullptr);
  EXPECT_FALSE(p2->Code.empty());
  EXPECT_TRUE(reopened->FindChild("B")->Code.empty());
  sim.BeginOffline(reopened.get(), 0);
  sim.AdvanceOffline(50);
  sim.EndOffline();
  const int x = compiler.FindVariable(p2, "x");
  ASSERT_GE(x, 0);
  EXPECT_EQ(p2->Variables[static_cast<std::size_t>(x / 2)].Value->RealAt(0), 10);
}

}  // namespace
