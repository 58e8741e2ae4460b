// Input to a running board as the run engine takes it: clicks that turn
// pages, drags that carry parts, the values the pointer and key statements
// read, keys that nudge and turn pages, and what a stopped run lets go of.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/RunFixture.h"
#include "app/PointerRouting.h"
#include "model/Connector.h"
#include "model/ObjPageState.h"
#include "parts/ImageObjData.h"
#include "script/Prog.h"
#include "script/run/SimMainHost.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"

namespace {

// Joins carried to carrier: the carrier's automatic joint offset along x
// from its centre, linked to a fixed input as far on the other side of the
// carried part's.
void Join(TObj* carrier, TObj* carried, double offset, std::int32_t radius) {
  auto joint = std::make_unique<TConnector>();
  joint->Owner = carrier, joint->Kind = kConnectorJoinAuto, joint->X = offset, joint->Radius = radius;
  auto fixed = std::make_unique<TConnector>();
  fixed->Owner = carried, fixed->Kind = kConnectorFixedInput, fixed->X = -offset, fixed->Radius = radius;
  joint->LinkQuiet(fixed.get());
  carrier->Connectors.push_back(std::move(joint));
  carried->Connectors.push_back(std::move(fixed));
}

TEST_F(RunInput, AClickTurnsThePageOnlyWhenQuickAndStill) {
  struct TCase {
    int heldMs;
    int travel;
    double page;
  };
  const TCase cases[] = {{750, 0, 1}, {751, 0, 0}, {100, 31, 1}, {100, 32, 0}};
  part->InsertPage(1, "", -1);
  part->MouseModes = 1;  // next page on click
  part->MouseFlags = 0;  // not draggable: the press only clicks
  for (const TCase& c : cases) {
    part->SetPagePositionFrom(nullptr, -1, 0);
    const std::int32_t x = PixelX(part->X), y = PixelY(part->Y);
    Press(part, x, y);
    clock.Advance(c.heldMs);
    if (c.travel) sim.PointerDrag(x + c.travel, y, nullptr);
    Release(part, x + c.travel, y);
    EXPECT_EQ(part->PagePos, c.page) << c.heldMs << " ms, " << c.travel << " px";
  }
}

TEST_F(RunInput, ClickModesRunAndStopThePartsAnimation) {
  struct TCase {
    int mode;
    bool afterFirst, whileSecondHeld, afterSecond;
  };
  // 3 runs on click (again), 4 runs or stops, 5 runs only while held.
  const TCase cases[] = {{3, true, true, true}, {4, true, true, false}, {5, false, true, false}};
  part->InsertPage(1, "", -1);
  part->MouseFlags = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    sim.StopPartAnimation(part, nullptr);
    part->MouseModes = static_cast<std::uint8_t>(c.mode);
    const std::int32_t x = PixelX(part->X), y = PixelY(part->Y);
    Press(part, x, y);
    clock.Advance(100);
    Release(part, x, y);
    EXPECT_EQ(part->AnimRunning != 0, c.afterFirst);
    Press(part, x, y);
    EXPECT_EQ(part->AnimRunning != 0, c.whileSecondHeld);
    clock.Advance(100);
    Release(part, x, y);
    EXPECT_EQ(part->AnimRunning != 0, c.afterSecond);
  }
}

TEST_F(RunInput, ShowingAPartFiresItsVisibilityTwiceHidingOnceAndMarksItsChildrenShown) {
  constexpr int kVisibility = 4;
  TObj* child = new TObj(part, "child", kKindText, 0);
  part->Code.assign(4, 0);
  part->EventTable.push_back(TEventEntry{kVisibility, part, 0});
  sim.HidePart(part);
  EXPECT_EQ(child->RunFlags & 0x10, 0);
  program.Causes.clear();
  sim.ShowPart(part);
  EXPECT_EQ(program.Causes, (std::vector<int>{kVisibility, kVisibility}));
  // The media of a part start only once it is marked shown.
  EXPECT_NE(part->RunFlags & 0x10, 0);
  EXPECT_NE(child->RunFlags & 0x10, 0);
  program.Causes.clear();
  sim.HidePart(part);
  EXPECT_EQ(program.Causes, (std::vector<int>{kVisibility}));
  EXPECT_EQ(child->RunFlags & 0x10, 0);
}

