// Boards find each other: the server list behind the connection dialog, the
// query broadcast to the share ports and the answers collected, and the
// share marker that follows a board saved under a new name.

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "net/Net.h"
#include "net/NetWakeups.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "script/RunServices.h"

namespace {

constexpr int kReplyPortTries = 104;
constexpr int kQueryIntervalMs = 1000;
constexpr int kAnswersPerTick = 256;
constexpr int kDatagramBuffer = 4096;
// A crowded or hostile LAN cannot grow the list without end.
constexpr std::size_t kMaxServerEntries = 1024;

TShareSettings CurrentSettings() { return NetView() ? NetView()->Settings() : TShareSettings{}; }

bool SameBoard(const THostRecord& a, const THostRecord& b) {
  return a.AddressText() == b.AddressText() && a.Port() == b.Port();
}

}  // namespace

void TNetF::BuildServerList() {
  ServerList.clear();
  const int now = ReadClockSource();
  const TShareSettings settings = CurrentSettings();
  TServerEntry own;
  own.Key = 'H';
  if (State == TShareState::Serving || State == TShareState::JoinedAfterHandOver) {
    own.Record = HostRecord;
    own.Record.SetAddress(OwnHost.Numeric);
  } else {
    own.Record.Build(OwnHost.Address, OwnHost.Name, settings.LinkName, true);
  }
  ServerList.push_back(own);
  for (const auto& c : Links.Slots) {
    if (!c) continue;
    TServerEntry entry;
    entry.Key = 'C';
    entry.Number = ElapsedMs(c->LastReceive, now);
    entry.Record = HostRecord;
    entry.Record.SetHostName(c->PeerHostName);
    entry.Record.SetAddressText(c->PeerAddress);
    entry.Record.SetPort(c->PeerPort);
    entry.Connection = c;
    ServerList.push_back(entry);
  }
  if (State == TShareState::Reconnecting || State == TShareState::Joined ||
      State == TShareState::JoinedAfterHandOver) {
    TServerEntry entry;
    entry.Key = 'L';
    entry.Number = ElapsedMs(LastReceiveTime, now);
    entry.Record = HostRecord;
    if (State == TShareState::JoinedAfterHandOver) {
      entry.Record.SetAddressText(SockClientPeerAddress());
      entry.Record.SetPort(ConnectPort);
    }
    ServerList.push_back(entry);
  }
  ForgetReplySocket();
  int port = 0;
  ReplySocket = OpenDiscoverySocket(port);
  ReplyPort = ReplySocket >= 0 ? port : 0;
  if (BroadcastSocket < 0) BroadcastSocket = SockUdpOpenBroadcast();
  BroadcastServerQuery();
  ArmWakeups();
}

int TNetF::OpenDiscoverySocket(int& port) {
  const TShareSettings settings = CurrentSettings();
  for (int i = 0; i < kReplyPortTries; ++i) {
    port = i < 4 ? settings.Ports[static_cast<std::size_t>(i)] : settings.Ports[3] + (i - 3);
    const int socket = SockUdpOpen(port);
    if (socket >= 0) return socket;
  }
  return -1;
}

void TNetF::BroadcastServerQuery() {
  LastQueryTime = ReadClockSource();
  if (BroadcastSocket < 0 || ReplyPort <= 0) return;
  for (const int port : CurrentSettings().Ports) {
    // Boards of the private 192.168 range that are listed already stay
    // silent; any other board answers every query.
    std::vector<std::uint8_t> octets;
    for (const TServerEntry& entry : ServerList) {
      const std::string address = entry.Record.AddressText();
      if (entry.Record.Port() != port || address.rfind("192.168.", 0) != 0) continue;
      const std::uint32_t numeric = SockAddressOf(address);
      if (numeric != 0) octets.push_back(reinterpret_cast<const std::uint8_t*>(&numeric)[3]);
    }
    const std::vector<std::uint8_t> query = BuildServerQuery(ReplyPort, port, octets);
    SockUdpBroadcast(BroadcastSocket, port, query.data(), static_cast<int>(query.size()));
  }
}

