// Framed messages: the reader, the fields of received messages, and the
// connections of a serving board over real loopback sockets.

#include "net/NetFrame.h"

#include <gtest/gtest.h>

#include <deque>

#include "LoopbackPair.h"
#include "net/NetClientData.h"
#include "net/Sock.h"
#include "platform/LittleEndian.h"
#include "support/WaitUntil.h"

namespace {

// A byte source that hands out a script, a given number of bytes per read.
struct TScript {
  std::vector<std::uint8_t> Bytes;
  std::size_t At = 0;
  int PerRead = 1;
  // Hands out the smaller of the requested size, PerRead and what is left of Bytes, and moves At
  // past it. Once the script is used up it returns 0, which the reader reports as Waiting, as the
  // last step of the next test shows.
  int operator()(std::uint8_t* buffer, int size) {
    const int n = std::min<int>({size, PerRead, static_cast<int>(Bytes.size() - At)});
    std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(At), n, buffer);
    At += static_cast<std::size_t>(n);
    return n;
  }
};

// Packs each word as four little-endian bytes in order, so Le({a, b}) is eight bytes; the tests
// build headers and bodies by hand with it.
std::vector<std::uint8_t> Le(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : words) AppendLe32(out, w);
  return out;
}

// MakeText("ab") is a four-byte header plus two text bytes. At one byte per read, reads one to
// three leave the header partial and the fourth completes it. The fifth still reports Header while
// the text comes in, and the sixth yields Message.
TEST(FrameReader, AHeaderArrivingByteByByteCompletesOnTheFourthRead) {
  TScript script{*MakeText("ab"), 0, 1};
  TFrameReader reader;
  const TFrameReader::TSource source = std::ref(script);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reader.Step(source), TReadStep::Header) << i;
  EXPECT_TRUE(reader.ReadingHeader());
  EXPECT_EQ(reader.Step(source), TReadStep::Header);
  EXPECT_FALSE(reader.ReadingHeader());
  EXPECT_EQ(reader.BytesRead(), 4u);
  EXPECT_EQ(reader.Step(source), TReadStep::Header);
  EXPECT_EQ(reader.Step(source), TReadStep::Message);
  const TNetBuffer message = reader.TakeMessage();
  EXPECT_EQ(*message, *MakeText("ab"));
  EXPECT_EQ(reader.Step(source), TReadStep::Waiting);
}

// A length of 0, 1 or 3 is refused, since the length counts the four header bytes themselves, as
// the journal helper below builds it.
TEST(FrameReader, LengthsOutsideTheFrameAreRefusedAndBigOnesGrowAsTheyArrive) {
  for (std::uint32_t length : {0u, 1u, 3u}) {
    TScript script{Le({FrameHeader(TNetKind::Text, length)}), 0, 4};
    TFrameReader reader;
    EXPECT_EQ(reader.Step(std::ref(script)), TReadStep::Refused) << length;
  }
  TScript over{Le({FrameHeader(TNetKind::Section, 2000)}), 0, 4};
  // The constructor's argument is a ceiling on the length: a frame announcing 2000 bytes is
  // refused by a reader limited to 1000.
  TFrameReader limited(1000);
  EXPECT_EQ(limited.Step(std::ref(over)), TReadStep::Refused);
  // A header announcing 256 MiB holds only what came.
  TScript huge{Le({FrameHeader(TNetKind::Section, kFrameLengthMask), 1, 2}), 0, 65536};
  TFrameReader reader;
  // Although the header announces kFrameLengthMask bytes and 65536 are offered per read, only the
  // 12 bytes of the script are taken, and the reader then waits for more.
  EXPECT_EQ(reader.Step(std::ref(huge)), TReadStep::Header);
  EXPECT_EQ(reader.Step(std::ref(huge)), TReadStep::Header);
  EXPECT_EQ(reader.BytesRead(), 12u);
  EXPECT_EQ(reader.Step(std::ref(huge)), TReadStep::Waiting);
}

