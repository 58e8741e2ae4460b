// What the kinds' contents do when a part's attributes and pages change.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/TextObjData.h"
#include "support/TestRunState.h"

TEST(ObjPageState, SetterFiresOnlyOnChangeAndNotifierReports) {
  TRecordingExec exec;
  TRecordingHub hub;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* part = new TObj(&root, "a", kKindText, 0);
  ListenToAll(part);
  part->SetX(5);
  part->SetX(5);
  part->SetScaleX(20000);
  part->SetScaleX(30000);  // limited to the current 10000: no event
  // Only two runs are recorded: the second SetX(5) changes nothing and fires nothing. The setters
  // report to the executor, never to the hub.
  EXPECT_EQ(exec.Runs, (std::vector<std::string>{"a:2", "a:6"}));
  EXPECT_TRUE(hub.Changes.empty());

  // NotifyYChange compares Y with the page state. It fires "a:3" only after Y becomes 7, and then
  // copies 7 into page 0's state.
  part->NotifyYChange(nullptr, 0.0);  // unchanged: nothing
  part->Y = 7;
  part->NotifyYChange(nullptr, 0.0);
  EXPECT_EQ(hub.Changes, std::vector<std::string>{"a:3"});
  EXPECT_EQ(part->GetPageState(0)->Y, 7);

  // The tab in the text comes out as a space in the plain text.
  part->SetText("hello\tworld");
  EXPECT_EQ(part->GetTypeData<TTextObjData>()->PlainText, "hello world");
}

TEST(ObjPageState, OnePageExecutableActsOnlyForTheLocalUserDuringARun) {
  TRecordingShareHost net;
  TObj root(nullptr, "r", kKindControl, 0);
  TObj* exe = new TObj(&root, "e", kKindExe, 0);
  TObj remote(nullptr, "journal", kKindRecord, 0);
  struct Case {
    bool running;
    TObj* source;
    bool acts;
  } cases[] = {{true, nullptr, true}, {true, &remote, false}, {false, nullptr, false}, {false, &remote, false}};
  for (const Case& c : cases) {
    TestRunState().InProgress = c.running;
    // The flags are cleared so that each case sees only what its own call changed.
    exe->ChangeFlags = 0;
    exe->ApplyPagePosition(0, c.source);
    EXPECT_EQ(exe->ChangeFlags != 0, c.acts) << c.running << " " << (c.source != nullptr);
  }
  // The run state is shared, so it is reset here and later tests do not start in a run.
  TestRunState().InProgress = false;
}
