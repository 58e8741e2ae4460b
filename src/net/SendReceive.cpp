// Send transfers as the sharing form runs them, and what a serving board does
// with the pages, page requests and boards that transfers bring.

#include <algorithm>

#include "core/Messages.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "net/SendBoardHost.h"
#include "net/SendMessages.h"
#include "platform/ClockSource.h"
#include "script/RunServices.h"
#include "storage/MemoryStream.h"

namespace {

// One process-wide host, null until SetSendBoardHost; every use checks it, so without a host
// received boards are opened and then dropped.
TSendBoardHost* RegisteredSendHost = nullptr;

// The image quality of sent pictures: as they are.
constexpr int kSendQuality = 100;

std::unique_ptr<TObj> OpenImage(std::span<const std::uint8_t> image) {
  if (image.empty()) return nullptr;
  TMemoryStream stream(std::vector<std::uint8_t>(image.begin(), image.end()));
  std::unique_ptr<TObj> tree = TObj::OpenFromStream(stream);
  // A tree is refused when it does not parse, has Kind 0 or has no GetPFile result, so callers
  // need only test for null.
  if (!tree || tree->Kind == 0 || !tree->GetPFile()) return nullptr;
  return tree;
}

std::vector<std::uint8_t> SaveImage(TObj& root) {
  TMemoryStream stream;
  if (root.SaveToMemory(stream, kSendQuality) != 0) return {};
  return std::vector<std::uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
}

}  // namespace

void SetSendBoardHost(TSendBoardHost* host) { RegisteredSendHost = host; }
TSendBoardHost* SendBoardHost() { return RegisteredSendHost; }

void TNetF::StartMail(const TMailFields& fields, TMailHandOff& way) {
  // TNetF keeps the worker in MailThreads until StepTransfers sees it ended; way must outlive the
  // thread.
  auto mail = std::make_unique<TSendMailTh>(way);
  mail->Fields = fields;
  mail->Start();
  MailThreads.push_back(std::move(mail));
}

