// Statements at work: the message window's queue, the rebinding after a
// part is renamed, and @GetImage over every pixel of an image part, each
// against a peer doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ProgramStart.h"
#include "core/Img.h"
#include "model/Obj.h"
#include "model/ValData.h"
#include "parts/ImageObjData.h"
#include "script/ExecDM.h"
#include "script/PrintF.h"
#include "script/Prog.h"
#include "script/run/SimMain.h"

namespace {

constexpr int kLines = 100000;
constexpr int kReaders = 1000;
constexpr int kSide = 1000;

std::vector<std::string> LineTexts() {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) lines.push_back("|-/Page1/Ball(3) x = y * 2; << 変数 y による実行 " + std::to_string(i));
  return lines;
}

// The window is hidden: lines only queue (the queue keeps its limit).
void BM_AddLine(benchmark::State& state) {
  const std::vector<std::string> lines = LineTexts();
  for (auto _ : state) {
    TPrintF print;
    for (const std::string& line : lines) print.AddLine(line);
    benchmark::DoNotOptimize(print.Queue.size());
  }
}
BENCHMARK(BM_AddLine)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State& state) {
  const std::vector<std::string> lines = LineTexts();
  for (auto _ : state) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) kept.push_back(line);
    benchmark::DoNotOptimize(kept.data());
  }
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

// A part read by 1000 siblings' statements.
struct TReadBoard {
  TProgF Prog;
  TObj Root{nullptr, "root", kKindControl, 0};
  TObj* Read = nullptr;
  std::vector<TObj*> Readers;
  TReadBoard() {
    Read = new TObj(&Root, "B", kKindControl, 0);
    Read->Source = "x = 1;";
    Prog.CompilePart(Read, false);
    for (int i = 0; i < kReaders; ++i) {
      TObj* reader = new TObj(&Root, "R" + std::to_string(i), kKindControl, 0);
      reader->Source = "y = @B@x * 2;";
      Prog.CompilePart(reader, false);
      Readers.push_back(reader);
    }
  }
};

// Every reader bound to B@x before each timed rename: a rename leaves the
// readers naming a part that is gone, so they are bound again untimed.
void BM_RenameCascade(benchmark::State& state) {
  TReadBoard board;
  for (auto _ : state) {
    const std::uint64_t before = board.Prog.Compiles;
    board.Read->Rename("D", true);
    state.PauseTiming();
    // The renamed part, each reader once, and the part of the first compile
    // message once more (it takes over what it named): nothing else.
    if (board.Prog.Compiles - before != kReaders + 2) {
      state.SkipWithError("the rename did not compile each reader once");
      break;
    }
    board.Read->Rename("B", true);
    for (TObj* reader : board.Readers) board.Prog.CompilePart(reader, false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RenameCascade)->Unit(benchmark::kMillisecond);

void BM_CompileReaders(benchmark::State& state) {
  TReadBoard board;
  for (auto _ : state)
    for (TObj* reader : board.Readers) board.Prog.CompilePart(reader, false);
}
BENCHMARK(BM_CompileReaders)->Unit(benchmark::kMillisecond);

// An image part of 1000 x 1000 pixels.
struct TImageBoard {
  TProgF Prog;
  TExecDM Exec;
  TPrintF Print;
  TSimMainF Sim;
  TObj Root{nullptr, "root", kKindControl, 0};
  TObj* Part = nullptr;
  TImg Image{kSide, kSide};
  TImageBoard() {
    for (int i = 0; i < kSide * kSide; ++i) Image.Pixels[static_cast<std::size_t>(i)] = 0xFF000000u | (i * 2654435761u >> 8);
    Part = new TObj(&Root, "Photo", kKindImage, 0);
    Part->GetTypeData<TImageObjData>()->SetFrameImage(0, &Image, nullptr);
    Part->Width = kSide;
    Part->Height = kSide;
  }
};

void BM_GetImageChannel5(benchmark::State& state) {
  TImageBoard board;
  board.Part->Source = "a = @GetImage(5, 0, 0);";
  board.Prog.CompilePart(board.Part, false);
  if (board.Prog.ErrorFlag) {
    state.SkipWithError("the statement does not compile");
    return;
  }
  for (auto _ : state) board.Prog.RunPartCode(board.Part, false);
  SetPixelRate(state, kSide * kSide);
}
BENCHMARK(BM_GetImageChannel5)->Unit(benchmark::kMillisecond);

void BM_PixelLoop(benchmark::State& state) {
  TImageBoard board;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) sum += board.Image.Pixels[static_cast<std::size_t>(y * kSide + x)] & 0xFF;
    benchmark::DoNotOptimize(sum);
  }
  SetPixelRate(state, kSide * kSide);
}
BENCHMARK(BM_PixelLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    std::printf("\nOurs over the peer (1 is as fast as the peer)\n");
    const auto ratio = [&](const char* label, const char* ours, const char* peer) {
      if (const auto pair = reporter.CpuAgainst(ours, peer))
        std::printf("  %-44s %8.2f ms / %8.2f ms = %.2f\n", label, pair->Ours, pair->Peer, pair->Ratio());
    };
    ratio("AddLine of 100,000 lines / vector append", "BM_AddLine", "BM_VectorAppend");
    ratio("rename cascade / compiling the 1,000 readers", "BM_RenameCascade", "BM_CompileReaders");
    ratio("@GetImage channel 5 / plain pixel loop", "BM_GetImageChannel5", "BM_PixelLoop");
  });
}
