// The table data editor's write-back as it runs on every cell exit: the grid
// of a 100 x 1000 table compared with the part's cells when nothing changed,
// against comparing the same strings held in two std::vectors.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "model/Obj.h"
#include "parts/table/TableObjData.h"
#include "script/RunSelection.h"
#include "storage/FileM.h"
#include "ui/tables/TableEditF.h"

namespace {

constexpr int kColumns = 100;
constexpr int kRows = 1000;

std::string CellText(int column, int row) { return std::to_string((column * 37 + row * 11) % 1000) + ".5"; }

std::vector<std::string> Cells() {
  std::vector<std::string> cells;
  for (int c = 0; c < kColumns; ++c)
    for (int r = 0; r < kRows; ++r) cells.push_back(CellText(c, r));
  return cells;
}

void BM_ApplyGridUnchanged(benchmark::State& state) {
  TFileM files;
  auto root = std::make_unique<TObj>(nullptr, "board", kKindControl, 0);
  TObj* part = new TObj(root.get(), "table", kKindTable, 0);
  auto& table = *part->GetTypeData<TTableObjData>();
  table.SetTableSize(kColumns, kRows - 1, false);
  // Typed counts reach 1000 rows, one more than the arrows and SetTableSize.
  table.RowCount = kRows;
  table.RowHeights.resize(kRows, 16);
  table.Cells = Cells();
  TTableEditF editor(part);
  editor.FormShow();
  if (editor.Grid.Cols() != kColumns + 1 || editor.Grid.Rows() != kRows + 1) state.SkipWithError("grid not loaded");
  for (auto _ : state) {
    editor.ApplyGrid();
    benchmark::DoNotOptimize(table.Cells.data());
  }
}

// The peer: the same strings in two vectors, compared one by one.
void BM_CompareVectors(benchmark::State& state) {
  const std::vector<std::string> a = Cells(), b = Cells();
  for (auto _ : state) {
    bool differs = false;
    for (std::size_t i = 0; i < a.size() && !differs; ++i) differs = a[i] != b[i];
    benchmark::DoNotOptimize(differs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("ApplyGridUnchanged", BM_ApplyGridUnchanged)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("CompareVectors", BM_CompareVectors)->Unit(benchmark::kMicrosecond)->UseRealTime();
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto write = reporter.Against("ApplyGridUnchanged/real_time", "CompareVectors/real_time");
        write && write->Ours > 0) {
      const double ratio = write->Ratio();
      std::printf("\nWrite-back of an unchanged %d x %d grid: %.1f us, %.2f times comparing the strings in vectors"
                  " (goal: within 2)\n",
                  kColumns, kRows, write->Ours, ratio);
      PrintGoal("8 table editor: unchanged 100 x 1000 grid write-back within 2 x comparing vectors",
                Figure(write->Ours, 1, "us"), "std::vector<std::string> comparison", ratio, ratio <= 2.0);
    }
  });
}