TEST(FrameFields, JournalBlocksMustFitTheMessage) {
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
    bool Valid;
    std::string Text;
  };
  // The length field is 4 plus the body size, so it covers the header word as well.
  auto journal = [](std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> m = Le({FrameHeader(TNetKind::Journal, static_cast<std::uint32_t>(4 + body.size()))});
    m.insert(m.end(), body.begin(), body.end());
    return m;
  };
  auto with = [](std::vector<std::uint8_t> a, const std::string& text) {
    a.insert(a.end(), text.begin(), text.end());
    return a;
  };
  // An information word without its top bit carries no block. With the top bit set, a block length
  // word follows; it counts itself, must be at least 4 and must fit in the message, and the text
  // is whatever follows the block.
  const std::vector<TCase> cases = {
      {"no block", journal(with(Le({0x000FFFFF}), "@x=1;")), true, "@x=1;"},
      {"block of 4 (empty datum)", journal(with(Le({0x80000007, 4}), "t")), true, "t"},
      {"block filling the rest", journal(Le({0x80000007, 8, 9})), true, ""},
      {"block below 4", journal(with(Le({0x80000007, 3}), "tt")), false, ""},
      {"block past the end", journal(Le({0x80000007, 9, 9})), false, ""},
      {"block length missing", journal(Le({0x80000007})), false, ""},
      {"huge block", journal(Le({0x80000007, 0xFFFFFFFF})), false, ""},
      {"no information word", Le({FrameHeader(TNetKind::Journal, 4)}), false, ""},
  };
  for (const TCase& c : cases) {
    const std::optional<TJournalView> view = ReadJournal(c.Bytes);
    EXPECT_EQ(view.has_value(), c.Valid) << c.Name;
    if (view) {
      EXPECT_EQ(view->Text, c.Text) << c.Name;
    }
  }
  // Page 7 sits in the low bits and client number 2 from bit 20 up. A block length of 8 leaves a
  // Block of 4 bytes, so Block excludes its own length word.
  const std::optional<TJournalView> view = ReadJournal(journal(Le({0x80000000u | 2u << 20 | 7u, 8, 42})));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->PageId(), 7);
  EXPECT_EQ(view->ClientNumber(), 2);
  EXPECT_EQ(view->Block.size(), 4u);
}

TEST(FrameFields, WholeBoardsAndSectionsCheckEveryLength) {
  const std::vector<std::uint8_t> tree = {1, 2, 3};
  const std::vector<std::uint8_t> board = BuildWholeBoard(5, tree);
  const std::optional<TWholeBoardView> view = ReadWholeBoard(board);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->ClientNumber, 5u);
  EXPECT_EQ(std::vector<std::uint8_t>(view->Tree.begin(), view->Tree.end()), tree);
  struct TCase {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
  };
  std::vector<std::uint8_t> longTree = board;
  // The word at offset 8 is the tree length; 4 claims one byte more than the three-byte tree has.
  PutLe32(longTree.data() + 8, 4);
  std::vector<std::uint8_t> extra = board;
  // The last word counts extra items; 1 claims an item that has no bytes.
  PutLe32(extra.data() + extra.size() - 4, 1);  // one extra item, no bytes for it
  std::vector<std::uint8_t> extraLong = extra;
  // The appended item's first word, 100, claims far more bytes than follow it.
  const std::vector<std::uint8_t> item = Le({100, 0});
  extraLong.insert(extraLong.end(), item.begin(), item.end());
  for (const TCase& c : std::vector<TCase>{{"tree past the end", longTree},
                                           {"extra item missing", extra},
                                           {"extra item past the end", extraLong},
                                           {"cut before the count", {board.begin(), board.end() - 4}}})
    EXPECT_FALSE(ReadWholeBoard(c.Bytes)) << c.Name;

  // The flags word 0x80000010 gives Width 16 from its low bits, and its top bit makes the section
  // Relayed.
  const TNetBuffer section = MakeSection(0x80000010, 20, "DrawData.1", std::vector<std::uint8_t>{9, 9});
  const std::optional<TSectionView> s = ReadSection(*section);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Name, "DrawData.1");
  EXPECT_EQ(s->Width(), 16);
  EXPECT_TRUE(s->Relayed());
  EXPECT_EQ(s->Data.size(), 2u);
  std::vector<std::uint8_t> badName = *section;
  // The name "DrawData.1" has 10 characters, so writing 13 into the word at offset 12 must make
  // ReadSection refuse the section.
  PutLe32(badName.data() + 12, 13);
  EXPECT_FALSE(ReadSection(badName));
}

