// Quiz cards run by statements: answer boxes dragged onto targets, moved
// back, shuffled, settled and wobbling when solved; flip cards; grading
// results; and the messages a statement sends to a part.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/StatementsTest.h"
#include "app/ProgramHosts.h"
#include "app/CommandQueue.h"
#include "app/PartCommands.h"
#include "model/ValData.h"
#include "script/Builtins.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/CardData.h"

namespace {

// Each test starts from an 800 x 600 board holding one 600 x 400 control part as the card, with
// the run already started. RandomState is set after StartRun, so every random draw in a test, such
// as a shuffle, begins from the same value.
class QuizCards : public StatementsTest {
 protected:
  QuizCards() {
    board = Board(800, 600);
    card = new TObj(board, "Card", kKindControl, 0);
    card->Width = 600, card->Height = 400;
    sim.StartRun(board);
    RandomState = 12345;
  }
  // StopRun ends the run the constructor started, so the simulator's card list and motions do not
  // carry over into the next test.
  ~QuizCards() override { sim.StopRun(true, true); }

  // Makes a 40 x 20 control part under the card and places it through SetX and SetY. Targets are
  // plain children whose Text is the key a box must match.
  TObj* Child(const std::string& name, const std::string& text, double x, double y) {
    TObj* part = new TObj(card, name, kKindControl, 0);
    part->Width = 40, part->Height = 20;
    part->Text = text;
    part->SetX(x);
    part->SetY(y);
    return part;
  }
  // A box is a child whose text is kBoxPrefix followed by its key. Box("B1", "A", ...) pairs with
  // a target made by Child(..., "A", ...).
  TObj* Box(const std::string& name, const std::string& key, double x, double y) {
    return Child(name, std::string(TCardData::kBoxPrefix) + key, x, y);
  }
  // Compiles a one-line statement into the part. The interchangeable test shows its effect: two
  // boxes on swapped targets count 2 wrong, and 0 once both are in group 1.
  void SetGroup(TObj* part, int group) {
    part->Source = "Group = " + std::to_string(group) + ";";
    prog.CompilePart(part, true);
  }
  // Linear search of sim.CardList for the data whose CardPart is this card. The tests read it only
  // after a card command and assert it is not null where that matters.
  TCardData* Card() {
    for (const auto& c : sim.CardList)
      if (c->CardPart == card) return c.get();
    return nullptr;
  }
  // One sim.AnimateStep per count. A box motion needs 101 steps to land.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) sim.AnimateStep();
  }

  TObj* board = nullptr;
  TObj* card = nullptr;
};

// Both targets get two pages, and a box landing on its target turns that target to page 1. The
// commands are matched without regard to case ("HIDE", "Move0,0", "move0,0").
TEST_F(QuizCards, ABoxOnItsTargetTurnsTheTargetAndAllRightIsSolved) {
  TObj* a = Box("B1", "A", 200, 100);
  TObj* b = Box("B2", "B", 200, -100);
  TObj* targetA = Child("TA", "A", -200, 100);
  TObj* targetB = Child("TB", "B", -200, -100);
  for (TObj* t : {targetA, targetB}) t->Pages.resize(2);
  sim.CardCommand(card, "HIDE", nullptr);
  ASSERT_NE(Card(), nullptr);
  EXPECT_GT(Card()->CountWrong(), 0);

  // Box A now sits exactly on target A's coordinates. "Move0,0" with the box as caller turns only
  // target A.
  a->SetX(-200);
  a->SetY(100);
  sim.CardCommand(card, "Move0,0", a);
  EXPECT_EQ(targetA->PagePos, 1);
  EXPECT_EQ(targetB->PagePos, 0);
  b->SetX(-200);
  b->SetY(-100);
  sim.CardCommand(card, "move0,0", b);
  EXPECT_EQ(Card()->CountWrong(), 0);
  EXPECT_EQ(targetB->PagePos, 1);
}

// Each box starts on the target of the other key, so there are 2 wrong until the boxes share a
// group.
TEST_F(QuizCards, BoxesOfOneGroupAreInterchangeable) {
  TObj* a = Box("B1", "A", -200, 100);
  TObj* b = Box("B2", "B", -200, -100);
  Child("TA", "B", -200, 100);
  Child("TB", "A", -200, -100);
  // Showing the answers captures the boxes' places; nothing has moved yet.
  sim.CardCommand(card, "anser", nullptr);
  EXPECT_EQ(Card()->CountWrong(), 2);
  SetGroup(a, 1);
  SetGroup(b, 1);
  EXPECT_EQ(Card()->CountWrong(), 0);
}

