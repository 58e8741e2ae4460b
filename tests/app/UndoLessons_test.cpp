// Long lessons played at random through the window, the dialogs and the
// command queue: strokes, figures, tables made and typed into, covers, quiz
// pages, screen recordings placed, page turns, page moves, part moves, saves,
// deletes, undo and redo. After every step no part may have gone but by a
// delete, and the step undone gives back the tree it started from and
// redone the tree it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/KeyRouting.h"
#include "app/PointerRouting.h"
#include "app/CommandQueue.h"
#include "app/BoardTree.h"
#include "app/InputFixture.h"
#include "app/ProgramHosts.h"
#include "board/JournalBoardHost.h"
#include "board/PenKind.h"
#include "journal/JournalHost.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "media/FakeRecordingSource.h"
#include "model/ObjPageState.h"
#include "platform/ModalResult.h"
#include "platform/VirtualKeys.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/RunSelection.h"
#include "support/FakeCaptureWindows.h"
#include "ui/capture/RecScreenF.h"
#include "ui/capture/RecScreenStartF.h"
#include "ui/editors/ActionPageF.h"
#include "ui/panels/EditAction.h"
#include "ui/panels/NewPartMakers.h"
#include "ui/panels/PageSelect.h"
#include "ui/panels/TmExePanel3F.h"
#include "ui/panels/TmNewF.h"
#include "ui/tables/AddTableObjF.h"
#include "ui/tables/TableEditF.h"

namespace {

using Tool = ToolButtonCode;

// Every part below the root, with the ids of its parent's pages it stands on.
struct TStanding {
  TObjRef Part;
  std::string Path;
  std::set<int> PageIds;
};

void Collect(TObj* part, std::vector<TStanding>& out) {
  for (TObj* child : part->Children) {
    TStanding s{child, child->GetPathFrom(child->Root), {}};
    for (int p = 0; p < part->PageCount(); ++p)
      if (child->GetPageState(p)) s.PageIds.insert(part->GetPageId(p));
    out.push_back(std::move(s));
    Collect(child, out);
  }
}

class UndoLessons : public InputTest {
 protected:
  UndoLessons() {
    SetJournalHost(&journalHost);
    InstallNewPartForms();
    SetRecordingSource(&source);
    desktop.screen = std::make_unique<TImg>(320, 240);
    desktop.screen->Fill(0xFF204060u);
    Pen(Tool::Pen1, KindNumber(TPenKind::HidingPen), 7, 0);
    dm.PenColor[PenSlotIndex(Tool::Pen1)] = 0x00FF00;
    Pen(Tool::Pen2, KindNumber(TPenKind::FigurePen), 2, 0);
    main.SetDocumentPath(folder.File("lesson.jpeg"));
    sim.StartRun(main.ShownBoard());
    Run(2);
  }
  ~UndoLessons() override {
    sim.StopRun(true, true);
    SetRecordingSource(nullptr);
    UninstallNewPartForms();
    SetJournalHost(nullptr);
  }

  TObj* BoardNow() const { return main.ShownBoard(); }
  std::string Tree() const { return DescribeTree(BoardNow()); }
  TRecObjData& Journal() { return *UndoHistoryOf(&hub)->Journal; }

