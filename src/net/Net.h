#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Rect.h"
#include "journal/ShareJournalWaker.h"
#include "model/ObjRef.h"
#include "net/AnswerPacer.h"
#include "net/BackdropBands.h"
#include "net/HostRecord.h"
#include "net/NetBoardView.h"
#include "net/NetClientData.h"
#include "net/NetFrame.h"
#include "net/SendMailTh.h"
#include "net/SendTransfer.h"
#include "net/UdpTransfer.h"
#include "net/Sock.h"

class TImg;
class TObj;
class TRecArrayData;

// The sharing states with their stored numbers.
enum class TShareState : std::uint8_t {
  Idle = 0,
  Failed = 1,
  Start = 2,
  PortSearch = 3,
  Serving = 4,
  Connect = 5,
  Connecting = 6,
  Reconnecting = 7,
  Joined = 8,
  JoinedAfterHandOver = 9,
};

// One entry of the server list behind the connection dialog: 'H' this
// board, 'C' a board joined to it, 'L' the board this one joined, 'S' a
// serving board found by discovery. Number: milliseconds since the
// connection last received, for 'C' and 'L'.
struct TServerEntry {
  char Key = 'H';
  int Number = 0;
  THostRecord Record;
  // The connection a 'C' entry stands for.
  std::weak_ptr<TNetClientData> Connection;
};

// What one discovery tick did to the server list.
enum class TDiscoveryStep : std::uint8_t {
  Nothing = 0,
  // The joined host answered: only its link name was taken over.
  HostRefreshed = 1,
  // A serving board was appended.
  Added = 2,
};

// A peer's pointer as drawn over this board's image.
struct TRemotePointer {
  int ClientNumber = 0;
  std::unique_ptr<TObj> Part;
  // Board coordinates: origin at the centre, y upwards; 9999 hides it.
  int X = 9999, Y = 9999;
  // Where it was last drawn in the board image; empty when not shown.
  TRect Drawn;
  // The two numbers of its pointer-picture section, kept only.
  int ImageWidthWord = 0, ImageHeightWord = 0;
};

// A received journal line with its datum, waiting for the pump.
struct TReceivedLine {
  std::string Text;
  std::unique_ptr<TRecArrayData> Datum;
};

// Live sharing between boards: one board serves its board on the LAN, others
// join it and stay equal. One instance for the whole process (`NetF`, null
// while none exists); everything runs from the main loop's tick, which the
// sharing sockets' readiness and sharing's alarm wake (NetWakeups.h).
class TNetF final : public TShareJournalWaker {
 public:
  TNetF();
  ~TNetF() override;
  TNetF(const TNetF&) = delete;
  TNetF& operator=(const TNetF&) = delete;

  // ---- The controller (Net.cpp) ----

  // The board is open: join through its share marker, join the configured
  // address, or serve, as the settings say.
  void StartForBoard(TObj* board);
  // Another board became the shown one: serving restarts, joining ends.
  void RestartForBoard(TObj* board);
  void StartServing();
  void ConnectToHost(const THostRecord& record);
  void StopSharing();
  // One step of the start machine.
  void StepServerStart();
  // Bits 0-15 the code, 16 no connection, 20 listening, 8-11 and 12-15 the
  // send and receive phases.
  std::uint32_t GetShareStatus();
  static constexpr int kPortRetryMs = 1000;
  static constexpr int kConnectRetryMs = 5000;
  bool IsServing() const { return State == TShareState::Serving; }
  // A board has joined this serving board and takes what it sends.
  bool HasJoinedBoards() const;
  // Joined to a shared board (states 8 and 9).
  bool IsClient() const { return State == TShareState::Joined || State == TShareState::JoinedAfterHandOver; }

  // ---- The pumps (NetPumps.cpp) ----

  // Early in the main loop's tick: accepts, reads and relays the joined
  // boards' messages and dispatches them.
  void PumpServer();
  // Later in the tick: the start machine, forwarding this board's changes,
  // the joined board's connection, and applying what arrived.
  void PumpClient();
  // Lists the part among those whose data is to be sent, once, while
  // something is shared: with nothing shared no one would ever take the
  // list, and a long lesson would only grow it.
  void AddChangedPart(TObj* part);

  // ---- Wake-ups (NetPumps.cpp) ----