// Three boxes fill targets T1 to T3. T4 at (200, -150) stays empty, so one wrong remains however
// the boxes lie.
TEST_F(QuizCards, ThreeBoxesAndFourTargetsAreNeverSolved) {
  Box("B1", "A", -200, 150);
  Box("B2", "B", -200, 50);
  Box("B3", "C", -200, -50);
  Child("T1", "A", -200, 150);
  Child("T2", "B", -200, 50);
  Child("T3", "C", -200, -50);
  Child("T4", "A", 200, -150);
  sim.CardCommand(card, "anser", nullptr);
  EXPECT_EQ(Card()->CountWrong(), 1);
}

// "anser" starts one motion from x = 200 to the target at -200. After 100 steps the box is still 4
// units short and the motion is listed. Step 101 lands it and removes the motion.
TEST_F(QuizCards, AMotionTakesOneHundredAndOneStepsAndASolvedCardWobbles) {
  TObj* a = Box("B1", "A", 200, 100);
  Child("TA", "A", -200, 100);
  sim.CardCommand(card, "anser", nullptr);
  ASSERT_EQ(Card()->Motions.size(), 1u);
  Steps(100);
  EXPECT_EQ(Card()->Motions.size(), 1u);
  EXPECT_NEAR(a->X, -196, 1e-9);
  Steps(1);
  EXPECT_NEAR(a->X, -200, 1e-9);
  EXPECT_TRUE(Card()->Motions.empty());

  // Moved away and settled back by a second motion: now solved, it wobbles.
  a->SetX(-195);
  sim.CardCommand(card, "move0,0", a);
  ASSERT_EQ(Card()->Motions.size(), 1u);
  Steps(1);
  EXPECT_TRUE(Card()->Motions.front().Wobble);
  double largest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    largest = std::max(largest, std::abs(a->Angle));
  }
  EXPECT_GT(largest, 0.09);
  EXPECT_LE(largest, 0.1 + 1e-9);
}

// With two boxes, a shuffle exchanges their places: a goes from 100 to -100 and b from -100 to
// 100. Once b is deleted, a shuffle of the one box left starts no motion.
TEST_F(QuizCards, ShufflingTwoBoxesExchangesThemAndOneStays) {
  TObj* a = Box("B1", "A", 100, 0);
  TObj* b = Box("B2", "B", -100, 0);
  sim.CardCommand(card, "shuffle", nullptr);
  Steps(101);
  EXPECT_NEAR(a->X, -100, 1e-9);
  EXPECT_NEAR(b->X, 100, 1e-9);

  b->DeleteFromPage(-1, nullptr);
  sim.CardCommand(card, "shuffle", nullptr);
  EXPECT_TRUE(Card()->Motions.empty());
}

TEST_F(QuizCards, FlipCardsTurnTheShareAskedFor) {
  std::vector<TObj*> flips;
  for (int i = 0; i < 5; ++i) {
    TObj* f = Child("F" + std::to_string(i), "", i * 50.0, 0);
    f->Pages.resize(2);
    f->AutoZeroPage = 1;
    f->MouseModes = 1;
    flips.push_back(f);
  }
  // The cases run in order on the same five flips, so each one starts from the pages the previous
  // case left. "step" without a number behaves like "step0", and values above 100 give the same
  // result as 100.
  const struct {
    const char* command;
    int front;
  } cases[] = {{"step50", 3}, {"step0", 0}, {"step", 0}, {"step150", 5}, {"STEP100", 5}};
  for (const auto& c : cases) {
    sim.CardCommand(card, c.command, nullptr);
    // A flip counts as front when it shows page 0.
    const int front = static_cast<int>(std::count_if(flips.begin(), flips.end(), [](TObj* f) { return f->PagePos == 0; }));
    EXPECT_EQ(front, c.front) << c.command;
  }
}

// The caller's text is an entry: the box name followed by five values. move1 sends B1 to (10, 20),
// and Captured records that place times 100 (1000, 2000).
TEST_F(QuizCards, MoveOneSendsABoxToTheCallersPlaceAndKeepsIt) {
  TObj* b1 = Box("B1", "A", 100, 100);
  TObj* caller = Child("Grade", "B1,10,20,1,1,0,", 0, -150);
  sim.CardCommand(card, "move1", caller);
  Steps(101);
  EXPECT_NEAR(b1->X, 10, 1e-9);
  EXPECT_NEAR(b1->Y, 20, 1e-9);
  ASSERT_EQ(Card()->Captured.size(), 1u);
  EXPECT_EQ(Card()->Captured[0].X, 1000);
  EXPECT_EQ(Card()->Captured[0].Y, 2000);
  // An entry without its five values leaves the box alone.
  b1->SetX(50);
  // Only x and y are given, so the entry is skipped and no motion starts.
  caller->Text = "B1,10,20,";
  sim.CardCommand(card, "move1", caller);
  EXPECT_TRUE(Card()->Motions.empty());
}

