// A record part playing at its fastest speed (99999: about a thousand
// journal steps each engine step) through a journal of 100,000 entries that
// move 100 parts, ticked by the change hub as the engine's step does, against
// the hub's tick of a playing part whose next group is not due yet.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "journal/CommToBLink.h"
#include "journal/JournalKinds.h"
#include "journal/RecObjData.h"
#include "journal/RecSpeed.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/FileM.h"
#include "support/NeutralPartTreeHosts.h"

namespace {

constexpr int kParts = 100;
constexpr std::size_t kEntries = 100'000;

class TBenchRunEngine : public TNeutralRunEngineHost {
 public:
  TObj* RunRoot() const override { return Root; }
  TObj* Root = nullptr;
};

struct TWorld {
  TWorld() {
    RegisterJournalKinds();
    SetRunEngineHost(&run);
    SetChangeHub(&hub);
    run.Root = &board;
    for (int i = 0; i < kParts; ++i) parts.push_back(new TObj(&board, "P" + std::to_string(i), kKindControl, 0));
  }
  // A record part whose journal moves the parts one entry a step.
  TRecObjData* MakeRecordPart(const std::string& name, double angle, int firstDelay) {
    TObj* part = new TObj(&board, name, kKindRecord, 0);
    part->Angle = angle;
    part->ScaleX = -1;  // loop: the journal starts again at its end
    part->StepAnim = 1;  // no restore at the loop's stop
    TRecObjData* j = part->GetTypeData<TRecObjData>();
    j->Script = "-";
    j->Journal.reserve(kEntries * 3);
    for (std::size_t i = 0; i < kEntries; ++i) {
      const std::int32_t delay = i == 0 ? firstDelay : 1;
      j->Journal.insert(j->Journal.end(),
                        {j->AddPartRef(parts[i % kParts]), CodeNumber(TChangeCode::X) | delay << kDelayShift,
                         static_cast<std::int32_t>(ValueWord(TValueKind::SmallInt, static_cast<std::uint32_t>(65536 + i % 1000)))});
    }
    j->State = TRecObjData::TRecState::Playing;
    return j;
  }
  TFileM fileM{64};
  TBenchRunEngine run;
  TCommToBLinkF hub;
  TObj board{nullptr, "board", kKindControl, 0};
  std::vector<TObj*> parts;
};

void BM_IdleTick(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  // At speed 100 the first group is due only after a long wait.
  TRecObjData* j = w.MakeRecordPart("idle", 0, 127);
  j->StartPlayback();
  for (auto _ : state) {
    w.hub.Tick();
    // Keep it from ever coming due.
    j->Counter(TRecObjData::kPlayStep) = 0;
  }
  j->StopPlayback();
  w.hub.PlayingParts.clear();
}

void BM_PlaybackTickFastest(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  TRecObjData* j = w.MakeRecordPart("fast", AngleOfSpeed(kMaxRecordSpeed), 0);
  j->StartPlayback();
  std::int64_t groups = 0;
  for (auto _ : state) {
    const std::int32_t before = j->Counter(TRecObjData::kReadIndex);
    w.hub.Tick();
    const std::int32_t after = j->Counter(TRecObjData::kReadIndex);
    groups += after >= before ? (after - before) / 3 : 1;
  }
  if (!j->PlayRegistered) state.SkipWithError("the playback stopped");
  state.counters["groups/tick"] = static_cast<double>(groups) / static_cast<double>(state.iterations());
  j->StopPlayback();
}

}  // namespace

BENCHMARK(BM_IdleTick);
BENCHMARK(BM_PlaybackTickFastest);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto fast = reporter.CpuAgainst("BM_PlaybackTickFastest", "BM_IdleTick"))
      std::printf("tick at speed 99999 over 100,000 entries: %.1f us (goal < 2000 us); / an idle tick: %.1f\n",
                  fast->Ours / 1000, fast->Ratio());
  });
}
