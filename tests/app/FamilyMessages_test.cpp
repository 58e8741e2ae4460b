// Requests between two running instances: a second process forked from the
// test serves the same main window class under its own id.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/ExchangeFile.h"
#include "app/Placement.h"
#include "app/BoardClipboard.h"
#include "app/BoardSaving.h"
#include "app/CommandQueue.h"
#include "app/EditPanelActions.h"
#include "app/FamilyMessages.h"
#include "app/LinkedEditing.h"
#include "app/PartExchange.h"
#include "app/ProgramArguments.h"
#include "app/TempFolder.h"
#include "app/CommandDispatcher.h"
#include "platform/FamilyLink.h"
#include "platform/InstanceFolder.h"
#include "platform/Shell.h"
#include "platform/WindowMarker.h"
#include "support/WaitUntil.h"
#include "ui/panels/Panel.h"
#include "ui/panels/TmExePanel3F.h"

namespace {

namespace fs = std::filesystem;

class FamilyTest : public AppTest {
 protected:
  FamilyTest() {
    // The previous value is kept, including whether it was set at all, so the destructor can
    // either restore it or unset it.
    if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = saved;
    setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
    // The window marker is created after the temporary folder is prepared, because it is given
    // that folder's path.
    main.Temp().PrepareIn(temps.Path);
    main.Family().CreateWindowMarker(main.Temp().Path());
    main.Family().OpenFamilyListener();
  }
  ~FamilyTest() override {
    // The peer is killed and reaped before the listener, the marker and the temporary folder go
    // away.
    StopPeer();
    main.Family().Listener().Close();
    main.Family().ReleaseWindowMarker();
    main.Temp().Remove();
    if (savedRuntime)
      setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // A second instance: a copy of this process under its own id, marker,
  // temporary folder and listener, serving until it is stopped. It ends by
  // itself (status 7) once a request minimized its window.
  void StartPeer(const std::function<void()>& setup) {
    // Everything in the child branch runs only in the copy of this process and ends in _exit, so
    // the child never returns into the test framework.
    peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
      // setup runs first in the child, so it can shape what the peer answers with, such as
      // play-only mode or a borderless window.
      setup();
      // The inherited temporary folder is set aside and a new one is prepared, so the peer's
      // marker records a folder of its own.
      main.Temp().Forget();
      main.Temp().PrepareIn(temps.Path);
      TWindowMarker marker;
      TFamilyListener listener;
      // Exit status 2 means the peer could not register. Its listener is opened under the child's
      // pid, which is what PeerId returns in the parent.
      if (!CreateWindowMarker(marker, main.Temp().Path()) || !listener.Open(static_cast<std::uint32_t>(getpid())))
        _exit(2);
      // 600 rounds of at most 100 ms each end the peer after about a minute if the test never
      // stops it.
      for (int round = 0; round < 600; ++round) {
        pollfd p{listener.Handle(), POLLIN, 0};
        // A timeout or a poll error just starts the next round.
        if (poll(&p, 1, 100) <= 0) continue;
        TFamilyRequest request;
        pid_t sender = 0;
        const int connection = listener.Accept(request, sender);
        // The child's copy of the main window computes the reply, with the connecting process's
        // pid as the sender.
        TFamilyListener::Reply(connection, main.Family().HandleFamilyRequest(request, static_cast<std::uint32_t>(sender)));
        // Checked after each reply, so a request that minimized the window ends the peer with
        // status 7, which PeerStatus reads.
        if (view.IsMinimized) _exit(7);
      }
      _exit(0);
    }
    // The parent waits until the peer's socket exists and the peer counts as a program window, so
    // no request is sent before the peer listens.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(FamilySocketPath(PeerId())) && IsOwnProgramWindow(PeerId()); }));
  }
  std::uint32_t PeerId() const { return static_cast<std::uint32_t>(peer); }
  // The peer's exit status once it ended by itself; -1 when it did not.
  int PeerStatus() {
    int status = 0;
    // WNOHANG keeps each check from blocking, and WaitUntil repeats it until the child is reaped
    // or the wait gives up.
    const bool ended = WaitUntil([&] { return waitpid(peer, &status, WNOHANG) == peer; });
    if (!ended) return -1;
    // Once the child is reaped the pid is cleared, so StopPeer does not kill or wait on it again.
    peer = -1;
    // A peer that did not exit normally, such as one ended by a signal, also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void StopPeer() {
    if (peer <= 0) return;
    // SIGKILL followed by a blocking waitpid, so the child is gone and reaped before the fixture's
    // folders are removed.
    kill(peer, SIGKILL);
    waitpid(peer, nullptr, 0);
    peer = -1;
  }

