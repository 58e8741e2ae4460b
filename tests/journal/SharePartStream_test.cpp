// A table reaches a peer as one line carrying the table's stream: the
// sender's hub puts the stream into the sharing journal, the line and its
// block travel, and the peer's table shows the same grid and cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "journal/CommToBLink.h"
#include "journal/JournalWords.h"
#include "journal/RecObjData.h"
#include "journal/ShareJournalWaker.h"
#include "model/ModelDoubles.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "platform/LittleEndian.h"
#include "script/Prog.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

class SharePartStream : public ::testing::Test {
 protected:
  SharePartStream() {
    SetChangeHub(&hub);
    hub.ShareJournal = TObjRef(new TObj(&sender, "RecForSend", kKindRecord, 0));
    share.Source = receivePart;
    // Streams go to the peers only while the board shares.
    share.SharingOn = true;
    table = Table(sender);
    peerTable = Table(receiver);
  }
  ~SharePartStream() override { SetChangeHub(nullptr); }

  static TTableObjData* Table(TObj& board) {
    TObj* part = new TObj(&board, "T", kKindTable, 0);
    auto* data = part->GetTypeData<TTableObjData>();
    data->SetTableSize(2, 2, false);
    return data;
  }
  // The table's stream as it is stored.
  static std::vector<std::uint8_t> Stored(TObj& part) {
    TVFile stream(part.GetPFile(), part.GetPath() + "!0");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(stream.Size(), 0)));
    stream.Seek(0);
    if (!bytes.empty()) stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }
  TRecObjData& Sent() { return *TRecObjData::Of(hub.ShareJournal.Get()); }

  // The sender's first line and its block, read and applied by the peer.
  void Deliver() {
    std::vector<std::uint8_t> out;
    const std::uint32_t word = Sent().WriteShareCommand(out);
    ASSERT_TRUE(word & kShareBlockBit);
    ASSERT_GE(out.size(), 4u);
    const std::size_t at = GetLe32(out.data());
    ASSERT_LE(at, out.size());
    auto datum = std::make_unique<TRecArrayData>();
    ASSERT_TRUE(datum->LoadFromBlock({out.data() + 4, at - 4}));
    datum->PageId = static_cast<std::int32_t>(word & ~kShareBlockBit);
    const std::string line(out.begin() + static_cast<std::ptrdiff_t>(at), out.end());
    shown.Shown = &receiver;
    TTokenList tokens;
    std::vector<int> positions;
    compiler.Tokenize(receivePart, tokens, &positions, line);
    ASSERT_TRUE(TRecObjData::Of(receivePart)->ApplyShareCommand(line, tokens, positions, std::move(datum))) << line;
  }

  TFileM fileM{64};
  TRecordingShareHost share;
  TRecordingBoardHost shown;
  TProgF compiler;
  TCommToBLinkF hub;
  TObj sender{nullptr, "board", kKindControl, 0};
  TObj receiver{nullptr, "peer", kKindControl, 0};
  TObj* receivePart = new TObj(&receiver, "RecForRecive", kKindRecord, 0);
  TTableObjData* table;
  TTableObjData* peerTable;
};

TEST_F(SharePartStream, AResizedTableReachesThePeersTable) {
  shown.Shown = &sender;
  TRecObjData::Of(hub.ShareJournal.Get())->ClearJournal();
  table->SetTableSize(3, 4, true);
  // The stream's line is what this sends.
  std::vector<std::int32_t>& sent = Sent().Journal;
  std::size_t at = 0;
  while (at + 2 < sent.size() &&
         CodeOfWord(static_cast<std::uint32_t>(sent[at + 1])) != CodeNumber(TChangeCode::RecChangeObjVFile))
    at += 3;
  ASSERT_LT(at + 2, sent.size());
  sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(at));
  ASSERT_NE(Stored(*peerTable->Part), Stored(*table->Part));
  Deliver();
  EXPECT_EQ(peerTable->ColCount, 3);
  EXPECT_EQ(peerTable->RowCount, 4);
  EXPECT_EQ(Stored(*peerTable->Part), Stored(*table->Part));
}

TEST_F(SharePartStream, ACellAPeerSentIsNotSentBack) {
  shown.Shown = &receiver;
  TRecObjData::Of(hub.ShareJournal.Get())->ClearJournal();
  TVFile stream(peerTable->Part->GetPFile(), peerTable->Part->GetPath() + "!0");
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, receivePart);
  EXPECT_TRUE(Sent().Journal.empty());
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, nullptr);
  EXPECT_EQ(Sent().Journal.size(), 3u);
  // Nothing is kept for peers while the board does not share: no one would
  // ever take it from the journal.
  Sent().ClearJournal();
  share.SharingOn = false;
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, nullptr);
  EXPECT_TRUE(Sent().Journal.empty());
}

// Live sharing hears of every change kept for the peers, so that the change
// leaves as soon as its handler returns; of none that is not kept.
TEST_F(SharePartStream, SharingIsWokenForEachChangeKeptForThePeers) {
  struct TCountingWaker : TShareJournalWaker {
    void ShareChangeWaiting() override { ++Wakes; }
    int Wakes = 0;
  } waker;
  SetShareJournalWaker(&waker);
  shown.Shown = &receiver;
  TVFile stream(peerTable->Part->GetPFile(), peerTable->Part->GetPath() + "!0");
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, receivePart);
  EXPECT_EQ(waker.Wakes, 0) << "a peer's change is not sent back";
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, nullptr);
  EXPECT_EQ(waker.Wakes, 1);
  share.SharingOn = false;
  hub.NotifyPartStreamChange(peerTable->Part, "!0", stream, nullptr);
  EXPECT_EQ(waker.Wakes, 1) << "nothing is kept while the board does not share";
  SetShareJournalWaker(nullptr);
}

// What a peer sends names the stream by the part's path and a suffix of its
// own: a suffix that reaches into another part's streams changes nothing.
TEST_F(SharePartStream, AStreamOutsideThePartIsRefused) {
  TObj* other = new TObj(&receiver, "T2", kKindTable, 0);
  const std::vector<std::uint8_t> payload{1, 2, 3};
  struct TCase {
    const char* Path;
    bool Applies;
  };
  for (const TCase& c : {TCase{"T/,!0", true}, TCase{"T/,2!0", false}, TCase{"T/,/T2!0", false},
                         TCase{"T/,", false}, TCase{"T/", false}, TCase{"nosuch/,!0", false}}) {
    SCOPED_TRACE(c.Path);
    TVFile target(other->GetPFile(), other->GetPath() + "!0");
    const std::int32_t before = target.Size();
    TRecArrayData datum;
    datum.SetPayload(TRecArrayKind::PartStream, payload, c.Path);
    EXPECT_EQ(datum.ApplyPartStream(&receiver), c.Applies);
    EXPECT_EQ(target.Size(), before);
  }
}

}  // namespace
