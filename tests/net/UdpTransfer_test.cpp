// Boards arriving as UDP segments from a sending program on the LAN: the
// cache, the gap requests and the assembly, then the serving board taking a
// set sent to its share port on 127.0.0.1.

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

#include "FreePort.h"
#include "RecordingSendHost.h"
#include "ServingBoard.h"
#include "TestNetView.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "net/UdpTransfer.h"
#include "platform/LittleEndian.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/MemoryStream.h"
#include "storage/PFile.h"
#include "storage/VFile.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"

namespace {

std::uint32_t Address(const char* text) {
  in_addr a{};
  inet_pton(AF_INET, text, &a);
  return a.s_addr;
}

// The stream of a set cut into segments of at most dataPerSegment bytes,
// the addressee entries never straddling two segments.
std::vector<std::vector<std::uint8_t>> Segments(char kind, const std::vector<std::pair<std::uint32_t, int>>& to,
                                                const std::vector<std::uint8_t>& board, std::size_t dataPerSegment,
                                                int replyPort = 40000) {
  std::vector<std::vector<std::uint8_t>> data(1);
  data[0] = {static_cast<std::uint8_t>(kind), 0, 0, 0};
  AppendLe32(data[0], static_cast<std::uint32_t>(board.size()));
  AppendLe32(data[0], static_cast<std::uint32_t>(to.size()));
  for (const auto& [address, port] : to) {
    if (data.back().size() + 8 > dataPerSegment) data.emplace_back();
    const std::size_t at = data.back().size();
    data.back().resize(at + 4);
    std::memcpy(data.back().data() + at, &address, 4);
    AppendLe32(data.back(), static_cast<std::uint32_t>(port));
  }
  for (const std::uint8_t b : board) {
    if (data.back().size() == dataPerSegment) data.emplace_back();
    data.back().push_back(b);
  }
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::vector<std::uint8_t> d{'B', 'R', 'S', '1'};
    AppendLe32(d, static_cast<std::uint32_t>(i));
    AppendLe32(d, static_cast<std::uint32_t>(data.size()));
    AppendLe32(d, static_cast<std::uint32_t>(20 + data[i].size()));
    AppendLe32(d, static_cast<std::uint32_t>(replyPort));
    d.insert(d.end(), data[i].begin(), data[i].end());
    out.push_back(std::move(d));
  }
  return out;
}

// The indices a gap request lists.
std::vector<std::uint32_t> Listed(const std::vector<std::uint8_t>& request) {
  EXPECT_EQ(std::memcmp(request.data(), "BRR1", 4), 0);
  const std::uint32_t n = GetLe32(request.data() + 8);
  EXPECT_EQ(request.size(), 12 + 4u * n);
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(GetLe32(request.data() + 12 + 4 * i));
  return out;
}

const std::vector<std::uint8_t> kBoard(100, 0x5A);

TEST(UdpSegments, AMissingSegmentIsAskedForAndTheSetCompletesOnce) {
  const auto set = Segments('P', {{Address("192.168.0.7"), 55089}}, kBoard, 30);
  ASSERT_EQ(set.size(), 4u);
  TUdpSegmentCache cache;
  EXPECT_TRUE(cache.Receive(set[0], 0, 55089).Requests.empty());
  EXPECT_TRUE(cache.Receive(set[1], 0, 55089).Requests.empty());
  TUdpSegmentCache::TAnswer a = cache.Receive(set[3], 0, 55089);
  ASSERT_EQ(a.Requests.size(), 1u);
  EXPECT_EQ(Listed(a.Requests[0]), std::vector<std::uint32_t>{2});
  EXPECT_EQ(GetLe32(a.Requests[0].data() + 4), 55089u);
  EXPECT_EQ(a.ReplyPort, 40000);
  EXPECT_FALSE(a.Complete);
  a = cache.Receive(set[2], 0, 55089);
  ASSERT_EQ(a.Requests.size(), 1u);
  EXPECT_TRUE(Listed(a.Requests[0]).empty());
  EXPECT_TRUE(a.Complete);
  // A repeat is answered again but never assembled twice.
  a = cache.Receive(set[3], 0, 55089);
  ASSERT_EQ(a.Requests.size(), 1u);
  EXPECT_TRUE(Listed(a.Requests[0]).empty());
  EXPECT_FALSE(a.Complete);
  const std::optional<TUdpPayload> p = cache.Assemble();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Kind, 'P');
  EXPECT_EQ(p->Board, kBoard);
  EXPECT_TRUE(p->Addresses(Address("192.168.0.7"), 55089));
  EXPECT_FALSE(p->Addresses(Address("192.168.0.7"), 55188));
}