  // What a copy on the board leaves as the clip object: a full copy of a
  // part, with no parent.
  std::unique_ptr<TObj> ScriptedPart() {
    TObj* board = Board(200, 100);
    auto* part = new TObj(board, "Cat", kKindImage, 0);
    part->Width = 40;
    part->Height = 30;
    part->Source = "x = x + 1";
    // The caller owns the returned copy, and the original part stays under its board.
    return std::unique_ptr<TObj>(TObj::CreateCopy(nullptr, part, true, -1));
  }

  TTempDir runtime;
  TTempDir temps;
  std::optional<std::string> savedRuntime;
  // -1 means no peer is running. In the child, fork leaves it 0.
  pid_t peer = -1;
};

TEST_F(FamilyTest, StatusAndPingAcrossProcesses) {
  // The peer runs play-only, so its answer to the status query must be ReplyPlayer rather than
  // ReplyEditor.
  StartPeer([&] { main.SetPlayOnly(true); });
  TFamilyRequest status;
  status.Kind = TFamilyMessage::FromFamily;
  status.WParam = 1;
  EXPECT_EQ(SendFamilyRequest(PeerId(), status), ReplyPlayer);
  TFamilyRequest ping;
  ping.Kind = TFamilyMessage::MinimizeApp;
  // With WParam left at its default, a MinimizeApp request serves as a ping and is answered 1.
  EXPECT_EQ(SendFamilyRequest(PeerId(), ping), 1u);
}

TEST_F(FamilyTest, TheProgramsOwnListenerAnswersAnotherProcess) {
  // The pid is read before the fork, so the child addresses its parent's listener.
  const std::uint32_t self = static_cast<std::uint32_t>(getpid());
  peer = fork();
  ASSERT_GE(peer, 0);
  if (peer == 0) {
    TFamilyRequest ping;
    ping.Kind = TFamilyMessage::MinimizeApp;
    // The child reports through its exit status whether the parent answered 1.
    _exit(SendFamilyRequest(self, ping, 8000) == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] {
    // The parent has to serve requests itself while it waits. Otherwise the child's request is
    // never answered and the wait runs out.
    main.Family().ServeFamilyRequest();
    return waitpid(peer, &status, WNOHANG) == peer;
  }));
  peer = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FamilyTest, ClipObjectIsPulledWithItsNameAndScript) {
  // The clip object is kept before the fork so the peer inherits it. It is then dropped on this
  // side only.
  main.Clipboard().KeepClipObject(ScriptedPart());
  StartPeer([] {});
  // Only the peer holds a clip object now: what arrives came across.
  main.Clipboard().DropClipObject();
  std::unique_ptr<TObj> pulled(main.Family().PullObjectFromWindow(PeerId()));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->Name, "Cat");
  EXPECT_EQ(pulled->Source, "x = x + 1");
  EXPECT_EQ(pulled->Width, 40);
}

TEST_F(FamilyTest, OwnIdGivesACopyOfTheOwnClipObject) {
  // With no clip object, pulling from the own id gives null. Once one is kept, the own id gives a
  // new object, not the kept pointer.
  EXPECT_EQ(main.Family().PullObjectFromWindow(static_cast<std::uint32_t>(getpid())), nullptr);
  main.Clipboard().KeepClipObject(ScriptedPart());
  std::unique_ptr<TObj> copy(main.Family().PullObjectFromWindow(static_cast<std::uint32_t>(getpid())));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), main.Clipboard().ClipObject());
  EXPECT_EQ(copy->Source, "x = x + 1");
}

