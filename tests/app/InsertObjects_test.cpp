// Putting parts in place: the placement codes of InsertObjects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/AppFixture.h"
#include "app/Placement.h"
#include "app/CommandQueue.h"
#include "app/PartPlacement.h"
#include "model/Connector.h"
#include "model/DrawImages.h"
#include "parts/ExeObjData.h"
#include "parts/FramePixels.h"
#include "storage/ContainerFormat.h"
#include "storage/DrawData.h"

namespace {

// Turns the enum into the plain number that InsertObjects takes, so each test can name a placement
// code instead of writing a number.
int Code(TPlacement code) { return PlacementNumber(code); }

// The drag mode is the low four bits of MouseFlags, so higher flag bits never change the value
// compared below.
int DragMode(const TObj* part) { return part->MouseFlags & 0x0F; }

class InsertObjects : public AppTest {
 protected:
  InsertObjects() {
    // The board's centre is the origin of board coordinates, with y pointing up: window point 200,
    // 150 maps to board 0, 0, as the first test's numbers show.
    board = CentredBoard(400, 300);
  }
  // A free part of a kind and size, as read from a file.
  std::unique_ptr<TObj> Free(int kind, int w, int h) {
    // The part has no parent and is owned by the returned unique_ptr. Placement returns a
    // different part, which is why one free source can be inserted more than once.
    auto part = std::make_unique<TObj>(nullptr, "Loaded", kind, 0);
    part->Width = w, part->Height = h;
    return part;
  }
  // Parts made here hang directly under parent rather than in a test-held unique_ptr. Several
  // tests pass them back to Insert as sources that are already in the tree.
  TObj* Child(TObj* parent, int kind, const char* name, int w = 20, int h = 20) {
    auto* part = new TObj(parent, name, kind, -1);
    part->Width = w, part->Height = h;
    return part;
  }
  // The default point is the middle of the 400 x 300 window, where the board's centre sits.
  TObj* Insert(TObj* part, TObj* target, TPlacement code, TIntPoint at = {200, 150}) {
    return main.Placement().InsertObjects(part, target, Code(code), at);
  }

  TObj* board = nullptr;
};

TEST_F(InsertObjects, NullSourceDoesNothingAndNullTargetMeansTheBoard) {
  // A null source returns null whatever the target is.
  EXPECT_EQ(Insert(nullptr, board, TPlacement::AddChild), nullptr);
  auto free = Free(kKindImage, 10, 10);
  // A null target falls back to the board. Window point 250, 100 is 50 right of and 50 above the
  // centre, so X and Y both come out as 50.
  TObj* placed = Insert(free.get(), nullptr, TPlacement::AddChild, {250, 100});
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Parent, board);
  // Window y downward becomes board y upward.
  EXPECT_DOUBLE_EQ(placed->X, 50);
  EXPECT_DOUBLE_EQ(placed->Y, 50);
}

TEST_F(InsertObjects, CodeZeroGoesToTheTargetsRoot) {
  TObj* holder = Child(board, kKindControl, "holder", 100, 100);
  auto free = Free(kKindImage, 10, 10);
  TObj* placed = Insert(free.get(), holder, TPlacement::AddToRoot);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Parent, board);
}

TEST_F(InsertObjects, PartOnItsOwnParentOffThePageGetsAPageState) {
  // A second page is made and shown, so the part created next, while page 0 is still current, is
  // absent from what the board now shows.
  board->InsertPage(1, "", -1);
  TObj* part = Child(board, kKindImage, "p");
  board->SetPagePosition(1);
  ASSERT_FALSE(board->ContainsOnCurrentPage(part));

  // Inserting a part into its own parent returns null rather than a copy. It only gives the part a
  // state on the current page, and the child count staying at 1 shows that no duplicate was made.
  EXPECT_EQ(Insert(part, board, TPlacement::AddChild), nullptr);

  EXPECT_TRUE(board->ContainsOnCurrentPage(part));
  EXPECT_EQ(board->Children.size(), 1u);
}

TEST_F(InsertObjects, PenReplacesThePagesPen) {
  TObj* old = Child(board, kKindPen, "pen");
  // A TObjRef turns false once the part it names is deleted, which is how the test sees that the
  // old pen was removed.
  TObjRef oldRef = old;
  auto pen = Free(kKindPen, 10, 10);
  TObj* placed = Insert(pen.get(), board, TPlacement::AddChild);
  ASSERT_NE(placed, nullptr);
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(board->Children.size(), 1u);
}

