// Statement texts of older boards rewritten into the present language.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Prog.h"
#include "support/RecordingDesktop.h"

namespace {

// The box text expected after the board's name, which the tests put in front of it.
const char* const kQuestion =
    " 部品の古いバージョンの関係式において\r文字列定数の文字列加算に＋の演算子が使われている可能性があります。\r"
    "+をカットした現バージョンの文字列加算の式に変換しますか？";

class ProgUpgrade : public ::testing::Test {
 protected:
  TProgF compiler;
  // Records every message box shown and answers them with the presses queued beforehand, in order.
  TRecordingDesktop desktop;
  TObj root{nullptr, "board", kKindControl, 0};

  // Puts the text on the root, applies the rewrite through the member pointer and returns the
  // root's new text.
  std::string Rewritten(void (TProgF::*rewrite)(TObj*), const std::string& source) {
    root.Source = source;
    (compiler.*rewrite)(&root);
    return root.Source;
  }
};

TEST_F(ProgUpgrade, LongSystemVariableNamesBecomeShortInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"@posx = @PageNo + @drawrate;", "@X = @P + @R;"},
      {"@Angle=@angle*2;@magy=@MAGX;", "@A=@A*2;@MY=@MX;"},
      // The present names of the width and height stay.
      {"@width+@HEIGHT+@posy", "@width+@HEIGHT+@Y"},
      {"@posx + @Width", "@X + @Width"},
      // Inside string literals too.
      {"t = \"@text\";", "t = \"@T\";"},
      // A replacement that forms a later name of the table is replaced as well.
      {"@pagenoosx", "@X"},
      {"@pos + @widths", "@pos + @widths"},
  };
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(Rewritten(&TProgF::UpgradeSystemVariableNames, source), expected) << source;
}

TEST_F(ProgUpgrade, GetAsAWordAndDelayedAssignments) {
  const std::pair<const char*, const char*> cases[] = {
      {"GET(a);", "#(a);"},
      {"b=GET;", "b=#;"},
      {"c=GET", "c=#"},
      {"get GeT", "# #"},
      {"xGET=1;", "xGET=1;"},
      {"GETy=1;", "GETy=1;"},
      {"a=GETx", "a=GETx"},
      {"a=xGET", "a=xGET"},
      {"a := GET + 1; b:=2;", "a #= # + 1; b#=2;"},
      {"", ""},
  };
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(Rewritten(&TProgF::UpgradeGetAndDelayedAssignment, source), expected) << source;
}

TEST_F(ProgUpgrade, RewritesReachEveryDescendant) {
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(a, "b", kKindControl, 0);
  a->Source = "@posx = 1;";
  b->Source = "n := @angle;";
  // Both rewrites reach the grandchild b as well as the child a.
  compiler.UpgradeSystemVariableNames(&root);
  compiler.UpgradeGetAndDelayedAssignment(&root);
  EXPECT_EQ(a->Source, "@X = 1;");
  EXPECT_EQ(b->Source, "n #= @A;");
}

TEST_F(ProgUpgrade, PlusNextToAStringBecomesTheJoinAfterOneYes) {
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* c = new TObj(a, "c", kKindControl, 0);
  TObj* b = new TObj(&root, "b", kKindControl, 0);
  // The root's + joins only numbers, so it stays and asks nothing.
  root.Source = "n = 1 + 2;";
  a->Source = "t = \"x\" + \"y\"; u = \"z\" + v;";
  c->Source = "w = q + \"!\";";
  b->Source = "s = \"p\" + 1;";
  // Two yes answers are queued, one for each box the rewrite is expected to show.
  desktop.Press("はい(&Y)");
  desktop.Press("はい(&Y)");
  // A return of 1 means the strings were converted.
  EXPECT_EQ(compiler.UpgradeStringPlus(&root, true), 1);
  EXPECT_EQ(root.Source, "n = 1 + 2;");
  EXPECT_EQ(a->Source, "t = \"x\" !! \"y\"; u = \"z\" !! v;");
  EXPECT_EQ(c->Source, "w = q !! \"!\";");
  // A + with a string on either side becomes !!, even beside a number.
  EXPECT_EQ(b->Source, "s = \"p\" !! 1;");
  // a asked for itself and c below it; b, beside a, asked again.
  ASSERT_EQ(desktop.boxes().size(), 2u);
  // The first box's text begins with the board root's name.
  EXPECT_EQ(desktop.boxes()[0].text, std::string("board") + kQuestion);
}

TEST_F(ProgUpgrade, ANoLeavesTheRestOfTheTreeAsItWas) {
  TObj* a = new TObj(&root, "a", kKindControl, 0);
  TObj* b = new TObj(&root, "b", kKindControl, 0);
  a->Source = "t = \"x\" + \"y\";";
  b->Source = "s = \"p\" + 1;";
  // A single no stops the rewrite: -1 is returned, b is never asked, and neither text changes.
  desktop.Press("いいえ(&N)");
  EXPECT_EQ(compiler.UpgradeStringPlus(&root, true), -1);
  EXPECT_EQ(a->Source, "t = \"x\" + \"y\";");
  EXPECT_EQ(b->Source, "s = \"p\" + 1;");
  EXPECT_EQ(desktop.boxes().size(), 1u);
}

TEST_F(ProgUpgrade, WithoutAskingNothingIsAsked) {
  root.Source = "t = \"x\" + \"y\";";
  // Passing false converts without showing any box.
  EXPECT_EQ(compiler.UpgradeStringPlus(&root, false), 1);
  EXPECT_EQ(root.Source, "t = \"x\" !! \"y\";");
  EXPECT_TRUE(desktop.boxes().empty());
}

// An old board's joins of strings compile once the "+" are cut.
TEST_F(ProgUpgrade, CutJoinsCompile) {
  root.Source = "t = \"a\" + \"b\" + \"c\"; u = t;";
  desktop.Press("はい(&Y)");
  EXPECT_EQ(compiler.UpgradeStringPlus(&root, true), 1);
  EXPECT_EQ(root.Source, "t = \"a\" !! \"b\" !! \"c\"; u = t;");
  EXPECT_EQ(desktop.boxes().size(), 1u);
  // The converted text compiles with no errors and no messages.
  compiler.CompilePart(&root, false);
  EXPECT_FALSE(compiler.ErrorFlag);
  EXPECT_TRUE(root.CompileErrors.empty());
}

}  // namespace