// The last segment of a set of 1501 with only itself there. The sender's
// address may be forged, so what is sent back is bounded by the bytes that
// came: a full segment gets the 1024 first missing indices in three lists, a
// bare header a few of them only.
std::vector<std::uint8_t> LastOf1501(std::size_t size) {
  std::vector<std::uint8_t> last{'B', 'R', 'S', '1'};
  AppendLe32(last, 1500);
  AppendLe32(last, 1501);
  AppendLe32(last, static_cast<std::uint32_t>(size));
  AppendLe32(last, 40000);
  last.resize(size, 0);
  return last;
}

std::vector<std::size_t> ListSizes(const TUdpSegmentCache::TAnswer& a) {
  std::vector<std::size_t> sizes;
  for (const auto& r : a.Requests) sizes.push_back(Listed(r).size());
  return sizes;
}

TEST(UdpSegments, MissingIndicesAreListedFromTheFirstWithinAFewTimesTheBytesReceived) {
  struct TCase {
    std::size_t Size;
    std::vector<std::size_t> Lists;
  };
  // 4 x 21 bytes leave room for a 12-byte head and 18 indices.
  for (const TCase& c : {TCase{4096, {365, 365, 294}}, TCase{21, {18}}}) {
    SCOPED_TRACE(c.Size);
    TUdpSegmentCache cache;
    const TUdpSegmentCache::TAnswer a = cache.Receive(LastOf1501(c.Size), 0, 55089, 1);
    EXPECT_EQ(ListSizes(a), c.Lists);
    std::vector<std::uint32_t> all;
    std::size_t bytes = 0;
    for (const auto& r : a.Requests) {
      const std::vector<std::uint32_t> listed = Listed(r);
      all.insert(all.end(), listed.begin(), listed.end());
      bytes += r.size();
    }
    EXPECT_LE(bytes, kUdpAnswerFactor * c.Size);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front(), 0u);
    EXPECT_EQ(all.back(), all.size() - 1);
  }
}

TEST(UdpSegments, OneSourceGetsTenGapListsForASetAndAnotherSourceItsOwn) {
  TUdpSegmentCache cache;
  std::size_t lists = 0;
  for (int i = 0; i < 6; ++i) lists += cache.Receive(LastOf1501(4096), 0, 55089, 1).Requests.size();
  EXPECT_EQ(lists, kMaxGapListsPerSource);
  EXPECT_EQ(ListSizes(cache.Receive(LastOf1501(4096), 0, 55089, 2)), (std::vector<std::size_t>{365, 365, 294}));
  // A new set starts the count again.
  std::vector<std::uint8_t> other = LastOf1501(4096);
  other.back() = 1;
  EXPECT_EQ(cache.Receive(other, 0, 55089, 1).Requests.size(), 3u);
}

