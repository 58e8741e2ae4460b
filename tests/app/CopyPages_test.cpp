// Pages added from another part or board: the pen drawing of every page stays
// with its page, checked by the streams' bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/Placement.h"
#include "app/PartPlacement.h"
#include "core/Img.h"
#include "parts/ImageObjData.h"
#include "storage/DrawData.h"
#include "storage/PFile.h"
#include "storage/VFile.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// Returns the raw bytes of a page's pen drawing stream, or nothing when the page has none, so
// comparing two results compares drawings byte for byte.
TBytes Stream(TObj* board, int page) {
  TPFile* file = board->GetPFile();
  const std::string name = DrawDataStreamName(page);
  if (!file->Exists(name)) return {};
  TVFile stream(file, name);
  TBytes bytes(static_cast<std::size_t>(stream.Size()));
  stream.Seek(0);
  // Read is skipped for an empty stream, so it is never called on an empty buffer.
  if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

// A layer of w x h with one pixel marking it: value v at x.
void Mark(TObj* board, int page, std::int32_t w, std::int32_t h, int x, std::uint8_t v) {
  // The buffer holds w * (h + 2) zero bytes, and only byte x is set; callers pass x below w, so
  // the mark falls in the first row.
  TBytes layer(static_cast<std::size_t>(w) * (h + 2), 0);
  layer[static_cast<std::size_t>(x)] = v;
  EncodeDrawData(*board->GetPFile(), page, w, h, layer.data());
}

// Every board page p is marked with 0xC0 + p at column p and every source page with 0xF0 + p, so a
// moved drawing can be told apart from its neighbours. before holds the board's streams as they
// were before the operation.
class CopyPages : public AppTest {
 protected:
  TObj* BoardOf(int pages) {
    TObj* board = Board(16, 9);
    while (board->PageCount() < pages) board->InsertPage(board->PageCount(), "", -1);
    for (int p = 0; p < pages; ++p) Mark(board, p, 16, 9, p, static_cast<std::uint8_t>(0xC0 + p));
    for (int p = 0; p < pages; ++p) before.push_back(Stream(board, p));
    return board;
  }
  std::unique_ptr<TObj> Source(int pages, std::int32_t w, std::int32_t h) {
    auto source = std::make_unique<TObj>(nullptr, "source", kKindImage, 0);
    source->Width = w, source->Height = h;
    while (source->PageCount() < pages) source->InsertPage(source->PageCount(), "", -1);
    for (int p = 0; p < pages; ++p) Mark(source.get(), p, w, h, p, static_cast<std::uint8_t>(0xF0 + p));
    return source;
  }
  std::vector<TBytes> before;
};

TEST_F(CopyPages, AppendingThreePagesAfterPageTwoMovesTheLaterDrawings) {
  TObj* board = BoardOf(5);
  board->SetPagePosition(2);
  auto source = Source(3, 16, 9);
  std::vector<TBytes> received;
  for (int p = 0; p < 3; ++p) received.push_back(Stream(source.get(), p));

  // The five pages stand at position 2 and three pages are appended after it. Pages 0 to 2 keep
  // their drawings, the received pages take 3 to 5, and old pages 3 and 4 move to 6 and 7. The
  // current page ends on the last received page: 2 + 3 = 5.
  main.Placement().AppendBoardPages(board, source.get());

  ASSERT_EQ(board->PageCount(), 8);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Stream(board, p), before[p]) << p;
  for (int p = 0; p < 3; ++p) EXPECT_EQ(Stream(board, 3 + p), received[p]) << p;
  EXPECT_EQ(Stream(board, 6), before[3]);
  EXPECT_EQ(Stream(board, 7), before[4]);
  EXPECT_EQ(board->CurPage, 5);
}

TEST_F(CopyPages, ThreePagesInsertedIntoTenMoveEveryLaterDrawingUp) {
  TObj* board = BoardOf(10);
  board->SetPagePosition(4);
  auto source = Source(3, 16, 9);

  // Inserting after current page 4 leaves pages 0 to 4 unchanged and moves 5 to 9 up by three, to
  // 8 to 12. The new pages 5 to 7 decode at width 16 with their source mark still at column p.
  main.Placement().InsertObjects(source.get(), board, PlacementNumber(TPlacement::AddAllAsPages), {0, 0});

  ASSERT_EQ(board->PageCount(), 13);
  for (int p = 0; p <= 4; ++p) EXPECT_EQ(Stream(board, p), before[p]) << p;
  for (int p = 5; p < 10; ++p) EXPECT_EQ(Stream(board, p + 3), before[p]) << p;
  for (int p = 0; p < 3; ++p) {
    std::int32_t w = 0, h = 0;
    const TBytes layer = DecodeDrawData(*board->GetPFile(), 5 + p, w, h);
    ASSERT_EQ(w, 16) << p;
    EXPECT_EQ(layer[static_cast<std::size_t>(p)], 0xF0 + p) << p;
  }
}

