// The pointers of peers: placed from "@m=" lines, hidden, drawn over the
// board image, and gone a while after the last move.

#include <gtest/gtest.h>

#include "SharingProgram.h"
#include "TestNetView.h"
#include "core/Img.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "parts/ImageObjData.h"
#include "parts/PartKinds.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "support/FakeClock.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;

class NetPointers : public testing::Test, protected TSharingProgram {
 protected:
  void SetUp() override {
    RegisterPartKinds();
    board.Width = 1024;
    board.Height = 768;
    board.InsertPage(1, "", 7);
    board.EnsurePageIds();
    net.Board = &board;
  }
  // An "@m=" line from the peer with that client number, on a page.
  void Line(const std::string& text, int page, int sender = 2) {
    auto datum = std::make_unique<TRecArrayData>();
    datum->PageId = board.GetPageId(page);
    datum->Sender = sender;
    net.ReceivedLines.push_back({text, std::move(datum)});
    net.ApplyJournalLines();
  }
  // The peer's pointer becomes an opaque red square of side pixels.
  void RedPointer(int side) {
    auto part = std::make_unique<TObj>(nullptr, "$Pointer", kKindImage, 0);
    part->Width = part->Height = side;
    TImg red(side, side);
    red.Fill(kRed);
    part->GetTypeData<TImageObjData>()->SetFrameImage(0, &red, nullptr);
    net.RemotePointers.front().Part = std::move(part);
  }

  TObj board{nullptr, "board", kKindControl, 0};
  TNetF net;
};

TEST_F(NetPointers, APointerIsPlacedFromTheBoardCentreWithYUpwards) {
  struct Case {
    const char* line;
    TRect drawn;
  } cases[] = {
      // 1024 x 768 image of a 1024 x 768 board; the blank pointer is 32 x 32,
      // its rectangle grown by one on every side.
      {"@m=0,0;", {495, 367, 529, 401}},
      {"@m=0,100;", {495, 267, 529, 301}},
      {"@m=-512,-384;", {-17, 751, 17, 785}},
  };
  for (const Case& c : cases) {
    Line(c.line, board.CurPage);
    ASSERT_EQ(net.RemotePointers.size(), 1u) << c.line;
    EXPECT_EQ(net.RemotePointers[0].Drawn, c.drawn) << c.line;
    ASSERT_FALSE(view.Invalidated.empty());
    EXPECT_EQ(view.Invalidated.back(), c.drawn) << c.line;
  }
  // A board drawn at half size puts the same point at half the distance.
  view.Image = {512, 384};
  Line("@m=200,0;", board.CurPage);
  EXPECT_EQ(net.RemotePointers[0].Drawn, (TRect{339, 175, 373, 209}));
}

TEST_F(NetPointers, APointerHidesAtX9999OrOnAnotherPage) {
  Line("@m=0,0;", board.CurPage);
  const TRect shown = net.RemotePointers[0].Drawn;
  ASSERT_FALSE(shown.IsEmpty());
  view.Invalidated.clear();
  Line("@m=9999,9999;", board.CurPage);
  EXPECT_TRUE(net.RemotePointers[0].Drawn.IsEmpty());
  // Where it was is painted again.
  ASSERT_EQ(view.Invalidated.size(), 1u);
  EXPECT_EQ(view.Invalidated[0], shown);

  Line("@m=0,0;", board.CurPage);
  Line("@m=10,10;", board.CurPage == 0 ? 1 : 0);
  EXPECT_TRUE(net.RemotePointers[0].Drawn.IsEmpty());
  // Each peer has its own pointer.
  Line("@m=0,0;", board.CurPage, 3);
  ASSERT_EQ(net.RemotePointers.size(), 2u);
  EXPECT_FALSE(net.RemotePointers[1].Drawn.IsEmpty());
}