TEST(FrameFields, TextLinesSplitAtEveryLineEnd) {
  // Both "\r\n" and "\n" end a line, and an empty text message yields no lines at all.
  EXPECT_EQ(ReadTextLines(*MakeText("DrawData.0\r\nDrawData.0\n?Zoom.")),
            (std::vector<std::string>{"DrawData.0", "DrawData.0", "?Zoom."}));
  EXPECT_TRUE(ReadTextLines(*MakeEmpty(TNetKind::Text)).empty());
}

// A serving board's connections, each with its peer's end of the socket.
class Connections : public testing::Test {
 protected:
  // The accepted end goes into the connection, and the connecting end stays in peers for the test
  // to act as the peer. ClientNumber equals the slot count, so the first connection added is 1.
  std::shared_ptr<TNetClientData> Add(const std::string& address = "127.0.0.1") {
    const auto [far, near] = LoopbackPair();
    peers.push_back(near);
    auto c = std::make_shared<TNetClientData>(far, address, 55089, now);
    links.Slots.push_back(c);
    c->ClientNumber = static_cast<int>(links.Slots.size());
    return c;
  }
  void Send(int peer, const TNetBuffer& message) {
    // Asserts that the whole message goes out in one send.
    ASSERT_EQ(::send(peers[static_cast<std::size_t>(peer)], message->data(), message->size(), 0),
              static_cast<ssize_t>(message->size()));
  }
  // What the peer has received so far.
  std::vector<std::uint8_t> Drain(int peer) {
    std::vector<std::uint8_t> all;
    std::uint8_t buffer[4096];
    int n;
    // Stops as soon as SockRecv returns 0 or less, so the result is only what has arrived by now;
    // callers that need more retry inside WaitUntil.
    while ((n = SockRecv(peers[static_cast<std::size_t>(peer)], buffer, sizeof buffer)) > 0)
      all.insert(all.end(), buffer, buffer + n);
    return all;
  }
  void TearDown() override {
    for (int p : peers) close(p);
  }
  TNetLinks links;
  std::vector<int> peers;
  int now = 36000000;
};

TEST_F(Connections, AKeepAliveIsAnsweredAndNeverDispatched) {
  // The first ReadAndRelay reports the new connection in Received as kind 3.
  auto c = Add();
  c->ReadAndRelay(links, now);
  ASSERT_EQ(links.Received.size(), 1u);  // the new connection's kind 3
  EXPECT_EQ(FrameKind(HeaderOf(*links.Received[0].Message)), 3);
  links.Received.clear();
  // An OutputState of 0 lets queued output go; the -1 of a new connection holds it back.
  c->OutputState = 0;
  Send(0, MakeControl('O'));
  ASSERT_TRUE(WaitUntil([&] {
    c->ReadAndRelay(links, now);
    return !c->Queue.empty();
  }));
  // The keep-alive is answered on the connection's own queue and never reaches Received. Flush
  // returns 0 once that queue is written.
  EXPECT_TRUE(links.Received.empty());
  EXPECT_EQ(c->Flush(links), 0);
  std::vector<std::uint8_t> got;
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<std::uint8_t> more = Drain(0);
    got.insert(got.end(), more.begin(), more.end());
    return got.size() >= 5;
  }));
  EXPECT_EQ(got, (std::vector<std::uint8_t>{0x05, 0x00, 0x00, 0x10, 0x4B}));
}

