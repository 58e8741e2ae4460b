// The host's live backdrop: bands, pacing, what goes out and what a joined
// board makes of it, between a serving and a joined board in one process.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "SharingProgram.h"
#include "TestNetView.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "net/LiveBackdrop.h"
#include "net/Net.h"
#include "parts/ExeObjData.h"
#include "parts/PartKinds.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/ImgStream.h"
#include "support/FakeClock.h"

namespace {

// A live picture the test paints.
class TTestBackdrop : public TLiveBackdrop {
 public:
  TTestBackdrop() { SetLiveBackdrop(this); }
  ~TTestBackdrop() override { SetLiveBackdrop(nullptr); }
  const TImg* Picture(bool& desktop) override {
    desktop = Desktop;
    return Shown ? Image.get() : nullptr;
  }
  std::unique_ptr<TImg> Image;
  bool Shown = true;
  bool Desktop = false;
};

TEST(BackdropBands, RowsOfEachBand) {
  struct Case {
    int height, band, top, count;
  } cases[] = {
      {768, 0, 0, 96}, {768, 7, 672, 96},  {770, 0, 0, 97}, {770, 6, 582, 97},
      {770, 7, 679, 91}, {1, 0, 0, 1},     {1, 1, 1, 0},    {1, 7, 7, 0},
      {40, 4, 20, 5},  {10, 7, 14, 0},
  };
  for (const Case& c : cases) {
    const TBandRows rows = BandRows(c.height, c.band);
    EXPECT_EQ(rows.Top, c.top) << c.height << " band " << c.band;
    EXPECT_EQ(rows.Count, c.count) << c.height << " band " << c.band;
  }
}

TEST(BackdropBands, BandNamesRoundTripAndBadOnesAreRefused) {
  const TBandHeader h{7, 3, 1024, 770, TRect{5, 679, 100, 770}};
  const std::optional<TBandHeader> back = ReadBandName(BandName(h));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->PageId, 7);
  EXPECT_EQ(back->Flags, 3);
  EXPECT_EQ(back->Width, 1024);
  EXPECT_EQ(back->Height, 770);
  EXPECT_EQ(back->Area, (TRect{5, 679, 100, 770}));
  for (const char* bad : {"?BackImage.7,0,0,10,0,0,1,1", "?BackImage.7,0,10,-1,0,0,1,1", "?BackImage.7,0,20001,10,0,0,1,1",
                          "?BackImage.7,0,10,20001,0,0,1,1", "?BackImage.7,0,20000,20000,0,0,1,1",
                          "?BackImage.7,0,10,10,0,0,1", "?BackImage.7,0,10,10,0,0,1,x", "?BackImage.", "?Zoom.1,2"})
    EXPECT_FALSE(ReadBandName(bad)) << bad;
}

TEST(BackdropBands, OnlyChangedPixelsMakeTheRectangle) {
  TBackdropSender sender;
  std::vector<std::uint32_t> pixels(64 * 40, 0xFF102030u);
  // The first look finds everything new.
  EXPECT_EQ(ExamineBand(sender, 2, pixels.data(), 64, 40, 64), (TRect{0, 0, 64, 5}));
  EXPECT_TRUE(ExamineBand(sender, 2, pixels.data(), 64, 40, 64).IsEmpty());
  pixels[static_cast<std::size_t>(11 * 64 + 9)] = 0xFFFFFFFFu;  // row 11 is row 1 of band 2
  pixels[static_cast<std::size_t>(12 * 64 + 20)] = 0xFF000000u;
  EXPECT_EQ(ExamineBand(sender, 2, pixels.data(), 64, 40, 64), (TRect{9, 1, 21, 3}));
  // Another band's change is not this band's.
  pixels[0] = 0;
  EXPECT_TRUE(ExamineBand(sender, 2, pixels.data(), 64, 40, 64).IsEmpty());
}

TEST(BackdropBands, ReceivedDataStayInsideThePicture) {
  TImg patch(4, 4);
  patch.Fill(0xFF00FF00u);
  std::vector<std::uint8_t> data;
  ASSERT_GE(EncodeCompressed(patch, 100, data), 0);
  TImg picture(TRect{0, 0, 10, 10});
  // Hanging over the right and bottom edges: only the inside is written.
  EXPECT_TRUE(ApplyBandData(picture, {7, 0, 10, 10, TRect{8, 8, 12, 12}}, data));
  EXPECT_EQ(picture.Pixels[9 * 10 + 9], 0xFF00FF00u);
  EXPECT_EQ(picture.Pixels[7 * 10 + 7], 0u);
  // An area wider than the picture, one that does not match the picture, or
  // data that are no image, are refused.
  EXPECT_FALSE(ApplyBandData(picture, {7, 0, 10, 10, TRect{0, 0, 11, 4}}, data));
  EXPECT_FALSE(ApplyBandData(picture, {7, 0, 12, 10, TRect{0, 0, 4, 4}}, data));
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_FALSE(ApplyBandData(picture, {7, 0, 10, 10, TRect{0, 0, 4, 4}}, junk));
}

