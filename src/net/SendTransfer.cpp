/*
 * Runs one send transfer as a state machine: each Step does one non-blocking piece of work and
 * returns false once the transfer is over, and TNetF::StepTransfers then drops it. Five families
 * of states share the socket, the outgoing bytes Out with their progress OutSent, the frame reader
 * In, the target list with NextTarget, and the time stamp Stamp. They cover connect requests, the
 * shown page to or from one board, a page or board to several boards, and pages from several
 * boards. Every wait is bounded by comparing Stamp with a limit, and WaitsFor reports which socket
 * readiness the current state waits on.
 */
#include "net/SendTransfer.h"

#include <algorithm>

#include "net/Net.h"
#include "net/SendMessages.h"
#include "net/Sock.h"
#include "platform/ClockSource.h"
#include "platform/LittleEndian.h"

namespace {

// Time limits in milliseconds, measured from Stamp: connect and reply waits 3 s, each
// connect-request step 1 s, and the pause after the end frame 100 ms before the socket closes.
constexpr int kConnectLimitMs = 3000;
constexpr int kReplyLimitMs = 3000;
constexpr int kRequestLimitMs = 1000;
constexpr int kLingerMs = 100;
// A port code below this is no code: the request pauses.
constexpr int kLowestPortCode = -4;

// True only once strictly more than the limit has passed since stamp.
bool Over(int stamp, int limit) { return ElapsedMs(stamp, ReadClockSource()) > limit; }

// The port the requested board is to come back to: the one this board
// serves on once it does, else the one the request went to.
int SharePortForRequest(const TNetF& net, int connected) {
  return net.IsServing() && net.SharePort > 0 ? net.SharePort : connected;
}

}  // namespace

// Negative codes -1 to -4 name fixed ports, a positive port passes through, and 0 or a code below
// -4 give 0: -3 gives 55188, 8000 gives 8000.
int RequestPort(int port) {
  switch (port) {
    case -1:
    case -2: return 55089;
    case -3: return 55188;
    case -4: return 55289;
    default: return port > 0 ? port : 0;
  }
}

TSendMessageData::TSendMessageData(std::string host, int port, TSendState first)
    : Host(std::move(host)), Port(port), State(first) {}

TSendMessageData::~TSendMessageData() { CloseSocket(); }

void TSendMessageData::CloseSocket() {
  SockCloseIfOpen(Socket);
  Socket = -1;
}

// Closes any earlier socket and restarts Stamp, so each connect limit counts from this attempt;
// ConnectedPort keeps the port for the connect request.
void TSendMessageData::Connect(int port) {
  CloseSocket();
  ConnectedPort = port;
  // A socket that cannot be made leaves -1: the wait then times out.
  Socket = SockConnect(Host, port);
  Stamp = ReadClockSource();
}

// Returns 1 once all of Out is sent (at once for an empty Out), 0 after a partial send that the
// next call resumes from OutSent, and -1 on a socket error; each call sends at most kSockChunk
// bytes.
int TSendMessageData::SendChunk() {
  if (OutSent >= Out.size()) return 1;
  const int n = SockSend(Socket, Out.data() + OutSent, static_cast<int>(std::min<std::size_t>(Out.size() - OutSent, kSockChunk)));
  if (n < 0) return -1;
  OutSent += static_cast<std::size_t>(n);
  return OutSent >= Out.size() ? 1 : 0;
}

// A control frame that is only its 4-byte header; the send result is not checked.
void TSendMessageData::SendEndFrame() {
  std::uint8_t end[4];
  PutLe32(end, FrameHeader(TNetKind::Control, kFrameHeaderSize));
  SockSend(Socket, end, 4);
}

// Takes entry NextTarget and advances it, splitting "host:port" at the first colon; with no colon,
// or text atoi cannot read, the port is 0. Callers check that an entry remains.
void TSendMessageData::TakeNextTarget() {
  const std::string& entry = Targets[NextTarget++];
  const std::size_t colon = entry.find(':');
  Host = entry.substr(0, colon);
  Port = colon == std::string::npos ? 0 : std::atoi(entry.c_str() + colon + 1);
}

std::string TSendMessageData::Position() const {
  return std::to_string(NextTarget) + " / " + std::to_string(Targets.size());
}

std::string TSendMessageData::Address() const { return Host + ":" + std::to_string(Port); }