TEST(UdpSegments, OtherBytesUnderAKnownIndexOrAnotherCountStartANewSet) {
  const auto first = Segments('P', {{Address("10.0.0.1"), 1}}, kBoard, 30);
  const auto other = Segments('O', {{Address("10.0.0.1"), 1}}, kBoard, 30);
  const auto longer = Segments('P', {{Address("10.0.0.1"), 1}}, std::vector<std::uint8_t>(200, 1), 30);
  TUdpSegmentCache cache;
  cache.Receive(first[0], 0, 1);
  cache.Receive(first[1], 0, 1);
  cache.Receive(other[0], 0, 1);
  cache.Receive(other[2], 0, 1);
  // Segment 1 of the first set went with it.
  EXPECT_EQ(Listed(cache.Receive(other[3], 0, 1).Requests[0]), std::vector<std::uint32_t>{1});
  cache.Receive(longer[0], 0, 1);
  EXPECT_EQ(Listed(cache.Receive(longer.back(), 0, 1).Requests[0]).size(), longer.size() - 2);
}

TEST(UdpSegments, ThirtySecondsOfSilenceDropTheCache) {
  const auto set = Segments('P', {{Address("10.0.0.1"), 1}}, kBoard, 30);
  TUdpSegmentCache cache;
  cache.Receive(set[1], 1000, 1);
  cache.Expire(31000);
  EXPECT_FALSE(cache.Empty());
  cache.Expire(31001);
  EXPECT_TRUE(cache.Empty());
  cache.Receive(set[0], 31001, 1);
  cache.Receive(set[2], 31001, 1);
  EXPECT_EQ(Listed(cache.Receive(set[3], 31001, 1).Requests[0]), std::vector<std::uint32_t>{1});
}

