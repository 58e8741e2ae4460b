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
  request.Text = main.TempFolder + "/" + ClipExchangeName(PeerId());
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


// ---- Parts dropped by another instance ----

class PeerDropTest : public FamilyTest {
 protected:
  PeerDropTest() {
    board = Board(400, 300);
    main.AcceptDrops = true;
  }
  // What the peer's drag leaves: its part in its own temporary folder under
  // its drag name.
  std::string PeerDragFile() {
    const std::string path = FamilyTempFolder(PeerId()) + "/" + DragExchangeName(PeerId());
    std::unique_ptr<TObj> part = ScriptedPart();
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
  ASSERT_TRUE(main.TakeExchangeDrop(ExchangeDropText(PeerId(), path), {10, 10}));
  ASSERT_EQ(main.CommandQueue.size(), 1u);
  EXPECT_EQ(main.CommandQueue.front().Code, TCommandCode::DropObjectFromPeer);
  // The file may go as soon as the drop returned: the part was read.
  fs::remove(path);
  ChooseAddAsPart();
  main.ProcessPending();
  TObj* arrived = board->FindChild("Cat");
  ASSERT_NE(arrived, nullptr);
  EXPECT_EQ(arrived->Source, "x = x + 1");
  EXPECT_EQ(main.PeerDropPart, nullptr);
}

TEST_F(PeerDropTest, OnlyThePeersOwnDragFileIsTaken) {
  StartPeer([] {});
  const std::string good = PeerDragFile();
  const std::string peerFolder = FamilyTempFolder(PeerId());
  const std::string own = main.TempFolder;
  const std::string elsewhere = fs::path(own).parent_path().string() + "/elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, own + "/link");
  { std::ofstream(peerFolder + "/junk.bhn") << "no board"; }
  { std::ofstream(peerFolder + "/" + DragExchangeName(1)) << "no board"; }
  const std::string name = DragExchangeName(PeerId());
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
    EXPECT_FALSE(main.TakeExchangeDrop(c.text, {})) << c.why;
    EXPECT_TRUE(main.CommandQueue.empty()) << c.why;
    EXPECT_EQ(main.PeerDropPart, nullptr) << c.why;
  }
  // Through the instance message, the sender is the connection's process.
  TFamilyRequest drop;
  drop.Kind = TFamilyMessage::DropObjToWindow;
  drop.Text = good;
  EXPECT_EQ(main.HandleFamilyRequest(drop, OwnInstanceId()), 0u);
  EXPECT_EQ(main.HandleFamilyRequest(drop, PeerId()), ReplyAccepted);
  // A file in the right place that holds no board is not taken either.
  { std::ofstream(good, std::ios::trunc) << "no board"; }
  main.CommandQueue.clear();
  main.PeerDropPart.reset();
  EXPECT_FALSE(main.TakeExchangeDrop(ExchangeDropText(PeerId(), good), {}));
  EXPECT_EQ(main.HandleFamilyRequest(drop, PeerId()), 0u);
}

TEST_F(PeerDropTest, ADropWhileAPanelIsOpenOrWithoutDropsIsRefused) {
  StartPeer([] {});
  const std::string text = ExchangeDropText(PeerId(), PeerDragFile());
  bool inPanel = true;
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    inPanel = main.TakeExchangeDrop(text, {});
    return 1;
  });
  TProbePanel panel;
  panel.ShowModal();
  EXPECT_FALSE(inPanel);
  main.AcceptDrops = false;
  EXPECT_FALSE(main.TakeExchangeDrop(text, {}));
  EXPECT_TRUE(main.CommandQueue.empty());
  // A panel that opened between the drop and its command: the part goes.
  main.AcceptDrops = true;
  ASSERT_TRUE(main.TakeExchangeDrop(text, {}));
  desktop.AnswerPanel<TProbePanel>([&](TProbePanel&) {
    main.DropObjectFromPeer();
    return 1;
  });
  panel.ShowModal();
  EXPECT_EQ(main.PeerDropPart, nullptr);
  EXPECT_EQ(board->FindChild("Cat"), nullptr);
}

// ---- Linked editing ----

