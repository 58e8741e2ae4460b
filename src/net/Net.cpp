/*
 * Runs a board's sharing as one state machine held in the NetF instance: StartForBoard chooses
 * joining through a share marker, connecting to a configured address, or serving; StepServerStart
 * advances State one step per call, through the port search to Serving or through connecting to
 * Joined; StopSharing drains queues, tells peers and resets every shared field to Idle. The
 * journal parts, the served marker's descriptor and the host record persist across these steps,
 * and the view and wakeups are plain global pointers that SetNetBoardView and SetNetWakeups
 * replace.
 */
#include "net/Net.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "journal/CommToBLink.h"
#include "journal/RecArrayData.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "net/NetWakeups.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "script/RunServices.h"

TNetF* NetF = nullptr;

namespace {
TNetBoardView* RegisteredView = nullptr;
TNetWakeups* RegisteredWakeups = nullptr;
}  // namespace

void SetNetBoardView(TNetBoardView* view) { RegisteredView = view; }
TNetBoardView* NetView() { return RegisteredView; }
void SetNetWakeups(TNetWakeups* wakeups) { RegisteredWakeups = wakeups; }
TNetWakeups* NetWakeups() { return RegisteredWakeups; }

namespace {

constexpr int kPortAttempts = 6;
constexpr int kServingReceiveBuffer = 4000000;
constexpr int kDrainPasses = 1000;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TNetF::TNetF() {
  NetF = this;
  // Every timer starts at construction, so the first elapsed-time checks measure from here.
  const int now = ReadClockSource();
  LastReceiveTime = LastKeepAliveTime = PortTryTime = ConnectStartTime = now;
  SockGetLocalHost(OwnHost);
  Links.Capacity = ConnectionCapacity(OpenFileLimit());
}

TNetF::~TNetF() {
  // StopSharing runs while the journal parts still exist, and NetF is cleared only if no newer
  // instance has taken it.
  StopSharing();
  DropJournalParts();
  SockCloseIfOpen(ServingDatagramSocket);
  EndDiscovery();
  if (MarkerHandle >= 0) close(MarkerHandle);
  if (NetF == this) NetF = nullptr;
}

void TNetF::EnsureJournalParts() {
  // Each part is made once; repeated calls only point the share source, the link's journal and the
  // waker at the existing parts again.
  if (!SendJournalPart) SendJournalPart = std::make_unique<TObj>(nullptr, "RecForSend", kKindRecord, 0);
  if (!ReceiveJournalPart) ReceiveJournalPart = std::make_unique<TObj>(nullptr, "RecForRecive", kKindRecord, 0);
  ShareSource = ReceiveJournalPart.get();
  if (CommToBLinkF) CommToBLinkF->ShareJournal = TObjRef(SendJournalPart.get());
  SetShareJournalWaker(this);
}

void TNetF::DropJournalParts() {
  // Only references that still point at this object's parts are undone, and before the parts are
  // freed, so nothing is left pointing at a freed part.
  if (CommToBLinkF && CommToBLinkF->ShareJournal.Get() == SendJournalPart.get()) CommToBLinkF->ShareJournal = TObjRef();
  if (ShareJournalWaker() == this) SetShareJournalWaker(nullptr);
  ShareSource = nullptr;
  SendJournalPart.reset();
  ReceiveJournalPart.reset();
}

void TNetF::RebuildHostRecord() {
  const TShareSettings settings = NetView() ? NetView()->Settings() : TShareSettings{};
  HostRecord.Build(OwnHost.Address, OwnHost.Name, settings.LinkName, settings.ListLinkName);
}

void TNetF::ReleaseServedMarker() {
  // Closing and clearing both fields makes repeated calls harmless; a file is removed only for a
  // path this board served.
  if (MarkerHandle >= 0) close(MarkerHandle);
  MarkerHandle = -1;
  if (!ServedMarkerPath.empty()) unlink(ServedMarkerPath.c_str());
  ServedMarkerPath.clear();
}

void TNetF::StartForBoard(TObj* board) {
  Board = board;
  State = TShareState::Idle;
  Participant = 0;
  ClientReader.Reset();
  HostRecord = THostRecord{};
  RebuildHostRecord();
  EnsureJournalParts();
  if (!NetView()) return;
  const TShareSettings settings = NetView()->Settings();
  const std::string markerPath = ShareMarkerPath(NetView()->BoardFilePath(), NetView()->DataFolder());
  if (NetView()->MarkerJoinAllowed()) {
    JoinedMarkerPath = markerPath;
    // A marker that can be joined wins over the settings: its record becomes the target and the
    // next step connects.
    if (const std::optional<THostRecord> marker = ReadShareMarkerFile(markerPath)) {
      HostRecord = *marker;
      State = TShareState::Connect;
      return;
    }
    JoinedMarkerPath.clear();
  }
  if (settings.AutoConnect) {
    const std::size_t colon = settings.LinkName.find(':');
    if (colon != std::string::npos) {
      THostRecord record = HostRecord;
      record.ClearReservedText();
      record.SetAddressText(settings.LinkName.substr(0, std::min<std::size_t>(colon, 256)));
      record.SetPort(std::atoi(settings.LinkName.c_str() + colon + 1));
      ConnectToHost(record);
    } else {
      // Without an address the user chooses, or the countdown does.
      NetView()->OpenConnectDialog(true);
    }
    return;
  }
  if (settings.AutoServe) {
    // The marker is written before a port is known; once the port search succeeds, the record is
    // rewritten with the port through the kept descriptor.
    CreateShareMarker(markerPath);
    State = TShareState::Start;
  }
}

void TNetF::RestartForBoard(TObj* board) {
  Board = board;
  // A serving board serves again for the new board; any other state just stops.
  if (State == TShareState::Serving) {
    StopSharing();
    StartServing();
  } else {
    StopSharing();
  }
}

void TNetF::StartServing() {
  if (IsClient()) {
    // A joined board first drains what it has queued, sends an empty control message to its host,
    // and drains again before the client socket closes.
    ClientDrain(false);
    JoinedMarkerPath.clear();
    if (SockClientIsConnected()) QueueToHost(MakeEmpty(TNetKind::Control));
    ClientDrain(false);
  }
  SockClientClose();
  // Already starting or serving: only the client side was closed.
  if (State == TShareState::Start || State == TShareState::PortSearch || State == TShareState::Serving) return;
  Participant = 0;
  ClientReader.Reset();
  EnsureJournalParts();
  HostRecord = THostRecord{};
  RebuildHostRecord();
  State = TShareState::Start;
}

void TNetF::ConnectToHost(const THostRecord& record) {
  if (ConnectGuard) return;
  ConnectGuard = true;
  // The record is copied first, in case it refers to HostRecord, so the target survives
  // StopSharing; ConnectGuard ignores a nested call made while this one runs.
  const THostRecord target = record;
  StopSharing();
  HostRecord = target;
  EnsureJournalParts();
  State = TShareState::Connect;
  ConnectGuard = false;
}

void TNetF::StepServerStart() {
  const int now = ReadClockSource();
  switch (State) {
    case TShareState::Start:
      State = TShareState::PortSearch;
      // Index -1 makes the first attempt run without waiting for the retry interval.
      PortTryIndex = -1;
      PortTryTime = now;
      break;
    case TShareState::PortSearch: {
      if (!SockServerIsOpen() && (PortTryIndex == -1 || ElapsedMs(PortTryTime, now) > kPortRetryMs)) {
        ++PortTryIndex;
        if (PortTryIndex < kPortAttempts) {
          PortTryTime = now;
          const std::array<int, 4> ports = NetView() ? NetView()->Settings().Ports : TShareSettings{}.Ports;
          // Attempts 0 to 2 all use the first configured port and attempts 3 to 5 use the second
          // to fourth, so six attempts cover four ports.
          SharePort = ports[static_cast<std::size_t>(PortTryIndex < 3 ? 0 : PortTryIndex - 2)];
          SockCloseIfOpen(ServingDatagramSocket);
          ServingDatagramSocket = SockUdpOpen(SharePort);
          if (ServingDatagramSocket >= 0) SockServerListen(SharePort);
          if (!SockServerIsOpen()) PortTryTime = now;
        } else {
          State = TShareState::Failed;
          if (!NetView() || !NetView()->QuietPortSearch()) {
            PrintPartMessage(nullptr, "ネットワークのポート番号の空きが見つかりません。");
            PrintPartMessage(nullptr, "ネットワーク共有の開始に失敗しました。");
          }
        }
      }
      if (State == TShareState::PortSearch && SockServerIsOpen()) {
        HostRecord.SetPort(SharePort);
        RebuildHostRecord();
        if (MarkerHandle >= 0) RewriteShareMarker(MarkerHandle, HostRecord);
        SockUdpReceiveBuffer(ServingDatagramSocket, kServingReceiveBuffer);
        State = TShareState::Serving;
        if (Board) Board->EnsurePageIds();
        // When OwnHost.Numeric is 0, a self-probe with empty text is broadcast on the share port.
        if (OwnHost.Numeric == 0) {
          const int probe = SockUdpOpenBroadcast();
          const std::vector<std::uint8_t> bytes = BuildSelfProbe({});
          SockUdpBroadcast(probe, SharePort, bytes.data(), static_cast<int>(bytes.size()));
          SockCloseIfOpen(probe);
        }
      }
      break;
    }
    case TShareState::Connect:
      ConnectStartTime = now;
      SockClientClose();
      ConnectHost = HostRecord.AddressText();
      ConnectPort = HostRecord.Port();
      // The address text is resolved here and stored in the record before connecting.
      HostRecord.SetAddress(SockAddressOf(ConnectHost));
      SockClientConnect(ConnectHost, ConnectPort);
      State = TShareState::Connecting;
      break;
    case TShareState::Connecting:
    case TShareState::Reconnecting:
      if (SockClientIsConnected()) {
        // A fresh connection starts with no leftover outgoing bytes, partial input or undo
        // history.
        Outgoing.clear();
        OutgoingPosition = 0;
        ClientReader.Reset();
        if (CommToBLinkF) CommToBLinkF->ClearUndoHistory();
        State = TShareState::Joined;
        Links.Warning = false;
        PeersPresent = true;
        LastReceiveTime = LastKeepAliveTime = now;
        QueueToHost(MakeText("?HostName." + OwnHost.Name));
      } else if (ElapsedMs(ConnectStartTime, now) > kConnectRetryMs) {
        // The host did not answer: a marker that led here is stale.
        if (!JoinedMarkerPath.empty()) unlink(JoinedMarkerPath.c_str());
        JoinedMarkerPath.clear();
        ConnectStartTime = now;
        SockClientClose();
        SockClientConnect(ConnectHost, ConnectPort);
        State = TShareState::Reconnecting;
        Links.Warning = true;
      }
      break;
    default: break;
  }
  // A failed port search also removes any marker this board created to serve.
  if (State == TShareState::Failed) ReleaseServedMarker();
}

void TNetF::ClientDrain(bool untilClosed) {
  // At most 1000 passes of about 10 ms each, about ten seconds; once nothing is left to send, one
  // more pause follows and the loop ends.
  for (int pass = 0; pass < kDrainPasses; ++pass) {
    PumpClient();
    if (untilClosed ? !SockClientIsOpen() : !SockClientIsConnected()) break;
    if (Outgoing.empty()) {
      Pause(10);
      break;
    }
    Pause(10);
  }
}

void TNetF::ServerDrain() {
  for (int pass = 0; pass < kDrainPasses; ++pass) {
    PumpServer();
    PumpClient();
    // A connection counts as busy only while it is active, has a socket and still has queued data.
    const bool busy = std::any_of(Links.Slots.begin(), Links.Slots.end(), [](const auto& c) {
      return c && c->Active && c->Socket >= 0 && !c->Queue.empty();
    });
    if (!busy) break;
    Pause(10);
  }
}

void TNetF::StopSharing() {
  SockCloseIfOpen(ServingDatagramSocket);
  ServingDatagramSocket = -1;
  switch (State) {
    case TShareState::Start:
    case TShareState::PortSearch:
    case TShareState::Connect:
    case TShareState::Connecting:
    case TShareState::Reconnecting: State = TShareState::Idle; break;
    case TShareState::Serving:
      ServerDrain();
      for (const auto& c : Links.Slots) {
        if (!c) continue;
        c->ReleaseQueue();
        // Whatever was queued is replaced by a single 'Q' control message, which the second drain
        // delivers.
        c->Enqueue(MakeControl('Q'));
        c->ClientNumber = -1;
      }
      // Every joined board is told before its connection goes.
      ServerDrain();
      ReleaseServedMarker();
      break;
    case TShareState::Joined:
    case TShareState::JoinedAfterHandOver:
      ClientDrain(true);
      JoinedMarkerPath.clear();
      if (SockClientIsConnected()) QueueToHost(MakeEmpty(TNetKind::Control));
      ClientDrain(true);
      break;
    default: break;
  }
  // Every state ends here: all connection, receive and backdrop state is dropped, whatever the
  // state was.
  State = TShareState::Idle;
  Participant = 0;
  PeersPresent = false;
  Links.Slots.clear();
  Links.Received.clear();
  Links.Warning = false;
  Outgoing.clear();
  OutgoingPosition = 0;
  ClientReader.Reset();
  SockClientClose();
  SockServerClose();
  ReleaseServedMarker();
  JoinedMarkerPath.clear();
  ReceivingSection.clear();
  ReceivedLines.clear();
  ReceivedSections.clear();
  RemotePointers.clear();
  PointerUpdateTime = 0;
  BackImage.reset();
  RequestedBackdropPage = -1;
  ChangedParts.clear();
  NextPartSendTimes.clear();
  // A send under way would take its next board image from whatever board
  // comes next: it ends with the sharing of this one.
  Transfers.clear();
  ArmWakeups();
}

std::uint32_t TNetF::GetShareStatus() {
  std::uint32_t code = 0;
  switch (State) {
    case TShareState::Idle: code = 0; break;
    case TShareState::Failed: code = 100; break;
    case TShareState::Start:
    case TShareState::Connect: code = 1; break;
    case TShareState::Serving:
      code = 3;
      if (std::none_of(Links.Slots.begin(), Links.Slots.end(), [](const auto& c) { return c != nullptr; }))
        code |= 0x10000;
      break;
    case TShareState::Joined:
    case TShareState::JoinedAfterHandOver: code = ReceivingSection.empty() ? 4 : 2; break;
    default: code = 2; break;
  }
  if (Links.Warning) {
    const int now = ReadClockSource();
    // A warning lasts for twice the check interval: CheckSeconds 10 gives 20000 ms, and 0 or less
    // counts as 1, giving 2000 ms. The warning clears itself once no case below still holds.
    const int limit = 2000 * std::max(1, NetView() ? NetView()->Settings().CheckSeconds : 10);
    bool still = false;
    if (State == TShareState::Joined) still = ElapsedMs(LastReceiveTime, now) > limit;
    if (State == TShareState::Reconnecting) still = true;
    if (State == TShareState::Serving)
      still = std::any_of(Links.Slots.begin(), Links.Slots.end(),
                          [&](const auto& c) { return c && ElapsedMs(c->LastReceive, now) > limit; });
    Links.Warning = still;
    if (still) code = 100;
  }
  if (SockServerIsOpen()) code |= 0x100000;
  // The send phase is shifted to bit 8 and the receive phase to bit 12, above the state code,
  // which stays below 0x100; 0x10000 marks a server with no connections and 0x100000 an open
  // server socket.
  return static_cast<std::uint32_t>(ReceivePhase) << 12 | static_cast<std::uint32_t>(SendPhase) << 8 | code;
}

void TNetF::AddChangedPart(TObj* part) {
  if (!part || State == TShareState::Idle) return;
  const auto listed = [part](const TObjRef& ref) { return ref.Get() == part; };
  // Each part is listed once; only a newly listed part sets WakePending.
  if (std::none_of(ChangedParts.begin(), ChangedParts.end(), listed)) {
    ChangedParts.emplace_back(part);
    WakePending = true;
  }
}

void TNetF::SuspendRemoteUpdates() {
  // Pausing needs a view and a non-zero PauseAfterAction; a second call while paused changes
  // nothing.
  if (!NetView() || RemoteUpdatesPaused || NetView()->Settings().PauseAfterAction == 0) return;
  RemoteUpdatesPaused = true;
  NetView()->PageFollowChanged();
}

void TNetF::ResumeRemoteUpdates() {
  if (!RemoteUpdatesPaused) return;
  RemoteUpdatesPaused = false;
  // Resuming also forgets the page to follow.
  PageToFollow = -1;
  if (NetView()) NetView()->PageFollowChanged();
}
