/*
 * Runs the modal network-connection dialog over a TNetF. Rows holds a header row and then one row
 * per ServerList entry, so grid row r shows entry r - 1, and SelectedRow uses grid numbering. Open
 * builds the list and grid. Tick pumps traffic and discovery while the dialog is open and follows
 * boards that leave or are found. The button handlers start or stop serving, connecting or page
 * transfers and set CloseRequested. SelectedRow and LinkNameText decide the buttons through
 * SetButtons, which every grid refresh calls again.
 */
#include "ui/share/NetLinkPanel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "board/TmExeDM.h"
#include "net/Net.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "script/Values.h"
#include "ui/panels/TmBtnConfigF.h"
#include "ui/share/SendPanel.h"

namespace {

// Used both as a name and as a state; ServerInfoGridClick turns a row named with it into an empty
// link name.
constexpr const char* kUnknownName = "????";
constexpr const char* kSilentSuffix = "秒通信がありません";
// The link name as the box gives it: UTF-8, at most 256 bytes.
constexpr std::size_t kSoughtBytes = 256;

// Milliseconds are truncated to whole seconds; for example, 25,400 gives "25" followed by
// kSilentSuffix.
std::string Silent(int milliseconds) { return std::to_string(milliseconds / 1000) + kSilentSuffix; }

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

TNetLinkPanel::TNetLinkPanel(TNetF& net) : Net(net) {}

TNetLinkPanel::~TNetLinkPanel() = default;

// Falls back to 10 without NetView and is at least 1, so FillRow's silence limit is at least 2,000
// ms.
int TNetLinkPanel::CheckSeconds() const { return std::max(1, NetView() ? NetView()->Settings().CheckSeconds : 10); }

void TNetLinkPanel::Open(bool countdown) {
  CountdownActive = countdown;
  CountdownStart = ReadClockSource();
  CloseRequested = false;
  Caption = "ネットワーク接続";
  Rows.assign(1, {"状態", "接続名", "ホスト名", "IPアドレス"});
  Net.BuildServerList();
  // The grid must exist before ServerInfoGridClick, which reads the link name from Rows.
  RefreshServerGrid(false);
  SelectedRow = Net.IsClient() ? 2 : 1;
  ServerInfoGridClick(SelectedRow);
  const bool sharing = Net.IsServing() || Net.IsClient();
  // Overwrites the name the click took from the grid: while sharing it is the host record's name,
  // otherwise the saved setting.
  LinkNameText = sharing ? Net.HostRecord.LinkName() : (NetView() ? NetView()->Settings().LinkName : std::string());
  SetButtons();
}

void TNetLinkPanel::Close() { Net.EndDiscovery(); }

bool TNetLinkPanel::WantsTick() const {
  return CountdownActive || Net.DiscoveryWaiting() || (Net.Board && Net.NeedsPump());
}

void TNetLinkPanel::Tick() {
  // The dialog runs inside the board's tick, which is held meanwhile: the
  // traffic moves from here, and with it the news of boards that leave.
  const TServerEntry* selected = Selected();
  // The selection is copied before pumping, because the pumps may rebuild ServerList and leave the
  // pointer dangling.
  const std::optional<TServerEntry> chosen = selected ? std::optional<TServerEntry>(*selected) : std::nullopt;
  if (Net.Board) {
    Net.PumpServer();
    Net.PumpClient();
  }
  if (Net.TakeLeaveNews()) {
    // The selection stays with its board; when that board left, this
    // board's row is chosen as if clicked.
    const auto same = std::find_if(Net.ServerList.begin(), Net.ServerList.end(), [&](const TServerEntry& e) {
      // Same key, address, port and connection object; two expired connections both lock to null
      // and compare equal.
      return chosen && e.Key == chosen->Key && e.Record.AddressText() == chosen->Record.AddressText() &&
             e.Record.Port() == chosen->Record.Port() && e.Connection.lock() == chosen->Connection.lock();
    });
    // List index plus 1 gives the grid row.
    if (same != Net.ServerList.end()) SelectedRow = static_cast<int>(same - Net.ServerList.begin()) + 1;
    RefreshServerGrid(true);
    // When the selected board has left, clicking row 1 also resets LinkNameText from that row.
    if (same == Net.ServerList.end()) ServerInfoGridClick(1);
  }
  if (CountdownActive) {
    const int elapsed = ElapsedMs(CountdownStart, ReadClockSource());
    // The seconds shown are 10 minus the whole seconds elapsed; for example, 3,500 ms shows 7.
    Caption = "ネットワーク接続開始 (約 " + std::to_string(10 - elapsed / 1000) + " 秒後に自動で開始または閉じます)";
    if (elapsed >= kCountdownMs) {
      // Starts or closes when the countdown runs out; StartBtnClick always sets CloseRequested,
      // even when starting is disabled, and discovery is skipped for this tick.
      StartBtnClick();
      return;
    }
  }
  Net.PumpDiscovery();
  const TDiscoveryStep news = Net.TakeDiscoveryNews();
  // The news taken, the reply socket is watched again.
  Net.ArmWakeups();
  switch (news) {
    case TDiscoveryStep::Nothing: return;
    case TDiscoveryStep::HostRefreshed:
      RefreshServerGrid(false);
      // Row 2 is clicked again so its refreshed name reaches LinkNameText.
      if (SelectedRow == 2) ServerInfoGridClick(2);
      return;
    case TDiscoveryStep::Added:
      // A size of 2 means one entry besides the first.
      if (TrimText(LinkNameText).empty() && Net.ServerList.size() == 2) {
        // The one board found is the obvious choice.
        LinkNameEditChange(Net.ServerList[1].Record.LinkName());
        SelectedRow = 2;
        ServerInfoGridClick(2);
      } else if (!TrimText(LinkNameText).empty()) {
        // Typed text is matched again so a newly found board with that name is selected.
        LinkNameEditChange(LinkNameText);
      } else {
        RefreshServerGrid(false);
      }
      return;
  }
}

const TServerEntry* TNetLinkPanel::Selected() const {
  if (Net.ServerList.empty()) return nullptr;
  const int index = SelectedRow - 1;
  // A row outside the list falls back to the first entry; for example, SelectedRow 0 gives entry
  // 0, so the result is null only for an empty list.
  if (index < 0 || index >= static_cast<int>(Net.ServerList.size())) return &Net.ServerList.front();
  return &Net.ServerList[static_cast<std::size_t>(index)];
}

void TNetLinkPanel::FillRow(std::size_t index) {
  const TServerEntry& entry = Net.ServerList[index];
  // With CheckSeconds 10 the limit is 20,000 ms; Number is compared as milliseconds of silence.
  const int limit = 2 * CheckSeconds() * 1000;
  std::string state;
  // Only entries listed with 'S', and entry 0, show their link name; the others show kUnknownName.
  std::string name =
      entry.Record.ListLetter() == 'S' || index == 0 ? entry.Record.LinkName() : std::string(kUnknownName);
  switch (entry.Key) {
    case 'H': state = Net.IsServing() ? "共有中" : "停止中"; break;
    case 'C':
      if (entry.Number > limit) {
        state = "不明";
        name = Silent(entry.Number);
      } else {
        state = "接続中";
      }
      break;
    case 'L':
      if (!SockClientIsOpen()) {
        state = "切断中";
        name = Silent(entry.Number);
      } else if (entry.Number > limit) {
        state = "不明";
        name = Silent(entry.Number);
      } else {
        state = "接続中";
      }
      break;
    case 'S': break;
    default: state = kUnknownName; break;
  }
  std::string address = entry.Record.AddressText();
  // The port is appended only when nonzero.
  if (entry.Record.Port() != 0) address += ":" + std::to_string(entry.Record.Port());
  // Rows must already hold index + 2 rows; RefreshServerGrid resizes it before filling.
  Rows[index + 1] = {state, name, entry.Record.HostName(), address};
}

void TNetLinkPanel::RefreshServerGrid(bool force) {
  if (Rows.empty()) Rows.assign(1, {"状態", "接続名", "ホスト名", "IPアドレス"});
  // Rows are refilled only when forced or when the count changed, so changed contents with the
  // same count need force.
  if (force || Rows.size() != Net.ServerList.size() + 1) {
    Rows.resize(Net.ServerList.size() + 1);
    for (std::size_t i = 0; i < Net.ServerList.size(); ++i) FillRow(i);
  }
  SetButtons();
}

void TNetLinkPanel::SetButtons() {
  const TServerEntry* entry = Selected();
  // A colon in the name asks for a direct address:port connection, which changes the start
  // caption.
  const bool direct = LinkNameText.find(':') != std::string::npos;
  StartCaption = "接続開始";
  // Start and one-page are reset on every call, but the stop and display settings keep earlier
  // values when there is no entry or its key is unknown.
  StartEnabled = false;
  OnePageEnabled = false;
  if (!entry) return;
  const bool joined = Net.IsClient();
  switch (entry->Key) {
    case 'H':
      StopCaption = "共有終了";
      StartEnabled = true;
      DispLinkNameEnabled = true;
      if (Net.IsServing()) {
        StartCaption = direct ? "接続開始" : "接続名変更";
        StopEnabled = true;
      } else {
        StartCaption = direct ? "接続開始" : "共有開始";
        StopEnabled = false;
        DispLinkName = NetView() ? NetView()->Settings().ListLinkName : true;
      }
      break;
    case 'C':
    case 'L':
      StopCaption = "接続終了";
      StopEnabled = entry->Key == 'L' || Net.IsServing();
      DispLinkNameEnabled = false;
      break;
    case 'S':
      StartCaption = joined ? "接続先変更" : "接続開始";
      StopCaption = "接続終了";
      // Starting is allowed only when the typed name equals the entry's name, both trimmed.
      StartEnabled = TrimText(entry->Record.LinkName()) == TrimText(LinkNameText);
      OnePageEnabled = StartEnabled;
      StopEnabled = joined;
      DispLinkNameEnabled = false;
      break;
    default: break;
  }
}

void TNetLinkPanel::StartPageTransfer(bool fetch) {
  const TServerEntry* entry = Selected();
  if (!entry) return;
  // The transfer goes to the selected entry's address and port; fetch chooses FetchBuild over
  // PageBuild.
  Net.Transfers.push_back(std::make_unique<TSendMessageData>(entry->Record.AddressText(), entry->Record.Port(),
                                                             fetch ? TSendState::FetchBuild : TSendState::PageBuild));
  CloseRequested = true;
}

void TNetLinkPanel::SendPageNoBtnClick() {
  TmBtnConfigF().RunButtonCommand(ToolButtonCode::SendPageToNet);
  CloseRequested = true;
}

void TNetLinkPanel::ServerInfoGridClick(int row) {
  SelectedRow = row;
  if (row >= 1 && row < static_cast<int>(Rows.size())) {
    const std::string& name = Rows[static_cast<std::size_t>(row)][1];
    LinkNameText = name == kUnknownName ? std::string() : name;
  }
  RefreshServerGrid(false);
}

void TNetLinkPanel::LinkNameEditChange(const std::string& text) {
  LinkNameText = text;
  const std::string sought = text.substr(0, kSoughtBytes);
  const std::size_t count = Net.ServerList.size();
  // The search starts at the selected entry and wraps around; later matches overwrite earlier
  // ones. With 4 entries and SelectedRow 3, entries are tried in the order 2, 3, 0, 1.
  const std::size_t start = static_cast<std::size_t>(std::clamp(SelectedRow - 1, 0, static_cast<int>(count)));
  int match = -1;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = (start + k) % count;
    // While counting down, this board's own row is no choice.
    if (CountdownActive && i == 0) continue;
    if (Net.ServerList[i].Record.LinkName() == sought) match = static_cast<int>(i);
  }
  // The typed text is replaced by the matched entry's name only when that is another entry listed
  // with 'S'.
  if (match >= 0 && match != SelectedRow - 1 && Net.ServerList[static_cast<std::size_t>(match)].Record.ListLetter() == 'S')
    LinkNameText = Net.ServerList[static_cast<std::size_t>(match)].Record.LinkName();
  // Only during the countdown does a match move the selection.
  if (CountdownActive && match >= 0) SelectedRow = match + 1;
  RefreshServerGrid(false);
}

