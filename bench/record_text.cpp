// The record text of a journal of 1,000,000 ints (333,333 entries: changes
// of a part's x with small values, every tenth a wait), written and compiled,
// against writing and parsing as many lines of three numbers with
// std::to_chars and std::from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "journal/JournalKinds.h"
#include "journal/RecObjData.h"
#include "model/Obj.h"
#include "script/Prog.h"
#include "script/Vocabulary.h"

namespace {

// 1,000,000 / 3 truncates to 333,333 entries of three ints each, so the journal holds 999,999
// ints.
constexpr std::size_t kEntries = 1'000'000 / 3;

// Built once through MadeOnce and shared by all four benchmarks; `journal` keeps the starting ints
// so any benchmark can put them back after CompileText has rewritten `data->Journal`.
struct TWorld {
  TWorld() {
    RegisterJournalKinds();
    a = new TObj(&root, "a", kKindControl, 0);
    b = new TObj(a, "b", kKindText, 0);
    rec = new TObj(&root, "rec", kKindRecord, 0);
    data = rec->GetTypeData<TRecObjData>();
    const std::int32_t ref = data->AddPartRef(b);
    const int x = TVocabulary::Get().AttributeNameToId("@x");
    for (std::size_t i = 0; i < kEntries; ++i) {
      // Every tenth entry (i % 10 == 9) is a wait of `i % 500`; the rest set b's @x to `i % 2000`.
      // For example, i = 9 gives the wait {kWaitReference, 0, 9}, and i = 2001 gives x = 1.
      if (i % 10 == 9) {
        data->Journal.insert(data->Journal.end(), {kWaitReference, 0, static_cast<std::int32_t>(i % 500)});
      } else {
        data->Journal.insert(data->Journal.end(), {ref, x, static_cast<std::int32_t>(data->MakeNumberValue(static_cast<double>(i % 2000)))});
      }
    }
    journal = data->Journal;
  }
  TProgF compiler;
  TObj root{nullptr, "root", kKindControl, 0};
  TObj* a;
  TObj* b;
  TObj* rec;
  TRecObjData* data;
  std::vector<std::int32_t> journal;
};

void BM_WriteText(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  for (auto _ : state) {
    // The saved ints are restored on each pass, so every write works on the same entries whatever
    // an earlier compile left behind.
    w.data->Journal = w.journal;
    w.data->WriteText();
    benchmark::DoNotOptimize(w.data->Script.data());
  }
}

void BM_CompileText(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  w.data->Journal = w.journal;
  // The text is written and kept before timing, so the check after the loop can compare it with
  // what the compiled journal writes.
  w.data->WriteText();
  const std::string text = w.data->Script;
  for (auto _ : state) {
    w.data->CompileText();
    benchmark::DoNotOptimize(w.data->Journal.data());
  }
  // Short waits fold into the next entry's word when compiled, so the
  // journal is checked through its text.
  w.data->WriteText();
  if (w.data->Script != text) state.SkipWithError("the compiled journal writes another text");
}

std::string NumberLines(const std::vector<std::int32_t>& journal) {
  std::string text;
  char buffer[16];
  // Each int goes through to_chars into a 16-byte buffer, which is enough for any int32
  // ("-2147483648" is 11 chars). A space follows the first two ints of each triple and CRLF
  // follows the third, so {1, 2, 3, 4} becomes "1 2 3\r\n4 ".
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, journal[i]);
    text.append(buffer, result.ptr);
    text += i % 3 == 2 ? "\r\n" : " ";
  }
  return text;
}

void BM_ToCharsLines(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  for (auto _ : state) {
    std::string text = NumberLines(w.journal);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_FromCharsLines(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  const std::string text = NumberLines(w.journal);
  for (auto _ : state) {
    std::vector<std::int32_t> out;
    const char* p = text.data();
    const char* end = p + text.size();
    // Each pass reads one int with from_chars and then skips the spaces, CR and LF written by
    // NumberLines. The output has as many ints as the journal: 999,999.
    while (p < end) {
      std::int32_t v = 0;
      const auto result = std::from_chars(p, end, v);
      out.push_back(v);
      p = result.ptr;
      while (p < end && (*p == ' ' || *p == '\r' || *p == '\n')) ++p;
    }
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FromCharsLines)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // A ratio is printed only when both of its results are present, so a filtered run prints only
  // what it measured.
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto write = reporter.CpuAgainst("BM_WriteText", "BM_ToCharsLines"))
      std::printf("WriteText / to_chars lines: %.2f\n", write->Ratio());
    if (const auto compile = reporter.CpuAgainst("BM_CompileText", "BM_FromCharsLines"))
      std::printf("CompileText / from_chars lines: %.2f\n", compile->Ratio());
  });
}
