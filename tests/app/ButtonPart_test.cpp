// Button parts: a button of the bar placed on the board as a push button
// whose statements run its command.

#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/ProgramHosts.h"
#include "ui/panels/TmBtnConfigF.h"

namespace {

using C = ToolButtonCode;

// The fixture gives each test a laid-out 400 x 300 board, and layout is the dialog that makes
// button parts.
class ButtonPart : public AppTest {
 protected:
  ButtonPart() {
    board = LaidOutBoard(400, 300);
  }
  // This finds button parts by kind alone: every table part on the current page, in the order of
  // that page's state list, so any other table part there would be counted too.
  std::vector<TObj*> Buttons() const {
    std::vector<TObj*> parts;
    if (const TStateList* list = board->StatesOf(board->CurPage))
      for (const auto& state : *list)
        if (state->Child && state->Child->Kind == kKindTable) parts.push_back(state->Child);
    return parts;
  }

  TProgramHosts hosts;
  TObj* board = nullptr;
  TTmBtnConfigF& layout = TmBtnConfigF();
};

TEST_F(ButtonPart, APenButtonRestoresItsSlotAndTheEraserItsSize) {
  BoardConfig config;
  const std::size_t pen0 = PenSlotIndex(C::Pen0);
  config.PenKind[pen0] = KindNumber(TPenKind::Marker);
  config.PenSize[pen0] = 1;
  config.PenOptions[pen0] = 0;
  config.PenColor[pen0] = 0xFFFFFF;
  // Every script starts by copying @d into Btn and resets both when Btn is set. Pen0 also restores
  // its kind, size and colour, with white written as palette index 63.
  EXPECT_EQ(ButtonPartScript(C::Pen0, config),
            "Btn#=@d;\r\nif(Btn){\r\n  Btn=0,@d=0,@Set(\"Tool\",\"pen0\");\r\n"
            "  @Set(\"Tool\",\"pen0 type 1 0\"),\r\n  @Set(\"Tool\",\"pen0 size 1\"),\r\n"
            "  @Set(\"Tool\",\"pen0 color 63\")\r\n}\r\n");
  config.PenSize[PenSlotIndex(C::Eraser)] = 4;
  // The eraser restores only its size; Save only selects its tool.
  EXPECT_EQ(ButtonPartScript(C::Eraser, config),
            "Btn#=@d;\r\nif(Btn){\r\n  Btn=0,@d=0,@Set(\"Tool\",\"eraser\");\r\n  @Set(\"Tool\",\"eraser size 4\")\r\n}\r\n");
  EXPECT_EQ(ButtonPartScript(C::Save, config), "Btn#=@d;\r\nif(Btn){\r\n  Btn=0,@d=0,@Set(\"Tool\",\"save\");\r\n}\r\n");
  // Undo has no id: its part runs nothing.
  EXPECT_EQ(ButtonPartScript(C::Undo, config), "Btn#=@d;\r\nif(Btn){\r\n  Btn=0,@d=0,@Set(\"Tool\",\"\");\r\n}\r\n");
}

TEST_F(ButtonPart, APartIsMadeWhereItIsLetGoAndKeptInsideTheWindowAndTheBoard) {
  const TBoardViewport& view = main.Viewport();
  // One drop near the top-left corner, one at the right edge of the window and one at its centre.
  layout.MakeButtonPart(C::Save, 5, 5, nullptr);
  layout.MakeButtonPart(C::Save, view.ClientW - 1, view.ClientH / 2.0, nullptr);
  layout.MakeButtonPart(C::Save, view.ClientW / 2.0, view.ClientH / 2.0, nullptr);
  const std::vector<TObj*> parts = Buttons();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_NE(parts[0]->Name, parts[1]->Name);
  EXPECT_NE(parts[1]->Name, parts[2]->Name);
  for (TObj* part : parts) {
    // Half the side of the 64-pixel face, scaled by the part's local scale. The check uses -Y
    // because the part's Y runs opposite to the board points the viewport gives.
    const double half = part->GetLocalScaleX() * 64 / 2;
    EXPECT_GE(part->X - half, -board->Width / 2.0 - 1e-9) << part->Name;
    EXPECT_LE(part->X + half, board->Width / 2.0 + 1e-9) << part->Name;
    EXPECT_GE(-part->Y - half, -board->Height / 2.0 - 1e-9) << part->Name;
    EXPECT_LE(-part->Y + half, board->Height / 2.0 + 1e-9) << part->Name;
    ASSERT_EQ(part->Children.size(), 1u);
    EXPECT_EQ(part->Children[0]->Name, "BtnImg");
    EXPECT_EQ(part->Connectors.size(), 1u);
  }
  // The corner drop and the centre one land apart by the window's margin.
  const TViewPoint corner = view.ClientToBoardDown(24, 24);
  const double half = parts[0]->GetLocalScaleX() * 64 / 2;
  EXPECT_NEAR(parts[0]->X, std::max(corner.x, -board->Width / 2.0 + half), 1e-6);
  const TViewPoint centre = view.ClientToBoardDown(view.ClientW / 2.0, view.ClientH / 2.0);
  EXPECT_NEAR(parts[2]->X, centre.x, 1e-6);
  EXPECT_NEAR(-parts[2]->Y, centre.y, 1e-6);
}

}  // namespace