class NetBackdrop : public testing::Test, protected TSharingProgram {
 protected:
  void SetUp() override {
    RegisterPartKinds();
    for (TObj* b : {&hostBoard, &joinedBoard}) {
      b->Width = 1024;
      b->Height = 768;
      b->InsertPage(1, "", 7);
      b->InsertPage(2, "", 8);
      b->EnsurePageIds();
    }
    host.Board = &hostBoard;
    host.State = TShareState::Serving;
    joined.Board = &joinedBoard;
    joined.State = TShareState::Joined;
    const auto [far, near] = LoopbackEnds();
    connection = std::make_shared<TNetClientData>(far, "127.0.0.1", 55089, clock.Now());
    connection->ClientNumber = 1;
    host.Links.Slots.push_back(connection);
    nearEnd = near;
  }
  void TearDown() override { close(nearEnd); }
  static std::pair<int, int> LoopbackEnds();

  // Paints the live picture: one colour a band, so that every band goes out
  // in the exact one-colour form.
  void Paint(int w, int h) {
    backdrop.Image = std::make_unique<TImg>(TRect{0, 0, w, h});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        backdrop.Image->Pixels[y * w + x] = 0xFF000000u | static_cast<std::uint32_t>(BandRows(h, 0).Count ? y / BandRows(h, 0).Count : 0) * 0x202020u;
  }
  // The joined board's requests and acknowledgements reach the host.
  void ToHost() {
    for (const TNetBuffer& m : joined.Outgoing)
      for (const std::string& line : ReadTextLines(*m)) host.HandleTextCommand(*connection, line);
    joined.Outgoing.clear();
  }
  // The band messages waiting on the connection reach the joined board; the
  // names of what went, in order.
  std::vector<std::string> ToJoined() {
    std::vector<std::string> names;
    for (const TNetBuffer& m : connection->Queue) {
      const std::optional<TSectionView> s = ReadSection(*m);
      if (s) names.push_back(s->Name + (s->Data.empty() ? "" : "+data"));
      joined.ReceiveSection(*m, false);
    }
    connection->Queue.clear();
    connection->QueuedBytes = 0;
    return names;
  }
  // One band slice of the host, 62 ms after the last.
  std::vector<std::string> Slice() {
    clock.Advance(62);
    host.SendBackImage();
    return ToJoined();
  }
  std::vector<std::string> Frame() {
    std::vector<std::string> all;
    for (int i = 0; i < kBackdropBands; ++i)
      for (const std::string& n : Slice()) all.push_back(n);
    return all;
  }
  const TImg* Received() const {
    TObj* part = joined.GetViewerBackground();
    return part ? part->GetTypeData<TExeObjData>()->EditPicture.get() : nullptr;
  }

  TTestBackdrop backdrop;
  TObj hostBoard{nullptr, "board", kKindControl, 0};
  TObj joinedBoard{nullptr, "board", kKindControl, 0};
  TNetF host;
  TNetF joined;
  std::shared_ptr<TNetClientData> connection;
  int nearEnd = -1;
};

}  // namespace

#include "LoopbackPair.h"

std::pair<int, int> NetBackdrop::LoopbackEnds() { return LoopbackPair(); }

TEST_F(NetBackdrop, TheJoinedBoardGetsTheHostPictureAndAcknowledgesEachFrame) {
  Paint(64, 40);
  joined.RequestBackImage();
  EXPECT_TRUE(Frame().empty()) << "nothing before the joined board asks";
  ToHost();
  const std::vector<std::string> first = Frame();
  ASSERT_EQ(first.size(), 8u);
  const std::string page = "?BackImage." + std::to_string(hostBoard.GetPageId(0));
  EXPECT_EQ(first[0], page + ",0,64,40,0,0,64,5+data");
  EXPECT_EQ(first[7], page + ",1,64,40,0,35,64,40+data");
  const TImg* picture = Received();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->Width, 64);
  ASSERT_EQ(picture->Height, 40);
  EXPECT_EQ(std::memcmp(picture->Pixels, backdrop.Image->Pixels, 64 * 40 * 4), 0);
  // Until the acknowledgement goes, nothing more comes, even for a change.
  backdrop.Image->Pixels[3 * 64 + 5] = 0xFFFF0000u;
  EXPECT_TRUE(Frame().empty());
  ASSERT_EQ(joined.Outgoing.size(), 1u);
  ToHost();
  // Only the changed rectangle goes, then the frame's end.
  const std::vector<std::string> second = Frame();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], page + ",0,64,40,5,3,6,4+data");
  EXPECT_EQ(second[1], page + ",1,64,40,0,35,0,35");
  EXPECT_EQ(picture->Pixels[3 * 64 + 5], 0xFFFF0000u);
  ToHost();
  // An unchanging picture sends nothing more.
  EXPECT_TRUE(Frame().empty());
  EXPECT_TRUE(Frame().empty());
}

