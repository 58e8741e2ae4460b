// Two boards share over a real loopback connection, each in a process of its
// own with the whole program around it: what the teacher does on one board
// (a figure drawn with the figure pen, a table typed into, a part moved, a
// page added and left, a page added and shown, a stroke, a text typed, a
// part deleted) reaches the other, whichever of the two serves, and the
// other then holds the same tree and shows the same picture.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/BoardTree.h"
#include "app/CommandQueue.h"
#include "app/InputFixture.h"
#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/ProgramHosts.h"
#include "app/ShareViewHost.h"
#include "app/WindowPicture.h"
#include "board/JournalBoardHost.h"
#include "board/PenKind.h"
#include "core/Img.h"
#include "journal/JournalHost.h"
#include "net/FreePort.h"
#include "net/Net.h"
#include "platform/ModalResult.h"
#include "platform/VirtualKeys.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "support/WaitUntil.h"
#include "ui/panels/EditAction.h"
#include "ui/panels/NewPartMakers.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmNewF.h"
#include "ui/tables/AddTableObjF.h"
#include "ui/tables/TableEditF.h"

namespace {

using Tool = ToolButtonCode;

// What the teacher does on one board.
enum class TEdit : char {
  Figure = 'f',
  Table = 't',
  Move = 'm',
  Page = 'p',
  AddPage = 'a',
  Stroke = 's',
  Text = 'x',
  Delete = 'd'
};

// The board of the other process as it answers a question: its tree and
// its window's picture.
struct TSeen {
  std::string Tree;
  std::vector<std::uint32_t> Pixels;
  bool operator==(const TSeen&) const = default;
};

// A part made from a copy on one board and drawn by the other may round
// its edges' blending by one step.
bool Alike(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Reads exactly size bytes, waiting at most the test's deadline for them.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(data);
  const auto end = std::chrono::steady_clock::now() + kWaitDeadline;
  while (size > 0) {
    pollfd ready{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

class SharedChanges : public InputTest {
 protected:
  SharedChanges() {
    SetJournalHost(&journalHost);
    InstallNewPartForms();
    SetNetBoardView(&shareView);
    Pen(Tool::Pen2, KindNumber(TPenKind::FigurePen), 2, 0);  // a rectangle
    for (std::int32_t& port : dm.SharePorts) port = FreePort();
    dm.SendBackImage = 0;
    // Each process keeps its own clock, which runs on while the other is
    // busy: a quiet connection is never taken for a lost one.
    dm.AutoReconnect = 0;
    dm.UpdatePause = 0;  // each board follows the other's page at once
    main.SetDocumentPath(folder.File("lesson.jpeg"));
    sim.StartRun(main.ShownBoard());
    Run(2);
  }
  ~SharedChanges() override {
    if (child > 0) {
      Command('q');
      int status = 0;
      if (!WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
      }
    }
    for (int fd : {toChild, fromChild})
      if (fd >= 0) close(fd);
    net.StopSharing();
    SetNetBoardView(nullptr);
    sim.StopRun(true, true);
    UninstallNewPartForms();
    SetJournalHost(nullptr);
  }

  void Deselect() {
    // What only the board the teacher used shows: the buttons that pop up
    // after a stroke or a drag, a table's soft keyboard.
    dm.HideQuickButtons();
    dm.CloseSoftKeyboard();
    sim.SelectPart(nullptr);
    main.ProcessPending();
    Run(2);
  }

  // ---- What the teacher does ----

  // Each board draws and types on its own half, so that what one made does
  // not cover what the other made.
  int Left() const { return child == 0 ? kWidth / 2 : 0; }

  void NewAndAdd(TNewButton button) {
    TTmNewF dialog;
    dialog.FormShow();
    dialog.Click(button);
    main.ProcessPending();
  }
  std::vector<TObj*> PartsOnPage(int kind = -1) const {
    std::vector<TObj*> found;
    TObj* board = main.ShownBoard();
    if (const TStateList* states = board->StatesOf(board->CurPage))
      for (const auto& s : *states)
        if (kind < 0 || s->Child->Kind == kind) found.push_back(s->Child);
    return found;
  }
  void Figure() {
    Choose(Tool::Pen2);
    MouseDrag(Line(30 + Left(), 15, 130 + Left(), 70));
    main.ProcessPending();
  }
  void Stroke() {
    Choose(Tool::Pen0);
    MouseDrag(Line(20 + Left(), 280, 170 + Left(), 295));
  }
  // A numbered table made with the new-and-add dialog and typed into with
  // the table editor.
  void Table() {
    desktop.AnswerPanel<TAddTableObjF>([](TAddTableObjF& tables) {
      tables.FormShow();
      tables.InputEnableChecked = false;
      tables.TableObjBtnClick(TTableKindButton::NumberedTable);
      return kModalOk;
    });
    NewAndAdd(TNewButton::Table);
    Run(2);
    const std::vector<TObj*> tables = PartsOnPage(kKindTable);
    ASSERT_FALSE(tables.empty());
    desktop.AnswerPanel<TTableEditF>([](TTableEditF& editor) {
      editor.Grid.SetCell(1, 1, "42");
      editor.StringGridSelectCell(1, 2);
      return kModalOk;
    });
    main.Commands().PostCommand(nullptr, tables.back(), TCommandCode::ShowPartEditor);
    main.ProcessPending();
  }
  // Typed on the board with nothing selected: a new text part at the pointer.
  void Text() {
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, 60 + Left(), 232);
    for (char32_t c : std::u32string(U"Hello")) {
      char32_t key = c;
      main.Keys().FormKeyPress(key);
      main.ProcessPending();
    }
  }
  // The newest movable part on the page, dragged with the arrow into the
  // board's own half.
  void Move() {
    std::vector<TObj*> parts = PartsOnPage();
    std::erase_if(parts, [](const TObj* p) { return (p->MouseFlags & 0x0F) != 4 || p->MouseModes != 0; });
    ASSERT_FALSE(parts.empty());
    TObj* part = parts.back();
    Choose(Tool::Arrow);
    sim.SelectPart(part);
    main.ProcessPending();
    const int x = static_cast<int>(part->X) + kWidth / 2, y = kHeight / 2 - static_cast<int>(part->Y);
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, x, y);
    MouseDrag(Line(x, y, 100 + Left(), 130));
    main.ProcessPending();
  }
  // A page added after the shown one, and the first page shown again.
  void Page() {
    TPageSelectF list;
    list.FormShow();
    list.PageBtnClick(TPageSelectF::TPageButton::Add);
    main.ProcessPending();
    Run(2);
    list.PageBtnClick(TPageSelectF::TPageButton::ToFirst);
    main.ProcessPending();
  }
  // A page added with the page list, which then shows it.
  void AddPage() {
    TPageSelectF list;
    list.FormShow();
    list.PageBtnClick(TPageSelectF::TPageButton::Add);
    main.ProcessPending();
  }
  void Delete() {
    const std::vector<TObj*> parts = PartsOnPage();
    ASSERT_FALSE(parts.empty());
    sim.SelectPart(parts.back());
    desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F& panel) {
      panel.Choice = static_cast<int>(TEditAction::DeletePart);
      return kModalOk;
    });
    int key = kVkDelete;
    main.Keys().FormKeyDown(key, 0);
    key = kVkDelete;
    main.Keys().FormKeyUp(key, 0);
    main.ProcessPending();
  }
  void Do(TEdit edit) {
    switch (edit) {
      case TEdit::Figure: Figure(); break;
      case TEdit::Table: Table(); break;
      case TEdit::Move: Move(); break;
      case TEdit::Page: Page(); break;
      case TEdit::AddPage: AddPage(); break;
      case TEdit::Stroke: Stroke(); break;
      case TEdit::Text: Text(); break;
      case TEdit::Delete: Delete(); break;
    }
    Run(2);
    Deselect();
  }

