// What a complete message does on the serving board and on a joined board.

#include <cmath>
#include <cstdio>

#include "core/Messages.h"
#include "journal/RecArrayData.h"
#include "model/Obj.h"
#include "net/Net.h"
#include "script/RunServices.h"

namespace {

// Received lines waiting for one pump pass; more are a flood.
constexpr std::size_t kMaxWaitingLines = 100000;
// A peer's host name from a "?HostName." line is kept to at most this many characters.
constexpr std::size_t kMaxHostName = 64;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

void TNetF::ReportUnknownKind(const std::string& peer, int kind) {
  ReportPeerFault(peer, "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(受信コマンド不明)が発生しました。" + std::to_string(kind));
}

// Only the first fault from a given peer address is printed; every later one from that peer goes
// to the log, so a faulty peer cannot flood the message window.
void TNetF::ReportPeerFault(const std::string& peer, const std::string& text) {
  if (PeersReported.insert(peer).second)
    PrintPartMessage(Board, text);
  else
    LogPartMessage(Board, text);
}

std::string TNetF::HostPeer() { return SockClientPeerAddress(); }

// With a connection the text is queued quietly, so it leaves with that connection's next armed
// write; without one it goes to the host.
void TNetF::QueueTextCommand(const std::string& text, TNetClientData* connection) {
  if (connection)
    connection->EnqueueQuiet(MakeText(text));
  else
    QueueToHost(MakeText(text));
}

namespace {

constexpr const char* kBadJournal = "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(不正なデータ)が発生しました。8";

// A journal line to the waiting list: the datum from its block, or an empty
// one that only carries the page id and the sender; false when the message
// is no journal line.
bool TakeJournalLine(const std::vector<std::uint8_t>& message, std::vector<TReceivedLine>& lines) {
  const std::optional<TJournalView> view = ReadJournal(message);
  if (!view) return false;
  // Over the limit the line is dropped yet true is returned, so a flood is not reported as a bad
  // journal line; a block that fails to load is dropped the same way.
  if (lines.size() >= kMaxWaitingLines) return true;
  std::unique_ptr<TRecArrayData> datum;
  if (view->HasBlock) {
    datum = std::make_unique<TRecArrayData>();
    if (!datum->LoadFromBlock(view->Block)) return true;
  } else if (view->PageId() != 0xFFFFF) {
    datum = std::make_unique<TRecArrayData>();
  }
  if (datum) {
    datum->PageId = view->PageId();
    datum->Sender = view->ClientNumber();
  }
  lines.push_back({view->Text, std::move(datum)});
  return true;
}

}  // namespace

bool TNetF::DispatchServerMessage(TNetClientData& connection, const TNetBuffer& message) {
  const std::vector<std::uint8_t>& m = *message;
  switch (FrameKind(HeaderOf(m))) {
    case static_cast<int>(TNetKind::Control): return HandleSendMessage(connection, m);
    case static_cast<int>(TNetKind::NewConnection): {
      // The configuration stream is written before the whole board is built from the board's
      // streams.
      if (NetView()) NetView()->WriteConfigStream();
      connection.EnqueueQuiet(std::make_shared<const std::vector<std::uint8_t>>(BuildWholeBoard(connection.ClientNumber)));
      // Only now may the connection's queue go, the board first among what
      // was queued after the connection came.
      connection.OutputState = 1;
      return false;
    }
    case static_cast<int>(TNetKind::Text):
      for (const std::string& line : ReadTextLines(m)) {
        // Lines beginning with '?' are commands; any other line names a section the joined board
        // asks for, kept once and capped by AddRequestedSection.
        if (line[0] == '?')
          HandleTextCommand(connection, line);
        else
          connection.AddRequestedSection(line);
      }
      return false;
    case static_cast<int>(TNetKind::Section): ReceiveSection(m, true); return false;
    // A whole board sent by a joined board is ignored.
    case static_cast<int>(TNetKind::WholeBoard): return false;
    case static_cast<int>(TNetKind::Journal):
      if (!TakeJournalLine(m, ReceivedLines)) ReportPeerFault(connection.PeerAddress, kBadJournal);
      return false;
    default: ReportUnknownKind(connection.PeerAddress, FrameKind(HeaderOf(m))); return false;
  }
}

void TNetF::DispatchClientMessage(const TNetBuffer& message) {
  const std::vector<std::uint8_t>& m = *message;
  switch (FrameKind(HeaderOf(m))) {
    case static_cast<int>(TNetKind::Control):
      // A control message of only its four header bytes carries no letter and means leave; 'Q' on
      // a board joined after a hand-over starts serving instead.
      if (m.size() == 4) {
        PendingLeave = true;
      } else if (ControlLetter(m) == 'Q') {
        if (State == TShareState::JoinedAfterHandOver)
          StartServing();
        else
          PendingLeave = true;
      }
      return;
    case static_cast<int>(TNetKind::Refusal):
      // A password refusal counts only while this board is still a client; every other refusal
      // shows the version message.
      if (m.size() == 5 && ControlLetter(m) == 'P') {
        if (!IsClient()) return;
        ShowInfoMessage("パスワードが一致しないため、接続出来ません。");
        PendingLeave = true;
      } else {
        ShowErrorMessage(
            "接続先のアプリケーションのバージョンが異なるため接続出来ません。\r両方を最新版にアップデートしてから接続して下さい。");
      }
      return;
    case static_cast<int>(TNetKind::Section): ReceivedSections.push_back(message); return;
    case static_cast<int>(TNetKind::WholeBoard):
      // The zoom and pointer requests are queued before the board is applied, so they go out even
      // when applying fails.
      QueueTextCommand("?Zoom.", nullptr);
      QueueTextCommand("?Pointer.", nullptr);
      if (!ApplyWholeBoard(m)) ReportPeerFault(HostPeer(), "ﾈｯﾄﾜｰｸ通信ｴﾗｰ(不正なデータ)が発生しました。7");
      return;
    case static_cast<int>(TNetKind::Journal):
      if (!TakeJournalLine(m, ReceivedLines)) ReportPeerFault(HostPeer(), kBadJournal);
      return;
    default: ReportUnknownKind(HostPeer(), FrameKind(HeaderOf(m))); return;
  }
}

void TNetF::HandleTextCommand(TNetClientData& connection, const std::string& line) {
  if (StartsWith(line, "?HostName.")) {
    // Ten is the length of "?HostName.", so the name starts right after the prefix.
    connection.PeerHostName = line.substr(10, kMaxHostName);
  } else if (StartsWith(line, "?Zoom.")) {
    const std::string text = ZoomLine();
    // Leaves with the connection's next armed write.
    connection.EnqueueQuiet(MakeJournal(0x000FFFFF, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
  } else if (StartsWith(line, kBackImageName)) {
    HandleBackImageRequest(connection, line);
  } else if (StartsWith(line, "?STB_V1.")) {
    SetTopBoxMark = true;
  }
}

// The view is given as fractions of the board image: a 1000×500 image with view 100,50,600,300 and
// speed 100 gives "+zoom=0.1,0.1,0.6,0.6,100". A side of zero or less counts as 1, so there is no
// division by zero.
std::string TNetF::ZoomLine() const {
  if (!NetView()) return "+zoom=0,0,1,1,100";
  const std::array<int, 2> size = NetView()->BoardImageSize();
  const std::array<int, 4> r = NetView()->ViewRect();
  const double w = size[0] > 0 ? size[0] : 1, h = size[1] > 0 ? size[1] : 1;
  char text[160];
  std::snprintf(text, sizeof text, "+zoom=%.15g,%.15g,%.15g,%.15g,%d", r[0] / w, r[1] / h, r[2] / w, r[3] / h,
                NetView()->RunSpeed());
  return text;
}

void TNetF::ApplyViewLine(const std::string& text) {
  if (!NetView()) return;
  std::array<double, 5> v{};
  int count = 0;
  const char* at = text.c_str() + 6;  // after "+zoom="
  // Up to five comma-separated numbers are read; a value not followed by a comma is counted and
  // ends the parse.
  for (; count < 5; ++count) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    // A missing number or an infinite or NaN value stops parsing without counting it.
    if (end == at || !std::isfinite(value)) break;
    v[static_cast<std::size_t>(count)] = value;
    if (*end != ',') {
      ++count;
      break;
    }
    at = end + 1;
  }
  if (count < 4) return;
  // The run speed is taken even while remote updates are paused, but only between 1 and 99999.
  if (count == 5 && v[4] >= 1 && v[4] <= 99999) NetView()->SetRunSpeed(static_cast<int>(v[4]));
  if (RemoteUpdatesPaused) return;
  // Fractions outside the board are no view of it.
  for (int i = 0; i < 4; ++i)
    if (v[static_cast<std::size_t>(i)] < -16 || v[static_cast<std::size_t>(i)] > 16) return;
  const std::array<int, 2> size = NetView()->BoardImageSize();
  // Fractions go back to pixels rounded half up: 0.1 of a 1000-pixel width gives 100.
  const std::array<int, 4> rect{static_cast<int>(std::floor(size[0] * v[0] + 0.5)),
                                static_cast<int>(std::floor(size[1] * v[1] + 0.5)),
                                static_cast<int>(std::floor(size[0] * v[2] + 0.5)),
                                static_cast<int>(std::floor(size[1] * v[3] + 0.5))};
  // The view is set only when it differs from the current one.
  if (rect != NetView()->ViewRect()) NetView()->SetViewRect(rect);
}