  // A watched socket became ready, or the alarm is due: the pumps are to
  // run, and the socket is watched again only when the next pump asks.
  void SocketReady(int socket);
  void AlarmDue();
  // The main loop's next tick is to pump sharing: a wake-up has not been
  // served yet (the tick that it ran was held), or work is left that no
  // socket and no alarm will announce.
  bool NeedsPump() const;
  // Names to the event loop what is to wake sharing next; the pumps end with
  // it, and so does stopping.
  void ArmWakeups();
  // A change of this board waits in the share journal: the pumps run on the
  // event loop's next pass, so that a pen's stroke reaches the peers as it
  // is drawn.
  void ShareChangeWaiting() override;

  // ---- Messages (NetDispatch.cpp) ----

  // True when the connection has served its purpose and goes.
  bool DispatchServerMessage(TNetClientData& connection, const TNetBuffer& message);
  void DispatchClientMessage(const TNetBuffer& message);
  void HandleTextCommand(TNetClientData& connection, const std::string& line);
  // "?BackImage.<page id>": the connection asks for, or acknowledges, the
  // backdrop of that page.
  void HandleBackImageRequest(TNetClientData& connection, const std::string& line);

  // ---- Board synchronisation (NetSync.cpp) ----

  std::vector<std::uint8_t> BuildWholeBoard(int clientNumber);
  // False, with the board unchanged, for a message whose tree does not read.
  // A board the window refuses (the shown one could not be kept) leaves the
  // board unchanged too, and the joining ends.
  bool ApplyWholeBoard(const std::vector<std::uint8_t>& message);
  void SendSections(const std::string& name, TNetClientData& connection);
  void ReceiveSection(const std::vector<std::uint8_t>& message, bool fromConnection);
  // True when a line could not be read.
  bool ApplyJournalLines();
  // The view line "+zoom=x0,y0,x1,y1[,s]".
  void ApplyViewLine(const std::string& text);
  std::string ZoomLine() const;

  // ---- Discovery and the server list (NetDiscovery.cpp) ----

  // Refills the server list, opens the discovery sockets and sends the
  // first query.
  void BuildServerList();
  // The query to each of the four share ports.
  void BroadcastServerQuery();
  // The datagram socket answers come back to: the first of the four share
  // ports and the 100 ports after the fourth that binds. -1 when none does;
  // port then holds the last one tried.
  int OpenDiscoverySocket(int& port);
  // Reads the answers waiting on the reply socket, and queries again once a
  // second.
  TDiscoveryStep CollectServerAnswers();
  // The pumps' share of discovery: while discovery runs and the dialog has
  // taken what the last answers did, reads the answers once the reply socket
  // is ready, and queries again when the query is due.
  void PumpDiscovery();
  // Discovery has work for the next pass: answers arrived, the query is due
  // or the dialog has news to take.
  bool DiscoveryWaiting() const;
  // What the answers read since the dialog last asked did to the server
  // list; the news is then taken.
  TDiscoveryStep TakeDiscoveryNews() { return std::exchange(DiscoveryNews, TDiscoveryStep::Nothing); }
  bool HasDiscoveryNews() const { return DiscoveryNews != TDiscoveryStep::Nothing; }
  // A board of the server list left since the dialog last asked: the pumps
  // learned that its connection ended or that the host this board joined
  // closed it or told this board to leave. Its entries are gone from the
  // list, or show the host's loss; the news is then taken.
  bool TakeLeaveNews() { return std::exchange(LeaveNews, false); }
  void EndDiscovery();
  // Creates the share marker at path when the settings ask for one.
  void CreateShareMarker(const std::string& path);
  // The board was saved under a new name: the held marker follows it.
  void MoveShareMarker(const std::string& newBoardPath);

  // ---- Remote pointers (NetPointers.cpp) ----

  // A peer's pointer moved: x, y in board coordinates and the line's datum
  // (page id and client number of the sender).
  void MoveRemotePointer(int x, int y, const TRecArrayData* datum);
  void HideRemotePointers();
  // Draws the shown pointers into the board image inside the clip.
  void DrawRemotePointers(TImg& image, const TRect& clip);
  // A peer's pointer picture from its command section; no data gives the
  // blank picture back.
  void SetRemotePointerImage(int clientNumber, int widthWord, int heightWord, const std::uint8_t* data,
                             std::size_t length);

  // ---- The host's live backdrop (NetBackdrop.cpp) ----