// StoreCardResults writes the box's place in the same entry format that move1 reads. Using the
// table as the caller therefore brings the box back from (0, 0) to (120, -30).
TEST_F(QuizCards, WrittenResultsBringTheBoxesBack) {
  TObj* b1 = Box("B1", "A", 100, 100);
  Child("TA", "A", -200, 100);
  TObj* table = new TObj(card, "Grade", kKindTable, 0);
  table->Source = "@@Set(\"Card\",\"Move\"!!@d);\r\n";
  sim.CardCommand(card, "hide", nullptr);
  b1->SetX(120);
  b1->SetY(-30);
  sim.StoreCardResults();
  EXPECT_EQ(table->Text, "B1,120,-30,1,1,0,");
  b1->SetX(0);
  b1->SetY(0);
  sim.CardCommand(card, "move1", table);
  Steps(101);
  EXPECT_NEAR(b1->X, 120, 1e-9);
  EXPECT_NEAR(b1->Y, -30, 1e-9);
}

// PrepareAnswerTargets finds the target named after the box's key Q1. It sets the target's Text to
// the key and puts an @t line with the key, ended by CR LF, before its existing source.
TEST_F(QuizCards, TargetsNamedAfterKeysShowTheirKeys) {
  Box("B1", "Q1", 100, 100);
  TObj* target = Child("Q1", "", -100, 100);
  target->Source = "x = 1;";
  sim.PrepareAnswerTargets(card);
  EXPECT_EQ(target->Text, "Q1");
  EXPECT_EQ(target->Source, "@t=\"Q1\"\r\nx = 1;");
}

// "+1" turns from page 0 to 1 and "2.5" sets the position at once. "+2" from 2.5 starts an
// animated move whose target is 4.5, which StopPageMove halts before "2" is sent.
TEST_F(QuizCards, PartMessagesTurnPages) {
  TObj* part = new TObj(board, "Pages", kKindControl, 0);
  part->Pages.resize(5);
  sim.PartMessage(part, "+1");
  EXPECT_EQ(part->PagePos, 1);
  sim.PartMessage(part, "2.5");
  EXPECT_EQ(part->PagePos, 2.5);
  sim.PartMessage(part, "+2");
  EXPECT_EQ(part->MoveTargetPos, 4.5);
  sim.StopPageMove(part);
  sim.PartMessage(part, "2");
  // A whole number turns the part animated; the move ends on that page.
  for (int i = 0; i < 500 && (part->PageMoveRunning || part->PagePos != 2); ++i) sim.AnimateStep();
  EXPECT_EQ(part->PagePos, 2);
  // An unrecognised word yields None, while "Send,..." yields Send.
  EXPECT_EQ(sim.PartMessage(part, "Hello"), TSimMainF::TPartMessageAction::None);
  EXPECT_EQ(sim.PartMessage(part, "Send,x"), TSimMainF::TPartMessageAction::Send);
}

TEST_F(QuizCards, QuitSentTwiceClosesOnce) {
  // The queue is cleared first, so only CloseWindow items posted by the two Quit messages are
  // counted.
  main.Commands().Clear();
  main.Parts().RunPartMessage(card, "Quit");
  main.Parts().RunPartMessage(card, "Quit");
  const auto closes = std::count_if(main.Commands().Queued().begin(), main.Commands().Queued().end(),
                                    [](const TEventData& item) { return item.Code == TCommandCode::CloseWindow; });
  EXPECT_EQ(closes, 1);
}

}  // namespace

namespace {

// step50 marks the card for recapture. The card part is then unlinked from the board while its
// card data stays in CardList. Step still returns true and captures nothing. The link is restored
// afterwards so the destructor's StopRun meets the tree as it was built.
TEST_F(QuizCards, ACardWhosePartLeftTheBoardIsDroppedBeforeItsBoxesAreRead) {
  Box("B1", "A", 100, 100);
  sim.CardCommand(card, "step50", nullptr);
  ASSERT_NE(Card(), nullptr);
  ASSERT_TRUE(Card()->RecaptureNeeded);
  // Taken out of the board but not freed: the step must not recapture it.
  auto it = std::find(board->Children.begin(), board->Children.end(), card);
  ASSERT_NE(it, board->Children.end());
  board->Children.erase(it);
  card->Parent = nullptr;
  TCardData* stepped = Card();
  EXPECT_TRUE(stepped->Step());
  EXPECT_TRUE(stepped->Captured.empty());
  card->Parent = board;
  board->Children.push_back(card);
}

}  // namespace