TEST_F(InsertObjects, LargePartShrinksUniformlyAndEdgePartMovesInward) {
  auto large = Free(kKindImage, 800, 300);
  // An 800 x 300 part on a 400 x 300 board takes the smaller ratio, min(400/800, 300/300) = 0.5,
  // on both axes.
  TObj* placed = Insert(large.get(), board, TPlacement::AddChild, {400, 0});
  ASSERT_NE(placed, nullptr);
  EXPECT_DOUBLE_EQ(placed->ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(placed->ScaleY, 0.5);
  // 400 x 150 on a 400 x 300 board: x pinned at 0, y within 75 of the middle.
  EXPECT_DOUBLE_EQ(placed->X, 0);
  EXPECT_DOUBLE_EQ(placed->Y, 75);

  auto small = Free(kKindImage, 40, 20);
  // A 40 x 20 part at window point 399, 299 is board point 199, -149. X is pulled in to 200 - 20 =
  // 180 and y to -150 + 10 = -140, so the whole part stays on the board.
  TObj* edge = Insert(small.get(), board, TPlacement::AddChild, {399, 299});
  ASSERT_NE(edge, nullptr);
  EXPECT_DOUBLE_EQ(edge->X, 180);
  EXPECT_DOUBLE_EQ(edge->Y, -140);
}

TEST_F(InsertObjects, SoundPartsInARecordPartAreSoundThenSound0) {
  TObj* record = Child(board, kKindRecord, "rec", 64, 64);
  auto sound = Free(kKindSound, 64, 64);
  TObj* first = Insert(sound.get(), record, TPlacement::AddChild);
  // The same free source is placed twice in the record part, and the name clash makes the second
  // copy Sound_0.
  TObj* second = Insert(sound.get(), record, TPlacement::AddChild);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Name, "Sound");
  EXPECT_EQ(second->Name, "Sound_0");
}

TEST_F(InsertObjects, CarriedOutOfATurnedParentControlsLoseTheAngleSoundsKeepTheirMirror) {
  TObj* turned = Child(board, kKindControl, "turned", 100, 100);
  // The parent is turned by a quarter pi and doubled in size, so carrying a child out of it must
  // fold both of these into the child's own transform.
  turned->Angle = std::numbers::pi / 4;
  turned->ScaleX = 2, turned->ScaleY = 2;
  TObj* control = Child(turned, kKindControl, "c");
  control->Angle = 0.3;
  TObj* sound = Child(turned, kKindSound, "s", 64, 64);
  sound->ScaleX = -1;

  TObj* c = Insert(control, board, TPlacement::AddChild);
  TObj* s = Insert(sound, board, TPlacement::AddChild);

  ASSERT_NE(c, nullptr);
  ASSERT_NE(s, nullptr);
  // The control keeps only the parent's scale of 2: both its own angle of 0.3 and the parent's
  // turn are dropped.
  EXPECT_DOUBLE_EQ(c->Angle, 0);
  EXPECT_NEAR(c->ScaleX, 2, 1e-9);
  // The sound's mirror, ScaleX -1, times the parent's 2 gives about -2, so its sign and size
  // survive while the angle is still 0.
  EXPECT_LT(s->ScaleX, 0);
  EXPECT_NEAR(std::abs(s->ScaleX), 2, 1e-9);
  EXPECT_DOUBLE_EQ(s->Angle, 0);
}

TEST_F(InsertObjects, OpeningCodesOnAPartOnTheBoardOnlySelectAndPost) {
  TObj* part = Child(board, kKindImage, "p");
  // Each opening code leaves the tree alone, selects the part and queues exactly one command.
  // Clearing the queue first keeps that count separate for each code.
  for (TPlacement code : {TPlacement::OpenEditPanel, TPlacement::OpenKindEditor, TPlacement::OpenAnimEditor}) {
    main.Commands().Clear();
    EXPECT_EQ(Insert(part, board, code), nullptr);
    EXPECT_EQ(board->Children.size(), 1u);
    EXPECT_EQ(sim.SelectedPart, part);
    ASSERT_EQ(main.Commands().Queued().size(), 1u);
  }
  main.Commands().Clear();
  Insert(part, board, TPlacement::OpenEditPanel);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::InsertOrEditPart);
  EXPECT_EQ(main.Commands().Queued().front().Data.Part.Get(), part);
  // Only the edit panel code's command is inspected here: its code, its part reference and its
  // argument of 4.
  EXPECT_EQ(main.Commands().Queued().front().Argument.Number, 4);
}