  // Joined: asks the host for the backdrop of the shown page when that page
  // changed.
  void RequestBackImage();
  // Serving: examines one band of the live picture and sends it to the
  // connections that want it.
  void SendBackImage();
  // Joined: one received band into the background object.
  void ApplyBackImage(const TSectionView& section);
  // The background object to draw behind the shown page; none while the host
  // shows no live backdrop.
  TObj* GetViewerBackground() const;
  // Adds the shown page's live backdrop to a page being sent, as an image
  // part at the bottom, so that the receiver sees what the sender saw.
  void AddPageBackgroundPart(TObj* part);

  TBackdropSender BackdropSend;
  int RequestedBackdropPage = -1;
  std::unique_ptr<TObj> BackImage;

  // ---- Following the peers ----

  void SuspendRemoteUpdates();
  void ResumeRemoteUpdates();

  // ---- Sending between boards (SendTransfer.cpp, SendReceive.cpp, SendCommands.cpp) ----

  // One step of every transfer, from the last to the first.
  void StepTransfers();
  void ShowSendProgress(const TSendMessageData& transfer, const std::string& text, int percent);
  void AddProgressLine(const TSendMessageData& transfer, const std::string& text);
  // A native container image of the shown page, or of the whole board.
  std::vector<std::uint8_t> BuildPageImage();
  std::vector<std::uint8_t> BuildBoardImage();
  // The pages of a received container image after the shown page; false when
  // it does not read.
  bool AppendReceivedPages(std::span<const std::uint8_t> image);
  // 'P', 'R' and 'S' from a connection; true when the connection goes.
  bool HandleSendMessage(TNetClientData& connection, const std::vector<std::uint8_t>& message);
  // A connect request came over the connection: this board stops serving and
  // joins the requester over that very connection.
  void HandOverHost(TNetClientData& requester, int clientNumber, int port);
  // 1 plus the index of the first empty connection slot, or the count plus 1.
  int NextClientNumber() const;
  // Files the connection a connect request made as a connection of this board.
  void AdoptRequestConnection(int socket, const std::string& host, int port, int clientNumber);

  // A segment of a board sent over UDP by a program on the LAN.
  void ReceiveUdpSegment(std::span<const std::uint8_t> datagram, const TSockSender& sender);
  // The complete set of segments: its board, when it names this board.
  void AssembleUdpSegments();

  // A part's message "Send,address:port": the shown page goes to that board,
  // with this board's own address in the part meanwhile, so that the page
  // carries the way back. 1 when a send started, 0 when it was refused or
  // there was no address.
  int SendFromButton(TObj* button, const std::string& text);
  // The text of a reply button that points at this board: "Send," with the
  // address and share port while serving, "Send" alone otherwise.
  std::string OwnSendText() const;
  // Puts a reply button pointing at this board on the shown page, unless the
  // page has one.
  void AddReplyButton();

  // Hands the mail to the desktop's mail client on a thread of its own; a
  // failure is told once the thread has ended.
  void StartMail(const TMailFields& fields, TMailHandOff& way);

  std::vector<std::unique_ptr<TSendMessageData>> Transfers;
  TSendProgress SendProgress;
  TUdpSegmentCache UdpSegments;
  TAnswerPacer DiscoveryAnswers;
  std::vector<std::unique_ptr<TSendMailTh>> MailThreads;
  // The part whose text a reply send replaced, and its text, until the send
  // has ended.
  TObjRef ReplyButton;
  std::string ReplyButtonText;

  TShareState State = TShareState::Idle;
  // This board's number among the boards sharing one board; 0 on the host
  // and while nothing is shared.
  int Participant = 0;
  // The journal part through which remote changes are applied; it is the
  // source of every change that sharing makes to the board.
  TObj* ShareSource = nullptr;
  // The parts whose data is to be sent to the other boards.
  std::vector<TObjRef> ChangedParts;
  // When a text, illustration or table part may be sent again: a part that
  // changes fast goes out at most once per (message length / 100) ms.
  std::vector<std::pair<TObjRef, int>> NextPartSendTimes;
  // A set-top box is connected.
  bool SetTopBoxMark = false;

  // The host record: this board's own while serving, the joined board's
  // while joining.
  THostRecord HostRecord;
  int SharePort = -1;
  int PortTryIndex = 0;
  int PortTryTime = 0;
  int ConnectStartTime = 0;
  bool ConnectGuard = false;
  std::string ConnectHost;
  int ConnectPort = 0;
  TLocalHost OwnHost;

  // The joined board's connection to its host.
  TFrameReader ClientReader;
  std::deque<TNetBuffer> Outgoing;
  std::size_t OutgoingPosition = 0;
  int LastReceiveTime = 0;
  int LastKeepAliveTime = 0;

