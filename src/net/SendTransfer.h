#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/NetFrame.h"

class TNetF;

// The states of a send transfer with their stored numbers.
enum class TSendState : std::uint8_t {
  Finished = 3,
  Failed = 4,
  // The connect request: take a target, wait for the connection, send the
  // request, pause.
  RequestTake = 17,
  RequestWait = 18,
  RequestSend = 19,
  RequestPause = 20,
  // The shown page to one board.
  PageBuild = 21,
  PageWait = 22,
  PageSend = 23,
  PageLinger = 24,
  // The shown page of one board.
  FetchBuild = 25,
  FetchWait = 26,
  FetchSend = 27,
  FetchRead = 28,
  FetchApply = 29,
  FetchLinger = 30,
  // To several boards.
  ManyNext = 31,
  ManyWait = 32,
  ManySend = 33,
  ManyLinger = 34,
  ManyDone = 35,
  // From several boards.
  FetchManyNext = 36,
  FetchManyWait = 37,
  FetchManySend = 38,
  FetchManyRead = 39,
  FetchManyApply = 40,
  FetchManyLinger = 41,
  FetchManyDone = 42,
};

// What the progress panel of the sending form shows; the panel's view
// reads it and draws it again when Revision moves.
struct TSendProgress {
  bool Shown = false;
  std::string Caption;
  std::string Label;
  int Percent = 0;
  std::vector<std::string> Memo;
  bool CloseEnabled = false;
  bool QuitEnabled = true;
  // A send to several ended without an error.
  bool CloseAfterSend = false;
  // "address:port" while a reply button's send is under way.
  std::string CloseAfterSendTarget;
  int Revision = 0;
};

// One send transfer: a connection of its own to another board's share port
// and the small machine that moves one page, one board or one connect
// request over it. Every socket call is non-blocking; a step never waits.
class TSendMessageData {
 public:
  // A reply larger than this is refused: a page is a few megabytes, and a
  // peer must not make the board hold what it likes.
  static constexpr std::uint32_t kMaxReply = 256u << 20;

  TSendMessageData(std::string host, int port, TSendState first);
  ~TSendMessageData();
  TSendMessageData(const TSendMessageData&) = delete;
  TSendMessageData& operator=(const TSendMessageData&) = delete;

  // The work of the current state; false once the transfer has ended and is
  // to be deleted.
  bool Step(TNetF& net);
  // What the current state waits for: its socket readable (1) or writable
  // (2), time alone (0), or nothing (-1: the next step goes on at once).
  int WaitsFor() const;

  std::string Host;
  // 1 and above a port; -1 to -4 the default share ports by code; 0 none.
  int Port = 0;
  int Socket = -1;
  int Stamp = 0;
  std::vector<std::uint8_t> Out;
  std::size_t OutSent = 0;
  std::size_t OutSize = 0;
  TFrameReader In{kMaxReply};
  std::size_t NextTarget = 0;
  int ErrorCount = 0;
  TSendState State;
  std::vector<std::string> Targets;
  bool OnePage = false;
  bool ReplaceAll = false;
  int StartTime = 0;
  // The port the last connect went to, for whoever watches the request.
  int ConnectedPort = 0;

 private:
  void Connect(int port);
  void CloseSocket();
  // -1 a send error, otherwise whether everything is out.
  int SendChunk();
  void SendEndFrame();
  void TakeNextTarget();
  // A page frame has arrived: 1; still waiting: 0; failed: -1.
  int ReadPageFrame();
  void ApplyPage(TNetF& net);
  std::string Position() const;
  std::string Address() const;
  int ChunkPercent() const;
  // One target of a sequence failed: the memo line and one error more.
  void TargetFailed(TNetF& net, const char* what, TSendState next);
  bool FinishSequence(TNetF& net, TSendState done, const char* word);

  bool StepRequest(TNetF& net);
  bool StepPage(TNetF& net);
  bool StepFetch(TNetF& net);
  bool StepMany(TNetF& net);
  bool StepFetchMany(TNetF& net);

  TNetBuffer Reply;
};

// Port codes of a connect request: -1 and -2 the first default share port,
// -3 the second, -4 the third; a real port as it is; 0 for none.
int RequestPort(int port);