int TSendMessageData::ChunkPercent() const {
  const int n = std::max<int>(1, static_cast<int>(Targets.size()));
  const int i = static_cast<int>(NextTarget);
  // Each target owns 100 / n percent, filled by the sent share of Out, after the whole shares of
  // earlier targets. With 4 targets and the second half sent, this gives 12.5 + 25, truncated to
  // 37. With 3 targets and the last fully sent, it gives 33 + 66 = 99, and FinishSequence shows
  // 100.
  const double share = OutSize > 0 ? static_cast<double>(100 / n) * static_cast<double>(OutSent) / static_cast<double>(OutSize) : 0;
  return static_cast<int>(share + static_cast<double>((i - 1) * 100 / n));
}

// Feeds In from the socket until it waits: 0 means no page frame yet, -1 a read error or refused
// length, 1 a page frame now in Reply. Stamp is refreshed on each header and frame, so the reply
// limit counts from the last progress.
int TSendMessageData::ReadPageFrame() {
  const TFrameReader::TSource source = [this](std::uint8_t* buffer, int size) { return SockRecv(Socket, buffer, size); };
  for (;;) {
    const TReadStep step = In.Step(source);
    switch (step) {
      case TReadStep::Waiting: return 0;
      // A length that cannot hold its own header or passes the limit ends
      // the transfer as a read error does.
      case TReadStep::Failed:
      case TReadStep::Refused: return -1;
      case TReadStep::Header: Stamp = ReadClockSource(); break;
      case TReadStep::Message: {
        Stamp = ReadClockSource();
        TNetBuffer frame = In.TakeMessage();
        // Only a page frame moves the transfer on; anything else is dropped.
        if (FrameKind(HeaderOf(*frame)) == static_cast<int>(TNetKind::Control) && frame->size() >= 5 &&
            (*frame)[4] == 'P') {
          Reply = std::move(frame);
          return 1;
        }
        break;
      }
    }
  }
}

void TSendMessageData::ApplyPage(TNetF& net) {
  // A frame shorter than 8 bytes is dropped; otherwise the bytes from byte 8 on are appended as
  // pages, then the end frame follows and Stamp restarts for the linger.
  if (Reply && Reply->size() >= kSendHeaderSize)
    net.AppendReceivedPages(std::span<const std::uint8_t>(*Reply).subspan(kSendHeaderSize));
  Reply.reset();
  SendEndFrame();
  Stamp = ReadClockSource();
}

// Closes the socket, logs position, reason and address, counts one error and moves to next, so one
// board's failure does not end a list.
void TSendMessageData::TargetFailed(TNetF& net, const char* what, TSendState next) {
  CloseSocket();
  net.AddProgressLine(*this, Position() + what + Address());
  ++ErrorCount;
  State = next;
}

// Returns false, so Step reports the transfer over and StepTransfers removes it. With 5 targets
// and 2 errors the summary counts 3 good and 2 failed; close is enabled and quit disabled.
bool TSendMessageData::FinishSequence(TNetF& net, TSendState done, const char* word) {
  State = done;
  const int n = static_cast<int>(Targets.size());
  const std::string text = std::string(word) + " 正常 " + std::to_string(n - ErrorCount) + "台 エラー " +
                           std::to_string(ErrorCount) + "台";
  net.ShowSendProgress(*this, text, 100);
  net.AddProgressLine(*this, text);
  net.SendProgress.CloseEnabled = true;
  net.SendProgress.QuitEnabled = false;
  ++net.SendProgress.Revision;
  return false;
}

// False means the transfer is over, as when a stepper reaches Finished, Failed or its summary;
// each family of states has its own stepper.
bool TSendMessageData::Step(TNetF& net) {
  switch (State) {
    case TSendState::Finished:
    case TSendState::Failed: return false;
    case TSendState::RequestTake:
    case TSendState::RequestWait:
    case TSendState::RequestSend:
    case TSendState::RequestPause: return StepRequest(net);
    case TSendState::PageBuild:
    case TSendState::PageWait:
    case TSendState::PageSend:
    case TSendState::PageLinger: return StepPage(net);
    case TSendState::FetchBuild:
    case TSendState::FetchWait:
    case TSendState::FetchSend:
    case TSendState::FetchRead:
    case TSendState::FetchApply:
    case TSendState::FetchLinger: return StepFetch(net);
    case TSendState::ManyNext:
    case TSendState::ManyWait:
    case TSendState::ManySend:
    case TSendState::ManyLinger: return StepMany(net);
    case TSendState::FetchManyNext:
    case TSendState::FetchManyWait:
    case TSendState::FetchManySend:
    case TSendState::FetchManyRead:
    case TSendState::FetchManyApply:
    case TSendState::FetchManyLinger: return StepFetchMany(net);
    case TSendState::ManyDone:
    case TSendState::FetchManyDone: return true;
  }
  return true;
}