TEST_F(FamilyTest, ExchangeFileOnlyAsTheAskersOwnExactName) {
  main.Clipboard().KeepClipObject(ScriptedPart());
  StartPeer([] {});
  const std::string own = main.Temp().Path();
  // The one name the peer accepts: the clip exchange name for the peer's id, placed in this
  // instance's own temporary folder.
  const std::string name = "tarmola-clip-" + std::to_string(PeerId()) + ".bhn";
  const std::string outside = fs::path(own).parent_path().string();
  fs::create_directory(outside + "/elsewhere");
  // A link inside the own folder that points outside it, so a path can look inside while landing
  // elsewhere.
  fs::create_directory_symlink(outside + "/elsewhere", own + "/link");
  const std::string peerFolder = FamilyTempFolder(PeerId());
  ASSERT_FALSE(peerFolder.empty());
  const struct {
    std::string path;
    std::string written;  // where the file would land
  } refused[] = {
      {outside + "/" + name, outside + "/" + name},
      {own + "/../" + fs::path(own).filename().string() + "/" + name, own + "/" + name},
      {own + "/link/" + name, outside + "/elsewhere/" + name},
      {peerFolder + "/" + name, peerFolder + "/" + name},
      {own + "/tarmola-clip-1.bhn", own + "/tarmola-clip-1.bhn"},
      {own + "/" + name + ".x", own + "/" + name + ".x"},
      {name, name},
  };
  for (const auto& c : refused) {
    TFamilyRequest request;
    request.Kind = TFamilyMessage::SaveClipObjToFile;
    request.Text = c.path;
    // Each refused path must get reply 0 and leave no file where it would resolve. The cases are:
    // the parent folder, a round trip through "..", the link, the peer's folder, another id's
    // name, an extra suffix, and a bare relative name.
    EXPECT_EQ(SendFamilyRequest(PeerId(), request), 0u) << c.path;
    EXPECT_FALSE(fs::exists(c.written)) << c.path;
  }
  TFamilyRequest exact;
  exact.Kind = TFamilyMessage::SaveClipObjToFile;
  exact.Text = own + "/" + name;
  // Only the exact path in the own folder, with the peer's name, is accepted and written.
  EXPECT_EQ(SendFamilyRequest(PeerId(), exact), ReplyAccepted);
  EXPECT_TRUE(fs::exists(exact.Text));
}

TEST_F(FamilyTest, NothingToSaveIsNotAccepted) {
  StartPeer([] {});
  TFamilyRequest request;
  request.Kind = TFamilyMessage::SaveClipObjToFile;
  request.Text = main.Temp().Path() + "/" + ClipExchangeName(PeerId());
  // A well-formed path is still refused when the peer holds no clip object, and pulling from the
  // peer likewise gives null.
  EXPECT_EQ(SendFamilyRequest(PeerId(), request), 0u);
  EXPECT_EQ(main.Family().PullObjectFromWindow(PeerId()), nullptr);
}