  // The run loop until nothing changes by itself any more (a card sliding
  // back after a drag), with a deadline.
  void Settle() {
    Run(2);
    std::string was;
    for (int pass = 0; pass < 500; ++pass) {
      std::string now = Tree();
      if (now == was) return;
      was = std::move(now);
      Run(1);
    }
    FAIL() << "the board never came to rest";
  }
  void Key(int code, std::uint16_t shift = 0) {
    int k = code;
    main.Keys().FormKeyDown(k, shift);
    k = code;
    main.Keys().FormKeyUp(k, shift);
    main.ProcessPending();
  }
  void Button(Tool code) {
    main.Commands().PostCommand(nullptr, CodeNumber(code), TCommandCode::RunButtonCommand);
    main.ProcessPending();
    // The request waits for the main loop's tick.
    Run(1);
  }
  // The top-level parts standing on the shown page, kinds given or any.
  std::vector<TObj*> PartsOnPage(std::initializer_list<int> kinds = {}) const {
    std::vector<TObj*> found;
    if (const TStateList* states = BoardNow()->StatesOf(BoardNow()->CurPage))
      for (const auto& s : *states)
        if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), s->Child->Kind) != kinds.end())
          found.push_back(s->Child);
    return found;
  }
  static std::pair<int, int> Client(double x, double y) {
    return {static_cast<int>(std::lround(x)) + kWidth / 2, kHeight / 2 - static_cast<int>(std::lround(y))};
  }

  // ---- What the teacher does ----

  // A button of the new-and-add dialog (新規追加).
  void NewAndAdd(TNewButton button) {
    TTmNewF dialog;
    dialog.FormShow();
    dialog.Click(button);
    main.ProcessPending();
  }

  void Stroke(std::mt19937& rng) {
    Choose(Tool::Pen0);
    const int x = 20 + static_cast<int>(rng() % 300), y = 20 + static_cast<int>(rng() % 240);
    MouseDrag(Line(x, y, x + 60, y + static_cast<int>(rng() % 30)));
  }
  void Figure(std::mt19937& rng) {
    Choose(Tool::Pen2);
    const int x = 20 + static_cast<int>(rng() % 280), y = 20 + static_cast<int>(rng() % 220);
    MouseDrag(Line(x, y, x + 70, y + 50));
    main.ProcessPending();
  }
  void Cover(std::mt19937& rng) {
    Choose(Tool::Pen1);
    const int x = 30 + static_cast<int>(rng() % 300), y = 30 + static_cast<int>(rng() % 220);
    std::vector<std::pair<int, int>> loop;
    for (const auto& side : {Line(x, y, x + 50, y), Line(x + 50, y, x + 50, y + 30), Line(x + 50, y + 30, x, y + 30),
                             Line(x, y + 30, x, y)})
      loop.insert(loop.end(), side.begin(), side.end());
    MouseDrag(loop);
  }
  // A table or chart made and typed into.
  void NewTable(std::mt19937& rng) {
    const TTableKindButton kind = rng() % 2 ? TTableKindButton::Bar : TTableKindButton::NumberedTable;
    desktop.AnswerPanel<TAddTableObjF>([kind](TAddTableObjF& tables) {
      tables.FormShow();
      // Typed into through the table editor only: the values a drag or a key
      // enters into a table wait for the table to commit them.
      tables.InputEnableChecked = false;
      tables.TableObjBtnClick(kind);
      return kModalOk;
    });
    NewAndAdd(TNewButton::Table);
    TypeIntoTable(rng);
  }
  // Into a table or chart (a push button's cell is what the pupil pressed).
  void TypeIntoTable(std::mt19937& rng) {
    std::vector<TObj*> tables = PartsOnPage({kKindTable});
    std::erase_if(tables, [](const TObj* p) { return p->MouseModes != 0; });
    if (tables.empty()) return;
    TObj* table = tables[rng() % tables.size()];
    const std::string typed = std::to_string(rng() % 100);
    desktop.AnswerPanel<TTableEditF>([typed](TTableEditF& editor) {
      editor.Grid.SetCell(1, 1, typed);
      editor.StringGridSelectCell(1, 2);
      return kModalOk;
    });
    main.Commands().PostCommand(nullptr, table, TCommandCode::ShowPartEditor);
    main.ProcessPending();
  }
  void Quiz(std::mt19937& rng) {
    const bool drill = rng() % 4 == 0;
    const auto variant = static_cast<TQuizVariant>(rng() % 6);
    desktop.AnswerPanel<TActionPageF>([drill, variant](TActionPageF& builder) {
      builder.FormShow();
      if (drill)
        builder.Flash1BtnClick();
      else
        builder.BoxAnser1BtnClick(variant);
      return kModalOk;
    });
    NewAndAdd(TNewButton::QAPage);
  }
  void Recording(std::mt19937& rng) {
    const int x = static_cast<int>(rng() % 200), y = static_cast<int>(rng() % 150);
    const int start = source.Elapsed();
    source.picture = [start](int elapsed, int px, int) {
      return elapsed - start > 60 && px % 7 < 3 ? 0xFFFFFFFFu : 0xFF000000u;
    };
    source.presses[TRecordingKey::Escape] = {start + 150};
    desktop.AnswerPanel<TRecScreenF>([x, y](TRecScreenF& form) {
      form.SetSelection({x, y, x + 40, y + 30});
      form.RecScreenStartBtnClick();
      return kModalOk;
    });
    desktop.AnswerPanel<TRecScreenStartF>([](TRecScreenStartF& settings) {
      settings.Stop = TRecordingStop::Escape;
      settings.SpeedIndex = 0;
      settings.SoundIndex = 0;
      settings.MouseIndex = 0;
      settings.RecStartBtnClick();
      return kModalOk;
    });
    NewAndAdd(TNewButton::RecImg);
  }
  void TurnPage(std::mt19937& rng) {
    Key(rng() % 2 ? kVkPageDown : kVkPageUp);
    Run(20);
  }
  void MovePage(std::mt19937& rng) {
    TPageSelectF list;
    list.FormShow();
    list.PageBtnClick(rng() % 2 ? TPageSelectF::TPageButton::MoveForward : TPageSelectF::TPageButton::MoveBack);
    main.ProcessPending();
  }
  // A part the teacher may drag (a button pressed on the running board
  // would change what the pupil sees, which undo leaves alone).
  void MovePart(std::mt19937& rng) {
    std::vector<TObj*> parts = PartsOnPage();
    std::erase_if(parts, [](const TObj* p) { return (p->MouseFlags & 0x0F) != 4 || p->MouseModes != 0; });
    if (parts.empty()) return;
    TObj* part = parts[rng() % parts.size()];
    Choose(Tool::Arrow);
    sim.SelectPart(part);
    main.ProcessPending();
    const auto [x, y] = Client(part->X, part->Y);
    main.Pointer().FormMouseMove(TPointerSender::Window, 0, x, y);
    MouseDrag(Line(x, y, x + 20 - static_cast<int>(rng() % 40), y + 20 - static_cast<int>(rng() % 40)));
    main.ProcessPending();
  }
  // The path of the part deleted; empty when none was.
  std::string Delete(std::mt19937& rng) {
    const std::vector<TObj*> parts = PartsOnPage();
    if (parts.empty()) return {};
    TObj* part = parts[rng() % parts.size()];
    const std::string path = part->GetPathFrom(part->Root);
    sim.SelectPart(part);
    desktop.AnswerPanel<TTmExePanel3F>([](TTmExePanel3F& panel) {
      panel.Choice = static_cast<int>(TEditAction::DeletePart);
      return kModalOk;
    });
    Key(kVkDelete);
    Run(2);
    return path;
  }
  void Save() {
    // Ctrl+S.
    dm.DoMenuCommand(19, 0);
    main.ProcessPending();
  }
  void Deselect() {
    sim.SelectPart(nullptr);
    main.ProcessPending();
  }

  // The number of steps the journal closed between two positions.
  int StepsBetween(std::int32_t from, std::int32_t to) {
    int steps = 0;
    for (std::int32_t i = from; i + 2 < to; i += 3)
      steps += (static_cast<std::uint32_t>(Journal().Journal[static_cast<std::size_t>(i) + 1]) & kStepEndBit) != 0;
    return steps;
  }
  void Undo(int steps) {
    for (int i = 0; i < steps; ++i) Button(Tool::Undo);
  }
  void Redo(int steps) {
    for (int i = 0; i < steps; ++i) Button(Tool::Redo);
  }

  // One lesson of the given length, stopped at its first failure.
  void Lesson(unsigned seed, int length);

  TJournalBoardHost journalHost{dm};
  TFakeCaptureWindows windows{{0, 0, 320, 240}};
  TFakeRecordingSource source{clock};
  TProgramHosts hosts;
  TPrintF print;
  TProgF prog;
  TExecDM exec;
};