TEST_F(Connections, AJournalLineIsRelayedAsOneBufferAndFreedOnce) {
  auto c1 = Add();
  auto c2 = Add();
  auto c3 = Add();
  for (auto& c : {c1, c2, c3}) {
    c->ReadAndRelay(links, now);
    c->OutputState = 0;
  }
  links.Received.clear();
  const std::string text = "a/@x=1;";
  // The information word carries client 2 and page 12, in the layout of the journal fields test.
  const TNetBuffer sent = MakeJournal(2u << 20 | 12u, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  Send(1, sent);
  ASSERT_TRUE(WaitUntil([&] {
    c2->ReadAndRelay(links, now);
    return !links.Received.empty();
  }));
  ASSERT_EQ(links.Received.size(), 1u);
  TNetBuffer local = links.Received[0].Message;
  EXPECT_EQ(links.Received[0].Connection.lock(), c2);
  // The journal is queued on every other connection but not on the sender. The pointer checks
  // prove that all queues share one buffer with the local copy.
  ASSERT_EQ(c1->Queue.size(), 1u);
  ASSERT_EQ(c3->Queue.size(), 1u);
  EXPECT_TRUE(c2->Queue.empty());
  EXPECT_EQ(c1->Queue[0].get(), local.get());
  EXPECT_EQ(c3->Queue[0].get(), local.get());
  EXPECT_EQ(*local, *sent);
  const std::weak_ptr<const std::vector<std::uint8_t>> watch = local;
  links.Received.clear();
  for (auto& c : {c1, c3}) ASSERT_TRUE(WaitUntil([&] { return c->Flush(links) == 0; }));
  // Flushing has emptied both queues, so only local still holds the buffer.
  EXPECT_FALSE(watch.expired());  // still held by the local handling
  // The last holder lets go: the buffer goes with it.
  local.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(Drain(0), *sent);
  EXPECT_EQ(Drain(2), *sent);
}

TEST_F(Connections, AConnectionWhosePeerIsGoneEndsAtItsNextWrite) {
  auto c = Add();
  c->ReadAndRelay(links, now);
  c->OutputState = 0;
  close(peers[0]);
  peers[0] = -1;
  // The first write after the close may still be taken; a later one fails.
  EXPECT_TRUE(WaitUntil([&] {
    c->Enqueue(MakeText("still there?"));
    c->Flush(links);
    return !c->Active;
  }));
  // A peer that is gone leaves Fault empty, unlike the refused length of the last test.
  EXPECT_TRUE(c->Fault.empty());
}

TEST_F(Connections, ANewConnectionSendsNothingBeforeItsBoard) {
  auto c = Add();
  c->ReadAndRelay(links, now);
  c->Enqueue(MakeText("early"));
  // A new connection starts at OutputState -1: Flush returns -1 and nothing reaches the peer.
  EXPECT_EQ(c->OutputState, -1);
  EXPECT_EQ(c->Flush(links), -1);
  EXPECT_TRUE(Drain(0).empty());
  // The board is queued last, and then the output is allowed.
  c->EnqueueQuiet(MakeText("board"));
  c->OutputState = 1;
  ASSERT_TRUE(WaitUntil([&] { return c->Flush(links) == 0; }));
  std::vector<std::uint8_t> expected = *MakeText("early");
  const TNetBuffer board = MakeText("board");
  expected.insert(expected.end(), board->begin(), board->end());
  // Queue order is kept: the early text goes before the board queued after it.
  EXPECT_EQ(Drain(0), expected);
}

TEST_F(Connections, SilenceDropsOnlyAStaleCopyOfAnotherConnection) {
  // With CheckSeconds at 10, 20000 ms of silence is still kept and 20001 ms is not. The stale
  // connection is dropped only because fresh, from the same address, has just been heard; alone is
  // only warned about.
  links.CheckSeconds = 10;
  auto stale = Add("192.168.1.7");
  auto fresh = Add("192.168.1.7");
  auto alone = Add("192.168.1.8");
  for (auto& c : {stale, fresh, alone}) c->ReadAndRelay(links, now);
  fresh->LastReceive = now;
  struct TCase {
    int Silence;
    bool StaleActive;
    bool Warning;
  };
  for (const TCase& c : {TCase{20000, true, false}, TCase{20001, false, true}}) {
    links.Warning = false;
    stale->Active = alone->Active = true;
    stale->ReadAndRelay(links, now + c.Silence);
    alone->ReadAndRelay(links, now + c.Silence);
    EXPECT_EQ(stale->Active, c.StaleActive) << c.Silence;
    EXPECT_TRUE(alone->Active) << c.Silence;  // a single silent one only warns
    EXPECT_EQ(links.Warning, c.Warning) << c.Silence;
  }
}

TEST_F(Connections, ABadLengthDropsTheConnection) {
  auto c = Add();
  c->ReadAndRelay(links, now);
  // A length of 2 is shorter than the header itself, so the reader refuses it. The connection ends
  // with a Fault text, unlike a peer that merely goes away.
  const std::vector<std::uint8_t> bad = Le({FrameHeader(TNetKind::Text, 2)});
  ASSERT_EQ(::send(peers[0], bad.data(), bad.size(), 0), 4);
  ASSERT_TRUE(WaitUntil([&] {
    c->ReadAndRelay(links, now);
    return !c->Active;
  }));
  EXPECT_FALSE(c->Fault.empty());
}

}  // namespace