TEST_F(NetPointers, ALineWithoutDatumOrNumbersOrCarryingABoardEventMovesNothing) {
  net.ReceivedLines.push_back({"@m=0,0;", nullptr});
  net.ApplyJournalLines();
  Line("@m=abc;", board.CurPage);
  Line("@m=5;", board.CurPage);
  // Below x = -15000 a line carries a recorded board event, no position.
  Line("@m=-15001,5;", board.CurPage);
  Line("@m=-16100,2;", board.CurPage);
  EXPECT_TRUE(net.RemotePointers.empty());
  Line("@m=-15000,0;", board.CurPage);
  EXPECT_EQ(net.RemotePointers.size(), 1u);
}

TEST_F(NetPointers, PositionsFarOffTheBoardAreHeldOffTheImage) {
  for (const char* line : {"@m=2147483647,-2147483648;", "@m=-2147483648,2147483647;"}) {
    Line(line, board.CurPage);
    const TRect drawn = net.RemotePointers[0].Drawn;
    EXPECT_TRUE(IntersectRects(drawn, TRect{0, 0, 1024, 768}).IsEmpty()) << line;
    TImg image(TRect{0, 0, 1024, 768});
    image.Fill(0);
    net.DrawRemotePointers(image, image.Bounds);
    EXPECT_EQ(image.Pixels[0], 0u) << line;
  }
}

TEST_F(NetPointers, AllPointersHideThreeSecondsAfterTheLastMove) {
  Line("@m=0,0;", board.CurPage);
  Line("@m=100,0;", board.CurPage, 3);
  clock.Advance(2990);
  net.PumpClient();
  EXPECT_FALSE(net.RemotePointers[0].Drawn.IsEmpty());
  clock.Advance(20);
  net.PumpClient();
  for (const TRemotePointer& p : net.RemotePointers) {
    EXPECT_TRUE(p.Drawn.IsEmpty());
    EXPECT_EQ(p.X, 9999);
  }
  EXPECT_EQ(net.PointerUpdateTime, 0);
}

TEST_F(NetPointers, APointerIsDrawnCentredIntoAPieceOfTheBoardImageInsideTheClip) {
  Line("@m=0,0;", board.CurPage);
  RedPointer(8);
  Line("@m=0,0;", board.CurPage);
  // The painter hands a piece of the board image, not the whole of it.
  TImg piece(TRect{500, 370, 530, 400});
  piece.Fill(0);
  net.DrawRemotePointers(piece, TRect{0, 0, 1024, 768});
  auto at = [&](int x, int y) { return piece.Pixels[(y - 370) * piece.Width + (x - 500)]; };
  EXPECT_EQ(at(508, 380), kRed);
  EXPECT_EQ(at(515, 387), kRed);
  EXPECT_EQ(at(516, 387), 0u);
  EXPECT_EQ(at(507, 380), 0u);

  piece.Fill(0);
  net.DrawRemotePointers(piece, TRect{512, 0, 1024, 768});
  EXPECT_EQ(at(511, 384), 0u);
  EXPECT_EQ(at(512, 384), kRed);

  // Hidden pointers draw nothing.
  Line("@m=9999,9999;", board.CurPage);
  piece.Fill(0);
  net.DrawRemotePointers(piece, TRect{0, 0, 1024, 768});
  EXPECT_EQ(at(512, 384), 0u);
}

TEST_F(NetPointers, APointerPictureSectionWithoutDataGivesTheBlankPictureBack) {
  Line("@m=0,0;", board.CurPage);
  RedPointer(8);
  net.SetRemotePointerImage(2, 7, 9, nullptr, 0);
  ASSERT_EQ(net.RemotePointers.size(), 1u);
  EXPECT_EQ(net.RemotePointers[0].Part->Width, 32);
  EXPECT_EQ(net.RemotePointers[0].ImageWidthWord, 7);
  EXPECT_EQ(net.RemotePointers[0].ImageHeightWord, 9);
  // Bytes that are no part tree leave the blank picture too.
  const std::uint8_t junk[] = {1, 2, 3, 4, 5};
  net.SetRemotePointerImage(2, 0, 0, junk, sizeof junk);
  EXPECT_EQ(net.RemotePointers[0].Part->Name, "$Pointer");
}

}  // namespace
