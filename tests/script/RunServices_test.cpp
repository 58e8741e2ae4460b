/*
 * Tests the free message and pause functions, which act on whichever TPrintF or engine object is
 * alive. A message is queued as the part's slash-joined path, " >> " and the text. Without a live
 * receiver the call is dropped.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/Obj.h"
#include "script/PrintF.h"
#include "script/RunServices.h"
#include "script/run/SimMain.h"

namespace {

// A null part gives no path and no space before ">>".
TEST(RunServices, PrintPartMessageLines) {
  TObj root(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(&root, "P", kKindText, 0);
  TObj* inner = new TObj(part, "Q", kKindText, 0);
  struct Case {
    const TObj* part;
    const char* text;
    std::string line;
  };
  const Case cases[] = {
      {inner, "x = 1", "board/P/Q >> x = 1"},
      {&root, "", "board >> "},
      {nullptr, "no part", ">>no part"},
  };
  TPrintF print;
  for (const Case& c : cases) {
    PrintPartMessage(c.part, c.text);
    ASSERT_FALSE(print.Queue.empty()) << c.line;
    EXPECT_EQ(print.Queue.back(), c.line);
  }
  EXPECT_EQ(print.Queue.size(), 3u);
}

TEST(RunServices, PrintPartMessageStopsAtAFullQueueAndWithoutAWindow) {
  PrintPartMessage(nullptr, "nowhere");  // no message window: nothing happens
  TPrintF print;
  // Five calls past kMaxQueued leave the queue at exactly kMaxQueued; a disabled sink then queues
  // nothing.
  for (std::size_t i = 0; i < TPrintF::kMaxQueued + 5; ++i) PrintPartMessage(nullptr, "l");
  EXPECT_EQ(print.Queue.size(), TPrintF::kMaxQueued);
  print.Enabled = false;
  print.Queue.clear();
  PrintPartMessage(nullptr, "l");
  EXPECT_TRUE(print.Queue.empty());
}

TEST(RunServices, RunPauseTogglesTheEnginesFlag) {
  ToggleRunPause();  // no engine: nothing to pause
  EXPECT_FALSE(IsRunPaused());
  TSimMainF engine;
  EXPECT_FALSE(IsRunPaused());
  ToggleRunPause();
  EXPECT_TRUE(engine.RunPaused);
  EXPECT_TRUE(IsRunPaused());
  ToggleRunPause();
  EXPECT_FALSE(IsRunPaused());
}

}  // namespace
