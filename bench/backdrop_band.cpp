// One band of the host's live backdrop: a 1920 x 1080 picture whose every
// pixel changed, one band of it examined against its copy and encoded for a
// joined board, as the serving board's pump does once per slice. Peer: the
// same 1920 x 135 rectangle encoded at the same quality by libjpeg-turbo
// alone. The slice has I / 8 = 62.5 ms at the default interval of 500 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "core/Img.h"
#include "core/Jpeg.h"
#include "model/Obj.h"
#include "net/LiveBackdrop.h"
#include "net/Net.h"
#include "parts/PartKinds.h"
#include "platform/ClockSource.h"
#include "storage/FileM.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Two pictures taken in turn, so that every examined band has changed.
class TAlternatingBackdrop : public TLiveBackdrop {
 public:
  TAlternatingBackdrop() {
    for (int n = 0; n < 2; ++n) {
      Pictures[n] = std::make_unique<TImg>(TRect{0, 0, kWidth, kHeight});
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          Pictures[n]->Pixels[y * kWidth + x] =
              0xFF000000u | static_cast<std::uint32_t>((x + n * 7) & 255) << 16 |
              static_cast<std::uint32_t>((y * 3 + x / 5) & 255) << 8 | static_cast<std::uint32_t>((x ^ y) & 255);
    }
    SetLiveBackdrop(this);
  }
  ~TAlternatingBackdrop() override { SetLiveBackdrop(nullptr); }
  const TImg* Picture(bool& desktop) override {
    desktop = false;
    return Pictures[Turn].get();
  }
  std::unique_ptr<TImg> Pictures[2];
  int Turn = 0;
};

void BM_BackdropBandExaminedAndEncoded(benchmark::State& state) {
  static TFileM files(64);
  RegisterPartKinds();
  TAlternatingBackdrop backdrop;
  TObj board(nullptr, "board", kKindControl, 0);
  board.Width = kWidth;
  board.Height = kHeight;
  board.EnsurePageIds();
  TNetF net;
  net.Board = &board;
  net.State = TShareState::Serving;
  auto connection = std::make_shared<TNetClientData>(-1, "127.0.0.1", 55089, 0);
  net.Links.Slots.push_back(connection);
  net.HandleTextCommand(*connection, "?BackImage." + std::to_string(board.GetPageId(board.CurPage)));
  std::size_t sent = 0;
  for (auto _ : state) {
    // Always band 3, a middle band of full height; its last pixels were the
    // other picture's.
    net.BackdropSend.Band = 3;
    net.BackdropSend.LastBandTime = ReadClockSource() - 1000;
    backdrop.Turn ^= 1;
    connection->Backdrop.Waiting = false;
    net.SendBackImage();
    for (const TNetBuffer& m : connection->Queue) sent += m->size();
    connection->Queue.clear();
    connection->QueuedBytes = 0;
  }
  if (sent == 0) state.SkipWithError("no band went out");
  net.Board = nullptr;
}
BENCHMARK(BM_BackdropBandExaminedAndEncoded)->Unit(benchmark::kMillisecond);

void BM_RawJpegOfTheBand(benchmark::State& state) {
  TAlternatingBackdrop backdrop;
  const int rows = (kHeight + 7) / 8;
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    backdrop.Turn ^= 1;
    const TImg& p = *backdrop.Pictures[backdrop.Turn];
    EncodeJpeg(p.Pixels + 3 * rows * kWidth, kWidth, rows, kWidth, 100, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RawJpegOfTheBand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto band = reporter.CpuAgainst("BM_BackdropBandExaminedAndEncoded", "BM_RawJpegOfTheBand"))
      std::printf("\n1920 x 1080 band: examined and encoded / raw libjpeg-turbo: %.2f; %.2f ms of the 62.5 ms slice (%.3f)\n",
                  band->Ratio(), band->Ours, band->Ours / 62.5);
  });
}