  // ---- The two processes ----

  // The tree, and the picture painted afresh: what either board painted
  // piecemeal while the other edited does not count, what it holds does.
  TSeen Seen() {
    if (dm.FrontImage) dm.InvalidateBoardRect(dm.FrontImage->Bounds);
    // The repaint waits for the commands the edit queued.
    for (int pass = 0; pass < 100 && (pass < 2 || main.WorkPending()); ++pass) Run(1);
    TSeen seen;
    seen.Tree = DescribeTree(main.ShownBoard());
    if (const TImg* screen = main.Picture().ScreenImage())
      seen.Pixels.assign(screen->Pixels, screen->Pixels + std::int64_t{screen->Width} * screen->Height);
    return seen;
  }

  // The joined board in a process of its own: it joins the serving board at
  // the port the parent writes, then pumps its program and answers the
  // parent's commands until told to end. Never returns.
  [[noreturn]] void JoinedBoard(int commands, int answers) {
    std::int32_t port = 0;
    if (!ReadAll(commands, &port, sizeof port)) _exit(2);
    dm.AutoStartNetConnect = 1;
    dm.LinkName = "127.0.0.1:" + std::to_string(port);
    net.StartForBoard(main.BoardRoot());
    for (;;) {
      Run(1);
      pollfd ready{commands, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0) continue;
      char command = 0;
      if (read(commands, &command, 1) != 1 || command == 'q') _exit(0);
      if (command == '?') {
        const TSeen seen = Seen();
        const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(seen.Tree.size()),
                                        static_cast<std::uint32_t>(seen.Pixels.size())};
        const bool joined = net.IsClient();
        if (!WriteAll(answers, &joined, 1) || !WriteAll(answers, sizes, sizeof sizes) ||
            !WriteAll(answers, seen.Tree.data(), seen.Tree.size()) ||
            !WriteAll(answers, seen.Pixels.data(), seen.Pixels.size() * 4))
          _exit(3);
      } else {
        Do(static_cast<TEdit>(command));
      }
    }
  }
  // Forks the joined board and serves this one; true once the other joined.
  void StartBoth() {
    int down[2], up[2];
    ASSERT_EQ(pipe(down), 0);
    ASSERT_EQ(pipe(up), 0);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(down[1]);
      close(up[0]);
      JoinedBoard(down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
    dm.AutoStartNetServer = 1;
    net.StartForBoard(main.BoardRoot());
    ASSERT_TRUE(WaitUntil([&] {
      Run(1);
      return net.IsServing();
    }));
    const std::int32_t port = net.SharePort;
    ASSERT_TRUE(WriteAll(toChild, &port, sizeof port));
    ASSERT_TRUE(WaitUntil([&] {
      Run(1);
      const std::optional<TSeen> other = Ask();
      return joined && other && other->Tree == Seen().Tree;
    })) << "the other board never joined";
  }
  void Command(char command) { WriteAll(toChild, &command, 1); }
  // The joined board's tree and picture; none when it does not answer.
  std::optional<TSeen> Ask() {
    Command('?');
    std::uint32_t sizes[2] = {0, 0};
    TSeen seen;
    if (!ReadAll(fromChild, &joined, 1) || !ReadAll(fromChild, sizes, sizeof sizes)) return std::nullopt;
    seen.Tree.resize(sizes[0]);
    seen.Pixels.resize(sizes[1]);
    if (!ReadAll(fromChild, seen.Tree.data(), sizes[0]) || !ReadAll(fromChild, seen.Pixels.data(), sizes[1] * 4))
      return std::nullopt;
    return seen;
  }
  // Pumps this board until the other shows what this one shows; what tells
  // them apart otherwise.
  bool BothAlike(std::string& difference) {
    return WaitUntil([&] {
      Run(1);
      const TSeen here = Seen();
      const std::optional<TSeen> there = Ask();
      if (!there) {
        difference = "the joined board does not answer";
        return false;
      }
      std::size_t pixels = 0;
      for (std::size_t i = 0; i < std::min(here.Pixels.size(), there->Pixels.size()); ++i)
        pixels += !Alike(here.Pixels[i], there->Pixels[i]);
      difference = "serving:\n" + here.Tree + "joined:\n" + there->Tree + std::to_string(pixels) +
                   " pixels differ of " + std::to_string(here.Pixels.size()) + " and " +
                   std::to_string(there->Pixels.size());
      return pixels == 0 && here.Tree == there->Tree && here.Pixels.size() == there->Pixels.size();
    });
  }

  TJournalBoardHost journalHost{dm};
  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
  TExecDM exec;
  TShareViewHost shareView{main};
  TNetF net;
  pid_t child = -1;
  int toChild = -1;
  int fromChild = -1;
  bool joined = false;
};

