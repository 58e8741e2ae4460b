// The part information window's 200 ms refresh for a part of about 1,000
// variables, with nothing changed and with every value changed, on the real
// window offscreen (refresh and the event loop's repaint), against the 200 ms
// period; and a keyword search over a board of 10,000 parts against a plain
// walk of the tree that only counts the parts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"
#include "ui/editors/FindObjF.h"
#include "ui/editors/HintEditF.h"
#include "ui/editors/qt/HintEditView.h"

namespace {

// Builds two boards with the simulation marked as running: one part compiled from 1,000
// assignments, whose variables the information form lists, and a tree of 10,000 parts in groups of
// 100 for the find form. The refresh benchmarks call the form's timer handler and then pump Qt's
// events, so the repaint falls inside the timed step; the search is set against a recursive count
// of the same tree. The reporter prints each refresh as a fraction of the 200 ms period and the
// search as a multiple of the walk.
constexpr int kVariables = 1000;
constexpr int kParts = 10000;
constexpr double kRefreshPeriodMs = 200;

struct TRefreshBoard {
  TRefreshBoard() {
    sim.RunStarted = true;
    sim.RunRoot = &root;
    part = new TObj(&root, "P", kKindText, 0);
    std::string source;
    // The source reads "v0 = 0;", "v1 = 1;" and so on, one line per variable, 1,000 lines.
    for (int i = 0; i < kVariables; ++i) source += "v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    part->Source = source;
    compiler.CompilePart(part, true);
    form.Visible = true;
    form.SetTargetPart(part);
  }
  // Every variable takes a new value.
  void ChangeValues(int round) {
    for (TVariableEntry& entry : part->Variables)
      if (TValData* v = entry.Variable(); v && !v->Values.Reals.empty()) v->Values.Reals[0] = round;
  }
  TProgF compiler;
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TObj* part = nullptr;
  THintEditF form;
};

void Refresh(benchmark::State& state, bool changeEveryValue) {
  TRefreshBoard board;
  THintEditView view(board.form, nullptr);
  board.form.Show(false);
  // The first listing and its paint happen here, untimed, before the check below.
  QApplication::processEvents();
  // Fewer listed lines than variables means the form did not list the part, and the benchmark is
  // skipped.
  if (board.form.MessageLines.size() < static_cast<std::size_t>(kVariables)) {
    state.SkipWithError("the part's variables are not listed");
    return;
  }
  int round = 0;
  for (auto _ : state) {
    // The round rises every iteration, so each pass writes values that differ from the last
    // pass's.
    if (changeEveryValue) board.ChangeValues(++round);
    board.form.UpdateDispTimerTimer();
    QApplication::processEvents();
  }
}

void BM_RefreshUnchanged(benchmark::State& state) { Refresh(state, false); }
void BM_RefreshAllChanged(benchmark::State& state) { Refresh(state, true); }

struct TSearchBoard {
  TSearchBoard() {
    sim.RunStarted = true;
    sim.RunRoot = &root;
    TObj* group = &root;
    for (int i = 0; i < kParts; ++i) {
      // A new group at i = 0, 100, 200 and so on: 100 groups of 100 parts under the root.
      if (i % 100 == 0) group = new TObj(&root, "G" + std::to_string(i), kKindControl, 0);
      TObj* p = new TObj(group, "Part" + std::to_string(i), kKindControl, 0);
      p->Text = "text " + std::to_string(i);
      // "part 99" occurs in the memos of parts whose number begins with 99, such as 99, 990 and
      // 9900.
      p->Memo = "memo of part " + std::to_string(i);
    }
    form.Visible = true;
    form.SelectedPartChanged();
  }
  TSimMainF sim;
  TObj root{nullptr, "board", kKindControl, 0};
  TFindObjF form;
};

int CountParts(const TObj* part) {
  // Counts the part itself and all below it: for this board 1 root + 100 groups + 10,000 parts =
  // 10,101.
  int n = 1;
  for (const TObj* child : part->Children) n += CountParts(child);
  return n;
}

void BM_KeywordSearch(benchmark::State& state) {
  TSearchBoard board;
  for (auto _ : state) {
    // The keyword is set again before every click, so each iteration searches with the same text.
    board.form.KeywordText = "part 99";
    board.form.FindExecBtnClick();
    benchmark::DoNotOptimize(board.form.Rows.size());
  }
}

void BM_CountingWalk(benchmark::State& state) {
  TSearchBoard board;
  for (auto _ : state) benchmark::DoNotOptimize(CountParts(&board.root));
}

}  // namespace

int main(int argc, char** argv) {
  // An overwrite flag of 0 keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt sees only the program's name; the benchmark flags stay in argc and argv for RunRepeated.
  int appArgc = 1;
  QApplication app(appArgc, argv);
  benchmark::RegisterBenchmark("RefreshUnchanged", BM_RefreshUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("RefreshAllChanged", BM_RefreshAllChanged)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("KeywordSearch", BM_KeywordSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("CountingWalk", BM_CountingWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    // Times are in milliseconds.
    for (const char* name : {"RefreshUnchanged", "RefreshAllChanged"})
      if (const auto t = reporter.Time(std::string(name) + "/real_time"))
        std::printf("%s of 1,000 variables relative to the 200 ms period: %.3f\n", name, *t / kRefreshPeriodMs);
    if (const auto search = reporter.Against("KeywordSearch/real_time", "CountingWalk/real_time"))
      std::printf("keyword search over 10,000 parts relative to a walk that counts them: %.1f\n", search->Ratio());
  });
}