TEST_F(InsertObjects, FreeSourcesDrawingArrivesAsDrawImageParts) {
  auto free = Free(kKindImage, 40, 30);
  // One nonzero entry in the encoded layer is enough for the part to carry a drawing.
  std::vector<std::uint8_t> layer(40 * 32, 0);
  layer[0] = 0xF0;
  EncodeDrawData(*free->GetPFile(), 0, 40, 30, layer.data());

  // Placing the part turns its stored pen drawing into a child part named kDrawImageName.
  TObj* placed = Insert(free.get(), board, TPlacement::AddChild);

  ASSERT_NE(placed, nullptr);
  ASSERT_EQ(placed->Children.size(), 1u);
  EXPECT_EQ(placed->Children[0]->Name, kDrawImageName);
}

TEST_F(InsertObjects, BackgroundCoversTheBoardAndAZeroWidthPartStaysUnscaled) {
  auto free = Free(kKindImage, 100, 50);
  // A 100 x 50 picture is stretched to cover the 400 x 300 board: 400/100 = 4 across and 300/50 =
  // 6 down, not kept uniform.
  TObj* placed = Insert(free.get(), board, TPlacement::SetAsBackground);
  ASSERT_NE(placed, nullptr);
  EXPECT_DOUBLE_EQ(placed->ScaleX, 4);
  EXPECT_DOUBLE_EQ(placed->ScaleY, 6);
  // A background gets drag mode 6 and goes to the bottom of the z order.
  EXPECT_EQ(DragMode(placed), 6);
  EXPECT_EQ(placed->GetZOrder(-1), 0);

  auto flat = Free(kKindImage, 0, 50);
  // With a width of 0, the covering ratio would divide by zero, so the placement leaves ScaleX at
  // 1 instead.
  TObj* zero = Insert(flat.get(), board, TPlacement::SetAsBackground);
  ASSERT_NE(zero, nullptr);
  EXPECT_TRUE(std::isfinite(zero->ScaleX));
  EXPECT_DOUBLE_EQ(zero->ScaleX, 1);
  // Backgrounds stack under everything, the newest on top of the older ones.
  EXPECT_EQ(placed->GetZOrder(-1), 0);
  EXPECT_EQ(zero->GetZOrder(-1), 1);
}

TEST_F(InsertObjects, ToggleTransparentFlipsTheLocalFlag) {
  TObj* part = Child(board, kKindImage, "p");
  Insert(part, board, TPlacement::ToggleTransparent);
  // Local is flipped rather than set, so a second call returns it to 0.
  EXPECT_EQ(part->Local, 1);
  Insert(part, board, TPlacement::ToggleTransparent);
  EXPECT_EQ(part->Local, 0);
}