// Datagrams that lie about their sizes are dropped, and a set whose figures
// do not add up is never assembled.
TEST(UdpSegments, LyingFiguresAreRefused) {
  const auto set = Segments('P', {{Address("10.0.0.1"), 1}}, kBoard, 200);
  ASSERT_EQ(set.size(), 1u);
  struct TCase {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
    bool segment;  // still a segment
  };
  const std::vector<TCase> cases = {
      {"length below the header", 12, 19, false},
      {"length past the datagram", 12, 1000, false},
      {"index not below the count", 4, 1, false},
      {"count zero", 8, 0, false},
      {"count beyond the bound", 8, kMaxUdpSegments + 1, false},
      {"payload length off by one", 24, 101, true},
      {"addressees wrapping in 32 bits", 28, 0x20000001u, true},
      {"addressees beyond the data", 28, 50, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> d = set[0];
    PutLe32(d.data() + c.offset, c.value);
    EXPECT_EQ(ReadUdpSegment(d).has_value(), c.segment);
    TUdpSegmentCache cache;
    const TUdpSegmentCache::TAnswer a = cache.Receive(d, 0, 1);
    EXPECT_EQ(a.Complete, c.segment);
    EXPECT_FALSE(cache.Assemble().has_value());
  }
  // Segment 0 too short to hold the stream's header.
  std::vector<std::uint8_t> tiny{'B', 'R', 'S', '1'};
  AppendLe32(tiny, 0);
  AppendLe32(tiny, 1);
  AppendLe32(tiny, 24);
  AppendLe32(tiny, 1);
  AppendLe32(tiny, 0);
  TUdpSegmentCache cache;
  EXPECT_TRUE(cache.Receive(tiny, 0, 1).Complete);
  EXPECT_FALSE(cache.Assemble().has_value());
}

// A set sent to the share port of a serving board on 127.0.0.1: applied by
// the board it names, ignored by a board on another port; cut into short
// segments and into segments that fill the whole 4096 bytes a segment may
// take.
TEST(UdpSegmentsToABoard, TheNamedBoardAppendsThePagesAndAnswersTheSender) {
  TFakeClock clock;
  TFileM fileM{64};
  TProgF prog;
  TPrintF print;
  TTestNetView view;
  TRecordingSendHost host;
  for (int& port : view.Share.Ports) port = FreePort();
  TObj board{nullptr, "board", kKindControl, 0};
  board.InsertPage(1, "", 21);
  {
    // Bytes that no packing shrinks, so that the board spans several
    // segments of either size.
    std::vector<std::uint8_t> noise(12000);
    std::uint32_t x = 12345;
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    TVFile stream(board.GetPFile(), "DrawData.1");
    stream.Write(noise.data(), static_cast<std::int32_t>(noise.size()));
  }
  TNetF net;
  net.StartForBoard(&board);
  ASSERT_TRUE(WaitUntil([&] {
    net.PumpServer();
    net.PumpClient();
    return net.IsServing();
  }));
  net.OwnHost.Numeric = Address("127.0.0.1");
  TMemoryStream image;
  ASSERT_EQ(board.SaveToMemory(image, 100), 0);
  const std::vector<std::uint8_t> bytes(image.Bytes().begin(), image.Bytes().end());

  const int senderSocket = SockUdpOpen(FreePort());
  ASSERT_GE(senderSocket, 0);
  TSockSender me;
  std::vector<int> expected;
  for (const std::size_t dataPerSegment : {std::size_t{1000}, 4096 - kUdpSegmentHeader}) {
    for (const int port : {net.SharePort + 1, net.SharePort}) {
      SCOPED_TRACE(testing::Message() << dataPerSegment << " bytes a segment, port " << port);
      const auto set = Segments('P', {{Address("127.0.0.1"), port}}, bytes, dataPerSegment, SockLocalPort(senderSocket));
      ASSERT_GE(set.size(), 3u);
      ASSERT_EQ(set[1].size(), dataPerSegment + kUdpSegmentHeader);
      for (const auto& d : set)
        SockUdpSendTo(senderSocket, Address("127.0.0.1"), net.SharePort, d.data(), static_cast<int>(d.size()));
      std::vector<std::uint8_t> answer(4096);
      int n = -1;
      ASSERT_TRUE(WaitUntil([&] {
        net.PumpServer();
        n = SockUdpRecvFrom(senderSocket, answer.data(), 4096, &me);
        return n > 0;
      }));
      answer.resize(static_cast<std::size_t>(n));
      EXPECT_TRUE(Listed(answer).empty());
      EXPECT_EQ(GetLe32(answer.data() + 4), static_cast<std::uint32_t>(net.SharePort));
    }
    expected.push_back(2);
    EXPECT_EQ(host.Appended, expected);
  }
  SockClose(senderSocket);
}

// A bare segment header naming the last of 16384 segments, from an address
// that may be someone else's: the serving board answers it with no more than
// a few times its 20 bytes.
TEST(UdpSegmentsToABoard, AForgedLastSegmentIsAnsweredWithAFewTimesItsBytes) {
  TServingBoard serving;
  ASSERT_TRUE(serving.Serves());
  TNetF& net = serving.net;
  const int victim = SockUdpOpen(FreePort());
  ASSERT_GE(victim, 0);
  std::vector<std::uint8_t> forged{'B', 'R', 'S', '1'};
  AppendLe32(forged, kMaxUdpSegments - 1);
  AppendLe32(forged, kMaxUdpSegments);
  AppendLe32(forged, 20);
  AppendLe32(forged, static_cast<std::uint32_t>(SockLocalPort(victim)));
  SockUdpSendTo(victim, Address("127.0.0.1"), net.SharePort, forged.data(), static_cast<int>(forged.size()));
  std::vector<std::uint8_t> answer(4096);
  TSockSender from;
  int n = -1;
  ASSERT_TRUE(WaitUntil([&] {
    net.PumpServer();
    n = SockUdpRecvFrom(victim, answer.data(), 4096, &from);
    return n > 0;
  }));
  // Loopback hands every datagram of one answer over within its send call.
  std::size_t bytes = static_cast<std::size_t>(n);
  while ((n = SockUdpRecvFrom(victim, answer.data(), 4096, &from)) > 0) bytes += static_cast<std::size_t>(n);
  EXPECT_LE(bytes, kUdpAnswerFactor * forged.size());
  SockClose(victim);
}

}  // namespace
