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
#include "platform/FamilyLink.h"
#include "platform/InstanceFolder.h"
#include "platform/WindowMarker.h"
#include "support/WaitUntil.h"
#include "ui/panels/Panel.h"

namespace {

namespace fs = std::filesystem;

class FamilyTest : public AppTest {
 protected:
  FamilyTest() {
    if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) savedRuntime = saved;
    setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
    main.TempFolder = MakeInstanceFolder(temps.Path, main.TempFolderLock);
    CreateWindowMarker(main.WindowMarker, main.TempFolder);
    main.OpenFamilyListener();
  }
  ~FamilyTest() override {
    StopPeer();
    main.FamilyListener.Close();
    ReleaseWindowMarker(main.WindowMarker);
    main.RemoveTempFolder();
    if (savedRuntime)
      setenv("XDG_RUNTIME_DIR", savedRuntime->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // A second instance: a copy of this process under its own id, marker,
  // temporary folder and listener, serving until it is stopped. It ends by
  // itself (status 7) once a request minimized its window.
  void StartPeer(const std::function<void()>& setup) {
    peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
      setup();
      int lock = -1;
      main.TempFolder = MakeInstanceFolder(temps.Path, lock);
      TWindowMarker marker;
      TFamilyListener listener;
      if (!CreateWindowMarker(marker, main.TempFolder) || !listener.Open(static_cast<std::uint32_t>(getpid())))
        _exit(2);
      for (int round = 0; round < 600; ++round) {
        pollfd p{listener.Handle(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        TFamilyRequest request;
        pid_t sender = 0;
        const int connection = listener.Accept(request, sender);
        TFamilyListener::Reply(connection, main.HandleFamilyRequest(request, static_cast<std::uint32_t>(sender)));
        if (view.IsMinimized) _exit(7);
      }
      _exit(0);
    }
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(FamilySocketPath(PeerId())) && IsOwnProgramWindow(PeerId()); }));
  }
  std::uint32_t PeerId() const { return static_cast<std::uint32_t>(peer); }
  // The peer's exit status once it ended by itself; -1 when it did not.
  int PeerStatus() {
    int status = 0;
    const bool ended = WaitUntil([&] { return waitpid(peer, &status, WNOHANG) == peer; });
    if (!ended) return -1;
    peer = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void StopPeer() {
    if (peer <= 0) return;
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
    return std::unique_ptr<TObj>(TObj::CreateCopy(nullptr, part, true, -1));
  }

  TTempDir runtime;
  TTempDir temps;
  std::optional<std::string> savedRuntime;
  pid_t peer = -1;
};

TEST_F(FamilyTest, StatusAndPingAcrossProcesses) {
  StartPeer([&] { main.PlayOnly = true; });
  TFamilyRequest status;
  status.Kind = TFamilyMessage::FromFamily;
  status.WParam = 1;
  EXPECT_EQ(SendFamilyRequest(PeerId(), status), ReplyPlayer);
  TFamilyRequest ping;
  ping.Kind = TFamilyMessage::MinimizeApp;
  EXPECT_EQ(SendFamilyRequest(PeerId(), ping), 1u);
}

TEST_F(FamilyTest, TheProgramsOwnListenerAnswersAnotherProcess) {
  const std::uint32_t self = static_cast<std::uint32_t>(getpid());
  peer = fork();
  ASSERT_GE(peer, 0);
  if (peer == 0) {
    TFamilyRequest ping;
    ping.Kind = TFamilyMessage::MinimizeApp;
    _exit(SendFamilyRequest(self, ping, 8000) == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_TRUE(WaitUntil([&] {
    main.ServeFamilyRequest();
    return waitpid(peer, &status, WNOHANG) == peer;
  }));
  peer = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FamilyTest, ClipObjectIsPulledWithItsNameAndScript) {
  main.ClipObject = ScriptedPart();
  StartPeer([] {});
  // Only the peer holds a clip object now: what arrives came across.
  main.ClipObject.reset();
  std::unique_ptr<TObj> pulled(main.PullObjectFromWindow(PeerId()));
  ASSERT_TRUE(pulled);
  EXPECT_EQ(pulled->Name, "Cat");
  EXPECT_EQ(pulled->Source, "x = x + 1");
  EXPECT_EQ(pulled->Width, 40);
}

TEST_F(FamilyTest, OwnIdGivesACopyOfTheOwnClipObject) {
  EXPECT_EQ(main.PullObjectFromWindow(static_cast<std::uint32_t>(getpid())), nullptr);
  main.ClipObject = ScriptedPart();
  std::unique_ptr<TObj> copy(main.PullObjectFromWindow(static_cast<std::uint32_t>(getpid())));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), main.ClipObject.get());
  EXPECT_EQ(copy->Source, "x = x + 1");
}

TEST_F(FamilyTest, ExchangeFileOnlyAsTheAskersOwnExactName) {
  main.ClipObject = ScriptedPart();
  StartPeer([] {});
  const std::string own = main.TempFolder;
  const std::string name = "tarmola-clip-" + std::to_string(PeerId()) + ".bhn";
  const std::string outside = fs::path(own).parent_path().string();
  fs::create_directory(outside + "/elsewhere");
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
    EXPECT_EQ(SendFamilyRequest(PeerId(), request), 0u) << c.path;
    EXPECT_FALSE(fs::exists(c.written)) << c.path;
  }
  TFamilyRequest exact;
  exact.Kind = TFamilyMessage::SaveClipObjToFile;
  exact.Text = own + "/" + name;
  EXPECT_EQ(SendFamilyRequest(PeerId(), exact), ReplyAccepted);
  EXPECT_TRUE(fs::exists(exact.Text));
}

