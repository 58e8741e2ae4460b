// The reference menu of the part information window's list: the entries a
// value's line gives, and where each entry leads.

#include "ui/editors/ReferenceMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/Obj.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "support/RecordingDesktop.h"
#include "ui/editors/ConnectorEditF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/MemoPositions.h"
#include "ui/HintListFixture.h"

namespace {

struct TCaptionCase {
  const char* Text;
  const char* Name;
  std::vector<std::string> Captions;
};

TEST(ReferenceMenuCaptions, NameTheReadersAndPartsBeforeTheValue) {
  const TCaptionCase cases[] = {
      {"v[1] <@Wall,Kid> = 5.", "v[1]", {"<@Wall> へ移動", "<Kid> へ移動"}},
      {"@x <@@> = 3. (ｼｽﾃﾑ変数)", "@x", {"<@@> へ移動"}},
      {"@Ball@v[1] = 5.", "@Ball@v[1]", {"@Ball@v[1] へ移動"}},
      // Connector positions are numbers; the linked value is an entry. What
      // follows the "=" is the value, never an entry.
      {"w[1] <(ｺﾈｸﾀ0(10,-20)@Other@y,@Third@z)> = 1. (a,b)", "w[1]",
       {"(@Other@y) へ移動", "(@Third@z) へ移動"}},
      {"k[1] <(ｺﾈｸﾀ2(0,0))> = 2.", "k[1]", {}},
      {"x = ???", "x", {"x へ移動"}},
      {"no value", "no", {}},
  };
  for (const TCaptionCase& c : cases) {
    EXPECT_EQ(ReferenceNameOf(c.Text), c.Name) << c.Text;
    EXPECT_EQ(ReferenceMenuCaptions(c.Text), c.Captions) << c.Text;
  }
}

TEST(ReferenceMenuCaptions, AnEntryGivesItsBracketAndTarget) {
  using B = TReferenceBracket;
  const std::pair<const char*, TReferenceTarget> cases[] = {
      {"<@Wall> へ移動", {B::Angle, "@Wall"}},
      {"(@Other@y) へ移動", {B::Round, "@Other@y"}},
      {"@Ball@v[1] へ移動", {B::None, "@Ball@v[1]"}},
  };
  for (const auto& [caption, expected] : cases) {
    const TReferenceTarget target = ParseReferenceCaption(caption);
    EXPECT_EQ(target.Bracket, expected.Bracket) << caption;
    EXPECT_EQ(target.Target, expected.Target) << caption;
  }
}

// A board whose parts read each other's values: Ball with a child Kid and a
// sibling Wall, and the board itself.
class ReferenceMenu : public THintListBoard {
 protected:
  ReferenceMenu() {
    kid = new TObj(ball, "Kid", kKindControl, 0);
    Build(&root, "q = 1;");
    Build(ball, "v = 5;\r\n@x = 3;\r\nk = Kid@m;\r\npq = @@q;");
    Build(kid, "m = 2;\r\nbv = @@v;\r\nbx = @@x;");
    Build(wall, "y = @Ball@x;\r\nz = @Ball@v;\r\nif (y > 1) { y = 2; }");
  }

  std::string Lines() const {
    std::string all;
    for (const auto& [text, tag] : window.MessageLines) all += text + "\n";
    return all;
  }
  // Opens the menu of the shown part's line and clicks the entry.
  bool Click(const std::string& line, const std::string& caption) {
    const int index = LineIndex(line);
    if (index < 0 || !window.ShowReferenceMenu(index)) return false;
    for (std::size_t i = 0; i < window.ReferenceEntries.size(); ++i)
      if (window.ReferenceEntries[i] == caption) {
        window.PopupMItemClick(static_cast<int>(i));
        return true;
      }
    return false;
  }
  std::string SelectedMemoText() const {
    const std::size_t from = OffsetOfCaret(window.EquMemoText, window.EquSelection.Start);
    const std::size_t to = OffsetOfCaret(window.EquMemoText, window.EquSelection.Start + window.EquSelection.Length);
    return window.EquMemoText.substr(from, to - from);
  }

