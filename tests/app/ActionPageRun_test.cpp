// A teacher writes three answers with the pen, covers them with the hiding
// pen and builds a fill-in quiz; the pupil then runs the board and works it
// with the mouse: the cards are dragged onto their blanks, which turn, the
// cards wobble when all are right, and the buttons shuffle them and move
// them back. Everything goes through the window's pointer routing and the
// run loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/InputFixture.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "board/PenKind.h"
#include "model/ObjPageState.h"
#include "parts/TextObjData.h"
#include "platform/ModalResult.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "ui/editors/ActionPageF.h"

namespace {

using Tool = ToolButtonCode;

class ActionPageRun : public InputTest {
 protected:
  ActionPageRun() {
    // Wide answers, covered by opaque green hiding strokes.
    Pen(Tool::Pen0, KindNumber(TPenKind::Pen), 6, 0);
    Pen(Tool::Pen1, KindNumber(TPenKind::HidingPen), 7, 0);
    dm.PenColor[PenSlotIndex(Tool::Pen1)] = 0x00FF00;
  }

  // A client point of a board position (x right, y up from the centre).
  static std::pair<int, int> Client(double x, double y) {
    return {static_cast<int>(std::lround(x)) + kWidth / 2, kHeight / 2 - static_cast<int>(std::lround(y))};
  }
  // A closed loop around a rectangle of client points.
  static std::vector<std::pair<int, int>> Loop(int left, int top, int right, int bottom) {
    std::vector<std::pair<int, int>> points;
    for (const auto& side : {Line(left, top, right, top), Line(right, top, right, bottom), Line(right, bottom, left, bottom),
                             Line(left, bottom, left, top)})
      points.insert(points.end(), side.begin(), side.end());
    return points;
  }
  void Press(TObj* button) {
    const auto [x, y] = Client(button->X, button->Y);
    MouseDrag({{x, y}, {x, y}});
    Run(3);
  }
  void Drag(TObj* part, double toX, double toY) {
    const auto from = Client(part->X, part->Y), to = Client(toX, toY);
    MouseDrag(Line(from.first, from.second, to.first, to.second));
  }
  // Three answers written with the pen, each covered by the hiding pen.
  void WriteAndCoverThreeAnswers() {
    for (int x : {80, 200, 320}) {
      Choose(Tool::Pen0);
      MouseDrag(Line(x - 20, 80, x + 20, 80));
      Choose(Tool::Pen1);
      MouseDrag(Loop(x - 30, 60, x + 30, 100));
      main.ProcessPending();
    }
  }
  std::vector<TObj*> HidingParts() const {
    std::vector<TObj*> found;
    if (const TStateList* states = main.ShownBoard()->StatesOf(main.ShownBoard()->CurPage))
      for (const auto& state : *states)
        if (IsHidingPart(*state->Child)) found.push_back(state->Child);
    return found;
  }
  TObj* Button(const TActionPageF& form, const std::string& label) const {
    for (const TObjRef& button : form.Buttons)
      for (TObj* child : button->Children)
        if (child->Name == "BtnLabel" && child->GetTypeData<TTextObjData>()->GetText() == label) return button.Get();
    return nullptr;
  }
  static bool Near(const TObj* a, const TObj* b) { return std::abs(a->X - b->X) < 1 && std::abs(a->Y - b->Y) < 1; }

  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
  TExecDM exec;
};

TEST_F(ActionPageRun, AQuizMadeFromHiddenAnswersIsWorkedWithTheMouse) {
  WriteAndCoverThreeAnswers();
  ASSERT_EQ(HidingParts().size(), 3u);

  // "教材", quiz 1 with the defaults.
  TActionPageF made(dm);
  TActionPageF* built = &made;
  desktop.AnswerPanel<TActionPageF>([&](TActionPageF& form) {
    form.FormShow();
    form.BoxAnser1BtnClick(TQuizVariant::FilledFramed);
    made.Buttons = form.Buttons, made.Blanks = form.Blanks, made.Cards = form.Cards;
    return kModalOk;
  });
  // The board runs while the teacher builds, as in the program.
  sim.StartRun(main.ShownBoard());
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowActionPage);
  main.ProcessPending();
  ASSERT_EQ(built->Cards.size(), 3u);
  ASSERT_EQ(built->Blanks.size(), 3u);
  TObj* shuffle = Button(*built, "シャッフル");
  TObj* again = Button(*built, "もう一度");
  ASSERT_TRUE(shuffle && again);