TEST_F(RunInput, APartAnimatedOnShowTurnsItsPagesAsTheClockRuns) {
  TObj* mover = new TObj(board, "mover", kKindText, 0);
  mover->InsertPage(1, "", -1);
  mover->SetPageTime(0, 1000);
  mover->SetPageTime(1, 1000);
  mover->DispAnim = 1;
  mover->AnimMode = 3;  // up to the last page
  sim.HidePart(mover);
  sim.ShowPart(mover);
  ASSERT_TRUE(mover->AnimRunning);
  sim.Step();
  clock.Advance(500);
  sim.Step();
  EXPECT_NEAR(mover->PagePos, 0.5, 0.02);
  clock.Advance(1500);
  sim.Step();
  EXPECT_DOUBLE_EQ(mover->PagePos, 1) << "mode 3 ends on the last page";
  EXPECT_FALSE(mover->AnimRunning);
}

TEST_F(RunInput, ADoubleClickReadsMouseDownOneThenFour) {
  part->MouseModes = 1;
  part->Code.assign(4, 0);
  part->EventTable.push_back(TEventEntry{16, part, 0});
  const std::int32_t x = PixelX(0), y = PixelY(0);
  Press(part, x, y);
  Release(part, x, y);
  Press(part, x, y, THitZone::Body, 0x40);
  EXPECT_EQ(program.MouseDown, (std::vector<int>{1, 0, 1, 4}));
  Release(part, x, y);
  EXPECT_EQ(sim.MousePointer.MouseDownValue, 0);
}

TEST_F(RunInput, APartWithoutMouseModesHearsNoPress) {
  part->MouseModes = 0;
  part->Code.assign(4, 0);
  part->EventTable.push_back(TEventEntry{16, part, 0});
  Press(part, PixelX(0), PixelY(0));
  Release(part, PixelX(0), PixelY(0));
  EXPECT_TRUE(program.Causes.empty());
}

TEST_F(RunInput, ADragCarriesThePartAndTheGridSnapsOnlyFromModeTwo) {
  struct TCase {
    int dragMode;
    int grid;
    double x;
    double y;
  };
  // The pointer travels 43 right and 18 down.
  const TCase cases[] = {{1, 0, 43, -18}, {1, 10, 43, -18}, {2, 0, 43, -18}, {2, 10, 40, -20}, {4, 10, 40, -20}};
  for (const TCase& c : cases) {
    part->SetX(0);
    part->SetY(0);
    part->MouseFlags = static_cast<std::uint8_t>(c.dragMode);
    host.Grid = c.grid;
    const std::int32_t x = PixelX(0), y = PixelY(0);
    Press(part, x, y);
    sim.PointerDrag(x + 20, y + 5, nullptr);
    sim.PointerDrag(x + 43, y + 18, nullptr);
    Release(part, x + 43, y + 18);
    EXPECT_DOUBLE_EQ(part->X, c.x) << "mode " << c.dragMode << " grid " << c.grid;
    EXPECT_DOUBLE_EQ(part->Y, c.y) << "mode " << c.dragMode << " grid " << c.grid;
  }
}

TEST_F(RunInput, ADragCarriesTheJoinedPart) {
  part->MouseFlags = 1;
  TObj* joined = new TObj(board, "joined", kKindText, 0);
  joined->MouseFlags = 0;
  joined->SetX(40);
  Join(part, joined, 20, 5);
  part->UpdateConnectors(nullptr);
  Press(part, PixelX(0), PixelY(0));
  sim.PointerDrag(PixelX(0) + 50, PixelY(0) - 10, nullptr);
  EXPECT_DOUBLE_EQ(joined->X, 90);
  EXPECT_DOUBLE_EQ(joined->Y, 10);
}

TEST_F(RunInput, AFixedConnectorDroppedOnAJointJoinsItAndTheDroppedPartLiesAbove) {
  TObj* base = new TObj(board, "base", kKindText, 0);
  base->Width = 40;
  base->Height = 20;
  base->SetX(60);
  auto joint = std::make_unique<TConnector>();
  joint->Owner = base, joint->Kind = kConnectorJoinFixed, joint->X = -20, joint->Radius = 5;
  auto own = std::make_unique<TConnector>();
  own->Owner = base, own->Kind = kConnectorFixedOutput, own->X = 15, own->Radius = 5;
  TConnector* baseJoint = joint.get();
  base->Connectors.push_back(std::move(joint));
  base->Connectors.push_back(std::move(own));
  base->UpdateConnectors(nullptr);
  // Dropped with its fixed connector on the base's joint.
  part->SetX(20);
  auto fixed = std::make_unique<TConnector>();
  fixed->Owner = part, fixed->Kind = kConnectorFixedInput, fixed->X = 20, fixed->Radius = 5;
  TConnector* dropped = fixed.get();
  part->Connectors.push_back(std::move(fixed));
  part->UpdateConnectors(nullptr);
  ASSERT_LT(part->GetZOrder(0x8000), base->GetZOrder(0x8000));
  host.Hit = base;
  sim.AutoJoinConnector(dropped);
  EXPECT_TRUE(dropped->IsLinkedTo(baseJoint));
  EXPECT_EQ(part->GetZOrder(0x8000), base->GetZOrder(0x8000) + 1);
}