struct TDone {
  std::string Before;
  std::string After;
  int Steps;
};

void UndoLessons::Lesson(unsigned seed, int length) {
  std::mt19937 rng(seed);
  std::vector<TDone> done, undone;
  enum TAction { kStroke, kFigure, kCover, kTable, kType, kQuiz, kRecording, kTurn, kMovePage, kMovePart,
                 kDelete, kSave, kDeselect, kUndo, kRedo };
  static const char* const kNames[] = {"stroke", "figure", "cover", "table", "type", "quiz", "recording", "turn",
                                       "move page", "move part", "delete", "save", "deselect", "undo", "redo"};
  // How often each comes up.
  static const int kWeights[] = {3, 2, 3, 2, 2, 2, 1, 3, 1, 2, 2, 1, 1, 3, 2};
  std::discrete_distribution<int> pick(std::begin(kWeights), std::end(kWeights));
  for (int step = 0; step < length; ++step) {
    const auto action = static_cast<TAction>(pick(rng));
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + kNames[action]);
    if (action == kUndo) {
      if (done.empty()) continue;
      Undo(done.back().Steps);
      ASSERT_EQ(Tree(), done.back().Before);
      undone.push_back(done.back());
      done.pop_back();
      continue;
    }
    if (action == kRedo) {
      if (undone.empty()) continue;
      Redo(undone.back().Steps);
      ASSERT_EQ(Tree(), undone.back().After);
      done.push_back(undone.back());
      undone.pop_back();
      continue;
    }

    const std::string before = Tree();
    std::vector<TStanding> standing;
    Collect(BoardNow(), standing);
    const TObjRef carried = dm.CarriedPart;
    const std::int32_t from = Journal().UndoPos;
    std::string deleted;
    switch (action) {
      case kStroke: Stroke(rng); break;
      case kFigure: Figure(rng); break;
      case kCover: Cover(rng); break;
      case kTable: NewTable(rng); break;
      case kType: TypeIntoTable(rng); break;
      case kQuiz: Quiz(rng); break;
      case kRecording: Recording(rng); break;
      case kTurn: TurnPage(rng); break;
      case kMovePage: MovePage(rng); break;
      case kMovePart: MovePart(rng); break;
      case kDelete: deleted = Delete(rng); break;
      case kSave: Save(); break;
      case kDeselect: Deselect(); break;
      default: break;
    }
    Settle();
    // A dialog that did not come (a key the part took, no table to type
    // into) leaves its answer for nothing else.
    desktop.ForgetPanelAnswers();
    hub.MarkUndoStep();

    // Nothing went but by a delete; every part stands where it stood.
    for (const TStanding& s : standing) {
      TObj* part = s.Part.Get();
      const bool byDelete = !deleted.empty() && (s.Path == deleted || s.Path.rfind(deleted + "/", 0) == 0);
      if (byDelete) continue;
      ASSERT_TRUE(part && part->Root == BoardNow()) << s.Path << " is gone";
      // A part the last page turn carried along goes back when not touched.
      if (part == carried.Get()) continue;
      for (int id : s.PageIds) {
        const int page = part->Parent->FindPageById(id);
        if (page >= 0) {
          EXPECT_NE(part->GetPageState(page), nullptr) << s.Path << " left page " << id;
        }
      }
    }
    if (HasFailure()) return;

    const std::string after = Tree();
    const std::int32_t to = Journal().UndoPos;
    if (to == from) continue;
    const int steps = StepsBetween(from, to);
    // The step undone and redone.
    Undo(steps);
    ASSERT_EQ(Tree(), before);
    Redo(steps);
    ASSERT_EQ(Tree(), after);
    done.push_back({before, after, steps});
    undone.clear();
  }
}