TEST_F(FamilyTest, GonePeerIsRefused) {
  // What a process that ended leaves: its marker unlocked and its socket
  // bound by nobody.
  const std::uint32_t gone = 999999;
  // The id 999999 gets a marker file naming this folder and a socket file that is bound and then
  // closed, so both files exist while no process answers.
  const std::string folder = WindowMarkerFolder();
  ASSERT_FALSE(folder.empty());
  { std::ofstream(WindowMarkerPath(folder, gone)) << main.Temp().Path(); }
  const std::string socketPath = FamilySocketPath(gone);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Closing the bound socket leaves its file on disk with nothing listening behind it.
  close(fd);
  main.Clipboard().KeepClipObject(ScriptedPart());

  // Neither the stale marker nor the dead socket makes the id count as a program window. The
  // instance list holds only this process.
  EXPECT_FALSE(IsOwnProgramWindow(gone));
  EXPECT_EQ(main.Family().PullObjectFromWindow(gone), nullptr);
  TFamilyRequest ping;
  ping.Kind = TFamilyMessage::MinimizeApp;
  EXPECT_EQ(SendFamilyRequest(gone, ping), 0u);
  EXPECT_EQ(FamilyInstanceIds(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
}

TEST_F(FamilyTest, OnlyOtherBorderlessInstancesMinimize) {
  // Both instances are borderless. The peer ending with status 7 shows it was minimized, while the
  // sender itself stays as it was.
  StartPeer([&] { view.SetBorderless(true); });
  view.SetBorderless(true);
  main.Family().MinimizeFamilyWindows();
  EXPECT_EQ(PeerStatus(), 7);
  EXPECT_FALSE(view.IsMinimized);
}

TEST_F(FamilyTest, MinimizeAskLeavesABorderedWindow) {
  TFamilyRequest minimize;
  minimize.Kind = TFamilyMessage::MinimizeApp;
  minimize.WParam = 1;
  // A bordered window answers 0 and stays put. Once it is borderless, the same request minimizes
  // it.
  EXPECT_EQ(main.Family().HandleFamilyRequest(minimize, 0), 0u);
  EXPECT_FALSE(view.IsMinimized);
  view.SetBorderless(true);
  main.Family().HandleFamilyRequest(minimize, 0);
  EXPECT_TRUE(view.IsMinimized);
}

TEST_F(FamilyTest, SilentPeerDoesNotHoldTheListener) {
  // A raw client connects to this process's own family socket and sends only part of a request.
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, FamilySocketPath(static_cast<std::uint32_t>(getpid())).c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Half a header, then nothing.
  ASSERT_EQ(send(fd, "TMFQ\x06\0\0\0", 8, 0), 8);
  TFamilyRequest request;
  pid_t sender = 0;
  // Accept has to give up and return -1 rather than wait for the rest.
  EXPECT_EQ(main.Family().Listener().Accept(request, sender), -1);
  close(fd);
}

// An empty panel type, so that AnswerPanel can pick out the modal panel these tests open.
struct TProbePanel : TPanel {};

TEST_F(FamilyTest, DropQueryAnswers) {
  Board(100, 80);
  main.Exchange().SetAcceptDrops(true);
  TFamilyRequest query;
  query.Kind = TFamilyMessage::DropObjToWindow;
  EXPECT_EQ(main.Family().HandleFamilyRequest(query, 0), ReplyMayDrop);

  std::uint32_t inPanel = ReplyMayDrop;
  // AnswerPanel runs the callback when ShowModal opens the panel, so the query is made while a
  // modal panel is open.
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    inPanel = main.Family().HandleFamilyRequest(query, 0);
    return 1;
  });
  TProbePanel panel;
  panel.ShowModal();
  EXPECT_EQ(inPanel, 0u);
  EXPECT_EQ(main.Family().HandleFamilyRequest(query, 0), ReplyMayDrop);

  // Nothing is taken while a queued command runs.
  std::uint32_t inCommand = ReplyMayDrop;
  // A code with no name, registered here only so its handler runs from inside the command
  // processing.
  const auto unnamed = static_cast<TCommandCode>(200);
  main.Dispatcher().Register(unnamed, [&](TEventData&) { inCommand = main.Family().HandleFamilyRequest(query, 0); });
  main.Commands().PostCommand(nullptr, nullptr, unnamed);
  // ProcessPending runs the queued command, and the query is made from within its handler.
  main.ProcessPending();
  EXPECT_EQ(inCommand, 0u);
  main.Exchange().SetAcceptDrops(false);
  EXPECT_EQ(main.Family().HandleFamilyRequest(query, 0), 0u);
  main.Exchange().SetAcceptDrops(true);
  TFamilyRequest drop = query;
  drop.Text = "/tmp/some-file.bhn";
  // A query whose text names a file, sent with sender 0, is refused with 0.
  EXPECT_EQ(main.Family().HandleFamilyRequest(drop, 0), 0u);
}