TEST_F(CopyPages, FourByThreeDrawingIsPaddedCentredInASixteenByNineBoard) {
  TObj* board = BoardOf(1);
  auto source = Source(1, 12, 9);
  // A 12 x 9 drawing on a 16 x 9 board gets (16 - 12) / 2 = 2 empty columns on each side.
  main.Placement().InsertObjects(source.get(), board, PlacementNumber(TPlacement::AddAsPage), {0, 0});
  std::int32_t w = 0, h = 0;
  const TBytes layer = DecodeDrawData(*board->GetPFile(), 1, w, h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 9);
  // Two empty columns on the left: the mark moves from column 0 to 2.
  EXPECT_EQ(layer[2], 0xF0);
  EXPECT_EQ(layer[0], 0);

  // Within 1 % the layer is left as it is.
  auto near = Source(1, 16, 9);
  // 903 / 1600 = 0.564375 against 9 / 16 = 0.5625 differs by about 0.33 %, within 1 %, so the
  // layer keeps its 1600 x 903 size; the check also expects the added page to become current.
  Mark(near.get(), 0, 1600, 903, 0, 0xF0);
  main.Placement().InsertObjects(near.get(), board, PlacementNumber(TPlacement::AddAsPage), {0, 0});
  DecodeDrawData(*board->GetPFile(), board->CurPage, w, h);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 903);
}

TEST_F(CopyPages, ChildOnThreeSourcePagesIsCopiedOnceAndPensStayBehind) {
  TObj* board = BoardOf(1);
  auto source = Source(3, 16, 9);
  auto* child = new TObj(source.get(), "child", kKindImage, 0);
  // The child stands on page 0 from its creation and is placed on pages 1 and 2 as well, so it
  // appears on all three source pages.
  for (int p = 1; p < 3; ++p) TakePlacement(StateOnParentPage(child, p), child);
  new TObj(source.get(), "pen", kKindPen, 0);

  main.Placement().InsertObjects(source.get(), board, PlacementNumber(TPlacement::AddAllAsPages), {0, 0});

  // One board page plus three added pages gives 4. The child is copied once with a state on each
  // new page 1 to 3, and no pen-kind part is copied.
  ASSERT_EQ(board->PageCount(), 4);
  int copies = 0;
  for (TObj* c : board->Children) {
    EXPECT_NE(c->Kind, kKindPen);
    if (c->Name == "child") ++copies;
  }
  ASSERT_EQ(copies, 1);
  TObj* copy = board->FindChild("child");
  for (int p = 1; p < 4; ++p) EXPECT_NE(copy->GetPageState(p), nullptr) << p;
}

TEST_F(CopyPages, AddAsPageGrowsASmallerPartButNeverShrinksIt) {
  TObj* board = BoardOf(1);
  auto* small = new TObj(board, "small", kKindImage, 0);
  small->Width = 4, small->Height = 20;
  auto source = Source(1, 10, 10);
  main.Placement().InsertObjects(source.get(), small, PlacementNumber(TPlacement::AddAsPage), {0, 0});
  // The 4 x 20 part grows to the source's width of 10 but keeps its height of 20 instead of
  // shrinking to 10.
  EXPECT_EQ(small->Width, 10);
  EXPECT_EQ(small->Height, 20);
  EXPECT_EQ(small->PageCount(), 2);
}

