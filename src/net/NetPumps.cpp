// The two pumps of live sharing, run by the main loop's tick when a socket
// is ready or sharing's alarm is due, and what is to wake them next.

#include <algorithm>

#include "journal/RecArrayData.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/NetWakeups.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "platform/LittleEndian.h"
#include "script/RunServices.h"

namespace {

// Bounds the datagrams read in one call, so a steady stream of them cannot hold the tick
// indefinitely.
constexpr int kDatagramsPerCall = 256;
constexpr int kDatagramBuffer = 4096;
// Period in milliseconds between steps of the send and receive indicators.
constexpr int kIndicatorMs = 200;
// Peers' pointers hide once none has moved for this long.
constexpr int kPointerShowMs = 3000;
// A part's next sending lies at most this far ahead.
constexpr int kMaxPartPaceMs = 12 * 3600 * 1000;
// How often a send under way, or a mail being handed off, looks at its
// time limits and whether its thread has ended.
constexpr int kTransferCheckMs = 100;

}  // namespace

// ---- The server pump ----

void TNetF::PumpServer() {
  // Guards against re-entry. TRelease clears the flag on every return, including the early one
  // when the board is not serving.
  if (InServerPump) return;
  InServerPump = true;
  struct TRelease {
    bool& Flag;
    ~TRelease() { Flag = false; }
  } release{InServerPump};
  // Cleared before the work starts, so a socket that becomes ready during this pump sets it again
  // and another pump follows.
  WakePending = false;
  // Transfers, new connections, datagrams and discovery run in any state; only the relaying below
  // needs Serving.
  StepTransfers();
  AcceptClients();
  ReceiveDatagrams();
  PumpDiscovery();
  if (State != TShareState::Serving) return;
  const int now = ReadClockSource();
  Links.CheckSeconds = std::max(1, NetView() ? NetView()->Settings().CheckSeconds : 10);
  for (std::size_t i = 0; i < Links.Slots.size(); ++i) {
    // The copy keeps the connection alive even when DropConnection resets its slot during this
    // iteration.
    const std::shared_ptr<TNetClientData> c = Links.Slots[i];
    if (!c) continue;
    if (c->Active) c->ReadAndRelay(Links, now);
    // A connection the peer closed is kept until its last received messages have been handled, and
    // is dropped further below.
    if (!c->Active && !c->PeerClosed) DropConnection(i);
  }
  KeepWithinBudget();
  FlushLinks();
  // Stops as soon as a dispatched message takes the board out of Serving.
  while (!Links.Received.empty() && State == TShareState::Serving) {
    TReceivedMessage entry = std::move(Links.Received.front());
    Links.Received.pop_front();
    // A message from a connection that has since been dropped or failed is discarded.
    const std::shared_ptr<TNetClientData> c = entry.Connection.lock();
    if (!c || (!c->Active && !c->PeerClosed) || !entry.Message) continue;
    if (FrameKind(HeaderOf(*entry.Message)) == static_cast<int>(TNetKind::Section)) {
      ReceiveSection(*entry.Message, true);
      continue;
    }
    // A true result drops the sender. Its slot is looked up by pointer because the entry holds
    // only a weak reference, not an index.
    if (DispatchServerMessage(*c, entry.Message)) {
      const auto it = std::find(Links.Slots.begin(), Links.Slots.end(), c);
      if (it != Links.Slots.end()) DropConnection(static_cast<std::size_t>(it - Links.Slots.begin()));
    }
  }
  for (std::size_t i = 0; i < Links.Slots.size(); ++i)
    if (Links.Slots[i] && Links.Slots[i]->PeerClosed) DropConnection(i);
  // Iterates over a copy, because KeepWithinBudget may reset slots. After each name, a connection
  // that the budget has just dropped stops being served.
  for (const auto& c : std::vector<std::shared_ptr<TNetClientData>>(Links.Slots)) {
    if (!c) continue;
    // The move followed by clear() leaves the member in a known empty state, ready for requests
    // arriving during SendSections.
    const std::vector<std::string> names = std::move(c->RequestedSections);
    c->RequestedSections.clear();
    for (const std::string& name : names) {
      SendSections(name, *c);
      if (HeldBytes(Links) <= Links.Budget) continue;
      KeepWithinBudget();
      if (std::find(Links.Slots.begin(), Links.Slots.end(), c) == Links.Slots.end()) break;
    }
  }
}