TEST_F(FamilyTest, FamilyQueries) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::FromFamily;
  request.WParam = 1;
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), ReplyEditor);
  main.SetPlayOnly(true);
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), ReplyPlayer);

  request.WParam = 0x710;
  request.Text = std::string(300, 'a') + "終";
  // The reply is 0, and the text comes back whole through LastFamilyText: 300 ASCII characters
  // followed by a multi-byte character.
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), 0u);
  EXPECT_EQ(main.Family().LastFamilyText(), request.Text);

  Board(100, 80);
  main.SetRunActive(true);
  request.WParam = 0x707;
  request.Text.clear();
  // With a board shown and a run active, this request sets the simulator's StopRequested.
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), 0u);
  EXPECT_TRUE(sim.StopRequested);

  request.WParam = 0x999;
  // An unknown WParam, and a MinimizeApp with WParam 5, both answer 0.
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), 0u);
  request.Kind = TFamilyMessage::MinimizeApp;
  request.WParam = 5;
  EXPECT_EQ(main.Family().HandleFamilyRequest(request, 0), 0u);
}


// ---- Parts dropped by another instance ----

class PeerDropTest : public FamilyTest {
 protected:
  PeerDropTest() {
    // Each drop test starts with a 400 x 300 board that accepts drops.
    board = Board(400, 300);
    main.Exchange().SetAcceptDrops(true);
  }
  // What the peer's drag leaves: its part in its own temporary folder under
  // its drag name.
  std::string PeerDragFile() {
    // The peer's temporary folder plus the drag name for the peer's id. This is the only place and
    // name a drop from that peer is taken from.
    const std::string path = FamilyTempFolder(PeerId()) + "/" + DragExchangeName(PeerId());
    std::unique_ptr<TObj> part = ScriptedPart();
    // SaveTreeAs returning 0 counts as a successful write here.
    EXPECT_EQ(part->SaveTreeAs(path, nullptr), 0);
    // The part was made on a board of its own; the drop lands on this one.
    board = Board(400, 300);
    return path;
  }
  void ChooseAddAsPart() {
    desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F& panel) {
      panel.Choice = 0;
      return 1;
    });
  }
  TObj* board = nullptr;
};

TEST_F(PeerDropTest, ADraggedPartArrivesWithItsNameAndScriptThroughCommand12) {
  StartPeer([] {});
  const std::string path = PeerDragFile();
  // Taking the drop only queues DropObjectFromPeer. The part lands after ProcessPending, once the
  // placement panel has answered.
  ASSERT_TRUE(main.Exchange().TakeExchangeDrop(ExchangeDropText(PeerId(), path), {10, 10}));
  ASSERT_EQ(main.Commands().Queued().size(), 1u);
  EXPECT_EQ(main.Commands().Queued().front().Code, TCommandCode::DropObjectFromPeer);
  // The file may go as soon as the drop returned: the part was read.
  fs::remove(path);
  ChooseAddAsPart();
  main.ProcessPending();
  TObj* arrived = board->FindChild("Cat");
  ASSERT_NE(arrived, nullptr);
  EXPECT_EQ(arrived->Source, "x = x + 1");
  // The part keeps its name and script, and the pending drop part is cleared once it is placed.
  EXPECT_EQ(main.Exchange().PeerDropPart(), nullptr);
}