// Ctrl+Z and Ctrl+Y, each run by the main loop's next tick.
TEST_F(UndoLessons, AScreenRecordingPlacedIsTakenBackByCtrlZAndBroughtBackWholeByCtrlY) {
  const auto control = [this](char32_t key) {
    dm.DoMenuCommand(key, 0);
    Run(1);
  };
  constexpr char32_t kCtrlY = 25, kCtrlZ = 26;
  std::mt19937 rng(7);
  Stroke(rng);
  const std::string empty = Tree();
  Recording(rng);
  Settle();
  hub.MarkUndoStep();
  ASSERT_EQ(PartsOnPage({kKindImage}).size(), 1u);
  TObj* placed = PartsOnPage({kKindImage})[0];
  ASSERT_GE(placed->PageCount(), 2);
  ASSERT_FALSE(placed->Children.empty());
  const std::string recorded = Tree();

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    control(kCtrlZ);
    EXPECT_EQ(Tree(), empty);
    EXPECT_TRUE(dm.ToolBar().UndoAvailable);  // the stroke before it
    EXPECT_TRUE(dm.ToolBar().RedoAvailable);
    control(kCtrlY);
    EXPECT_EQ(Tree(), recorded);
    EXPECT_FALSE(dm.ToolBar().RedoAvailable);
  }
  // The stroke is still the step before it.
  control(kCtrlZ);
  control(kCtrlZ);
  EXPECT_FALSE(dm.ToolBar().UndoAvailable);
  EXPECT_EQ(Inked(), 0);
}

TEST_F(UndoLessons, NoPartGoesButByADeleteAndEveryStepUndoesAndRedoesToTheSameTree) {
  // Each lesson starts on a fresh board; the seeds are fixed so that a
  // failure names the lesson and step that replay it.
  for (unsigned seed : {1u, 2u, 3u}) {
    if (seed > 1) {
      sim.StopRun(true, true);
      Board(kWidth, kHeight);
      dm.ResizeBoard(nullptr, {0, 0, kWidth, kHeight}, kWidth, kHeight);
      hub.ClearUndoHistory();
      sim.StartRun(main.ShownBoard());
      Run(2);
    }
    Lesson(seed, 30);
    if (HasFailure()) return;
  }
}

}  // namespace
