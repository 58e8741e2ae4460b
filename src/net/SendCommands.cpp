// The host hand-over: a serving board that receives a connect request lets
// its own joined boards go and joins the requester over that connection.

#include <algorithm>

#include "core/Messages.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "platform/Sleep.h"
#include "script/RunServices.h"

namespace {

constexpr int kDrainLimitMs = 10000;
constexpr int kDrainPasses = 1000;
constexpr int kDrainPauseMs = 10;
constexpr int kSettleMs = 100;
constexpr int kProgressFromPass = 100;
constexpr const char* kDrainTitle = "ﾈｯﾄﾜｰｸ切断中";
constexpr const char* kDrainText = "ﾈｯﾄﾜｰｸ切断中、しばらくお待ち下さい。";

}  // namespace

void TNetF::HandOverHost(TNetClientData& requester, int clientNumber, int port) {
  if (State != TShareState::Serving) return;
  // Keeps the record alive while the list it lives in is emptied.
  const std::shared_ptr<TNetClientData> keep = requester.shared_from_this();
  for (const auto& c : Links.Slots) {
    if (!c || c == keep) continue;
    c->Enqueue(MakeControl('Q'));
    c->ClientNumber = -1;
  }

  // The old clients get their quit, running transfers end.
  const int began = ReadClockSource();
  bool progressShown = false;
  for (int pass = 1; pass <= kDrainPasses; ++pass) {
    if (ElapsedMs(began, ReadClockSource()) > kDrainLimitMs) break;
    bool finished = true;
    for (std::size_t i = Transfers.size(); i-- > 0;) {
      if (Transfers[i]->Step(*this)) {
        Transfers[i]->State = TSendState::Finished;
        finished = false;
      } else {
        Transfers.erase(Transfers.begin() + static_cast<std::ptrdiff_t>(i));
        if (Transfers.empty()) SetProgressTitle("", false);
      }
    }
    for (const auto& c : Links.Slots) {
      if (!c || c == keep || !c->Active) continue;
      c->Flush(Links);
      if (!c->Queue.empty()) finished = false;
    }
    SleepMs(kDrainPauseMs);
    if (pass == kProgressFromPass) {
      SetProgressTitle(kDrainTitle, false);
      UpdateProgress(kDrainText, -1);
      progressShown = true;
    } else if (pass > kProgressFromPass) {
      UpdateProgress(kDrainText, pass * 100 / kDrainPasses);
    }
    if (finished) {
      SleepMs(kSettleMs);
      break;
    }
  }
  Transfers.clear();
  if (progressShown) SetProgressTitle("", false);

  // This board takes the requester's connection as its client connection.
  ReleaseServedMarker();
  Participant = clientNumber;
  PeersPresent = true;
  State = TShareState::Idle;
  Outgoing.clear();
  OutgoingPosition = 0;
  const int socket = keep->Socket;
  keep->Socket = -1;
  // The reader stopped right behind the request: what follows is the first
  // message of the new host.
  ClientReader = keep->Reader;
  ConnectHost = keep->PeerAddress;
  ConnectPort = port;
  HostRecord.SetAddressText(ConnectHost);
  HostRecord.SetPort(port);
  Links.Slots.clear();
  Links.Received.clear();
  JoinedMarkerPath.clear();
  ReceivedLines.clear();
  ReceivedSections.clear();
  DropJournalParts();
  EnsureJournalParts();
  State = TShareState::JoinedAfterHandOver;
  SockClientAdopt(socket);
  LastReceiveTime = LastKeepAliveTime = ReadClockSource();
  // The teacher's own boards were just told to leave: the board says at once
  // where the lesson went instead of only turning from serving to joined.
  const std::string who =
      keep->PeerHostName.empty() ? keep->PeerAddress : keep->PeerHostName + " (" + keep->PeerAddress + ")";
  PrintPartMessage(Board, "共有のホスト役が " + who + " に移りました。");
  LastStatus = GetShareStatus();
  if (NetView()) NetView()->StatusChanged();
}