  // The serving board's connections.
  TNetLinks Links;

  std::vector<TReceivedLine> ReceivedLines;
  std::vector<TNetBuffer> ReceivedSections;
  std::vector<std::string> ChangedStreams;
  // The last requested section while it has not arrived.
  std::string ReceivingSection;
  std::vector<std::string> RequestedSections;

  bool PeersPresent = false;
  bool RemoteUpdatesPaused = true;
  int PageToFollow = -1;

  int ServingDatagramSocket = -1;
  int MarkerHandle = -1;
  std::string JoinedMarkerPath;
  std::string ServedMarkerPath;

  // Discovery: the server list and the sockets it uses while the
  // connection dialog is open.
  std::vector<TServerEntry> ServerList;
  int ReplySocket = -1;
  int ReplyPort = 0;
  int BroadcastSocket = -1;
  // When the query last went out.
  int LastQueryTime = 0;
  TDiscoveryStep DiscoveryNews = TDiscoveryStep::Nothing;
  // The reply socket was ready since the answers were last read.
  bool DiscoveryReady = false;
  bool LeaveNews = false;

  std::vector<TRemotePointer> RemotePointers;
  // When a shown pointer last moved; 0 for none.
  int PointerUpdateTime = 0;

  int ReceivePhase = 0, SendPhase = 0;
  int LastIndicatorTime = 0;
  std::uint32_t LastStatus = 0;

  TObj* Board = nullptr;
  std::unique_ptr<TObj> SendJournalPart;
  std::unique_ptr<TObj> ReceiveJournalPart;

 private:
  void EnsureJournalParts();
  void DropJournalParts();
  void RebuildHostRecord();
  void ReleaseServedMarker();
  void ClientDrain(bool untilClosed);
  void ServerDrain();
  void QueueToHost(const TNetBuffer& message);
  void ForwardJournal();
  void SendLoop();
  void ClientReceive();
  void AcceptClients();
  void ReceiveDatagrams();
  void ApplyTail();
  void StepIndicator();
  void DropConnection(std::size_t slot);
  // Drops the connections holding the most until all of them together hold
  // no more than the budget.
  void KeepWithinBudget();
  // Writes what each joined board's queue holds, as far as its socket takes it.
  void FlushLinks();
  void FollowPage();
  void ReportUnknownKind(const std::string& peer, int kind);
  // Bad data from a peer: logged in the message window, which comes up for
  // a peer's first report only, so that a peer sending garbage does not
  // keep covering the class display.
  void ReportPeerFault(const std::string& peer, const std::string& text);
  // The host this board joined, as its faults name it.
  static std::string HostPeer();
  void QueueTextCommand(const std::string& text, TNetClientData* connection);
  void SendChangedParts();
  // A received datum of a structural change (a part made, deleted or
  // replaced, its picture, information, connectors, places, page order)
  // taken on as it stands; text: its line, which names the part whose page
  // order it is. False for a datum of another kind.
  bool ApplyPartDatum(const std::string& text, TRecArrayData& datum);
  // The peer's pointer, made on first use; none once the list is full.
  TRemotePointer* RemotePointerOf(int clientNumber);
  void InvalidatePointer(TRemotePointer& pointer);

  // Why sharing waits on time alone, in milliseconds from now; -1 for
  // nothing. Zero and below are due.
  int NextAlarmMs(int now) const;
  // When discovery's next query is due, from now; -1 while none runs or the
  // dialog has not taken the last answers (its pass queries).
  int NextQueryMs(int now) const;
  // Stops watching the reply socket and closes it; its news goes with it.
  void ForgetReplySocket();
  // The server list's entries of a board that left go.
  void ForgetListedConnection(const TNetClientData* connection);
  // The host this board joined closed the connection or told this board to
  // leave: the entries of that board as a serving board go, and so does the
  // entry of the board joined once this board no longer follows it.
  void ForgetListedHost();
  // The sockets watched now, each with its readiness bits (1 read, 2 write).
  std::map<int, int> Watched;
  int AlarmMs = -1;
  bool WakePending = false;
  bool InServerPump = false;
  // The host told this board to leave; it does once the reading is done.
  bool PendingLeave = false;
  // The peers whose faults have brought the message window up once.
  std::set<std::string> PeersReported;
};

extern TNetF* NetF;

// The board engine and main window as live sharing sees them; none while no
// window exists (sharing then uses the default settings and touches no view).
void SetNetBoardView(TNetBoardView* view);
TNetBoardView* NetView();