  // The pupil works it.
  main.SetEditorMode(false);
  Choose(Tool::Arrow);
  Run(3);
  std::vector<std::pair<double, double>> start;
  for (const TObjRef& card : built->Cards) start.emplace_back(card->X, card->Y);

  // A card on another's blank goes back where it was taken from.
  Drag(built->Cards[2].Get(), built->Blanks[0]->X, built->Blanks[0]->Y);
  Run(110);
  EXPECT_NEAR(built->Cards[2]->X, start[2].first, 1);
  EXPECT_NEAR(built->Cards[2]->Y, start[2].second, 1);
  EXPECT_EQ(built->Blanks[0]->PagePos, 0);

  // Each card dragged onto its blank, the topmost first (on a board this
  // narrow they overlap): the blank turns to its second page. The cards
  // wobble once all are right, and only then.
  double wobble[3] = {};
  int dragged = 0;
  for (std::size_t i : {2, 1, 0}) {
    TObj* card = built->Cards[i].Get();
    TObj* blank = built->Blanks[i].Get();
    ASSERT_EQ(card->Text, "BoxAnser_" + blank->Name);
    Drag(card, blank->X + 3, blank->Y - 2);
    for (int pass = 0; pass < 110; ++pass) {
      Run(1);
      for (const TObjRef& c : built->Cards) wobble[dragged] = std::max(wobble[dragged], std::abs(c->Angle));
    }
    EXPECT_TRUE(Near(card, blank)) << i;
    EXPECT_EQ(blank->PagePos, 1) << i;
    ++dragged;
  }
  EXPECT_EQ(wobble[0], 0);
  EXPECT_EQ(wobble[1], 0);
  EXPECT_GT(wobble[2], 0.05);
  EXPECT_LE(wobble[2], 0.1 + 1e-9);

  // "もう一度" sends them back to where they started, and the blanks turn back.
  Press(again);
  Run(110);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(built->Cards[i]->X, start[i].first, 1) << i;
    EXPECT_NEAR(built->Cards[i]->Y, start[i].second, 1) << i;
    EXPECT_EQ(built->Blanks[i]->PagePos, 0) << i;
  }
  // "シャッフル" moves every card to another's place.
  Press(shuffle);
  Run(110);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_GT(std::abs(built->Cards[i]->X - start[i].first), 1) << i;
  sim.StopRun(true, true);
}

TEST_F(ActionPageRun, AStepDrillsButtonsUncoverTheShareTheySay) {
  WriteAndCoverThreeAnswers();
  const std::vector<TObj*> covers = HidingParts();
  ASSERT_EQ(covers.size(), 3u);
  std::vector<TObjRef> buttons;
  desktop.AnswerPanel<TActionPageF>([&](TActionPageF& form) {
    form.FormShow();
    form.Flash1BtnClick();
    buttons = form.Buttons;
    return kModalOk;
  });
  main.Commands().PostCommand(nullptr, nullptr, TCommandCode::ShowActionPage);
  main.ProcessPending();
  ASSERT_EQ(buttons.size(), 6u);

  main.SetEditorMode(false);
  Choose(Tool::Arrow);
  sim.StartRun(main.ShownBoard());
  Run(3);
  // (share × 3 + 50) / 100 of the covers are shown, the rest uncovered.
  const struct {
    std::size_t button;
    int covered;
  } presses[] = {{3, 2}, {5, 3}, {0, 0}, {1, 1}};
  for (const auto& p : presses) {
    Press(buttons[p.button].Get());
    int covered = 0;
    for (TObj* cover : covers) covered += cover->PagePos == 0;
    EXPECT_EQ(covered, p.covered) << p.button;
  }
  sim.StopRun(true, true);
}

}  // namespace
