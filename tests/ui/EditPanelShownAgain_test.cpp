// The edit panel is one for the whole process: showing it for the board and
// then for a part, or the other way round, leaves each button as a panel
// shown for the second target alone would.

#include <gtest/gtest.h>

#include "ui/ShownBoardFixture.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

using B = TEditButton;

class EditPanelShownAgain : public ShownBoardTest {
 protected:
  EditPanelShownAgain() {
    // A text part on the page shown, and a sound part only on the other page.
    board->InsertPage(1, "", -1);
    board->SetPagePosition(1);
    away = Child(kKindSound, "away");
    board->SetPagePosition(0);
    text = Child(kKindText, "text");
  }
  TObj* Child(int kind, const char* name) {
    auto* part = new TObj(board, name, kind, -1);
    part->Width = part->Height = 20;
    return part;
  }
  static void Show(TTmExePanel3F& panel, TObj* target) {
    panel.ClearChoice();
    panel.Mode = 6;
    panel.TargetPart = target;
    panel.FormShow();
  }

  TObj* text = nullptr;
  TObj* away = nullptr;
};

TEST_F(EditPanelShownAgain, EveryButtonFollowsTheNewTargetNotThePreviousOne) {
  ASSERT_TRUE(board->ContainsOnCurrentPage(text));
  ASSERT_FALSE(board->ContainsOnCurrentPage(away));
  struct Case {
    const char* name;
    TObj* first;
    TObj* then;
  };
  const Case cases[] = {
      {"board, then a part", board, text},
      {"a part, then the board", text, board},
      {"a part on another page, then the board", away, board},
      {"the board, then a part on another page", board, away},
      {"a part on another page, then one shown", away, text},
      {"a part shown, then one on another page", text, away},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTmExePanel3F alone;
    Show(alone, c.then);
    TTmExePanel3F reused;
    Show(reused, c.first);
    Show(reused, c.then);
    EXPECT_EQ(reused.Caption, alone.Caption);
    for (std::size_t i = 0; i < kEditButtonCount; ++i) {
      const TEditButtonState& want = alone.EditButtons[i];
      const TEditButtonState& got = reused.EditButtons[i];
      EXPECT_EQ(got.Code, want.Code) << "button " << i;
      EXPECT_EQ(got.Caption, want.Caption) << "button " << i;
      EXPECT_EQ(got.Hint, want.Hint) << "button " << i;
      EXPECT_EQ(got.Enabled, want.Enabled) << "button " << i;
      EXPECT_EQ(got.Visible, want.Visible) << "button " << i;
    }
  }

  // What the user sees: a part offers the conversion to an image whatever was
  // shown before, and the board's page commands stay usable after a part
  // that is not on the page.
  TTmExePanel3F panel;
  Show(panel, board);
  Show(panel, text);
  EXPECT_TRUE(panel.Button(B::DrawObjToObj).Visible);
  EXPECT_TRUE(panel.Button(B::DrawObjToObj).Enabled);
  Show(panel, away);
  Show(panel, board);
  EXPECT_FALSE(panel.Button(B::DrawObjToObj).Visible);
  for (B b : {B::Delete, B::Dup, B::DupToNextPage, B::PutObj})
    EXPECT_TRUE(panel.Button(b).Enabled) << static_cast<int>(b);
}

}  // namespace