TEST_F(CopyPages, APartTheBoardShowsIsAddedAsPagesOfItself) {
  TObj* board = BoardOf(1);
  auto* part = new TObj(board, "pic", kKindImage, 0);
  part->Width = part->Height = 8;
  part->InsertPage(1, "", -1);
  part->RebuildPageIds();
  part->SetPageName(0, "a");
  part->SetPageName(1, "b");
  TImg picture(8, 8);
  picture.Fill(0xFF123456);
  part->GetTypeData<TImageObjData>()->SetFrameImage(0, &picture, nullptr);
  auto* child = new TObj(part, "child", kKindImage, 0);
  child->GetPageState(0)->X = 3;
  const auto names = [part] {
    std::vector<std::string> list;
    for (int p = 0; p < part->PageCount(); ++p) list.push_back(part->GetPageName(p));
    return list;
  };

  // Its current page after itself: the picture and the child come along,
  // nothing is copied and the board gains no page.
  main.Placement().InsertObjects(part, board, PlacementNumber(TPlacement::AddAsPage), {0, 0});
  EXPECT_EQ(board->PageCount(), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_EQ(part->CurPage, 1);
  EXPECT_EQ(part->Children.size(), 1u);
  ASSERT_NE(child->GetPageState(1), nullptr);
  EXPECT_EQ(child->GetPageState(1)->X, 3);
  EXPECT_EQ(child->GetPageState(2), nullptr);
  const std::unique_ptr<TImg> copied = part->GetTypeData<TImageObjData>()->FramePicture(1);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->Pixels[0], 0xFF123456u);

  // All its pages, after the current one: each original page keeps its
  // place, and the copies stand between.
  part->SetPagePosition(0);
  // Copies of a, a, b go in after page 0: a, [a, a, b], a, b. Child states exist on the original
  // page 0, on the copies of pages 0 and 1 at 1 and 2, and on original page 1, now at 4. Neither
  // the copy of b at 3 nor the original b at 5 has one.
  main.Placement().InsertObjects(part, board, PlacementNumber(TPlacement::AddAllAsPages), {0, 0});
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "a", "a", "b", "a", "b"}));
  for (int p : {0, 1, 2, 4}) EXPECT_NE(child->GetPageState(p), nullptr) << p;
  EXPECT_EQ(child->GetPageState(3), nullptr);
  EXPECT_EQ(child->GetPageState(5), nullptr);
}

TEST_F(CopyPages, NothingPassesAThousandPages) {
  TObj* board = BoardOf(1);
  while (board->PageCount() < 998) board->InsertPage(board->PageCount(), "", -1);
  auto source = Source(5, 16, 9);
  main.Placement().InsertObjects(source.get(), board, PlacementNumber(TPlacement::AddAllAsPages), {0, 0});
  // 998 + 5 pages would give 1003, but the count stops at 1000, and a further append adds none;
  // the current page stays a valid index below 1000.
  EXPECT_EQ(board->PageCount(), 1000);
  main.Placement().AppendBoardPages(board, source.get());
  EXPECT_EQ(board->PageCount(), 1000);
  EXPECT_LT(board->CurPage, 1000);
}

TEST_F(CopyPages, AReceivedBoardIsStretchedAnAddedPageKeepsProportions) {
  // A square source on a 16:9 board: 1.6 across and 0.9 down, or 0.9 both.
  TObj* board = Board(160, 90);
  const auto source = [] {
    auto square = std::make_unique<TObj>(nullptr, "source", kKindImage, 0);
    square->Width = square->Height = 100;
    auto* child = new TObj(square.get(), "child", kKindImage, 0);
    child->Width = child->Height = 10;
    child->GetPageState(0)->X = 20;
    child->GetPageState(0)->Y = 10;
    return square;
  };
  struct Case {
    bool received;
    double sx, sy;
  };
  // A fresh square for each case, since the copies come from its child.
  for (const Case c : {Case{true, 1.6, 0.9}, Case{false, 0.9, 0.9}}) {
    auto square = source();
    // A received board is stretched to fill: 160 / 100 = 1.6 across and 90 / 100 = 0.9 down. An
    // added page keeps proportions, using the smaller 0.9 both ways, so X 20 becomes 32 or 18 and
    // Y 10 becomes 9.
    if (c.received)
      main.Placement().AppendBoardPages(board, square.get());
    else
      main.Placement().InsertObjects(square.get(), board, PlacementNumber(TPlacement::AddAsPage), {0, 0});
    TObj* copy = board->Children.back();
    // The copy is taken to be the board's last child, and its name only has to begin with child.
    ASSERT_EQ(copy->Name.rfind("child", 0), 0u) << c.received;
    const TObjPageState* state = copy->GetPageState(board->CurPage);
    ASSERT_NE(state, nullptr) << c.received;
    EXPECT_NEAR(state->ScaleX, c.sx, 1e-9) << c.received;
    EXPECT_NEAR(state->ScaleY, c.sy, 1e-9) << c.received;
    EXPECT_NEAR(state->X, 20 * c.sx, 1e-9) << c.received;
    EXPECT_NEAR(state->Y, 10 * c.sy, 1e-9) << c.received;
  }
}

}  // namespace