void TNetF::StepTransfers() {
  // Walks backwards so erasing entry i leaves the lower, unvisited entries in place; the failure
  // text is taken before the erase destroys the worker.
  for (std::size_t i = MailThreads.size(); i-- > 0;) {
    if (!MailThreads[i]->Ended()) continue;
    const std::string failure = MailThreads[i]->FailureText();
    MailThreads.erase(MailThreads.begin() + static_cast<std::ptrdiff_t>(i));
    if (!failure.empty()) ShowInfoMessage(failure);
  }
  if (Transfers.empty()) return;
  for (std::size_t i = Transfers.size(); i-- > 0;) {
    if (i >= Transfers.size()) continue;
    if (!Transfers[i]->Step(*this)) Transfers.erase(Transfers.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Reached only on the call where the last transfer left, since an empty list returns above, so
  // the title, reply button and close target are reset once.
  if (Transfers.empty()) {
    SetProgressTitle("", false);
    // The reply send has ended: the part shows its own text again.
    if (TObj* button = ReplyButton.Get()) button->SetText(ReplyButtonText);
    ReplyButton = TObjRef();
    SendProgress.CloseAfterSendTarget.clear();
  }
}

std::string TNetF::OwnSendText() const {
  // Reply buttons carry this text; when serving, the host and share port follow a comma, as in
  // "Send,host:4000".
  return IsServing() ? "Send," + HostRecord.AddressText() + ":" + std::to_string(SharePort) : "Send";
}

void TNetF::AddReplyButton() {
  if (SendBoardHost()) SendBoardHost()->AddReplyButton(OwnSendText());
}

int TNetF::SendFromButton(TObj* button, const std::string& text) {
  const std::string own = OwnSendText();
  if (IsServing() && text == own) {
    ShowInfoMessage("送信先が自分自身です。\r送信をキャンセルします。");
    return 0;
  }
  // Only a many-board send blocks a new one, relying on ManyNext through ManyLinger being
  // contiguous in TSendState; requests and fetches do not block.
  const bool sending = std::any_of(Transfers.begin(), Transfers.end(), [](const auto& t) {
    return t->State >= TSendState::ManyNext && t->State <= TSendState::ManyLinger;
  });
  if (sending) {
    ShowInfoMessage("現在、送信中です。\r送信が終了してから再度送信して下さい。");
    return 0;
  }
  const std::size_t comma = text.find(',');
  // The target is what follows the first comma: "Send,host:4000" gives "host:4000", a plain "Send"
  // has no comma and opens the send panel, and "Send," gives an empty target and returns 0.
  const std::string target = comma == std::string::npos ? text : text.substr(comma + 1);
  if (target.empty()) return 0;
  if (target == "Send") {
    // No address: the user chooses the boards.
    if (SendBoardHost()) SendBoardHost()->OpenSendPanel();
    return 1;
  }
  // One target in the many-board states, so progress and summary apply; the empty host and port -1
  // are replaced when TakeNextTarget parses the target.
  auto transfer = std::make_unique<TSendMessageData>("", -1, TSendState::ManyNext);
  transfer->Targets = {target};
  transfer->OnePage = true;
  transfer->StartTime = ReadClockSource();
  SendProgress = TSendProgress{};
  SendProgress.CloseAfterSendTarget = target;
  // Only the first button is relabelled while a reply send runs; StepTransfers restores its text
  // when the last transfer ends.
  if (button && !ReplyButton.Get()) {
    ReplyButton = TObjRef(button);
    ReplyButtonText = button->Text;
    button->SetText(own);
  }
  Transfers.push_back(std::move(transfer));
  ShowSendProgress(*Transfers.back(), "送信開始", 0);
  if (SendBoardHost()) SendBoardHost()->ShowReplyProgress();
  return 1;
}

void TNetF::ShowSendProgress(const TSendMessageData& transfer, const std::string& text, int percent) {
  TSendProgress& p = SendProgress;
  if (!p.Shown) {
    p.Shown = true;
    p.Memo.clear();
  }
  const bool done = transfer.State == TSendState::ManyDone || transfer.State == TSendState::FetchManyDone;
  const int seconds = ElapsedMs(transfer.StartTime, ReadClockSource()) / 1000;
  p.Caption = std::string(done ? "送信終了 経過時間 " : "送信 経過時間 ") + std::to_string(seconds) + "秒";
  if (!text.empty()) p.Label = text;
  // A percent of -1 keeps the previous bar and values over 100 are clamped; Revision rises on
  // every call so a viewer can tell the content changed.
  if (percent >= 0) p.Percent = std::min(percent, 100);
  ++p.Revision;
}

void TNetF::AddProgressLine(const TSendMessageData& transfer, const std::string& text) {
  const int seconds = ElapsedMs(transfer.StartTime, ReadClockSource()) / 1000;
  SendProgress.Memo.push_back(text + " 経過時間 " + std::to_string(seconds) + "秒");
  ++SendProgress.Revision;
}

std::vector<std::uint8_t> TNetF::BuildPageImage() {
  if (!Board || Board->PageCount() == 0) return {};
  // The current page's drawing stream is written before extracting, so the copy includes it.
  if (NetView()) NetView()->WriteDrawingStream(Board->CurPage);
  std::unique_ptr<TObj> copy = Board->ExtractPage(Board->CurPage);
  AddPageBackgroundPart(copy.get());
  return copy ? SaveImage(*copy) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> TNetF::BuildBoardImage() {
  if (!Board) return {};
  if (NetView()) {
    NetView()->WriteDrawingStream(Board->CurPage);
    NetView()->WriteConfigStream();
  }
  return SaveImage(*Board);
}

bool TNetF::AppendReceivedPages(std::span<const std::uint8_t> image) {
  std::unique_ptr<TObj> tree = OpenImage(image);
  if (!tree) return false;
  // True whenever the image opens, even when no host takes the pages.
  if (SendBoardHost()) SendBoardHost()->AppendBoardPages(*tree);
  return true;
}

// The body is empty for a message of 8 bytes or fewer. 'P' and 'S' return true even when their
// data is bad; 'R', 'C' and unknown letters return false.
bool TNetF::HandleSendMessage(TNetClientData& connection, const std::vector<std::uint8_t>& m) {
  if (m.size() < 5) return false;
  const std::span<const std::uint8_t> body =
      m.size() > kSendHeaderSize ? std::span<const std::uint8_t>(m).subspan(kSendHeaderSize) : std::span<const std::uint8_t>();
  switch (m[4]) {
    case 'P':
      if (!AppendReceivedPages(body)) ReportPeerFault(connection.PeerAddress, "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(不正なデータ)が発生しました。1");
      return true;
    case 'R': {
      // The reply is a 'P' frame of the shown page on the same connection; with no page nothing is
      // queued, yet OutputState is still set.
      const std::vector<std::uint8_t> answer = BuildSendMessage('P', 0, BuildPageImage());
      if (!answer.empty()) connection.EnqueueQuiet(std::make_shared<const std::vector<std::uint8_t>>(answer));
      connection.OutputState = 1;
      return false;
    }
    case 'S': {
      // An 'S' without a sub letter of 'P' (append) or 'O' (replace) is reported like an image
      // that does not open.
      std::unique_ptr<TObj> tree = m.size() > 5 && (m[5] == 'P' || m[5] == 'O') ? OpenImage(body) : nullptr;
      if (!tree) {
        ReportPeerFault(connection.PeerAddress, "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(不正なデータ)が発生しました。1");
      } else if (m[5] == 'P') {
        if (SendBoardHost()) SendBoardHost()->AppendBoardPages(*tree);
      } else if (SendBoardHost()) {
        SendBoardHost()->ReplaceBoard(std::move(tree));
      }
      return true;
    }
    case 'C': {
      TConnectRequest request;
      if (ReadConnectRequest(m, request)) HandOverHost(connection, request.ClientNumber, request.Port);
      return false;
    }
    default: return false;
  }
}

int TNetF::NextClientNumber() const {
  // The 1-based number of the first free slot, or the slot count plus one when none is free: slots
  // [a, null, b] give 2.
  const auto empty = std::find(Links.Slots.begin(), Links.Slots.end(), nullptr);
  return static_cast<int>(empty - Links.Slots.begin()) + 1;
}

void TNetF::AdoptRequestConnection(int socket, const std::string& host, int port, int clientNumber) {
  const int now = ReadClockSource();
  auto record = std::make_shared<TNetClientData>(socket, host, port, now);
  record->ReconnectCapable = true;
  PeersPresent = true;
  // Older records of the same board that are gone or long silent go.
  const int silence = 2000 * std::max(1, NetView() ? NetView()->Settings().CheckSeconds : 10);
  for (auto& slot : Links.Slots)
    if (slot && slot->PeerAddress == host && (!slot->Active || ElapsedMs(slot->LastReceive, now) >= silence))
      slot.reset();
  // A client number of 0 or less asks for slot 1. When the asked slot is taken or past the end,
  // the record is appended and numbered by the new count, so 3 full slots give 4.
  const std::size_t index = static_cast<std::size_t>(std::max(clientNumber, 1) - 1);
  if (index < Links.Slots.size() && !Links.Slots[index]) {
    record->ClientNumber = clientNumber;
    Links.Slots[index] = record;
  } else {
    Links.Slots.push_back(record);
    record->ClientNumber = static_cast<int>(Links.Slots.size());
  }
}

void TNetF::ReceiveUdpSegment(std::span<const std::uint8_t> datagram, const TSockSender& sender) {
  const TUdpSegmentCache::TAnswer answer = UdpSegments.Receive(datagram, ReadClockSource(), SharePort, sender.Address);
  // Each request the cache answers with goes to the sender's address at the reply port, before a
  // complete set is assembled.
  for (const std::vector<std::uint8_t>& request : answer.Requests)
    SockUdpSendTo(ServingDatagramSocket, sender.Address, answer.ReplyPort, request.data(),
                  static_cast<int>(request.size()));
  if (answer.Complete) AssembleUdpSegments();
}

void TNetF::AssembleUdpSegments() {
  const std::optional<TUdpPayload> set = UdpSegments.Assemble();
  // A set for another host or port is dropped; kind 'P' appends, 'O' replaces, and any other kind
  // is ignored.
  if (!set || !set->Addresses(OwnHost.Numeric, SharePort)) return;
  if (set->Kind == 'P') {
    AppendReceivedPages(set->Board);
  } else if (set->Kind == 'O') {
    std::unique_ptr<TObj> tree = OpenImage(set->Board);
    if (tree && SendBoardHost()) SendBoardHost()->ReplaceBoard(std::move(tree));
  }
}