TEST_F(RunInput, APartInsideAnotherNeverSnaps) {
  TObj* group = new TObj(board, "group", kKindControl, 0);
  group->Width = 200;
  group->Height = 200;
  group->MouseFlags = 0;
  TObj* inner = new TObj(group, "inner", kKindText, 0);
  inner->MouseFlags = 2;
  host.Grid = 10;
  Press(inner, PixelX(0), PixelY(0));
  sim.PointerDrag(PixelX(0) + 43, PixelY(0), nullptr);
  EXPECT_DOUBLE_EQ(inner->X, 43);
}

TEST_F(RunInput, ACancelledDragPutsThePartBack) {
  part->MouseFlags = 1;
  part->SetX(5);
  Press(part, PixelX(5), PixelY(0));
  sim.PointerDrag(PixelX(5) + 60, PixelY(0) - 30, nullptr);
  ASSERT_DOUBLE_EQ(part->X, 65);
  sim.CancelDrag(nullptr);
  EXPECT_DOUBLE_EQ(part->X, 5);
  EXPECT_DOUBLE_EQ(part->Y, 0);
  EXPECT_FALSE(sim.MousePointer.DragTarget);
}

TEST_F(RunInput, ACornerPulledAcrossTheOppositeOneMirrorsThePart) {
  part->MouseFlags = 3;  // move and deform
  // The bottom-right corner of the 40 x 20 part, pulled 100 left and 60 up.
  const std::int32_t x = PixelX(20), y = PixelY(-10);
  Press(part, x, y, THitZone::BottomRight);
  sim.PointerDrag(x - 100, y - 60, nullptr);
  EXPECT_LT(part->ScaleX, 0);
  EXPECT_LT(part->ScaleY, 0);
  EXPECT_FALSE(sim.MousePointer.KeepProportion);
  // The opposite corner stays where it was.
  double cx = -20, cy = -10;
  part->TransformToAncestor(board, &cx, &cy, 1);
  EXPECT_NEAR(cx, -20, 1e-9);
  EXPECT_NEAR(cy, -10, 1e-9);
}

TEST_F(RunInput, AHandleNeverMakesThePartNarrowerThanAPixel) {
  part->MouseFlags = 3;
  const std::int32_t x = PixelX(20), y = PixelY(0);
  Press(part, x, y, THitZone::Right);
  sim.PointerDrag(x - 40, y, nullptr);
  EXPECT_GE(std::fabs(part->Width * part->ScaleX), 1 - 1e-9);
}