void TNetLinkPanel::LinkNameEditEnter() {
  CountdownActive = false;
  Caption = "ネットワーク接続 接続名にIPアドレス:ポート番号を指定して直接接続も可能です。";
}

void TNetLinkPanel::LinkNameEditExit() {
  Caption = "ネットワーク接続 同じアクセスポイント(同じIPグループ)に接続中のボードの共有が出来ます。";
}

void TNetLinkPanel::StartBtnClick() {
  CloseRequested = true;
  const TServerEntry* chosen = Selected();
  if (!StartEnabled || !chosen) return;
  // Starting may rebuild the list the entry lives in.
  const TServerEntry entry = *chosen;
  switch (entry.Key) {
    case 'H': {
      if (TmExeDM) TmExeDM->Window().SetLinkName(LinkNameText, DispLinkName);
      Net.HostRecord.SetLinkName(LinkNameText);
      Net.HostRecord.SetListLetter(DispLinkName ? 'S' : 'H');
      const std::size_t colon = LinkNameText.find(':');
      if (colon != std::string::npos) {
        // A client ends its current link before connecting directly.
        if (Net.IsClient()) Net.StopSharing();
        THostRecord record = entry.Record;
        record.ClearReservedText();
        record.SetAddressText(LinkNameText.substr(0, std::min<std::size_t>(colon, 256)));
        // "host:5000" gives address "host" and port 5000; a non-numeric port gives 0 through atoi.
        // The address is capped at 256 characters.
        record.SetPort(std::atoi(LinkNameText.c_str() + colon + 1));
        Net.ConnectToHost(record);
      } else if (!Net.IsServing()) {
        const std::string path =
            ShareMarkerPath(NetView() ? NetView()->BoardFilePath() : std::string(),
                            NetView() ? NetView()->DataFolder() : std::string());
        // The share marker file is created only when it is missing, and then serving starts.
        if (!FileExists(path)) Net.CreateShareMarker(path);
        Net.StartServing();
      }
      break;
    }
    case 'S':
      // Starting is disabled so another click while connecting does nothing.
      StartEnabled = false;
      if (Net.IsClient()) Net.StopSharing();
      Net.ConnectToHost(entry.Record);
      break;
    default: break;
  }
}

void TNetLinkPanel::StopBtnClick() {
  CloseRequested = true;
  const TServerEntry* entry = Selected();
  if (!entry) return;
  switch (entry->Key) {
    case 'H':
    case 'L': Net.StopSharing(); break;
    case 'C': {
      const std::shared_ptr<TNetClientData> c = entry->Connection.lock();
      // An expired or inactive connection is left as it is.
      if (!c || !c->Active) break;
      if (entry->Number > 2 * CheckSeconds() * 1000) {
        // Long silent: the pump frees it without a word.
        c->Active = false;
      } else {
        // Otherwise a 'Q' control is queued and the client number is set to -1.
        c->Enqueue(MakeControl('Q'));
        c->ClientNumber = -1;
      }
      break;
    }
    default: break;
  }
}

void ShowConnectDialog(bool countdown) {
  // Without a NetF, no dialog opens.
  if (!NetF) return;
  TNetLinkPanel panel(*NetF);
  panel.Open(countdown);
  panel.ShowModal();
  panel.Close();
  // The send dialog opens only after the connect dialog has closed.
  if (panel.SendPanelWanted) ShowSendDialog();
}