// Records the program started instead of starting it.
class TRecordingShell final : public TShell {
 public:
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
    main.AcceptDrops = true;
    main.ExePath = "/opt/tarmola/tarmola";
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
    InstallShell(&shell);
  }
  ~LinkedEditTest() override { InstallShell(nullptr); }

  // The instance the shell would start: a copy of this process that takes
  // the command line, opens the file, edits the part's script and saves.
  // savedAs: the name the user saves the board under there; none keeps the
  // file it was given.
  void EditInSecondProcess(const std::string& script, const std::string& savedAs = {}) {
    const std::vector<std::string> words = SplitArguments(shell.Arguments);
    ASSERT_EQ(words.size(), 2u) << shell.Arguments;
    const std::string file = words[1];
    peer = fork();
    ASSERT_GE(peer, 0);
    if (peer == 0) {
      if (!ReadEditLinkArgument("tarmola " + shell.Arguments, main.EditLinkKey, main.EditLinkWindow)) _exit(4);
      std::unique_ptr<TObj> opened = TObj::OpenBoard(file);
      if (!opened || opened->Kind == 0) _exit(2);
      dm.AttachBoard(opened.get());
      main.ShownBoard = opened.get();
      main.BoardRoot = std::move(opened);
      main.DocumentPath = savedAs.empty() ? file : savedAs;
      main.BoardRoot->Source = script;
      _exit(main.SaveOverwrite().empty() ? 3 : 0);
    }
  }
  // Serves this instance's requests until the editing process ended.
  int ServeUntilEditorEnds() {
    int status = 0;
    const bool ended = WaitUntil([&] {
      main.ServeFamilyRequest();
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
  main.OpenInNewInstance(part, "");
  EXPECT_EQ(shell.File, main.ExePath);
  ASSERT_TRUE(shell.Arguments.starts_with("/EditLink*")) << shell.Arguments;
  EditInSecondProcess("x = x + 2");
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  TObj* back = board->FindChild(key);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Source, "x = x + 2");
  EXPECT_EQ(back->X, 25);
  EXPECT_EQ(back->Parent, group);
}

TEST_F(LinkedEditTest, APartSavedAsAJpegBoardInTheSecondProcessComesBackToo) {
  main.OpenInNewInstance(part, "");
  const std::string saved = folder.File("edited lesson.jpeg");
  EditInSecondProcess("x = x + 3", saved);
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  ASSERT_TRUE(fs::exists(saved));
  TObj* back = board->FindChild(key);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Source, "x = x + 3");
  EXPECT_EQ(back->X, 25);
  EXPECT_EQ(back->Parent, group);
  // The copy read from the temporary folder went once it was taken.
  for (const auto& entry : fs::directory_iterator(main.TempFolder))
    EXPECT_FALSE(entry.path().filename().string().starts_with("tarmola-edit-back-")) << entry.path();
}

TEST_F(LinkedEditTest, APartDeletedMeanwhileIsIgnored) {
  main.OpenInNewInstance(part, "");
  part->DeleteFromPage(-1, nullptr);
  const std::size_t children = group->Children.size();
  EditInSecondProcess("x = x + 2");
  EXPECT_EQ(ServeUntilEditorEnds(), 0);
  EXPECT_EQ(board->FindChild(key), nullptr);
  EXPECT_EQ(group->Children.size(), children);
}

TEST_F(LinkedEditTest, OnlyAFileThisInstanceGaveAwayComesBack) {
  main.OpenInNewInstance(part, "");
  const std::string given = SplitArguments(shell.Arguments).at(1);
  const std::string outside = fs::path(main.TempFolder).parent_path().string() + "/" + fs::path(given).filename().string();
  fs::copy_file(given, outside);
  const std::string sent = EncodeEditLinkKey(key);
  for (const std::string& path : {outside, main.TempFolder + "/../" + fs::path(main.TempFolder).filename().string() +
                                               "/" + fs::path(given).filename().string(),
                                  main.TempFolder + "/tarmola-clip-1.bhn"}) {
    EXPECT_FALSE(main.ReceiveEditLink(std::string("EditLink*") + sent + "*" + path)) << path;
  }
  EXPECT_FALSE(main.ReceiveEditLink("EditLink*" + sent));
  EXPECT_TRUE(main.ReceiveEditLink("EditLink*" + sent + "*" + given));
}

TEST_F(LinkedEditTest, AFailedStartSaysWhy) {
  shell.Result = TShellResult::FileNotFound;
  main.OpenInNewInstance(nullptr, "\"/tmp/x.bhn\"");
  EXPECT_EQ(shell.Arguments, "\"/tmp/x.bhn\"");
  ASSERT_FALSE(desktop.boxes().empty());
  EXPECT_NE(desktop.boxes().back().text.find("子プロセスの起動に失敗しました。"), std::string::npos);
  EXPECT_NE(desktop.boxes().back().text.find("指定されたファイルが見つかりませんでした。"), std::string::npos);
}

TEST_F(LinkedEditTest, TheEditPanelsChoiceToEditInANewWindowStartsTheLinkedEdit) {
  desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F& panel) {
    panel.Choice = PlacementNumber(TPlacement::EditInNewInstance);
    return 1;
  });
  const std::size_t children = group->Children.size();
  main.AskInsertObject(part, 0);
  EXPECT_TRUE(shell.Arguments.starts_with("/EditLink*" + EncodeEditLinkKey(key) + ":")) << shell.Arguments;
  // Nothing was placed.
  EXPECT_EQ(group->Children.size(), children);
}

}  // namespace
