#include "core/Placement.h"

#include <gtest/gtest.h>

namespace {

const TDesktopRect kWork{0, 0, 1920, 1040};

struct TPlaceCase {
  const char* name;
  TDesktopPoint cursor;
  int width, height;
  std::vector<TDesktopRect> topmost;
  TDesktopPoint expected;
};

TEST(FreeAreaPosition, Table) {
  const std::vector<TPlaceCase> cases = {
      {"centred on the cursor, odd sizes truncate", {500, 400}, 301, 151, {}, {350, 325}},
      {"near the top-left corner: 8 px margin", {10, 5}, 300, 150, {}, {8, 8}},
      // The centred block does not fit the grid; the nearest cell block is
      // (101, 54) (distance 10, the first found in row order), then clamped.
      {"near the bottom-right corner", {1915, 1035}, 300, 150, {}, {1612, 864}},
      {"wider and taller than the work area: ends 8 px inside right and bottom",
       {500, 400}, 2500, 1200, {}, {1920 - 8 - 2500, 1040 - 8 - 1200}},
      // The window covers cells 24..43 x 18..31; a free 320x160 block (20 x 10
      // cells) is at distance 12 from the wanted cell (21, 20) at best, first
      // reached in row 8 at column 17.
      {"topmost window over the cursor", {500, 400}, 320, 160, {{384, 288, 704, 512}}, {272, 128}},
      {"full-screen topmost window is ignored", {500, 400}, 320, 160, {{0, 0, 1920, 1040}}, {340, 320}},
      {"window elsewhere leaves the centred place", {500, 400}, 320, 160, {{1500, 0, 1900, 300}}, {340, 320}},
      // Columns 25..62 are covered; blocks at column 5 are 16 cells away, first
      // reached in row 15.
      {"window to the right of the cursor's place", {500, 400}, 320, 160, {{400, 0, 1000, 1040}},
       {80, 240}},
  };
  for (const TPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TDesktopPoint p = FreeAreaPosition(kWork, c.cursor, c.width, c.height, c.topmost);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
}

TEST(FreeAreaPosition, OffsetAndWorkAreaAwayFromTheOrigin) {
  const TDesktopRect work{-1280, 40, 0, 1024};  // a left monitor below a top panel
  const TDesktopPoint p = FreeAreaPosition(work, {-640, 500}, 200, 100, {}, 30, -20);
  EXPECT_EQ(p.x, -640 - 100 + 30);
  EXPECT_EQ(p.y, 500 - 50 - 20);
  const TDesktopPoint top = FreeAreaPosition(work, {-640, 41}, 200, 100, {});
  EXPECT_EQ(top.y, 48);
}

TEST(FreeAreaPosition, EverythingCoveredKeepsTheWantedPlace) {
  const std::vector<TDesktopRect> thirds = {
      {0, 0, 640, 1040}, {640, 0, 1280, 1040}, {1280, 0, 1920, 1040}};
  const TDesktopPoint p = FreeAreaPosition(kWork, {500, 400}, 320, 160, thirds);
  EXPECT_EQ(p.x, 340);
  EXPECT_EQ(p.y, 320);
}

TEST(ConstrainWindowPosChanging, SizeWithinMinimumAndWorkArea) {
  TWindowPosContext context;
  context.minWidth = 200;
  context.minHeight = 100;
  context.workWidth = 1920;
  context.workHeight = 1040;
  TWindowPosChange small{50, 60, false};
  ConstrainWindowPosChanging(small, context);
  EXPECT_EQ(small.width, 200);
  EXPECT_EQ(small.height, 100);
  TWindowPosChange large{3000, 2000, false};
  ConstrainWindowPosChanging(large, context);
  EXPECT_EQ(large.width, 1920);
  EXPECT_EQ(large.height, 1040);
  EXPECT_FALSE(large.noZOrder);
}

TEST(ConstrainWindowPosChanging, KeepsZOrderOnlyWhenEveryConditionHolds) {
  TWindowPosContext active;
  active.workWidth = active.workHeight = 1000;
  active.formStayOnTop = active.applicationActive = active.hasActiveWindow = true;
  active.hasFocusWindow = active.activeEnabled = active.activeInProcess = true;
  active.activeIsHintWindow = true;
  auto keeps = [](const TWindowPosContext& c) {
    TWindowPosChange change{100, 100, false};
    ConstrainWindowPosChanging(change, c);
    return change.noZOrder;
  };
  EXPECT_TRUE(keeps(active));
  TWindowPosContext sibling = active;
  sibling.activeIsHintWindow = false;
  sibling.activeIsSiblingStayOnTop = true;
  EXPECT_TRUE(keeps(sibling));
  TWindowPosContext neither = active;
  neither.activeIsHintWindow = false;
  EXPECT_FALSE(keeps(neither));
  bool TWindowPosContext::*conditions[] = {
      &TWindowPosContext::formStayOnTop,   &TWindowPosContext::applicationActive,
      &TWindowPosContext::hasActiveWindow, &TWindowPosContext::hasFocusWindow,
      &TWindowPosContext::activeEnabled,   &TWindowPosContext::activeInProcess};
  for (auto condition : conditions) {
    TWindowPosContext c = active;
    c.*condition = false;
    EXPECT_FALSE(keeps(c));
  }
  TWindowPosContext itself = active;
  itself.activeIsForm = true;
  EXPECT_FALSE(keeps(itself));
}

// The frames a window manager draws round the program's windows, kept
// inside a work area below a top panel on a monitor left of the primary one.
TEST(FrameInsideWorkArea, Table) {
  const TDesktopRect work{-1280, 30, 0, 1024};
  const struct {
    const char* name;
    TDesktopRect frame;
    int minWidth, minHeight;
    TDesktopRect expected;
  } cases[] = {
      {"inside: unchanged", {-1000, 100, -600, 400}, 0, 0, {-1000, 100, -600, 400}},
      {"past the bottom: moved up", {-1000, 900, -600, 1200}, 0, 0, {-1000, 724, -600, 1024}},
      {"past the right edge: moved left", {-200, 100, 200, 400}, 0, 0, {-400, 100, 0, 400}},
      {"title bar under the panel: moved down", {-1000, 0, -600, 300}, 0, 0, {-1000, 30, -600, 330}},
      {"off to the left: moved right", {-1500, 100, -1100, 400}, 0, 0, {-1280, 100, -880, 400}},
      {"taller than the work area: cut, its top at the top", {-1000, 200, -600, 1400}, 0, 100,
       {-1000, 30, -600, 1024}},
      {"wider and taller: cut to the whole work area", {-1400, -50, 100, 1100}, 0, 0, {-1280, 30, 0, 1024}},
      // A window that cannot be smaller keeps its title bar on the screen.
      {"minimum larger than the work area: top-left inside", {-1000, 500, 500, 1700}, 1500, 1200,
       {-1280, 30, 220, 1230}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FrameInsideWorkArea(c.frame, c.minWidth, c.minHeight, work), c.expected);
  }
}

}  // namespace