TEST_F(SharedChanges, EveryEditReachesTheOtherBoardInBothDirections) {
  StartBoth();
  struct TCase {
    const char* Name;
    TEdit Edit;
    bool OnServingBoard;
  };
  // Each edit once on each side; moves and deletes find what the edits
  // before them made.
  const TCase cases[] = {
      {"figure, serving", TEdit::Figure, true},  {"figure, joined", TEdit::Figure, false},
      {"stroke, serving", TEdit::Stroke, true},  {"stroke, joined", TEdit::Stroke, false},
      {"text, serving", TEdit::Text, true},      {"text, joined", TEdit::Text, false},
      {"table, serving", TEdit::Table, true},    {"move, serving", TEdit::Move, true},
      {"table, joined", TEdit::Table, false},    {"move, joined", TEdit::Move, false},
      {"delete, serving", TEdit::Delete, true},  {"delete, joined", TEdit::Delete, false},
      {"page, serving", TEdit::Page, true},      {"page, joined", TEdit::Page, false},
      {"added page, serving", TEdit::AddPage, true}, {"added page, joined", TEdit::AddPage, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSeen before = Seen();
    if (c.OnServingBoard)
      Do(c.Edit);
    else
      Command(static_cast<char>(c.Edit));
    // The edit changed something, and the other board has it too.
    std::string difference;
    EXPECT_TRUE(BothAlike(difference)) << difference;
    EXPECT_FALSE(Seen() == before);
  }
}

}  // namespace