void TNetF::KeepWithinBudget() {
  // Each pass drops the connection holding the most bytes, until the total fits. The fault
  // recorded is a queue fault when its queued bytes are at least the bytes of its half-read
  // message, and a read fault otherwise.
  while (HeldBytes(Links) > Links.Budget) {
    const auto biggest = std::max_element(Links.Slots.begin(), Links.Slots.end(), [](const auto& a, const auto& b) {
      return (a ? a->Held() : 0) < (b ? b->Held() : 0);
    });
    TNetClientData& c = **biggest;
    c.Active = false;
    c.Fault = c.QueuedBytes >= c.Reader.BytesRead() ? TNetClientData::kQueueFault : TNetClientData::kReadFault;
    DropConnection(static_cast<std::size_t>(biggest - Links.Slots.begin()));
  }
}

// The slot is reset rather than erased, so the other connections keep their indices and their
// client numbers, which are the index plus one.
void TNetF::DropConnection(std::size_t slot) {
  if (slot >= Links.Slots.size() || !Links.Slots[slot]) return;
  if (!Links.Slots[slot]->Fault.empty())
    ReportPeerFault(Links.Slots[slot]->PeerAddress, Links.Slots[slot]->Fault + " " + Links.Slots[slot]->PeerAddress);
  ForgetListedConnection(Links.Slots[slot].get());
  Links.Slots[slot].reset();
  PeersPresent = std::any_of(Links.Slots.begin(), Links.Slots.end(), [](const auto& c) { return c != nullptr; });
}

void TNetF::AcceptClients() {
  // Takes at most one connection per pump. Unless the board is serving or has joined after a
  // hand-over, the connection is closed at once.
  const int fd = SockServerAccept();
  if (fd < 0) return;
  if (State != TShareState::Serving && State != TShareState::JoinedAfterHandOver) {
    SockClose(fd);
    return;
  }
  const auto empty = std::find(Links.Slots.begin(), Links.Slots.end(), nullptr);
  // The first empty slot is reused. For example, with slots [A, empty, B] the newcomer takes slot
  // 1 and client number 2; with no empty slot it is appended.
  const std::size_t slot = static_cast<std::size_t>(empty - Links.Slots.begin());
  const auto kept = std::count_if(Links.Slots.begin(), Links.Slots.end(), [](const auto& c) { return c != nullptr; });
  // The newest goes when the table is full: the descriptors the program needs
  // elsewhere are never spent on connections, and a further number would not
  // fit the journal messages' client field.
  if (kept >= Links.Capacity || static_cast<int>(slot) + 1 > TNetLinks::kMaxClientNumber) {
    SockClose(fd);
    return;
  }
  auto c = std::make_shared<TNetClientData>(fd, SockLastAcceptedAddress(), SharePort, ReadClockSource());
  c->ClientNumber = static_cast<int>(slot) + 1;
  if (empty == Links.Slots.end())
    Links.Slots.push_back(c);
  else
    *empty = c;
  PeersPresent = true;
}