// ---- The connect request ----

bool TSendMessageData::StepRequest(TNetF& net) {
  // With no target list, Host and Port are fixed, and a negative Port is a code that moves down on
  // each failed attempt. Codes -1 and -2 both reach 55089, -3 reaches 55188 and -4 reaches 55289,
  // while -5 pauses a second before starting again at -1. A listed request takes each target in
  // turn and ends with a summary.
  const bool listed = !Targets.empty();
  switch (State) {
    case TSendState::RequestTake: {
      if (listed && NextTarget >= Targets.size()) return FinishSequence(net, TSendState::ManyDone, "送信終了");
      // Serving starts before the first request, so SharePortForRequest can give this board's
      // share port.
      if (!net.IsServing() && (!listed || NextTarget == 0)) net.StartServing();
      if (listed) TakeNextTarget();
      const int port = RequestPort(Port);
      if (port == 0 || Port < kLowestPortCode) {
        CloseSocket();
        Stamp = ReadClockSource();
        State = TSendState::RequestPause;
        return true;
      }
      Connect(port);
      State = TSendState::RequestWait;
      return true;
    }
    case TSendState::RequestWait:
      if (SockIsWritable(Socket) == 1) {
        // The request carries the client number of the first free slot and the port to come back
        // to.
        Out = BuildConnectRequest(net.NextClientNumber(), SharePortForRequest(net, ConnectedPort));
        OutSent = 0;
        Stamp = ReadClockSource();
        State = TSendState::RequestSend;
        return true;
      }
      if (!Over(Stamp, kRequestLimitMs)) return true;
      if (listed) {
        // A board of the list that does not answer is one error; the list
        // goes on, and its end gives the summary.
        TargetFailed(net, " 台目送信 接続タイムアウトエラー ", TSendState::RequestTake);
        return true;
      }
      CloseSocket();
      // A positive port retries the same port with a fresh Stamp; a code moves on to the next
      // port.
      if (Port > 0)
        Stamp = ReadClockSource();
      else
        --Port;
      State = TSendState::RequestTake;
      return true;
    case TSendState::RequestSend: {
      // The 16 bytes go out whole within the limit, or the target failed.
      const int sent = SendChunk();
      if (sent == 0 && !Over(Stamp, kRequestLimitMs)) return true;
      if (sent != 1) {
        if (listed) {
          TargetFailed(net, " 台目送信 送信エラー ", TSendState::RequestTake);
          return true;
        }
        CloseSocket();
        // Unlisted, a send error ends a positive port as Failed but moves a code on to the next
        // port.
        if (Port > 0) {
          State = TSendState::Failed;
        } else {
          --Port;
          State = TSendState::RequestTake;
        }
        return true;
      }
      const int port = RequestPort(Port);
      // The client number is read back from the request, so the adopted record uses the number the
      // peer was sent; the record holds the socket from here, and -1 keeps CloseSocket from
      // closing it.
      net.AdoptRequestConnection(Socket, Host, port, GetLe32(Out.data() + 8));
      Socket = -1;
      Out.clear();
      if (!listed) {
        State = TSendState::Finished;
        return true;
      }
      net.ShowSendProgress(*this, Position() + " 台目送信終了", -1);
      net.AddProgressLine(*this, Position() + " 台目送信終了");
      State = TSendState::RequestTake;
      return true;
    }
    case TSendState::RequestPause:
      if (Over(Stamp, kRequestLimitMs)) {
        // After the pause any negative code restarts at -1, so the walk through the ports repeats.
        if (Port < 0) Port = -1;
        State = TSendState::RequestTake;
      }
      return true;
    default: return true;
  }
}