TDiscoveryStep TNetF::CollectServerAnswers() {
  TDiscoveryStep step = TDiscoveryStep::Nothing;
  if (ReplySocket < 0) return step;
  std::vector<std::uint8_t> buffer(kDatagramBuffer);
  for (int i = 0; i < kAnswersPerTick; ++i) {
    TSockSender sender;
    const int n = SockUdpRecvFrom(ReplySocket, buffer.data(), kDatagramBuffer, &sender);
    if (n < 0) break;
    if (n != static_cast<int>(kHostRecordSize)) continue;
    THostRecord record;
    std::copy_n(buffer.begin(), kHostRecordSize, record.Bytes.begin());
    record.SetAddress(sender.Address);
    record.SetAddressText(SockAddressText(sender.Address));
    if (std::any_of(ServerList.begin(), ServerList.end(),
                    [&](const TServerEntry& e) { return SameBoard(e.Record, record); }))
      continue;
    if (IsClient() && SameBoard(record, HostRecord)) {
      // The joined host's answer only brings its link name up to date.
      HostRecord.SetLinkName(record.LinkName());
      if (ServerList.size() > 1) ServerList[1].Record.SetLinkName(record.LinkName());
      return TDiscoveryStep::HostRefreshed;
    }
    if (ServerList.size() >= kMaxServerEntries) continue;
    TServerEntry entry;
    entry.Key = 'S';
    entry.Record = record;
    ServerList.push_back(entry);
    step = TDiscoveryStep::Added;
  }
  if (ElapsedMs(LastQueryTime, ReadClockSource()) >= kQueryIntervalMs) BroadcastServerQuery();
  return step;
}

void TNetF::PumpDiscovery() {
  if (ReplySocket < 0 || DiscoveryNews != TDiscoveryStep::Nothing) return;
  // Without an event loop to watch the socket, every pass looks at it.
  if (NetWakeups() && !DiscoveryReady && NextQueryMs(ReadClockSource()) != 0) return;
  DiscoveryReady = false;
  DiscoveryNews = CollectServerAnswers();
}

bool TNetF::DiscoveryWaiting() const {
  return LeaveNews ||
         (ReplySocket >= 0 && (DiscoveryReady || HasDiscoveryNews() || NextQueryMs(ReadClockSource()) == 0));
}

void TNetF::ForgetListedConnection(const TNetClientData* connection) {
  const auto gone = std::remove_if(ServerList.begin(), ServerList.end(), [connection](const TServerEntry& e) {
    return e.Key == 'C' && (e.Connection.expired() || e.Connection.lock().get() == connection);
  });
  if (gone == ServerList.end()) return;
  ServerList.erase(gone, ServerList.end());
  LeaveNews = true;
}

void TNetF::ForgetListedHost() {
  const bool following = IsClient() || State == TShareState::Reconnecting;
  const auto gone = std::remove_if(ServerList.begin(), ServerList.end(), [&](const TServerEntry& e) {
    if (e.Key == 'L') return !following;
    return e.Key == 'S' && e.Record.AddressText() == ConnectHost && e.Record.Port() == ConnectPort;
  });
  // The entry of a host that this board joins again shows it lost.
  const bool lost = std::any_of(ServerList.begin(), gone, [](const TServerEntry& e) { return e.Key == 'L'; });
  if (gone == ServerList.end() && !lost) return;
  ServerList.erase(gone, ServerList.end());
  LeaveNews = true;
}

int TNetF::NextQueryMs(int now) const {
  if (ReplySocket < 0 || DiscoveryNews != TDiscoveryStep::Nothing) return -1;
  return std::max(0, kQueryIntervalMs - ElapsedMs(LastQueryTime, now));
}

void TNetF::ForgetReplySocket() {
  const int reply = std::exchange(ReplySocket, -1);
  DiscoveryNews = TDiscoveryStep::Nothing;
  DiscoveryReady = false;
  // The watch goes before its socket does.
  ArmWakeups();
  SockCloseIfOpen(reply);
}

void TNetF::EndDiscovery() {
  ForgetReplySocket();
  LeaveNews = false;
  ReplyPort = 0;
  SockCloseIfOpen(BroadcastSocket);
  BroadcastSocket = -1;
  ServerList.clear();
}

void TNetF::CreateShareMarker(const std::string& path) {
  if (!CurrentSettings().CreateMarker) return;
  ServedMarkerPath = path;
  MarkerHandle = CreateShareMarkerFile(path, HostRecord);
  // A marker that exists already belongs to another board: it stays.
  if (MarkerHandle < 0) ServedMarkerPath.clear();
}

void TNetF::MoveShareMarker(const std::string& newBoardPath) {
  if (ServedMarkerPath.empty() || MarkerHandle < 0) return;
  const std::string path = ShareMarkerPath(newBoardPath, NetView() ? NetView()->DataFolder() : std::string());
  if (path == ServedMarkerPath) return;
  // The new marker is made new: a marker of another board found there is
  // never overwritten, and the old one goes only once the new one stands.
  const int handle = CreateShareMarkerFile(path, HostRecord);
  if (handle < 0) {
    PrintPartMessage(Board, "ﾌｧｲﾙの書き込みに失敗しました。" + path);
    return;
  }
  close(MarkerHandle);
  unlink(ServedMarkerPath.c_str());
  MarkerHandle = handle;
  ServedMarkerPath = path;
}