void TNetF::ReceiveDatagrams() {
  if (ServingDatagramSocket < 0) return;
  std::vector<std::uint8_t> buffer(kDatagramBuffer);
  // Stale segments are expired before new datagrams are read.
  UdpSegments.Expire(ReadClockSource());
  for (int i = 0; i < kDatagramsPerCall; ++i) {
    TSockSender sender;
    const int n = SockUdpRecvFrom(ServingDatagramSocket, buffer.data(), kDatagramBuffer, &sender);
    // A negative result ends the batch: nothing more is waiting, or the socket failed.
    if (n < 0) break;
    // The size is the datagram's own even when the buffer took less of it:
    // a longer one is nobody's segment and no text.
    if (n == 0 || n > kDatagramBuffer) continue;
    const std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(n));
    // A segment may fill the whole buffer; a text must leave room.
    if (buffer[0] == 'B') {
      ReceiveUdpSegment(datagram, sender);
      continue;
    }
    // Only a segment, marked by 'B' as its first byte, may use the last two bytes of the buffer.
    if (n >= kDatagramBuffer - 1) continue;
    if (const std::optional<TServerQuery> query = ParseServerQuery(datagram)) {
      if (State != TShareState::Serving) continue;
      // A query from a peer on the same port that already lists this host's last octet gets no
      // answer, and answers to each sender are further limited by DiscoveryAnswers.
      const auto own = static_cast<std::uint8_t>(OwnHost.Octets[3]);
      const bool known = query->SharePort == SharePort &&
                         std::find(query->KnownOctets.begin(), query->KnownOctets.end(), own) != query->KnownOctets.end();
      if (known || !DiscoveryAnswers.Allow(sender.Address, ReadClockSource())) continue;
      // The answer is a copy of HostRecord, filled with the current image size, the sharing port
      // and the address the query came from, then sealed.
      THostRecord answer = HostRecord;
      if (NetView()) {
        const std::array<int, 2> size = NetView()->BoardImageSize();
        answer.SetSize(size[0], size[1]);
      }
      answer.SetPort(SharePort);
      answer.SetAddress(sender.Address);
      answer.Seal();
      SockUdpSendTo(ServingDatagramSocket, sender.Address, query->ReplyPort, answer.Bytes.data(),
                    static_cast<int>(answer.Bytes.size()));
    } else if (const std::optional<std::string> probe = ParseSelfProbe(datagram)) {
      // Only an empty probe is used, and only while the board's own address is still unknown; the
      // address it was seen from becomes the board's own.
      if (!probe->empty() || OwnHost.Numeric != 0) continue;
      OwnHost.Numeric = sender.Address;
      OwnHost.Address = SockAddressText(sender.Address);
      // The octets are read in the order the address's bytes lie in memory.
      const std::uint32_t host = GetLe32(reinterpret_cast<const std::uint8_t*>(&sender.Address));
      OwnHost.Octets = {static_cast<int>(host & 255), static_cast<int>((host >> 8) & 255),
                        static_cast<int>((host >> 16) & 255), static_cast<int>(host >> 24)};
    }
  }
}

// ---- The client pump ----

void TNetF::PumpClient() {
  // Peers' pointers are hidden once none has moved for more than kPointerShowMs.
  if (PointerUpdateTime != 0 && ElapsedMs(PointerUpdateTime, ReadClockSource()) > kPointerShowMs) {
    HideRemotePointers();
    PointerUpdateTime = 0;
  }
  FollowPage();
  switch (State) {
    case TShareState::Start:
    case TShareState::PortSearch:
    case TShareState::Connect:
    case TShareState::Connecting:
    case TShareState::Reconnecting: StepServerStart(); break;
    case TShareState::Serving:
      if (!NetView() || NetView()->Settings().SendBackdrop) SendBackImage();
      ForwardJournal();
      // What this board just did leaves now: left for the next tick's server
      // pump, every stroke would reach the joined boards a tick late.
      FlushLinks();
      break;
    case TShareState::Joined:
    case TShareState::JoinedAfterHandOver:
      // The host went: its record is rebuilt from the address and port last connected to, and the
      // warning is raised.
      if (!SockClientIsOpen()) {
        // The host went: the board joins it again.
        const THostRecord host = HostRecord;
        const std::string address = ConnectHost;
        const int port = ConnectPort;
        THostRecord again = host;
        again.SetAddressText(address);
        again.SetPort(port);
        ConnectToHost(again);
        Links.Warning = true;
        break;
      }
      RequestBackImage();
      ForwardJournal();
      SendLoop();
      ClientReceive();
      if (!SockClientIsOpen()) ForgetListedHost();
      break;
    default: break;
  }
  // A leave requested while handling messages is carried out only after that state's work for this
  // pump.
  if (PendingLeave) {
    PendingLeave = false;
    StopSharing();
    ForgetListedHost();
  }
  // ArmWakeups comes last, so the sockets and alarm it sets up reflect everything this pump
  // changed.
  ApplyTail();
  StepIndicator();
  ArmWakeups();
}

