// The undo history's costs against the work they ride on:
// - a pen segment on a 1920 x 1080 drawing with its report to the change hub
//   while undo captures the old pixels, against the same segment alone;
// - undoing and redoing 1,000 units (x and y of 500 parts), against setting
//   the same values through the parts' setters and notifiers;
// - trimming a full undo journal of 300,000 integers, against copying the
//   same buffers with memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "MadeOnce.h"
#include "board/TmExeDM.h"
#include "board/gestures/Brush.h"
#include "board/gestures/PenSettings.h"
#include "journal/CommToBLink.h"
#include "journal/JournalKinds.h"
#include "journal/RecObjData.h"
#include "journal/UndoHistory.h"
#include "model/Obj.h"
#include "model/PartTreeHosts.h"
#include "storage/FileM.h"
#include "support/NeutralJournalHost.h"
#include "support/NeutralPartTreeHosts.h"

namespace {

constexpr std::int32_t kW = 1920, kH = 1080;

// The board the hub treats as the one being edited.
class TBenchRunEngine : public TNeutralRunEngineHost {
 public:
  TObj* RunRoot() const override { return Root; }
  TObj* Root = nullptr;
};

// The engine's plane as the journal sees it, with a copy from before the
// stroke.
class TBenchJournalHost : public TNeutralJournalHost {
 public:
  std::int64_t StepCount() const override { return Step; }
  bool PageLayer(int page, TDrawLayerView& layer) override {
    if (page != 0) return false;
    layer = {Engine->DrawBuffer, Engine->DrawBuffer + Engine->ChangedPlaneOffset, kW, kH};
    return true;
  }
  const std::uint8_t* LayerBeforeChange(int, std::int32_t w, std::int32_t h) override {
    return w == kW && h == kH ? Before.data() : nullptr;
  }
  TRect ViewRectToLayer(const TRect* rect, const TDrawLayerView& layer) override {
    return rect ? *rect : TRect{0, 0, layer.Width, layer.Height};
  }
  TTmExeDM* Engine = nullptr;
  std::vector<std::uint8_t> Before = std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH, 0);
  std::int64_t Step = 0;
};

struct TWorld {
  TWorld() {
    RegisterJournalKinds();
    SetRunEngineHost(&run);
    SetJournalHost(&host);
    SetChangeHub(&hub);
    run.Root = &board;
    engine.DrawWidth = kW;
    engine.DrawHeight = kH;
    engine.ChangedPlaneOffset = static_cast<std::int64_t>(kH + 2) * kW;
    engine.DrawBuffer = block.data();
    engine.BoardWidth = kW;
    engine.BoardHeight = kH;
    engine.FrontImage = std::make_unique<TImg>(kW, kH);
    TPenSettings pen;
    pen.Tool = ToolButtonCode::Pen0;
    pen.Kind = TPenKind::Pen;
    brush.SetPen(pen);
    brush.SetInk(0xC0, 0xC0);
    brush.SetWidth(3);
    host.Engine = &engine;
  }
  TFileM fileM{64};
  TBenchRunEngine run;
  TBenchJournalHost host;
  TCommToBLinkF hub;
  TObj board{nullptr, "r", kKindControl, 0};
  std::vector<std::uint8_t> block = std::vector<std::uint8_t>(2 * static_cast<std::size_t>(kH + 2) * kW + 4, 0);
  TTmExeDM engine;
  TBrush brush;
};

// The next segment of a stroke that runs across the plane and back.
struct TStroke {
  std::int32_t x = 100, y = 900, step = 0;
  TRect Next(TWorld& w) {
    const std::int32_t nx = x + 12, ny = y + ((step++ & 8) ? 3 : -3);
    const TTmExeDM& e = w.engine;
    w.brush.DrawLine({e.DrawBuffer, e.DrawWidth, e.DrawHeight, e.ChangedPlaneOffset, false}, nullptr, x, y, nx, ny);
    const TRect r{std::min(x, nx) - 6, std::min(y, ny) - 6, std::max(x, nx) + 6, std::max(y, ny) + 6};
    x = nx;
    y = ny;
    if (x > kW - 100) {
      x = 100;
      y = (y + 40) % (kH - 200) + 100;
    }
    return r;
  }
};

void BM_PenSegment(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  TStroke stroke;
  for (auto _ : state) {
    const TRect r = stroke.Next(w);
    benchmark::DoNotOptimize(r);
    // The flags stay set as they would without a hub clearing them.
    std::uint8_t* changed = w.engine.DrawBuffer + w.engine.ChangedPlaneOffset;
    for (std::int32_t y = std::max(r.top, 0); y < std::min(r.bottom, kH); ++y)
      std::memset(changed + static_cast<std::int64_t>(y) * kW + std::max(r.left, 0), 0,
                  static_cast<std::size_t>(std::min(r.right, kW) - std::max(r.left, 0)));
  }
}

