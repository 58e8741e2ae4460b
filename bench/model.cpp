// Hot paths of the part tree: applying a page position to a page full of
// parts, and finding a free name among many siblings of one base name.
// Each is compared with a plain pass over the same number of items, so the
// ratio shows the cost per part.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ProgramStart.h"
#include "model/Obj.h"

namespace {

// A parent with two pages and n children standing on both, with different
// placements, so that every application blends every attribute.
std::unique_ptr<TObj> MakePage(int n) {
  auto parent = std::make_unique<TObj>(nullptr, "Board", kKindControl, 0);
  parent->Pages.push_back(TPageEntry{});
  parent->Pages[1].States = std::make_unique<TStateList>();
  for (int i = 0; i < n; ++i) {
    TObj* child = new TObj(parent.get(), "Part" + std::to_string(i), kKindControl, 0);
    auto state = std::make_unique<TObjPageState>();
    state->Child = child;
    state->X = i;
    state->Y = -i;
    state->Alpha = 100;
    state->ScaleX = 2;
    state->Angle = 1;
    parent->Pages[1].States->push_back(std::move(state));
  }
  return parent;
}

void BM_ApplyPagePosition(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto parent = MakePage(n);
  double position = 0.25;
  for (auto _ : state) {
    parent->PagePos = position;
    parent->ApplyPagePosition(1, nullptr);
    position = position == 0.25 ? 0.75 : 0.25;
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ApplyPagePosition)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// Reference: blending five doubles and an opacity for as many records in a
// plain array, with no tree around them.
void BM_BlendArrayReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<TObjPageState> a(n), b(n), out(n);
  double f = 0.25;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      out[i].X = (1 - f) * a[i].X + f * b[i].X;
      out[i].Y = (1 - f) * a[i].Y + f * b[i].Y;
      out[i].ScaleX = (1 - f) * a[i].ScaleX + f * b[i].ScaleX;
      out[i].ScaleY = (1 - f) * a[i].ScaleY + f * b[i].ScaleY;
      out[i].Angle = (1 - f) * a[i].Angle + f * b[i].Angle;
      out[i].Alpha = static_cast<std::int16_t>((1 - f) * a[i].Alpha + f * b[i].Alpha + 0.5);
    }
    benchmark::DoNotOptimize(out.data());
    f = f == 0.25 ? 0.75 : 0.25;
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BlendArrayReference)->Arg(1000);

void BM_MakeUniqueName(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TObj parent(nullptr, "Board", kKindControl, 0);
  for (int i = 0; i < n; ++i) new TObj(&parent, "Text", kKindText, 0);
  TObj probe(&parent, "probe", kKindText, 0);
  for (auto _ : state) benchmark::DoNotOptimize(probe.MakeUniqueName("Text", false));
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MakeUniqueName)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// Reference: one comparison of every sibling's name with the proposed one.
void BM_NameScanReference(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(i ? "Text" + std::to_string(i) : "Text");
  const std::string proposed = "Text";
  for (auto _ : state) {
    int equal = 0;
    for (const std::string& name : names) equal += name == proposed;
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NameScanReference)->Arg(1000);

}  // namespace