// 2 for write readiness, 1 for read readiness, 0 when only a timer matters or no socket is open,
// and -1 for states that need no wait.
int TSendMessageData::WaitsFor() const {
  switch (State) {
    // A connect that failed stays writable: it waits for its time limit.
    case TSendState::RequestWait:
    case TSendState::PageWait:
    case TSendState::FetchWait:
    case TSendState::ManyWait:
    case TSendState::FetchManyWait: return SockConnectPending(Socket) ? 2 : 0;
    case TSendState::RequestSend:
    case TSendState::PageSend:
    case TSendState::FetchSend:
    case TSendState::ManySend:
    case TSendState::FetchManySend: return Socket >= 0 ? 2 : 0;
    case TSendState::FetchRead:
    case TSendState::FetchManyRead: return Socket >= 0 ? 1 : 0;
    case TSendState::RequestPause:
    case TSendState::PageLinger:
    case TSendState::FetchLinger:
    case TSendState::ManyLinger:
    case TSendState::FetchManyLinger: return 0;
    default: return -1;
  }
}

// ---- The shown page to one board ----

bool TSendMessageData::StepPage(TNetF& net) {
  // Builds a 'P' frame of the shown page and connects; once the socket is writable it sends the
  // frame, whose sending has no time limit, then the end frame, and closes after 100 ms. Every
  // failure ends as Failed with no progress line.
  switch (State) {
    case TSendState::PageBuild:
      Out = BuildSendMessage('P', 0, net.BuildPageImage());
      OutSent = 0;
      OutSize = Out.size();
      Connect(Port);
      State = Out.empty() ? TSendState::Failed : TSendState::PageWait;
      return !Out.empty();
    case TSendState::PageWait:
      if (Over(Stamp, kConnectLimitMs)) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (SockIsWritable(Socket) == 1) State = TSendState::PageSend;
      return true;
    case TSendState::PageSend: {
      const int sent = SendChunk();
      if (sent < 0) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (sent == 1) {
        Out.clear();
        SendEndFrame();
        Stamp = ReadClockSource();
        State = TSendState::PageLinger;
      }
      return true;
    }
    case TSendState::PageLinger:
      if (!Over(Stamp, kLingerMs)) return true;
      CloseSocket();
      State = TSendState::Finished;
      return false;
    default: return true;
  }
}

// ---- The shown page of one board ----

bool TSendMessageData::StepFetch(TNetF& net) {
  // Sends an 'R' request, waits for a 'P' frame, appends its pages, sends the end frame and closes
  // after 100 ms; any failure ends the transfer as Failed.
  switch (State) {
    case TSendState::FetchBuild:
      Out = BuildPageRequest();
      OutSent = 0;
      OutSize = Out.size();
      Connect(Port);
      State = TSendState::FetchWait;
      return true;
    case TSendState::FetchWait:
      if (Over(Stamp, kConnectLimitMs)) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (SockIsWritable(Socket) == 1) State = TSendState::FetchSend;
      return true;
    case TSendState::FetchSend: {
      const int sent = SendChunk();
      if (sent < 0) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (sent == 1) {
        Out.clear();
        Stamp = ReadClockSource();
        State = TSendState::FetchRead;
      }
      return true;
    }
    case TSendState::FetchRead: {
      // The reply limit is checked before reading, so 3 s without a header or frame fails even if
      // data is waiting.
      const int read = Over(Stamp, kReplyLimitMs) ? -1 : ReadPageFrame();
      if (read < 0) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (read == 1) State = TSendState::FetchApply;
      return true;
    }
    case TSendState::FetchApply:
      ApplyPage(net);
      State = TSendState::FetchLinger;
      return true;
    case TSendState::FetchLinger:
      if (!Over(Stamp, kLingerMs)) return true;
      CloseSocket();
      State = TSendState::Finished;
      return false;
    default: return true;
  }
}

// ---- To several boards ----