void TNetF::FollowPage() {
  if (!NetView()) return;
  if (RemoteUpdatesPaused) {
    const int p = NetView()->Settings().PauseAfterAction;
    // The pause ends when PauseAfterAction is 0, or when it is positive, the pointer is up and
    // that many seconds have passed since the last pointer action. A negative value keeps the
    // pause on.
    if (p == 0 || (p > 0 && !NetView()->PointerHeld() &&
                   ElapsedMs(NetView()->LastPointerAction(), ReadClockSource()) >= p * 1000)) {
      RemoteUpdatesPaused = false;
      NetView()->PageFollowChanged();
    }
    return;
  }
  // The page is followed only when it exists and differs from the current one. The request is
  // cleared either way.
  if (PageToFollow >= 0 && Board && PageToFollow < Board->PageCount() && PageToFollow != Board->CurPage)
    Board->SetPagePositionFrom(Board, PageToFollow, PageToFollow);
  PageToFollow = -1;
}

void TNetF::QueueToHost(const TNetBuffer& message) {
  if (message) Outgoing.push_back(message);
}

void TNetF::FlushLinks() {
  for (const auto& c : Links.Slots)
    if (c) c->Flush(Links);
}

void TNetF::ForwardJournal() {
  TRecObjData* journal = TRecObjData::Of(SendJournalPart.get());
  if (!journal) return;
  // After each pass, the first three words are erased, so each entry is consumed even when nobody
  // is there to receive it.
  while (!journal->IsJournalEmpty()) {
    const bool serving = State == TShareState::Serving;
    if (serving ? !Links.Slots.empty() : (IsClient() && Participant != 0)) {
      std::vector<std::uint8_t> body;
      const std::uint32_t word = journal->WriteShareCommand(body);
      // An entry that cannot be written is dropped, never sent with a
      // meaningless word.
      if (!body.empty()) {
        const TNetBuffer message =
            MakeJournal(word | static_cast<std::uint32_t>(serving ? 0 : Participant) << 20, body);
        if (serving) {
          for (const auto& c : Links.Slots)
            if (c) c->Enqueue(message);
        } else {
          QueueToHost(message);
        }
      }
    }
    std::vector<std::int32_t>& entries = journal->Journal;
    entries.erase(entries.begin(), entries.begin() + std::min<std::ptrdiff_t>(3, std::ssize(entries)));
  }
  journal->ClearJournal();
}

void TNetF::SendLoop() {
  while (!Outgoing.empty()) {
    const std::vector<std::uint8_t>& head = *Outgoing.front();
    if (OutgoingPosition < head.size()) {
      const int n = SockClientSend(head.data() + OutgoingPosition, static_cast<int>(head.size() - OutgoingPosition));
      // A partial send resumes from OutgoingPosition on a later pump; a result of zero or less
      // waits for the socket.
      if (n <= 0) return;
      Links.SentFlag = true;
      OutgoingPosition += static_cast<std::size_t>(n);
    }
    if (OutgoingPosition >= head.size()) {
      Outgoing.pop_front();
      OutgoingPosition = 0;
    }
  }
}

void TNetF::ClientReceive() {
  if (!SockClientIsOpen()) return;
  const int now = ReadClockSource();
  const TShareSettings settings = NetView() ? NetView()->Settings() : TShareSettings{};
  const int t = std::max(1, settings.CheckSeconds);
  // A keep-alive 'O' goes out after CheckSeconds. With AutoReconnect on, more than three times
  // that with nothing received closes the socket so that the next pump reconnects. For example,
  // with 10 seconds a keep-alive follows 10 s and a close follows 30 s of silence.
  if (ElapsedMs(LastKeepAliveTime, now) > t * 1000) {
    LastKeepAliveTime = now;
    QueueToHost(MakeControl('O'));
  }
  if (settings.AutoReconnect && ElapsedMs(LastReceiveTime, now) > t * 3000) {
    SockClientClose();
    return;
  }
  const TFrameReader::TSource source = [](std::uint8_t* buffer, int size) { return SockClientRecv(buffer, size); };
  while (SockClientIsOpen() && !PendingLeave) {
    const TReadStep step = ClientReader.Step(source);
    if (step == TReadStep::Waiting) break;
    if (step == TReadStep::Failed || step == TReadStep::Refused) {
      if (step == TReadStep::Refused)
        ReportPeerFault(HostPeer(), "ネットワーク通信エラー(不正な長さのデータ)のため切断しました。");
      // The reader is reset so that the next connection starts at a header rather than in the
      // middle of the old frame.
      ClientReader.Reset();
      SockClientClose();
      break;
    }
    // Any progress, even a partial header, counts as receiving for the indicator and the silence
    // checks.
    Links.ReceivedFlag = true;
    LastReceiveTime = now;
    if (step != TReadStep::Message) continue;
    const TNetBuffer message = ClientReader.TakeMessage();
    // Sections wait for ApplyTail, which applies them after the journal lines.
    if (FrameKind(HeaderOf(*message)) == static_cast<int>(TNetKind::Section))
      ReceivedSections.push_back(message);
    else
      DispatchClientMessage(message);
  }
}

