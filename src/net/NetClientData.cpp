#include "net/NetClientData.h"

#include <sys/resource.h>

#include <algorithm>

#include "net/Sock.h"

namespace {

constexpr int kDayMs = 86400000;

// Only part pictures and command sections pass from one joined board to the
// others: a stream of the board itself comes from the host alone.
bool IsRelayedSectionName(const std::vector<std::uint8_t>& message) {
  const std::optional<TSectionView> section = ReadSection(message);
  if (!section) return false;
  const std::string& name = section->Name;
  return name.rfind('?', 0) == 0 || (name.size() > 2 && name.compare(name.size() - 2, 2, "!j") == 0);
}
// Descriptors left to the rest of the program whatever the connections take.
constexpr std::uint64_t kReservedFiles = 256;

}  // namespace

int ElapsedMs(int then, int now) { return ((now - then) % kDayMs + kDayMs) % kDayMs; }

int ConnectionCapacity(std::uint64_t openFiles) {
  const auto most = static_cast<std::uint64_t>(TNetLinks::kMaxClientNumber);
  if (openFiles == 0) return static_cast<int>(most);
  // Half of what the reserve leaves: transfers, downloads and the boards a
  // connection brings open descriptors of their own.
  const std::uint64_t half = openFiles > kReservedFiles ? (openFiles - kReservedFiles) / 2 : 0;
  return static_cast<int>(std::min(half, most));
}

std::size_t HeldBytes(const TNetLinks& links) {
  std::size_t held = 0;
  for (const auto& c : links.Slots)
    if (c) held += c->Held();
  return held;
}

std::uint64_t OpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return limit.rlim_cur;
}

TNetClientData::TNetClientData(int socket, std::string peerAddress, int peerPort, int now)
    : Socket(socket), LastReceive(now), PeerAddress(std::move(peerAddress)), PeerPort(peerPort) {}

TNetClientData::~TNetClientData() { SockCloseIfOpen(Socket); }

void TNetClientData::EnqueueQuiet(const TNetBuffer& message) {
  if (!message) return;
  if (QueuedBytes + message->size() > kQueueLimit) {
    // The peer has stopped reading; holding more would only exhaust memory.
    Active = false;
    Fault = kQueueFault;
    return;
  }
  Queue.push_back(message);
  QueuedBytes += message->size();
}

void TNetClientData::Enqueue(const TNetBuffer& message) {
  EnqueueQuiet(message);
  if (OutputState != -1) OutputState = 1;
}

void TNetClientData::ReleaseQueue() {
  // The message being written stays, so that the peer never gets half of one.
  const bool writing = WritePosition > 0 && !Queue.empty();
  while (Queue.size() > (writing ? 1u : 0u)) {
    QueuedBytes -= Queue.back()->size();
    Queue.pop_back();
  }
}

void TNetClientData::AddRequestedSection(const std::string& name) {
  if (RequestedSections.size() >= kRequestLimit) return;
  if (std::find(RequestedSections.begin(), RequestedSections.end(), name) == RequestedSections.end())
    RequestedSections.push_back(name);
}

void TNetClientData::ReadAndRelay(TNetLinks& links, int now) {
  if (WholeBoardMarker == -1) {
    // A message of kind 3 says the connection is new: it gets the board.
    links.Received.push_back({weak_from_this(), MakeEmpty(TNetKind::NewConnection)});
    WholeBoardMarker = 0;
  }
  const TFrameReader::TSource source = [this](std::uint8_t* buffer, int size) {
    return SockRecv(Socket, buffer, size);
  };
  while (Active) {
    const bool header = Reader.ReadingHeader();
    const TReadStep step = Reader.Step(source);
    if (step == TReadStep::Waiting) break;
    if (step == TReadStep::Failed) {
      // The peer closed or its connection broke: kept, it would stand in the
      // lists as a board still there until the next write failed.
      Active = false;
      PeerClosed = true;
      break;
    }
    if (step == TReadStep::Refused) {
      Active = false;
      Fault = "ネットワーク通信エラー(不正な長さのデータ)のため切断しました。";
      break;
    }
    links.ReceivedFlag = true;
    if (header) LastReceive = now;
    if (step != TReadStep::Message) {
      // The message being read grows with what arrives: the peer that would
      // take the board beyond what all connections may hold goes.
      if (!Reader.ReadingHeader() && HeldBytes(links) > links.Budget) {
        Active = false;
        Fault = kReadFault;
        break;
      }
      continue;
    }
    const TNetBuffer message = Reader.TakeMessage();
    const std::uint32_t head = HeaderOf(*message);
    const int kind = FrameKind(head);
    const bool relayJournal = (head & 0x80000000u) != 0;
    const bool relaySection = kind == static_cast<int>(TNetKind::Section) && message->size() > 8 &&
                              ((*message)[7] & 0x80) != 0 && IsRelayedSectionName(*message);
    if (relayJournal || relaySection) {
      for (const auto& other : links.Slots)
        if (other && other.get() != this) other->Enqueue(message);
    } else if (kind == static_cast<int>(TNetKind::Control) && message->size() == 5 && ControlLetter(*message) == 'O') {
      Enqueue(MakeControl('K'));
      continue;
    }
    links.Received.push_back({weak_from_this(), message});
    // A connect request hands this connection over: what follows it is for
    // the board that takes the connection.
    if (kind == static_cast<int>(TNetKind::Control) && message->size() > 15 && ControlLetter(*message) == 'C') break;
  }
  // Silence longer than 2N: a second connection from the same address means
  // this one is a stale copy; otherwise the user is warned.
  if (ElapsedMs(LastReceive, now) > 2 * links.CheckSeconds * 1000) {
    const bool replaced = std::any_of(links.Slots.begin(), links.Slots.end(), [this](const auto& other) {
      return other && other.get() != this && other->PeerAddress == PeerAddress;
    });
    if (replaced)
      Active = false;
    else
      links.Warning = true;
  }
}

int TNetClientData::Flush(TNetLinks& links) {
  for (;;) {
    if (OutputState < 1 || !Active) return OutputState;
    while (!Queue.empty() && WritePosition < Queue.front()->size()) {
      const std::vector<std::uint8_t>& head = *Queue.front();
      const int n = SockSend(Socket, head.data() + WritePosition, static_cast<int>(head.size() - WritePosition));
      // A peer that is gone takes nothing more: the pump frees the
      // connection instead of retrying until the stop's drain gives up.
      if (n < 0) Active = false;
      if (n < 1) return n;
      links.SentFlag = true;
      WritePosition += static_cast<std::size_t>(n);
    }
    if (!Queue.empty()) {
      QueuedBytes -= Queue.front()->size();
      Queue.pop_front();
    }
    WritePosition = 0;
    if (Queue.empty()) OutputState = 0;
  }
}