TEST_F(InsertObjects, CoveringPageOfAOnePagePart) {
  // Both covering codes run on fresh parts, and the only difference checked between them is the
  // cover's colour.
  for (TPlacement code : {TPlacement::AddHidingPage, TPlacement::AddClearHidingPage}) {
    TObj* part = Child(board, kKindImage, "p", 8, 6);
    // A single solid frame on page 0 means the part starts with exactly one page.
    StoreSolidFrame(part, 0, 0xFF0000FF);
    // A null target is accepted here, because these codes act on the source part itself.
    Insert(part, nullptr, code);
    ASSERT_EQ(part->PageCount(), 2);
    EXPECT_EQ(part->GetPageTime(0), 1000);
    EXPECT_EQ(part->GetPageTime(1), 1000);
    // The new page 0 is the cover: opaque grey for AddHidingPage and all zero for the clear
    // variant. The old picture moves to page 1.
    EXPECT_EQ(FramePixel(part, 0, 0, 0), code == TPlacement::AddHidingPage ? 0xFFC0C0C0u : 0u);
    EXPECT_EQ(FramePixel(part, 1, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(part->AutoZeroPage, 1);
    // Removes the part so that the next pass starts from a board without it.
    part->DeleteFromPage(-1, nullptr);
  }
}

TEST_F(InsertObjects, CoveringPageNeverPaintsOverAPageOfThePart) {
  TObj* part = Child(board, kKindImage, "p", 8, 6);
  StoreSolidFrame(part, 0, 0xFF0000FF);
  // A second page is copied from the first and then repainted, so the two pages differ.
  part->InsertPageCopyImage(1, "", -1);
  StoreSolidFrame(part, 1, 0xFF00FF00);

  // The cover goes in front of the existing pages: old page 0 becomes page 1 and old page 1
  // becomes page 2.
  Insert(part, nullptr, TPlacement::AddHidingPage);
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(FramePixel(part, 1, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(FramePixel(part, 2, 0, 0), 0xFF00FF00u);

  // Already covered: the cover takes the new colour, no page is added.
  Insert(part, nullptr, TPlacement::AddClearHidingPage);
  ASSERT_EQ(part->PageCount(), 3);
  EXPECT_EQ(FramePixel(part, 0, 0, 0), 0u);
  // Only page 0 is repainted; page 1 still holds the part's first picture.
  EXPECT_EQ(FramePixel(part, 1, 0, 0), 0xFF0000FFu);
}

TEST_F(InsertObjects, SamePageDuplicatesInsideThePart) {
  TObj* holder = Child(board, kKindImage, "holder", 100, 100);
  TObj* inner = Child(holder, kKindImage, "inner");
  inner->X = 7;
  // SamePage adds a page to the holder, makes it current and copies the children's states onto it.
  // It also sets the holder's mouse mode to 1.
  Insert(holder, board, TPlacement::SamePage);
  ASSERT_EQ(holder->PageCount(), 2);
  EXPECT_EQ(holder->CurPage, 1);
  ASSERT_NE(holder->StatesOf(1), nullptr);
  ASSERT_EQ(holder->StatesOf(1)->size(), 1u);
  EXPECT_EQ(holder->StatesOf(1)->front()->Child, inner);
  // The copied state keeps inner's X of 7.
  EXPECT_EQ(holder->StatesOf(1)->front()->X, 7);
  EXPECT_EQ(holder->GetMouseMode(), 1);
}

TEST_F(InsertObjects, AddOnNewPageStopsAtTheLimit) {
  auto free = Free(kKindImage, 10, 10);
  // The board gets page 1, which becomes current, and the copy shows there with drag mode 4.
  TObj* placed = Insert(free.get(), board, TPlacement::AddOnNewPage);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(board->PageCount(), 2);
  EXPECT_EQ(board->CurPage, 1);
  EXPECT_TRUE(board->ContainsOnCurrentPage(placed));
  EXPECT_EQ(DragMode(placed), 4);

  while (board->PageCount() < 1000) board->InsertPage(board->PageCount(), "", -1);
  EXPECT_EQ(Insert(free.get(), board, TPlacement::AddOnNewPage), nullptr);
  EXPECT_EQ(board->PageCount(), 1000);
}

TEST_F(InsertObjects, DrawFrontAndDeleteTurnsThePartIntoPenDrawing) {
  // The layer has one pixel per board pixel, so the 400 x 300 buffer indexes board pixels
  // directly.
  dm.HighResolutionDrawing = 0;
  dm.ResizeBoard(nullptr, {0, 0, 400, 300}, 400, 300);
  dm.SelectPageDrawData();
  TObj* part = Child(board, kKindImage, "red", 10, 10);
  StoreSolidFrame(part, 0, 0xFFFF0000);
  // Local is set to 1 before drawing; it is the same flag that ToggleTransparent flips.
  part->Local = 1;
  TObjRef ref = part;

  // The part's picture is drawn into the page's pen layer, and then the part is deleted.
  Insert(part, board, TPlacement::DrawFrontAndDelete);

  EXPECT_FALSE(ref);
  ASSERT_NE(dm.DrawBuffer, nullptr);
  // Index of the layer's middle pixel, where the centred part lies, computed in 64 bits so the
  // product cannot overflow int.
  const std::int64_t centre = static_cast<std::int64_t>(dm.DrawHeight / 2) * dm.DrawWidth + dm.DrawWidth / 2;
  // The exact layer value written for the red part is pinned, not just checked to be nonzero.
  EXPECT_EQ(dm.DrawBuffer[centre], 0xC3);
}

TEST_F(InsertObjects, EmptyPageMadeAPartKeepsItsDrawingAtLayerResolution) {
  // High resolution doubles the layer, so a 400 x 300 board gives an 800-wide layer, as the assert
  // checks.
  dm.HighResolutionDrawing = 1;
  dm.ResizeBoard(nullptr, {0, 0, 400, 300}, 400, 300);
  dm.SelectPageDrawData();
  ASSERT_EQ(dm.DrawWidth, 800);
  // Draws a 200-pixel run on layer row 200. DrawingChanged is set so that the page's data counts
  // as edited.
  for (int x = 100; x < 300; ++x) dm.DrawBuffer[200 * dm.DrawWidth + x] = 0xF0;
  dm.DrawingChanged = 1;

  // With the board as both source and target, PageToPart turns the page's drawing into a part.
  TObj* part = Insert(board, board, TPlacement::PageToPart);

  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Name, "PageImage");
  // A scale of 0.5 fits the 800 x 600 picture back onto the 400 x 300 board.
  EXPECT_DOUBLE_EQ(part->ScaleX, 0.5);
  EXPECT_DOUBLE_EQ(part->ScaleY, 0.5);
  // The picture has the layer's resolution.
  EXPECT_EQ(part->Width, 800);
  EXPECT_EQ(part->Height, 600);
  const TImg frame = FramePicture(part, 0);
  ASSERT_TRUE(frame.HasPixels());
  const std::int64_t count = std::int64_t{frame.Width} * frame.Height;
  // Exactly the 200 drawn layer pixels become opaque pixels of one colour, with none lost.
  EXPECT_EQ(std::count(frame.Pixels, frame.Pixels + count, 0xFF0000FFu), 200);
  dm.SelectPageDrawData();
  // The drawing is gone from the layer once it has been moved into the part.
  for (int x = 100; x < 300; ++x) EXPECT_EQ(dm.DrawBuffer[200 * dm.DrawWidth + x], 0) << x;
}

TEST_F(InsertObjects, DrawnIntoTheBackgroundAlsoStampsBackgroundParts) {
  StoreSolidFrame(board, 0, 0xFFFFFFFF);
  TObj* paper = Child(board, kKindImage, "paper", 100, 100);
  StoreSolidFrame(paper, 0, 0xFFFFFFFF);
  // Drag mode 6 marks paper as a background part, while card's mode 5 does not.
  paper->MouseFlags = 6;
  TObj* card = Child(board, kKindImage, "card", 100, 100);
  StoreSolidFrame(card, 0, 0xFFFFFFFF);
  card->MouseFlags = 5;
  TObj* red = Child(board, kKindImage, "red", 20, 20);
  StoreSolidFrame(red, 0, 0xFFFF0000);
  TObjRef redRef = red;

  // Draws red into the board's own picture and into each background part under it, then deletes
  // red.
  Insert(red, board, TPlacement::DrawIntoParentAndDelete);

  EXPECT_FALSE(redRef);
  // The red 20 x 20 part, centred on the board, covers board pixel 200, 150 but not pixel 10, 10.
  EXPECT_EQ(FramePixel(board, 0, 200, 150), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(board, 0, 10, 10), 0xFFFFFFFFu);
  // Paper is centred too, so its middle pixel 50, 50 is stamped while pixel 5, 5 stays white.
  EXPECT_EQ(FramePixel(paper, 0, 50, 50), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(paper, 0, 5, 5), 0xFFFFFFFFu);
  // Drag mode 5 is no background part.
  EXPECT_EQ(FramePixel(card, 0, 50, 50), 0xFFFFFFFFu);
}

TEST_F(InsertObjects, DrawnIntoASmallerParentTheParentGrowsFirst) {
  // The parent is 10 x 10 and the child 30 x 30, so the parent has to grow before the child fits
  // into it.
  TObj* holder = Child(board, kKindImage, "holder", 10, 10);
  StoreSolidFrame(holder, 0, 0xFF00FF00);
  TObj* big = Child(holder, kKindImage, "big", 30, 30);
  StoreSolidFrame(big, 0, 0xFFFF0000);

  Insert(big, holder, TPlacement::DrawIntoParentAndDelete);

  // The holder takes the child's 30 x 30 size and its pixel 0, 0 turns red, while the child itself
  // is gone.
  EXPECT_EQ(holder->Width, 30);
  EXPECT_EQ(holder->Height, 30);
  EXPECT_EQ(FramePixel(holder, 0, 0, 0), 0xFFFF0000u);
  EXPECT_TRUE(holder->Children.empty());
}

TEST_F(InsertObjects, PlacingTheChildrenOfAnEmptyGroupMakesSeparatePartsOnItsPages) {
  board->InsertPage(1, "", -1);
  // The group gets no picture of its own, which is what makes it an empty group here.
  TObj* group = Child(board, kKindImage, "group", 100, 100);
  group->SetX(50);
  // Gives the group a state on board page 1, so the copies of its children must get one there too.
  TakePlacement(StateOnParentPage(group, 1), group);
  TObj* a = Child(group, kKindImage, "a");
  a->X = -10;
  a->MouseFlags = 0;
  Child(group, kKindText, "b");
  TObjRef groupRef = group;

  // The children of an empty group are copied onto the board and the group is deleted, so nothing
  // is returned.
  EXPECT_EQ(Insert(group, board, TPlacement::PlaceChildren), nullptr);

  EXPECT_FALSE(groupRef);
  ASSERT_EQ(board->Children.size(), 2u);
  TObj* copyA = board->FindChild("a");
  ASSERT_NE(copyA, nullptr);
  EXPECT_EQ(DragMode(copyA), 4);
  // A copy's X is the group's X plus the child's X: 50 + (-10) = 40, both on the current page and
  // in the page 1 state. The copy also gets drag mode 4, although a's flags were 0.
  EXPECT_NEAR(copyA->X, 40, 1e-9);
  ASSERT_NE(copyA->GetPageState(1), nullptr);
  EXPECT_NEAR(copyA->GetPageState(1)->X, 40, 1e-9);
}

TEST_F(InsertObjects, PlacingAGroupWithAPictureKeepsTheGroup) {
  TObj* group = Child(board, kKindImage, "group", 10, 10);
  StoreSolidFrame(group, 0, 0xFF00FF00);
  Child(group, kKindImage, "a");
  // A group with a picture survives and is returned. The board ends up with two children, the
  // group and the copy of its child.
  EXPECT_EQ(Insert(group, board, TPlacement::PlaceChildren), group);
  EXPECT_EQ(board->Children.size(), 2u);
  EXPECT_TRUE(group->Children.empty() || !group->ContainsOnCurrentPage(group->Children[0]));
}

// A joining connector on a part, at x, y of the part.
TConnector* Joint(TObj* part, double x, double y) {
  // Once moved into the part's Connectors vector, the connector is owned there, and the returned
  // pointer lives as long as that entry.
  auto c = std::make_unique<TConnector>();
  c->Owner = part;
  c->X = x, c->Y = y;
  c->Radius = 7;
  c->Kind = kConnectorJoinFixed;
  // Called after X and Y are set, so the world position follows the new coordinates.
  c->UpdateWorldPosition();
  part->Connectors.push_back(std::move(c));
  return part->Connectors.back().get();
}

TEST_F(InsertObjects, PlacingAGroupsChildrenLinksTheCopiesAsTheMembersWere) {
  TObj* group = Child(board, kKindImage, "group", 100, 100);
  TObj* a = Child(group, kKindImage, "a");
  TObj* b = Child(group, kKindImage, "b");
  TObj* c = Child(group, kKindImage, "c");
  // Joins a and b quietly, while c gets a connector with no link at all.
  Joint(a, 10, 0)->LinkQuiet(Joint(b, -10, 0));
  Joint(c, 0, 10);

  Insert(group, board, TPlacement::PlaceChildren);

  TObj* copyA = board->FindChild("a");
  TObj* copyB = board->FindChild("b");
  TObj* copyC = board->FindChild("c");
  ASSERT_TRUE(copyA && copyB && copyC);
  ASSERT_EQ(copyA->Connectors.size(), 1u);
  ASSERT_EQ(copyB->Connectors.size(), 1u);
  // Each copy links to the other copy, not to the originals, and the unlinked connector on c stays
  // unlinked.
  EXPECT_EQ(copyA->Connectors[0]->Links, (std::vector<TConnector*>{copyB->Connectors[0].get()}));
  EXPECT_EQ(copyB->Connectors[0]->Links, (std::vector<TConnector*>{copyA->Connectors[0].get()}));
  EXPECT_TRUE(copyC->Connectors[0]->Links.empty());
}

TEST_F(InsertObjects, ShortcutCodeMarksALauncherAndAddsItAsAChild) {
  auto exe = Free(kKindExe, 64, 64);
  auto* data = exe->GetTypeData<TExeObjData>();
  ASSERT_NE(data, nullptr);
  TImg picture(64, 64);
  picture.Fill(0xFF00FF00);
  data->SetImage(&picture);
  // Loads the part's image into a 64 x 64 box centred on the origin and reads row 60, column 3,
  // near the bottom-left corner.
  const auto bottomLeft = [](TObj* part) {
    std::unique_ptr<TImg> shown = part->GetTypeData<TExeObjData>()->LoadImage(CentredBox(64, 64));
    return shown->Pixels[static_cast<std::size_t>(60) * shown->Width + 3];
  };
  ASSERT_EQ(bottomLeft(exe.get()), 0xFF00FF00u);

  // Any other code leaves the picture as it is.
  TObj* plain = Insert(exe.get(), board, TPlacement::AddChild);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(bottomLeft(plain), 0xFF00FF00u);

  // The shortcut code changes that corner pixel but keeps it fully opaque, and the part still
  // lands on the board.
  TObj* shortcut = Insert(exe.get(), board, TPlacement::AddShortcut);
  ASSERT_NE(shortcut, nullptr);
  EXPECT_EQ(shortcut->Parent, board);
  EXPECT_NE(bottomLeft(shortcut), 0xFF00FF00u);
  EXPECT_EQ(bottomLeft(shortcut) >> 24, 0xFFu);
}

TEST_F(InsertObjects, NewPartPageTakesTheSourceAsAChildThatDoesNotDrag) {
  TObj* holder = Child(board, kKindText, "holder", 100, 100);
  auto free = Free(kKindImage, 10, 10);

  // The text holder becomes an image part with a new current page 1 that holds the source.
  TObj* placed = Insert(free.get(), holder, TPlacement::AddOnNewPartPage);

  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(holder->Kind, kKindImage);
  EXPECT_EQ(holder->PageCount(), 2);
  EXPECT_EQ(holder->CurPage, 1);
  EXPECT_EQ(holder->GetMouseMode(), 1);
  EXPECT_EQ(placed->Parent, holder);
  EXPECT_TRUE(holder->ShowsAtPage(placed, 1));
  EXPECT_FALSE(holder->ShowsAtPage(placed, 0));
  // Here the placed child gets drag mode 0, unlike the mode 4 that AddOnNewPage gives.
  EXPECT_EQ(DragMode(placed), 0);

  // At the page limit nothing is added.
  while (holder->PageCount() < 1000) holder->InsertPage(holder->PageCount(), "", -1);
  EXPECT_EQ(Insert(free.get(), holder, TPlacement::AddOnNewPartPage), nullptr);
  EXPECT_EQ(holder->PageCount(), 1000);
}

TEST_F(InsertObjects, ReplacingAnImageStretchesTheSourceOverTheTargetsBox) {
  TObj* target = Child(board, kKindImage, "target", 20, 10);
  StoreSolidFrame(target, 0, 0xFF00FF00);
  auto source = Free(kKindImage, 4, 4);
  StoreSolidFrame(source.get(), 0, 0xFFFF0000);

  // The 4 x 4 source is stretched over the target's 20 x 10 box. The target keeps its size, and no
  // child is added to the board.
  Insert(source.get(), target, TPlacement::ReplaceImage);

  EXPECT_EQ(target->Width, 20);
  // The sample points are spread across the box, and each one must be red after the stretch.
  for (const auto& [x, y] : {std::pair{5, 3}, std::pair{15, 6}, std::pair{10, 5}})
    EXPECT_EQ(FramePixel(target, 0, x, y), 0xFFFF0000u) << x << "," << y;
  EXPECT_EQ(board->Children.size(), 1u);

  // A source without extent leaves the picture.
  auto empty = Free(kKindImage, 0, 0);
  Insert(empty.get(), target, TPlacement::ReplaceImage);
  EXPECT_EQ(FramePixel(target, 0, 10, 5), 0xFFFF0000u);
}

TEST_F(InsertObjects, ReplacingTheBoardsPictureTakesItsBackgroundPartsOffThePage) {
  StoreSolidFrame(board, 0, 0xFF00FF00);
  TObj* backdrop = Child(board, kKindImage, "backdrop", 40, 40);
  // backdrop gets drag mode 6 through the setter, while kept stays at its default mode.
  backdrop->SetMouseDragMode(6, nullptr);
  TObj* kept = Child(board, kKindImage, "kept", 40, 40);
  auto source = Free(kKindImage, 4, 4);
  StoreSolidFrame(source.get(), 0, 0xFFFF0000);

  // Replacing the board's picture also takes the drag mode 6 parts off the current page.
  Insert(source.get(), board, TPlacement::ReplaceImage);

  EXPECT_FALSE(board->ContainsOnCurrentPage(backdrop));
  EXPECT_TRUE(board->ContainsOnCurrentPage(kept));
  EXPECT_EQ(FramePixel(board, 0, 200, 150), 0xFFFF0000u);
}

TEST_F(InsertObjects, TransparencyPassClearsThePaperInEveryFrameAndFitsTheBox) {
  auto free = Free(kKindImage, 20, 20);
  // Gives the source two pages, each of which gets its own frame below.
  free->InsertPage(1, "", -1);
  const std::uint32_t inks[] = {0xFFFF0000, 0xFF0000FF};
  for (int n = 0; n < 2; ++n) {
    TImg picture(20, 20);
    picture.Fill(0xFFFFFFFF);
    // Paints a 4 x 4 ink square at x 4 to 7 and y 8 to 11 on white paper.
    for (int y = 8; y < 12; ++y)
      for (int x = 4; x < 8; ++x) picture.Pixels[y * 20 + x] = inks[n];
    free->GetTypeData<TImageObjData>()->SetFrameImage(n, &picture, nullptr);
  }
  // Option 1 turns on the transparency pass for the placements that follow.
  main.Placement().SetTransparencyOptions(1);

  TObj* placed = Insert(free.get(), board, TPlacement::AddChild);

  ASSERT_NE(placed, nullptr);
  // The placed part is trimmed to the ink's bounding box, 4 x 4, in both frames.
  EXPECT_EQ(placed->Width, 4);
  EXPECT_EQ(placed->Height, 4);
  for (int n = 0; n < 2; ++n) {
    const TImg frame = FramePicture(placed, n);
    ASSERT_TRUE(frame.HasPixels()) << n;
    // Every pixel of each trimmed frame is ink, so none of the white paper is left.
    for (int i = 0; i < frame.Width * frame.Height; ++i) ASSERT_EQ(frame.Pixels[i], inks[n]) << n << " " << i;
  }
  // The source is left as it was.
  EXPECT_EQ(FramePixel(free.get(), 1, 0, 0), 0xFFFFFFFFu);
}

// The paper cleared is the board's own background colour: on a dark board a
// picture's dark surround goes and its white stays.
TEST_F(InsertObjects, TransparencyPassClearsTheBoardsOwnColour) {
  ASSERT_NE(board->GetPFile(), nullptr);
  // The board colour is set to 0x203050, and the picture below is filled with the opaque form of
  // that colour.
  ContainerFormat::SetBoardColour(*board->GetPFile(), 0x203050);
  auto free = Free(kKindImage, 20, 20);
  TImg picture(20, 20);
  picture.Fill(0xFF203050);
  for (int y = 8; y < 12; ++y)
    for (int x = 4; x < 8; ++x) picture.Pixels[y * 20 + x] = 0xFFFFFFFF;
  free->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  main.Placement().SetTransparencyOptions(1);

  // In the same pass, the surround that matches the board colour is cleared, and the white square
  // is kept and trimmed to 4 x 4.
  TObj* placed = Insert(free.get(), board, TPlacement::AddChild);

  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->Width, 4);
  EXPECT_EQ(placed->Height, 4);
  const TImg frame = FramePicture(placed, 0);
  ASSERT_TRUE(frame.HasPixels());
  for (int i = 0; i < frame.Width * frame.Height; ++i) ASSERT_EQ(frame.Pixels[i], 0xFFFFFFFFu) << i;
}

}  // namespace