  TObj* kid;
};

struct TLeadCase {
  const char* From;
  const char* Line;
  const char* Caption;
  const char* To;
  const char* ArrivesAt;
};

TEST_F(ReferenceMenu, AnEntryShowsItsPartAtTheLineOfTheValue) {
  const std::map<std::string, TObj*> parts{{"board", &root}, {"Ball", ball}, {"Wall", wall}, {"Kid", kid}};
  const TLeadCase cases[] = {
      // Readers of a value: the reader shows the value as it names it.
      {"Ball", " =v[1] <", "<@Wall> へ移動", "Wall", "  @Ball@v[1] = 5."},
      {"Ball", " =v[1] <", "<Kid> へ移動", "Kid", "  @@v[1] = 5."},
      {"Ball", " =@x <", "<@Wall> へ移動", "Wall", "  @Ball@x = 3."},
      {"Ball", " =@x <", "<Kid> へ移動", "Kid", "  @@x = 3."},
      {"Kid", " =m[1] <@@>", "<@@> へ移動", "Ball", "  Kid@m[1] = 2."},
      // A value another part owns: its owner shows it as its own.
      {"Wall", "  @Ball@v[1]", "@Ball@v[1] へ移動", "Ball", " =v[1] <"},
      {"Wall", "  @Ball@x", "@Ball@x へ移動", "Ball", " =@x <"},
      {"Ball", "  @@q[1]", "@@q[1] へ移動", "board", " =q[1] <"},
      {"Ball", "  Kid@m[1]", "Kid@m[1] へ移動", "Kid", " =m[1] <"},
      // The part's own value: its line in the same part.
      {"Ball", " =k[1]", "k[1] へ移動", "Ball", " =k[1] = 2."},
  };
  for (const TLeadCase& c : cases) {
    SCOPED_TRACE(std::string(c.From) + " " + c.Line + " " + c.Caption);
    sim.SelectedPart = nullptr;
    window.SetTargetPart(parts.at(c.From));
    window.RefreshPartInfo();
    ASSERT_TRUE(Click(c.Line, c.Caption)) << Lines();
    TObj* to = parts.at(c.To);
    EXPECT_EQ(window.TargetPart.Get(), to);
    EXPECT_EQ(sim.SelectedPart, to);
    ASSERT_GE(window.ListIndex, 0);
    ASSERT_LT(window.ListIndex, static_cast<int>(window.MessageLines.size()));
    EXPECT_EQ(window.MessageLines[static_cast<std::size_t>(window.ListIndex)].first.rfind(c.ArrivesAt, 0), 0u)
        << Lines();
  }
}

TEST_F(ReferenceMenu, TheReaderShowsWhereItsStatementsNameTheValue) {
  window.SetTargetPart(ball);
  ASSERT_TRUE(Click(" =v[1] <", "<@Wall> へ移動"));
  EXPECT_EQ(SelectedMemoText(), "@Ball@v");
}

TEST_F(ReferenceMenu, LinesWithoutValuesOpenNoMenu) {
  window.SetTargetPart(wall);
  const int entries = static_cast<int>(window.ReferenceEntries.size());
  EXPECT_FALSE(window.ShowReferenceMenu(0));  // the header
  EXPECT_FALSE(window.ShowReferenceMenu(LineIndex("if(")));
  EXPECT_FALSE(window.ShowReferenceMenu(static_cast<int>(window.MessageLines.size())));
  EXPECT_EQ(static_cast<int>(window.ReferenceEntries.size()), entries);
}

TEST_F(ReferenceMenu, AnEntryNamingNoPartLeadsNowhere) {
  window.SetTargetPart(ball);
  ASSERT_TRUE(window.ShowReferenceMenu(LineIndex(" =v[1] <")));
  delete wall;  // the reader went away while the menu was open
  window.PopupMItemClick(0);
  EXPECT_EQ(window.TargetPart.Get(), ball);
  EXPECT_EQ(sim.SelectedPart, nullptr);
  window.PopupMItemClick(99);
  EXPECT_EQ(window.TargetPart.Get(), ball);
}

TEST_F(ReferenceMenu, ALineDroppedOnTheMemoEditsTheConnectorsAndShowsTheStatementsAgain) {
  TRecordingDesktop desktop;
  window.SetTargetPart(ball);
  sim.SelectedPart = ball;
  window.EquMemoText = "v = 6;";  // typed, not yet stored
  bool opened = false;
  desktop.AnswerPanel<TConnectorEditF>([&](TConnectorEditF& editor) {
    opened = true;
    EXPECT_EQ(editor.TargetPart.Get(), ball);
    // What was typed reached the part before the editor opened.
    EXPECT_EQ(ball->Source, "v = 6;");
    ball->Source = "v = 7;";
    return 1;
  });
  window.EquMemoDragDrop();
  EXPECT_TRUE(opened);
  EXPECT_EQ(window.EquMemoText, MemoTextOf("v = 7;"));
  // The window and the selection stay on the part.
  EXPECT_EQ(window.TargetPart.Get(), ball);
  EXPECT_EQ(sim.SelectedPart, ball);
}

}  // namespace