TEST_F(PeerDropTest, OnlyThePeersOwnDragFileIsTaken) {
  StartPeer([] {});
  const std::string good = PeerDragFile();
  const std::string peerFolder = FamilyTempFolder(PeerId());
  const std::string own = main.Temp().Path();
  const std::string elsewhere = fs::path(own).parent_path().string() + "/elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, own + "/link");
  { std::ofstream(peerFolder + "/junk.bhn") << "no board"; }
  { std::ofstream(peerFolder + "/" + DragExchangeName(1)) << "no board"; }
  const std::string name = DragExchangeName(PeerId());
  // The right name in the wrong place: the peer's drag file copied outside the peer's folder.
  fs::copy_file(good, elsewhere + "/" + name);
  const struct {
    const char* why;
    std::string text;
  } refused[] = {
      {"not a drop text", good},
      {"no id", "\n" + good},
      {"id not a number", "12x\n" + good},
      {"id too large", "99999999999\n" + good},
      {"own id", ExchangeDropText(OwnInstanceId(), good)},
      {"another instance's name", ExchangeDropText(PeerId(), peerFolder + "/" + DragExchangeName(1))},
      {"not in the sender's folder", ExchangeDropText(PeerId(), own + "/" + name)},
      {"through \"..\"", ExchangeDropText(PeerId(), peerFolder + "/../" + fs::path(peerFolder).filename().string() +
                                                        "/" + name)},
      {"relative", ExchangeDropText(PeerId(), name)},
      {"through a link elsewhere", ExchangeDropText(PeerId(), own + "/link/" + name)},
      {"gone instance", ExchangeDropText(999999, good)},
  };
  for (const auto& c : refused) {
    // Each refused text must leave no queued command and no pending part.
    EXPECT_FALSE(main.Exchange().TakeExchangeDrop(c.text, {})) << c.why;
    EXPECT_TRUE(main.Commands().Queued().empty()) << c.why;
    EXPECT_EQ(main.Exchange().PeerDropPart(), nullptr) << c.why;
  }
  // Through the instance message, the sender is the connection's process.
  TFamilyRequest drop;
  drop.Kind = TFamilyMessage::DropObjToWindow;
  drop.Text = good;
  // Through HandleFamilyRequest the sender comes from the argument, not from the text. The same
  // plain path is refused for the own id and accepted for the peer's id.
  EXPECT_EQ(main.Family().HandleFamilyRequest(drop, OwnInstanceId()), 0u);
  EXPECT_EQ(main.Family().HandleFamilyRequest(drop, PeerId()), ReplyAccepted);
  // A file in the right place that holds no board is not taken either.
  { std::ofstream(good, std::ios::trunc) << "no board"; }
  // The queue is cleared after the accepted request, so the refusal that follows is checked on its
  // own.
  main.Commands().Clear();
  // Same path and sender, but the file no longer holds a board, so both ways refuse it.
  EXPECT_FALSE(main.Exchange().TakeExchangeDrop(ExchangeDropText(PeerId(), good), {}));
  EXPECT_EQ(main.Family().HandleFamilyRequest(drop, PeerId()), 0u);
}

TEST_F(PeerDropTest, ADropWhileAPanelIsOpenOrWithoutDropsIsRefused) {
  StartPeer([] {});
  const std::string text = ExchangeDropText(PeerId(), PeerDragFile());
  bool inPanel = true;
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    inPanel = main.Exchange().TakeExchangeDrop(text, {});
    return 1;
  });
  TProbePanel panel;
  panel.ShowModal();
  // Inside the modal panel, TakeExchangeDrop must refuse.
  EXPECT_FALSE(inPanel);
  main.Exchange().SetAcceptDrops(false);
  EXPECT_FALSE(main.Exchange().TakeExchangeDrop(text, {}));
  EXPECT_TRUE(main.Commands().Queued().empty());
  // A panel that opened between the drop and its command: the part goes.
  main.Exchange().SetAcceptDrops(true);
  // Accepted now. The panel opened next runs the drop while it is open, and the part is discarded
  // without being placed.
  ASSERT_TRUE(main.Exchange().TakeExchangeDrop(text, {}));
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    main.Exchange().DropObjectFromPeer();
    return 1;
  });
  panel.ShowModal();
  EXPECT_EQ(main.Exchange().PeerDropPart(), nullptr);
  EXPECT_EQ(board->FindChild("Cat"), nullptr);
}

// ---- Linked editing ----