// A tool part held where its hit map says moves, turns or scales by its
// own rules; held by its body it follows the pointer, inside a turned parent
// too.
TEST_F(RunInput, AToolPartFollowsThePointerAsItsHoldSays) {
  struct TCase {
    const char* what;
    double parentAngle;
    THitZone zone;
  };
  const TCase cases[] = {{"moved on the board", 0, THitZone::Body},
                         {"moved inside a turned part", M_PI / 2, THitZone::Body},
                         {"turned about its pivot", 0, THitZone::Right}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TObj* holder = new TObj(board, "holder", kKindText, 0);
    holder->Width = holder->Height = 200;
    holder->Angle = c.parentAngle;
    TObj* tool = new TObj(holder, "tool", kKindTool, 0);
    tool->Width = tool->Height = 40;
    tool->Text = "=20,20";  // the pivot at the centre
    tool->MouseFlags = 1;
    TPartTransform before;
    tool->CalcBounds(board, 1, 1, &before);
    const auto x = static_cast<std::int32_t>(std::lround(before.fc));
    const auto y = static_cast<std::int32_t>(std::lround(before.ff));
    if (c.zone == THitZone::Body) {
      Press(tool, x, y, c.zone);
      sim.PointerDrag(x + 15, y + 5, nullptr);
      sim.PointerDrag(x + 30, y + 10, nullptr);
      Release(tool, x + 30, y + 10);
      TPartTransform after;
      tool->CalcBounds(board, 1, 1, &after);
      EXPECT_NEAR(after.fc, before.fc + 30, 1e-6);
      EXPECT_NEAR(after.ff, before.ff + 10, 1e-6);
    } else {
      // Held 20 pixels right of the pivot and carried a quarter round to
      // straight above it: a quarter turn that keeps the pivot in place.
      Press(tool, x + 20, y, c.zone);
      sim.PointerDrag(x, y - 20, nullptr);
      Release(tool, x, y - 20);
      EXPECT_NEAR(std::remainder(tool->Angle - M_PI / 2, 2 * M_PI), 0, 1e-9);
      EXPECT_NEAR(tool->X, 0, 1e-9);
      EXPECT_NEAR(tool->Y, 0, 1e-9);
      EXPECT_NEAR(tool->ScaleX, 1, 1e-9) << "turning alone keeps the size";
    }
    holder->DeleteFromPage(-1, nullptr);
  }
}

// Fingers touch the board as contacts of their own.
class RunGesture : public RunInput {
 protected:
  TPointerState* Finger(int id) {
    host.Contacts.push_back(std::make_unique<TPointerState>());
    InitPointerState(*host.Contacts.back(), id, board, 1, 1);
    return host.Contacts.back().get();
  }
  ~RunGesture() override { host.Contacts.clear(); }
};

TEST_F(RunGesture, TwoFingersOnAPartMoveScaleAndTurnItAndLiftingOneEndsBoth) {
  part->MouseFlags = 4;
  host.Hit = part;
  TPointerState* a = Finger(1);
  TPointerState* b = Finger(2);
  sim.HandlePenContact(a, kPenEventDown, -20, 0);
  sim.HandlePenContact(b, kPenEventDown, 20, 0);
  ASSERT_TRUE(a->Gesture && b->Gesture);
  // Spread to twice the distance: twice the size, centred between the fingers.
  sim.HandlePenContact(b, kPenEventMove, 60, 0);
  EXPECT_NEAR(part->ScaleX, 2, 1e-9);
  EXPECT_NEAR(part->ScaleY, 2, 1e-9);
  EXPECT_NEAR(part->X, 20, 1e-9);
  // The second finger goes round to straight below the first: a quarter turn.
  sim.HandlePenContact(b, kPenEventMove, -20, 40);
  EXPECT_NEAR(std::fabs(part->Angle), M_PI / 2, 1e-9);
  EXPECT_NEAR(part->ScaleX, 1, 1e-9);
  sim.HandlePenContact(a, kPenEventUp, -20, 0);
  EXPECT_FALSE(a->Gesture);
  EXPECT_FALSE(b->Gesture);
  EXPECT_FALSE(b->Pressed);
}

TEST_F(RunGesture, APinchOnTheBoardUnderFivePercentLeavesTheZoom) {
  host.Zoom = 2;
  TPointerState* a = Finger(1);
  TPointerState* b = Finger(2);
  sim.HandlePenContact(a, kPenEventDown, -100, 0);
  sim.HandlePenContact(b, kPenEventDown, 100, 0);
  sim.HandlePenContact(b, kPenEventMove, 108, 0);
  EXPECT_DOUBLE_EQ(host.Zoom, 2);
  sim.HandlePenContact(b, kPenEventMove, 140, 0);
  EXPECT_NEAR(host.Zoom, 2.4, 1e-9);
  sim.HandlePenContact(b, kPenEventMove, 100000, 0);
  EXPECT_DOUBLE_EQ(host.Zoom, 25);
}

TEST_F(RunGesture, WithoutContactsTheMouseIsTheActivePointer) {
  EXPECT_EQ(sim.ActivePointer(), &sim.MousePointer);
  Finger(1);
  EXPECT_NE(sim.ActivePointer(), &sim.MousePointer);
}

TEST_F(RunInput, KeyNames) {
  const std::pair<int, const char*> cases[] = {
      {65, "A"}, {55, "7"}, {186, ":"}, {187, ";"}, {189, "-"}, {192, "@"}, {220, "\\"}, {222, "^"},
      {32, " "}, {13, "ENTER"}, {98, "NUMPAD2"}, {123, "F12"}, {34, "PAGEDOWN"}};
  for (const auto& [code, name] : cases) EXPECT_EQ(TSimMainF::KeyName(code), name) << code;
}