void TNetF::ApplyTail() {
  if (!ReceivedLines.empty()) ApplyJournalLines();
  // Taken out first, so that anything ReceiveSection queues is handled on a later pass.
  std::vector<TNetBuffer> sections = std::move(ReceivedSections);
  ReceivedSections.clear();
  for (const TNetBuffer& s : sections) ReceiveSection(*s, false);
  if (!ChangedStreams.empty() && Board) {
    std::vector<std::pair<std::string, TObjRef>> requests;
    for (const std::string& name : ChangedStreams) {
      // The part is named by the path before '!'. A TObjRef yields null for a part that disappears
      // while an earlier request reloads.
      TObj* part = Board->FindByPath(name.substr(0, name.find('!')));
      if (part) requests.emplace_back(name, TObjRef(part));
    }
    ChangedStreams.clear();
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (TObj* part = requests[i].second.Get()) part->ReloadTypeData(requests[i].first, requests);
  }
  if (!ChangedParts.empty()) SendChangedParts();
}

void TNetF::SendChangedParts() {
  if (!PeersPresent || !Board) return;
  const int now = ReadClockSource();
  std::erase_if(NextPartSendTimes, [](const auto& entry) { return entry.first.Get() == nullptr; });
  // Walks backwards so that erasing by index leaves the entries not yet visited where they were.
  for (std::size_t i = ChangedParts.size(); i-- > 0;) {
    TObj* part = ChangedParts[i].Get();
    if (!part || !Board->Contains(part)) {
      ChangedParts.erase(ChangedParts.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    const bool paced = part->Kind == kKindText || part->Kind == kKindIllustration || part->Kind == kKindTable;
    auto next = std::find_if(NextPartSendTimes.begin(), NextPartSendTimes.end(),
                             [part](const auto& entry) { return entry.first.Get() == part; });
    if (paced && next != NextPartSendTimes.end()) {
      // Ahead is the time from now until the part's next allowed send. Only a time within (0,
      // kMaxPartPaceMs) makes the part wait; any other time counts as due.
      const int ahead = ElapsedMs(now, next->second);
      // Still in the future: the part waits in the list.
      if (ahead > 0 && ahead < kMaxPartPaceMs) continue;
    }
    std::vector<std::uint8_t> image;
    // Only paced kinds and kKindExe get a transfer image. Other parts are removed from the list
    // without anything being sent.
    if (paced || part->Kind == kKindExe) image = part->BuildTransferImage(0);
    ChangedParts.erase(ChangedParts.begin() + static_cast<std::ptrdiff_t>(i));
    if (image.empty()) continue;
    const std::string name = part->GetPath() + "!j";
    if (paced) {
      // The pause is one millisecond per 100 bytes of message. For example, a 20-character name,
      // 16 and 9964 image bytes make 10,000 bytes, which is 100 ms.
      const int pause = static_cast<int>(std::min<std::size_t>(name.size() + 16 + image.size(), kMaxPartPaceMs) / 100);
      const int when = (now + pause) % 86400000;
      if (next != NextPartSendTimes.end())
        next->second = when;
      else
        NextPartSendTimes.emplace_back(TObjRef(part), when);
    }
    // Bit 31: the serving board relays it; bit 30: a compact transfer record.
    const TNetBuffer message =
        MakeSection((static_cast<std::uint32_t>(part->Width) & 0x00FFFFFF) | 0xC0000000u, part->Height, name, image);
    if (State == TShareState::Serving) {
      for (const auto& c : Links.Slots)
        if (c) c->Enqueue(message);
    } else {
      QueueToHost(message);
    }
  }
}

void TNetF::StepIndicator() {
  const int now = ReadClockSource();
  if (ElapsedMs(LastIndicatorTime, now) < kIndicatorMs) return;
  LastIndicatorTime = now;
  // Activity cycles the phase through 1, 2 and 3. Without activity, a running phase steps on to 3
  // and then stops at 0; for example, 2 goes to 3 and then to 0.
  auto advance = [](int& phase, bool& flag) {
    if (flag)
      phase = phase % 3 + 1;
    else if (phase != 0)
      phase = phase == 3 ? 0 : phase + 1;
    flag = false;
  };
  advance(ReceivePhase, Links.ReceivedFlag);
  advance(SendPhase, Links.SentFlag);
  const std::uint32_t status = GetShareStatus();
  if (status != LastStatus) {
    LastStatus = status;
    if (NetView()) NetView()->StatusChanged();
  }
}

// ---- Wake-ups ----

void TNetF::SocketReady(int socket) {
  // Removed from Watched so that ArmWakeups registers the socket with the event loop again.
  Watched.erase(socket);
  if (socket == ReplySocket) DiscoveryReady = true;
  WakePending = true;
}

bool TNetF::HasJoinedBoards() const {
  return std::any_of(Links.Slots.begin(), Links.Slots.end(), [](const auto& c) { return c != nullptr; });
}

void TNetF::ShareChangeWaiting() {
  TNetWakeups* wakeups = NetWakeups();
  // AlarmMs 0 means an immediate wake is already armed; otherwise one is armed now.
  if (!wakeups || AlarmMs == 0) return;
  AlarmMs = 0;
  wakeups->WakeAfter(0);
}

void TNetF::AlarmDue() {
  // -1 marks that no alarm is armed any longer.
  AlarmMs = -1;
  WakePending = true;
}

bool TNetF::NeedsPump() const {
  if (WakePending) return true;
  const bool sharing = State != TShareState::Idle && State != TShareState::Failed;
  // Without an event loop to watch the sockets, every tick looks at them.
  if (!NetWakeups()) return sharing;
  if (std::any_of(Transfers.begin(), Transfers.end(), [](const auto& t) { return t->WaitsFor() < 0; })) return true;
  if (!sharing) return false;
  if (State == TShareState::Start || State == TShareState::Connect || (IsClient() && !SockClientIsOpen()) ||
      PendingLeave || !Links.Received.empty() || !ReceivedLines.empty() || !ReceivedSections.empty() ||
      !ChangedStreams.empty())
    return true;
  // This board's own changes wait in the journal for the next pump.
  const TRecObjData* journal = TRecObjData::Of(SendJournalPart.get());
  return journal && !journal->IsJournalEmpty();
}

int TNetF::NextAlarmMs(int now) const {
  int next = -1;
  const auto within = [&next](int ms) { next = next < 0 ? ms : std::min(next, ms); };
  // The checks act once more than the period has passed.
  const auto after = [&](int since, int period) { within(period - ElapsedMs(since, now) + 1); };
  const TShareSettings settings = NetView() ? NetView()->Settings() : TShareSettings{};
  const int check = std::max(1, settings.CheckSeconds) * 1000;
  switch (State) {
    case TShareState::PortSearch:
      if (!SockServerIsOpen()) after(PortTryTime, kPortRetryMs);
      break;
    case TShareState::Connecting:
    case TShareState::Reconnecting:
      // A connect that completed before its socket could be watched is
      // taken at once, not at the retry's alarm.
      if (SockClientIsConnected())
        within(0);
      else
        after(ConnectStartTime, kConnectRetryMs);
      break;
    case TShareState::Serving: {
      // The silence of the joined boards is checked once a period.
      if (PeersPresent) within(check);
      const int page = Board ? Board->GetPageId(Board->CurPage) : -1;
      const bool watched = std::any_of(Links.Slots.begin(), Links.Slots.end(),
                                       [page](const auto& c) { return c && c->Active && c->Backdrop.PageId == page; });
      if (watched && (!NetView() || settings.SendBackdrop))
        after(BackdropSend.LastBandTime, std::max(1, settings.BackdropIntervalMs / kBackdropBands) - 1);
      break;
    }
    case TShareState::Joined:
    case TShareState::JoinedAfterHandOver:
      after(LastKeepAliveTime, check);
      if (settings.AutoReconnect) after(LastReceiveTime, 3 * check);
      // The status shows the warning once the host has been silent for 2T.
      if (ElapsedMs(LastReceiveTime, now) <= 2 * check) after(LastReceiveTime, 2 * check);
      break;
    default: break;
  }
  if (PointerUpdateTime != 0) after(PointerUpdateTime, kPointerShowMs);
  if (RemoteUpdatesPaused && NetView() && settings.PauseAfterAction > 0 && !NetView()->PointerHeld())
    after(NetView()->LastPointerAction(), settings.PauseAfterAction * 1000 - 1);
  if (ReceivePhase != 0 || SendPhase != 0 || Links.ReceivedFlag || Links.SentFlag)
    after(LastIndicatorTime, kIndicatorMs - 1);
  if (PeersPresent && Board) {
    for (const TObjRef& ref : ChangedParts) {
      const TObj* part = ref.Get();
      const auto paced = std::find_if(NextPartSendTimes.begin(), NextPartSendTimes.end(),
                                      [part](const auto& entry) { return entry.first.Get() == part; });
      // A changed part with no pacing entry, or a pacing time that counts as due, asks for an
      // immediate wake.
      const int ahead = paced == NextPartSendTimes.end() ? 0 : ElapsedMs(now, paced->second);
      within(ahead > 0 && ahead < kMaxPartPaceMs ? ahead : 0);
    }
  }
  if (!Transfers.empty() || !MailThreads.empty()) within(kTransferCheckMs);
  if (const int query = NextQueryMs(now); query >= 0) within(query);
  return next;
}

void TNetF::ArmWakeups() {
  TNetWakeups* wakeups = NetWakeups();
  if (!wakeups) return;
  std::map<int, int> wanted;
  // Bit 1 asks for readability and bit 2 for writability; the bits requested for one socket are
  // combined.
  const auto want = [&wanted](int socket, int bits) {
    if (socket >= 0 && bits != 0) wanted[socket] |= bits;
  };
  want(SockServerSocket(), 1);
  want(ServingDatagramSocket, 1);
  for (const auto& c : Links.Slots)
    if (c && c->Active) want(c->Socket, 1 | (c->OutputState == 1 && !c->Queue.empty() ? 2 : 0));
  // A connect under way is done once the socket is writable; one that failed
  // stays writable, and waits for the retry's alarm instead (one that
  // succeeded has the alarm at once).
  if (State == TShareState::Connecting || State == TShareState::Reconnecting) {
    if (SockConnectPending(SockClientSocket())) want(SockClientSocket(), 2);
  }
  else if (IsClient())
    want(SockClientSocket(), 1 | (Outgoing.empty() ? 0 : 2));
  for (const auto& t : Transfers) want(t->Socket, std::max(0, t->WaitsFor()));
  // The answers wait while the dialog has not taken the last ones.
  if (DiscoveryNews == TDiscoveryStep::Nothing) want(ReplySocket, 1);
  // Sockets no longer wanted are unwatched, and only those whose bits changed are registered
  // again.
  for (const auto& [socket, bits] : Watched)
    if (!wanted.contains(socket)) wakeups->Watch(socket, false, false);
  for (const auto& [socket, bits] : wanted) {
    const auto was = Watched.find(socket);
    if (was == Watched.end() || was->second != bits) wakeups->Watch(socket, (bits & 1) != 0, (bits & 2) != 0);
  }
  Watched = std::move(wanted);
  const int due = NextAlarmMs(ReadClockSource());
  // What is due already waits a millisecond: a check that did not clear
  // would otherwise keep the loop from ever sleeping.
  const int ms = due < 0 ? -1 : std::max(due, 1);
  // Re-armed whenever a timed alarm is due, and once when going from armed to no alarm.
  if (ms != AlarmMs || ms >= 0) wakeups->WakeAfter(ms);
  AlarmMs = ms;
}