// Records the program started instead of starting it.
class TRecordingShell final : public TShell {
 public:
  // Records the file and arguments and returns Result, so a test can read the command line and can
  // make the start fail.
  TShellResult Open(const std::string& file, const std::string& arguments) override {
    File = file;
    Arguments = arguments;
    return Result;
  }
  std::string File;
  std::string Arguments;
  TShellResult Result = TShellResult::Opened;
};

class LinkedEditTest : public FamilyTest {
 protected:
  LinkedEditTest() {
    board = Board(400, 300);
    main.Exchange().SetAcceptDrops(true);
    main.Arguments().SetExePath("/opt/tarmola/tarmola");
    // A group named "Farm yard" holds "Cat*1" at x 25.
    group = new TObj(board, "Farm yard", kKindImage, -1);
    group->Width = 200;
    group->Height = 100;
    part = new TObj(group, "Cat*1", kKindImage, -1);
    part->Width = 40;
    part->Height = 30;
    part->Source = "x = x + 1";
    part->SetX(25);
    // The names as the board keeps them (some characters are not kept).
    key = part->GetPathBelowRoot();
    // Program starts go to the recording shell until the destructor removes it.
    InstallShell(&shell);
  }
  ~LinkedEditTest() override { InstallShell(nullptr); }

  // The instance the shell would start: a copy of this process that takes
  // the command line, opens the file, edits the part's script and saves.
  // savedAs: the name the user saves the board under there; none keeps the
  // file it was given.
  void EditInSecondProcess(const std::string& script, const std::string& savedAs = {}) {
    // The recorded arguments must split into exactly two words. The second is the file handed to
    // the new instance.
    const std::vector<std::string> words = SplitArguments(shell.Arguments);
    ASSERT_EQ(words.size(), 2u) << shell.Arguments;
    const std::string file = words[1];
    peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
      main.LinkedEditing().ReadArgument("tarmola " + shell.Arguments);
      // The child reads the command line the started instance would get, and exits 4 if no key
      // comes out of it.
      if (main.LinkedEditing().Key().empty()) _exit(4);
      std::unique_ptr<TObj> opened = TObj::OpenBoard(file);
      // Exit 2 when the file does not open as a board, 3 when the save reports nothing written,
      // and 0 on success.
      if (!opened || opened->Kind == 0) _exit(2);
      dm.AttachBoard(opened.get());
      main.SetShownBoard(opened.get());
      // The board is attached and shown through opened.get() before the move, because opened is
      // empty afterwards.
      main.SetBoardRoot(std::move(opened));
      main.SetDocumentPath(savedAs.empty() ? file : savedAs);
      main.BoardRoot()->Source = script;
      _exit(main.Saving().SaveOverwrite().empty() ? 3 : 0);
    }
  }
  // Serves this instance's requests until the editing process ended.
  int ServeUntilEditorEnds() {
    int status = 0;
    const bool ended = WaitUntil([&] {
      // Serving while waiting lets the editor's save reach this instance during the test.
      main.Family().ServeFamilyRequest();
      return waitpid(peer, &status, WNOHANG) == peer;
    });
    if (!ended) return -1;
    peer = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TRecordingShell shell;
  TObj* board = nullptr;
  TObj* group = nullptr;
  TObj* part = nullptr;
  std::string key;
};

TEST_F(LinkedEditTest, APartEditedInASecondProcessComesBackIntoTheFirst) {
  main.LinkedEditing().OpenInNewInstance(part, "");
  EXPECT_EQ(shell.File, main.Arguments().ExePath());
  // Opening a part starts this program's executable with arguments that begin with "/EditLink*".
  ASSERT_TRUE(shell.Arguments.starts_with("/EditLink*")) << shell.Arguments;
  EditInSecondProcess("x = x + 2");
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  TObj* back = board->FindChild(key);
  ASSERT_NE(back, nullptr);
  // The edited part comes back under the same key with its new script, and keeps its old position
  // and parent.
  EXPECT_EQ(back->Source, "x = x + 2");
  EXPECT_EQ(back->X, 25);
  EXPECT_EQ(back->Parent, group);
}