TEST_F(RunInput, KeyDownStatementsRunWithTheNameThenMinusOne) {
  board->Code.assign(4, 0);
  board->EventTable.push_back(TEventEntry{20, board, 0});
  int key = 65;
  sim.KeyDown(board, key, 0);
  EXPECT_EQ(program.KeyDown, (std::vector<std::string>{"A", "-1"}));
  EXPECT_EQ(sim.KeyDownText, "-1");
}

TEST_F(RunInput, ArrowsNudgeTheSelectedPartOntoSteps) {
  struct TCase {
    double from;
    int key;
    std::uint16_t shift;
    double to;
  };
  const TCase cases[] = {{10, 39, 1, 15}, {10, 37, 1, 5}, {12, 39, 1, 20}, {12, 37, 1, 5}, {12, 39, 0, 13}};
  sim.SelectPart(part);
  ASSERT_EQ(sim.SelectedPart, part);
  for (const TCase& c : cases) {
    part->SetX(c.from);
    int key = c.key;
    sim.KeyDown(board, key, c.shift);
    EXPECT_DOUBLE_EQ(part->X, c.to) << c.from << " key " << c.key << " shift " << c.shift;
  }
}

TEST_F(RunInput, PageDownOnTheLastPageOfAPlayedBoardGoesBackToTheFirst) {
  board->InsertPage(1, "", -1);
  board->SetPagePositionFrom(nullptr, -1, 1);
  int key = 34;
  sim.KeyDown(board, key, 0);
  EXPECT_EQ(board->PagePos, 0);
}

TEST_F(RunInput, StoppingTheRunLeavesNoPartInTheEnginesLists) {
  part->MouseFlags = 1;
  Press(part, PixelX(0), PixelY(0));
  sim.PressedButtonParts.emplace_back(part);
  sim.CardCommand(part, "shuffle", nullptr);
  ASSERT_FALSE(sim.CardList.empty());
  sim.StopRun(true, true);
  EXPECT_FALSE(sim.MousePointer.HoveredPart);
  EXPECT_FALSE(sim.MousePointer.DragTarget);
  EXPECT_TRUE(sim.PressedButtonParts.empty());
  EXPECT_TRUE(sim.CardList.empty());
  EXPECT_TRUE(sim.MovingParts.empty());
  EXPECT_EQ(sim.RunRoot, nullptr);
}

// The part tree asks the run engine where the pointer is in a part (a table
// reading the cell under it): origin at the part's centre, y up; nothing is
// known once the run is over.
TEST_F(RunInput, ThePartTreeLearnsWhereThePointerIsInAPart) {
  TSimMainHost engine;
  part->X = 50;
  part->Y = 30;
  sim.PointerMoved(PixelX(60), PixelY(25), part, board, THitZone::Body, 1, 1, nullptr);
  double x = 0, y = 0;
  ASSERT_TRUE(engine.PointerCoordInPart(part, x, y));
  EXPECT_NEAR(x, 10, 1e-9);
  EXPECT_NEAR(y, -5, 1e-9);
  sim.RunInProgress = false;
  EXPECT_FALSE(engine.PointerCoordInPart(part, x, y));
}

TEST_F(RunInput, FarPointerPositionsAndZeroSizedPartsChangeNothingBadly) {
  part->Width = 0;
  part->Height = 0;
  part->MouseFlags = 4;
  Press(part, PixelX(0), PixelY(0), THitZone::BottomRight);
  sim.PointerDrag(2000000000, -2000000000, nullptr);
  sim.PointerDrag(-2000000000, 2000000000, nullptr);
  EXPECT_TRUE(std::isfinite(part->X));
  EXPECT_TRUE(std::isfinite(part->ScaleX));
  Release(part, 0, 0);
}

}  // namespace