TEST_F(NetBackdrop, BandsAreExaminedAtMostEveryEighthOfTheInterval) {
  view.Share.BackdropIntervalMs = 500;
  Paint(16, 16);
  joined.RequestBackImage();
  ToHost();
  host.SendBackImage();
  ASSERT_EQ(host.BackdropSend.Band, 1);
  clock.Advance(61);
  host.SendBackImage();
  EXPECT_EQ(host.BackdropSend.Band, 1);
  clock.Advance(1);
  host.SendBackImage();
  EXPECT_EQ(host.BackdropSend.Band, 2);
}

TEST_F(NetBackdrop, APageWithoutPictureHidesTheBackgroundAndAnotherPageAsksAgain) {
  Paint(32, 24);
  joined.RequestBackImage();
  ToHost();
  Frame();
  ToHost();
  ASSERT_NE(Received(), nullptr);
  backdrop.Shown = false;
  Frame();
  EXPECT_EQ(joined.GetViewerBackground(), nullptr);
  ASSERT_TRUE(joined.BackImage);
  EXPECT_EQ(joined.BackImage->Width, 1);
  // The joined board turns the page: it asks again, and bands of the old
  // page are neither applied nor acknowledged.
  ToHost();
  backdrop.Shown = true;
  joinedBoard.CurPage = 1;
  joined.RequestBackImage();
  ASSERT_EQ(joined.Outgoing.size(), 1u);
  EXPECT_EQ(ReadTextLines(*joined.Outgoing.front()).front(), "?BackImage." + std::to_string(joinedBoard.GetPageId(1)));
  joined.Outgoing.clear();
  Frame();
  EXPECT_TRUE(joined.Outgoing.empty());
  EXPECT_EQ(joined.BackImage->Width, 1);
}

TEST_F(NetBackdrop, HostileBandsNeverResizeTheBackgroundBeyondLimits) {
  joined.RequestBackImage();
  joined.Outgoing.clear();
  const std::string page = "?BackImage." + std::to_string(joinedBoard.GetPageId(0));
  for (const char* rest : {",1,0,10,0,0,1,1", ",1,30000,10,0,0,1,1", ",1,10,-5,0,0,1,1", ",1,10,10,0,0"}) {
    const std::string name = page + rest;
    const std::uint8_t junk[] = {9, 9, 9, 9};
    joined.ReceiveSection(*MakeSection(10, 10, name, junk), false);
    EXPECT_FALSE(joined.BackImage) << name;
    EXPECT_TRUE(joined.Outgoing.empty()) << name;
  }
  // Damaged data leave a blank picture and still end the frame.
  const std::uint8_t junk[] = {9, 9, 9, 9};
  joined.ReceiveSection(*MakeSection(10, 10, page + ",1,10,10,0,0,4,4", junk), false);
  ASSERT_TRUE(joined.BackImage);
  EXPECT_EQ(joined.BackImage->Width, 10);
  EXPECT_EQ(joined.Outgoing.size(), 1u);
  // The serving board never takes a band from a joined board.
  host.RequestedBackdropPage = hostBoard.GetPageId(0);
  host.ReceiveSection(*MakeSection(10, 10, page + ",1,10,10,0,0,0,0", {}), true);
  EXPECT_FALSE(host.BackImage);
}

TEST_F(NetBackdrop, ASentPageCarriesTheLiveBackdropAtTheBottomOnce) {
  TObj pen(&hostBoard, "pen", kKindImage, 0);
  pen.Width = pen.Height = 10;
  std::unique_ptr<TObj> copy = hostBoard.ExtractPage(0);
  ASSERT_TRUE(copy);
  backdrop.Shown = false;
  host.AddPageBackgroundPart(copy.get());
  const std::size_t before = copy->Children.size();
  backdrop.Shown = true;
  Paint(512, 256);
  host.AddPageBackgroundPart(copy.get());
  ASSERT_EQ(copy->Children.size(), before + 1);
  const TStateList* states = copy->StatesOf(0);
  ASSERT_TRUE(states);
  const TObj* picture = states->front()->Child;
  EXPECT_EQ(picture->Name, "$TrImage");
  EXPECT_EQ(picture->Kind, kKindImageCompressed);
  EXPECT_EQ(picture->MouseFlags & 0x0F, 7);
  // A camera picture keeps its proportions inside the 1024 x 768 page.
  EXPECT_DOUBLE_EQ(picture->ScaleX, 2.0);
  EXPECT_DOUBLE_EQ(picture->ScaleY, 2.0);
  host.AddPageBackgroundPart(copy.get());
  EXPECT_EQ(copy->Children.size(), before + 1);
  // The desktop fills the page.
  std::unique_ptr<TObj> second = hostBoard.ExtractPage(0);
  backdrop.Desktop = true;
  host.AddPageBackgroundPart(second.get());
  const TObj* desk = second->StatesOf(0)->front()->Child;
  EXPECT_DOUBLE_EQ(desk->ScaleX, 2.0);
  EXPECT_DOUBLE_EQ(desk->ScaleY, 3.0);
}