TEST_F(LinkedEditTest, APartSavedAsAJpegBoardInTheSecondProcessComesBackToo) {
  main.LinkedEditing().OpenInNewInstance(part, "");
  const std::string saved = folder.File("edited lesson.jpeg");
  // Saved under another name ending in .jpeg, the edit still comes back.
  EditInSecondProcess("x = x + 3", saved);
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  ASSERT_TRUE(fs::exists(saved));
  TObj* back = board->FindChild(key);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Source, "x = x + 3");
  EXPECT_EQ(back->X, 25);
  EXPECT_EQ(back->Parent, group);
  // The copy read from the temporary folder went once it was taken.
  for (const auto& entry : fs::directory_iterator(main.Temp().Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with("tarmola-edit-back-")) << entry.path();
}

TEST_F(LinkedEditTest, APartDeletedMeanwhileIsIgnored) {
  main.LinkedEditing().OpenInNewInstance(part, "");
  // The part is deleted after it was sent, so the returning edit must add nothing to the group.
  part->DeleteFromPage(-1, nullptr);
  const std::size_t children = group->Children.size();
  EditInSecondProcess("x = x + 2");
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  EXPECT_EQ(board->FindChild(key), nullptr);
  EXPECT_EQ(group->Children.size(), children);
}

TEST_F(LinkedEditTest, OnlyAFileThisInstanceGaveAwayComesBack) {
  main.LinkedEditing().OpenInNewInstance(part, "");
  const std::string given = SplitArguments(shell.Arguments).at(1);
  const std::string outside = fs::path(main.Temp().Path()).parent_path().string() + "/" + fs::path(given).filename().string();
  // A copy of the handed-out file placed beside the temporary folder.
  fs::copy_file(given, outside);
  const std::string sent = EncodeEditLinkKey(key);
  for (const std::string& path : {outside, main.Temp().Path() + "/../" + fs::path(main.Temp().Path()).filename().string() +
                                               "/" + fs::path(given).filename().string(),
                                  main.Temp().Path() + "/tarmola-clip-1.bhn"}) {
    // Refused: the copy outside, the same folder reached through "..", and another id's clip name.
    EXPECT_FALSE(main.LinkedEditing().ReceiveEditLink(std::string("EditLink*") + sent + "*" + path)) << path;
  }
  // A link text with no path is refused, while the file this instance handed out is accepted.
  EXPECT_FALSE(main.LinkedEditing().ReceiveEditLink("EditLink*" + sent));
  EXPECT_TRUE(main.LinkedEditing().ReceiveEditLink("EditLink*" + sent + "*" + given));
}

TEST_F(LinkedEditTest, AFailedStartSaysWhy) {
  shell.Result = TShellResult::FileNotFound;
  // With no part, the second argument becomes the arguments unchanged. The FileNotFound result
  // must produce a message box holding both expected lines.
  main.LinkedEditing().OpenInNewInstance(nullptr, "\"/tmp/x.bhn\"");
  EXPECT_EQ(shell.Arguments, "\"/tmp/x.bhn\"");
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_NE(desktop.boxes().back().text.find("子プロセスの起動に失敗しました。"), std::string::npos);
  EXPECT_NE(desktop.boxes().back().text.find("指定されたファイルが見つかりませんでした。"), std::string::npos);
}

TEST_F(LinkedEditTest, TheEditPanelsChoiceToEditInANewWindowStartsTheLinkedEdit) {
  desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F& panel) {
    // Choice is set to the number of EditInNewInstance in the placement list.
    panel.Choice = PlacementNumber(TPlacement::EditInNewInstance);
    return 1;
  });
  const std::size_t children = group->Children.size();
  main.EditPanel().AskInsertObject(part, 0);
  // The encoded key in the arguments is followed by a colon.
  EXPECT_TRUE(shell.Arguments.starts_with("/EditLink*" + EncodeEditLinkKey(key) + ":")) << shell.Arguments;
  // Nothing was placed.
  EXPECT_EQ(group->Children.size(), children);
}

}  // namespace