namespace {

// A lesson board as a teacher builds one: a part that animates when shown,
// a part that turns the board's page, a part to drag and two joined parts,
// a part that moves with the clock and a line drawn by a statement.
class RunLesson : public AppTest {
 protected:
  RunLesson() {
    board = Board(640, 480);
    board->InsertPage(1, "second", -1);
    board->RebuildPageIds();
    SetRunLoopHost(&host);
    mover = Picture(board, "mover", 120, 120, 0xFFE03030u, -200, 150);
    mover->InsertPage(1, "", -1);
    mover->InsertPage(2, "", -1);
    // Its red picture on every page, not on the first only.
    if (auto* data = mover->GetTypeData<TImageObjData>()) {
      TImg red(120, 120);
      std::fill(red.Pixels, red.Pixels + 120 * 120, 0xFFE03030u);
      for (int page = 1; page < 3; ++page) data->SetFrameImage(page, &red, nullptr);
    }
    ball = Picture(mover, "ball", 30, 30, 0xFF202020u, -40, 0);
    StateOnParentPage(ball, 1).X = 0;
    StateOnParentPage(ball, 2).X = 40;
    // Shown a page a second, each page whole (0-1-2-1-0): the pictures of a
    // flip book rather than a slide between them.
    mover->DispAnim = 1;
    mover->AutoZeroPage = 1;
    mover->AnimMode = 2;
    mover->StepAnim = 1;
    mover->DefaultPageTime = 1000;
    turner = Picture(board, "turner", 80, 40, 0xFF3050E0u, 200, 150);
    turner->MouseModes = 0x10;  // click: the board goes to its jump page
    turner->JumpPage = -1;      // the next page
    turner->MouseFlags = 0;
    dragged = Picture(board, "dragged", 60, 60, 0xFF30B040u, -200, -100);
    dragged->MouseFlags = 1;
    joined = Picture(board, "joined", 60, 60, 0xFFE0C020u, -140, -100);
    joined->MouseFlags = 0;
    Join(dragged, joined, 30, 6);
    // Statements for the board as the program opens it: a part that runs
    // along with the clock, 100 units a second, and a line on the page.
    TObj* runner = Picture(board, "runner", 40, 40, 0xFF8040C0u, -300, 20);
    runner->MouseFlags = 0;
    runner->Source = "@x = -300 + @simtime;";
    TObj* liner = Picture(board, "liner", 20, 20, 0xFF000000u, 280, -200);
    liner->MouseFlags = 0;
    liner->Source = "if (@simtime == 50) { Line(-300, -150, 250, -150, 5, 4); }";
    board->ApplyPagePosition(0, nullptr);
    dragged->UpdateConnectors(nullptr);
    sim.RunStarted = false;
    sim.StartRun(board);
    sim.SimMainLoopTimerTimer();
  }
  ~RunLesson() override {
    EndRun();
    SetRunLoopHost(nullptr);
  }

  static TObj* Picture(TObj* parent, const std::string& name, int w, int h, std::uint32_t colour, double x, double y) {
    TObj* part = new TObj(parent, name, kKindImage, 0);
    part->Width = w, part->Height = h;
    TImg image(w, h);
    std::fill(image.Pixels, image.Pixels + w * h, colour);
    if (auto* data = part->GetTypeData<TImageObjData>()) data->SetFrameImage(0, &image, nullptr);
    TObjPageState& state = StateOnParentPage(part, 0);
    state.X = x;
    state.Y = y;
    part->X = x, part->Y = y;
    return part;
  }
  void Ticks(int ms) {
    for (int t = 0; t < ms; t += 10) {
      clock.Advance(10);
      sim.SimMainLoopTimerTimer();
    }
  }