bool TSendMessageData::StepMany(TNetF& net) {
  // For each target in turn: build the image, connect, send it, send the end frame, linger, then
  // move on; a target's failure is counted and the list continues.
  switch (State) {
    case TSendState::ManyNext:
      if (NextTarget >= Targets.size()) {
        FinishSequence(net, TSendState::ManyDone, "送信終了");
        // Close after sending is set only when every target succeeded.
        if (ErrorCount == 0) net.SendProgress.CloseAfterSend = true;
        return false;
      }
      Stamp = ReadClockSource();
      // The image is built anew for each target, before TakeNextTarget, so a failure here is
      // logged under the new position; ReplaceAll picks 'O' over 'P' and OnePage the shown page
      // over the whole board.
      Out = BuildSendMessage('S', ReplaceAll ? 'O' : 'P', OnePage ? net.BuildPageImage() : net.BuildBoardImage());
      OutSent = 0;
      OutSize = Out.size();
      TakeNextTarget();
      if (Out.empty()) {
        // Nothing that a frame can carry: this target cannot be served.
        TargetFailed(net, " 台目送信 送信エラー ", TSendState::ManyNext);
        return true;
      }
      Connect(Port);
      State = TSendState::ManyWait;
      return true;
    case TSendState::ManyWait:
      net.ShowSendProgress(*this, Position() + " 台目送信 接続待ち", -1);
      if (Over(Stamp, kConnectLimitMs)) {
        TargetFailed(net, " 台目送信 接続タイムアウトエラー ", TSendState::ManyNext);
        return true;
      }
      if (SockIsWritable(Socket) == 1) State = TSendState::ManySend;
      return true;
    case TSendState::ManySend: {
      net.ShowSendProgress(*this, Position() + " 台目送信 送信中", ChunkPercent());
      const int sent = SendChunk();
      if (sent < 0) {
        TargetFailed(net, " 台目送信 送信エラー ", TSendState::ManyNext);
        return true;
      }
      if (sent == 1) {
        Out.clear();
        SendEndFrame();
        Stamp = ReadClockSource();
        State = TSendState::ManyLinger;
      }
      return true;
    }
    case TSendState::ManyLinger:
      if (!Over(Stamp, kLingerMs)) return true;
      net.ShowSendProgress(*this, Position() + " 台目送信終了", -1);
      net.AddProgressLine(*this, Position() + " 台目送信終了");
      CloseSocket();
      State = TSendState::ManyNext;
      return true;
    default: return true;
  }
}

// ---- From several boards ----

bool TSendMessageData::StepFetchMany(TNetF& net) {
  // Like the many-board send, but it asks each target for its shown page; connect and send
  // failures count against that target and the list goes on.
  switch (State) {
    case TSendState::FetchManyNext:
      if (NextTarget >= Targets.size()) return FinishSequence(net, TSendState::FetchManyDone, "受信終了");
      Out = BuildPageRequest();
      OutSent = 0;
      OutSize = Out.size();
      TakeNextTarget();
      Connect(Port);
      State = TSendState::FetchManyWait;
      return true;
    case TSendState::FetchManyWait:
      net.ShowSendProgress(*this, Position() + " 台目受信 接続待ち", -1);
      if (Over(Stamp, kConnectLimitMs)) {
        TargetFailed(net, " 台目受信 接続タイムアウトエラー ", TSendState::FetchManyNext);
        return true;
      }
      if (SockIsWritable(Socket) == 1) State = TSendState::FetchManySend;
      return true;
    case TSendState::FetchManySend: {
      net.ShowSendProgress(*this, Position() + " 台目受信 受信中", ChunkPercent());
      const int sent = SendChunk();
      if (sent < 0) {
        TargetFailed(net, " 台目受信 受信エラー ", TSendState::FetchManyNext);
        return true;
      }
      if (sent == 1) {
        Out.clear();
        Stamp = ReadClockSource();
        State = TSendState::FetchManyRead;
      }
      return true;
    }
    case TSendState::FetchManyRead: {
      // A reply that stops, or breaks, ends the whole fetch.
      const int read = Over(Stamp, kReplyLimitMs) ? -1 : ReadPageFrame();
      if (read < 0) {
        CloseSocket();
        State = TSendState::Failed;
        return false;
      }
      if (read == 1) State = TSendState::FetchManyApply;
      return true;
    }
    case TSendState::FetchManyApply:
      // Pages from each board are appended as they arrive, before the next board is asked.
      ApplyPage(net);
      State = TSendState::FetchManyLinger;
      return true;
    case TSendState::FetchManyLinger:
      if (!Over(Stamp, kLingerMs)) return true;
      net.ShowSendProgress(*this, Position() + " 台目送信終了", -1);
      net.AddProgressLine(*this, Position() + " 台目送信終了");
      CloseSocket();
      State = TSendState::FetchManyNext;
      return true;
    default: return true;
  }
}