TEST_F(FamilyTest, NothingToSaveIsNotAccepted) {
  StartPeer([] {});
  TFamilyRequest request;
  request.Kind = TFamilyMessage::SaveClipObjToFile;
  request.Text = TMainForRunF::ExchangeFilePath(main.TempFolder, PeerId());
  EXPECT_EQ(SendFamilyRequest(PeerId(), request), 0u);
  EXPECT_EQ(main.PullObjectFromWindow(PeerId()), nullptr);
}

TEST_F(FamilyTest, GonePeerIsRefused) {
  // What a process that ended leaves: its marker unlocked and its socket
  // bound by nobody.
  const std::uint32_t gone = 999999;
  const std::string folder = WindowMarkerFolder();
  ASSERT_FALSE(folder.empty());
  { std::ofstream(WindowMarkerPath(folder, gone)) << main.TempFolder; }
  const std::string socketPath = FamilySocketPath(gone);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  close(fd);
  main.ClipObject = ScriptedPart();

  EXPECT_FALSE(IsOwnProgramWindow(gone));
  EXPECT_EQ(main.PullObjectFromWindow(gone), nullptr);
  TFamilyRequest ping;
  ping.Kind = TFamilyMessage::MinimizeApp;
  EXPECT_EQ(SendFamilyRequest(gone, ping), 0u);
  EXPECT_EQ(FamilyInstanceIds(), std::vector<std::uint32_t>{static_cast<std::uint32_t>(getpid())});
}

TEST_F(FamilyTest, OnlyOtherBorderlessInstancesMinimize) {
  StartPeer([&] { view.SetBorderless(true); });
  view.SetBorderless(true);
  main.MinimizeFamilyWindows();
  EXPECT_EQ(PeerStatus(), 7);
  EXPECT_FALSE(view.IsMinimized);
}

TEST_F(FamilyTest, MinimizeAskLeavesABorderedWindow) {
  TFamilyRequest minimize;
  minimize.Kind = TFamilyMessage::MinimizeApp;
  minimize.WParam = 1;
  EXPECT_EQ(main.HandleFamilyRequest(minimize, 0), 0u);
  EXPECT_FALSE(view.IsMinimized);
  view.SetBorderless(true);
  main.HandleFamilyRequest(minimize, 0);
  EXPECT_TRUE(view.IsMinimized);
}

TEST_F(FamilyTest, SilentPeerDoesNotHoldTheListener) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, FamilySocketPath(static_cast<std::uint32_t>(getpid())).c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  // Half a header, then nothing.
  ASSERT_EQ(send(fd, "TMFQ\x06\0\0\0", 8, 0), 8);
  TFamilyRequest request;
  pid_t sender = 0;
  EXPECT_EQ(main.FamilyListener.Accept(request, sender), -1);
  close(fd);
}

struct TProbePanel : TPanel {};

TEST_F(FamilyTest, DropQueryAnswers) {
  Board(100, 80);
  main.AcceptDrops = true;
  TFamilyRequest query;
  query.Kind = TFamilyMessage::DropObjToWindow;
  EXPECT_EQ(main.HandleFamilyRequest(query, 0), ReplyMayDrop);

  std::uint32_t inPanel = ReplyMayDrop;
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    inPanel = main.HandleFamilyRequest(query, 0);
    return 1;
  });
  TProbePanel panel;
  panel.ShowModal();
  EXPECT_EQ(inPanel, 0u);
  EXPECT_EQ(main.HandleFamilyRequest(query, 0), ReplyMayDrop);

  main.ExecutingCommands = true;
  EXPECT_EQ(main.HandleFamilyRequest(query, 0), 0u);
  main.ExecutingCommands = false;
  main.AcceptDrops = false;
  EXPECT_EQ(main.HandleFamilyRequest(query, 0), 0u);
  main.AcceptDrops = true;
  TFamilyRequest drop = query;
  drop.Text = "/tmp/some-file.bhn";
  EXPECT_EQ(main.HandleFamilyRequest(drop, 0), 0u);
}

TEST_F(FamilyTest, FamilyQueries) {
  TFamilyRequest request;
  request.Kind = TFamilyMessage::FromFamily;
  request.WParam = 1;
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), ReplyEditor);
  main.PlayOnly = true;
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), ReplyPlayer);

  request.WParam = 0x710;
  request.Text = std::string(300, 'a') + "終";
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), 0u);
  EXPECT_EQ(main.LastFamilyText, request.Text);

  Board(100, 80);
  main.RunActive = true;
  request.WParam = 0x707;
  request.Text.clear();
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), 0u);
  EXPECT_TRUE(sim.StopRequested);

  request.WParam = 0x999;
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), 0u);
  request.Kind = TFamilyMessage::MinimizeApp;
  request.WParam = 5;
  EXPECT_EQ(main.HandleFamilyRequest(request, 0), 0u);
}

}  // namespace