  TFakeClock clock;
  TNeutralRunLoopHost host;
  TObj* board = nullptr;
  TObj* mover = nullptr;
  TObj* ball = nullptr;
  TObj* turner = nullptr;
  TObj* dragged = nullptr;
  TObj* joined = nullptr;
};

TEST_F(RunLesson, APartShownWithItsAnimationTurnsAHundredthAStep) {
  ASSERT_TRUE(mover->AnimRunning);
  Ticks(500);
  EXPECT_NEAR(mover->MoveStartPos, 0.5, 0.02);
}

// A second of each page, whole: page 0 at half a second with the ball on
// the left, page 1 at one and a half with the ball further right; on the way
// back a page shows from the moment the animation passes it.
TEST_F(RunLesson, APageASecondShowsEachPageWholeForItsSecond) {
  struct Shot {
    int ms;
    double page;
    double ballX;
  };
  const Shot shots[] = {{500, 0, -40}, {1500, 1, 0}, {2500, 1, 0}, {3500, 0, -40}};
  int at = 0;
  for (const Shot& shot : shots) {
    Ticks(shot.ms - at);
    at = shot.ms;
    EXPECT_EQ(mover->PagePos, shot.page) << shot.ms << " ms";
    EXPECT_DOUBLE_EQ(ball->X, shot.ballX) << shot.ms << " ms";
  }
}

TEST_F(RunLesson, AClickTurnsTheBoardAndADragCarriesTheJoinedPart) {
  sim.PointerMoved(200, -150, turner, board, THitZone::Body, 1, 1, nullptr);
  sim.PointerDown(200, -150, turner, board, THitZone::Body, 0, 0, 1, 1, nullptr);
  clock.Advance(100);
  sim.PointerUp(200, -150, turner, board, false, 0, nullptr);
  // The pages differ: the board turns over its page time.
  Ticks(2000);
  EXPECT_EQ(board->CurPage, 1);
  board->SetPagePositionFrom(nullptr, -1, 0);

  sim.PointerMoved(-200, 100, dragged, board, THitZone::Body, 1, 1, nullptr);
  sim.PointerDown(-200, 100, dragged, board, THitZone::Body, 0, 0, 1, 1, nullptr);
  sim.PointerDrag(-100, 100, nullptr);
  sim.PointerUp(-100, 100, dragged, board, true, 0, nullptr);
  EXPECT_DOUBLE_EQ(dragged->X, -100);
  EXPECT_DOUBLE_EQ(joined->X, -40);

  // The board for trying it in the program's window.
  if (const char* path = std::getenv("TARMOLA_LESSON_BOARD")) {
    // Saved after its run, with its statements compiled as the statement
    // editor leaves them.
    sim.StopRun(true, true);
    TProgF compiler;
    compiler.CompileTree(board, false);
    ASSERT_FALSE(compiler.ErrorFlag);
    {
      // The tree reaches the container when its stream closes.
      TVFile stream(board->GetPFile(), "/");
      stream.Clear();
      stream.WriteInt(board->NumberObjects(0));
      board->WriteTree(stream);
    }
    ASSERT_EQ(board->GetPFile()->SaveNative(path, false), 0);
    const std::unique_ptr<TObj> reopened = TObj::OpenBoard(path);
    ASSERT_NE(reopened->FindChild("mover"), nullptr);
    EXPECT_EQ(reopened->FindChild("mover")->StepAnim, 1);
  }
}

}  // namespace

namespace {

// The clock lists hold indexes of the board's event table and follow its
// edits (an index here is one entry, three words of the stored table).
TEST(RunClockLists, FollowRemovedAndInsertedEntries) {
  TSimMainF sim;
  sim.SimTimeEntries = {0, 2, 3};
  sim.RemoveEventEntry(2);
  EXPECT_EQ(sim.SimTimeEntries, (std::vector<std::int32_t>{0, 2}));
  sim.SimTimeEntries = {1, 2, 4};
  sim.NowTimeEntries = {3};
  sim.InsertEventEntry(2, 27);
  EXPECT_EQ(sim.SimTimeEntries, (std::vector<std::int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(sim.NowTimeEntries, (std::vector<std::int32_t>{4}));
}

}  // namespace

namespace {

// The window's own pointer events on a played board reach the parts.
TEST_F(RunLesson, TheWindowsPressAndDragCarryThePartAndItsJoinedPart) {
  main.SetEditorMode(false);
  main.SetPlayOnly(true);
  main.FormResize();
  main.ProcessPending();
  // The green part's centre (-200, -100) in client pixels.
  const TViewPoint centre = main.Viewport().BoardToClient(-200, -100);
  const int x = static_cast<int>(std::lround(centre.x)), y = static_cast<int>(std::lround(centre.y));
  main.Pointer().FormMouseMove(TPointerSender::Window, 0, x, y);
  main.Pointer().FormMouseDown(TPointerSender::Window, TMouseButton::Left, 0, x, y);
  for (int step = 1; step <= 10; ++step) {
    clock.Advance(10);
    main.Pointer().FormMouseMove(TPointerSender::Window, kLeftButtonHeld, x + 10 * step, y);
  }
  main.Pointer().FormMouseUp(TPointerSender::Window, TMouseButton::Left, 0, x + 100, y);
  // 100 pixels of the window at its display scale.
  const double travel = 100 / main.Viewport().BoardScaleX;
  EXPECT_NEAR(dragged->X, -200 + travel, 1e-9);
  EXPECT_NEAR(joined->X, -140 + travel, 1e-9);
  EXPECT_DOUBLE_EQ(dragged->Y, -100);
}

}  // namespace