void BM_PenSegmentWithUndoCapture(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  TStroke stroke;
  for (auto _ : state) {
    const TRect r = stroke.Next(w);
    ++w.host.Step;
    w.hub.NotifyDrawingChange(0, &r, nullptr, false);
  }
  // A short run may draw only segments that change no pixel.
  if (state.iterations() > 100 && UndoHistoryOf(&w.hub)->Journal->Journal.empty())
    state.SkipWithError("nothing was captured");
  w.hub.ClearUndoHistory();
}

std::vector<TObj*>& Parts() {
  static std::vector<TObj*> parts = [] {
    std::vector<TObj*> made;
    for (int i = 0; i < 500; ++i) made.push_back(new TObj(&MadeOnce<TWorld>().board, "P" + std::to_string(i), kKindControl, 0));
    return made;
  }();
  return parts;
}

// The peer: what a user's drag does to 500 parts' x and y, through the same
// setters and notifiers, without undo capturing it.
void BM_PartSetters(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  std::vector<TObj*>& parts = Parts();
  double v = 1;
  for (auto _ : state) {
    v += 1;
    for (TObj* p : parts) {
      const double ox = p->X, oy = p->Y;
      p->X = v;
      p->Y = v;
      p->NotifyXChange(&w.board, ox);
      p->NotifyYChange(&w.board, oy);
    }
  }
}

void BM_UndoRedo1000Units(benchmark::State& state) {
  TWorld& w = MadeOnce<TWorld>();
  std::vector<TObj*>& parts = Parts();
  w.hub.ClearUndoHistory();
  for (TObj* p : parts) {
    ++w.host.Step;
    const double ox = p->X, oy = p->Y;
    p->X = ox + 1;
    p->Y = oy + 1;
    p->NotifyXChange(nullptr, ox);
    ++w.host.Step;
    p->NotifyYChange(nullptr, oy);
  }
  w.hub.MarkUndoStep();
  // One iteration undoes all 1,000 units and redoes them: two walks.
  for (auto _ : state) {
    UndoHistoryOf(&w.hub)->Journal->RunUndo(-1000);
    UndoHistoryOf(&w.hub)->Journal->RunUndo(1000);
  }
  if (UndoHistoryOf(&w.hub)->Journal->UndoPos != 3000) state.SkipWithError("the walk did not come back");
  w.hub.ClearUndoHistory();
}

// A journal of 300,000 integers with a double behind every tenth entry.
void FillJournal(TRecObjData& j) {
  j.TrimJournal(0, false);
  j.Journal.assign(300'000, 0);
  for (std::size_t i = 0; i < j.Journal.size(); i += 3) {
    j.Journal[i + 1] = CodeNumber(TChangeCode::X);
    j.Journal[i + 2] = static_cast<std::int32_t>(
        i % 30 == 0 ? ValueWord(TValueKind::Double, static_cast<std::uint32_t>(j.PushValue(static_cast<double>(i))))
                    : ValueWord(TValueKind::SmallInt, 65537));
  }
  j.UndoPos = 300'000;
}

void BM_TrimJournal(benchmark::State& state) {
  TRecObjData& j = *UndoHistoryOf(&MadeOnce<TWorld>().hub)->Journal;
  for (auto _ : state) {
    state.PauseTiming();
    FillJournal(j);
    state.ResumeTiming();
    j.LimitUndoJournal();
  }
  if (j.Journal.size() != 150'000) state.SkipWithError("the journal was not trimmed");
}

void BM_MemcpyOfTheBuffers(benchmark::State& state) {
  std::vector<std::int32_t> ints(300'000, 1), to(300'000);
  std::vector<double> values(10'240, 1.0), toValues(10'240);
  for (auto _ : state) {
    std::memcpy(to.data(), ints.data(), ints.size() * sizeof(std::int32_t));
    std::memcpy(toValues.data(), values.data(), values.size() * sizeof(double));
    benchmark::DoNotOptimize(to.data());
    benchmark::DoNotOptimize(toValues.data());
  }
}

}  // namespace

BENCHMARK(BM_PenSegment);
BENCHMARK(BM_PenSegmentWithUndoCapture);
BENCHMARK(BM_PartSetters);
BENCHMARK(BM_UndoRedo1000Units);
BENCHMARK(BM_TrimJournal);
BENCHMARK(BM_MemcpyOfTheBuffers);

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto capture = reporter.CpuAgainst("BM_PenSegmentWithUndoCapture", "BM_PenSegment"))
      std::printf("undo capture of a pen segment / the segment: %.3f (goal < 0.25)\n",
                  (capture->Ours - capture->Peer) / capture->Peer);
    if (const auto walk = reporter.CpuAgainst("BM_UndoRedo1000Units", "BM_PartSetters"))
      std::printf("undo + redo of 1,000 units / setting them: %.3f\n", walk->Ours / (2 * walk->Peer));
    if (const auto trim = reporter.CpuAgainst("BM_TrimJournal", "BM_MemcpyOfTheBuffers"))
      std::printf("trimming 300,000 ints / memcpy of them: %.3f\n", trim->Ratio());
  });
}
