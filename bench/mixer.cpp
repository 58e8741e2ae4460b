// The sound mixer: one ring block with 1, 10 and 50 playing sounds against a
// plain saturating add of the same samples, and the re-mix that a change of
// volume costs, as a share of the 2.8 s of sound it covers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "media/sound/SoundStream.h"
#include "media/sound/WaveData.h"
#include "media/sound/WaveM.h"
#include "script/run/SimMain.h"
#include "storage/FileM.h"
#include "storage/VFile.h"

namespace {

constexpr int kSeconds = 30;

// Offline stepping: the mixer runs without a device, one block a call.
struct TBench {
  TFileM files;
  TSimMainF engine;
  TWaveM mixer;
  std::vector<std::unique_ptr<TVFile>> streams;
  std::vector<std::unique_ptr<TWaveData>> sounds;

  TBench() { engine.OfflineStepping = true; }

  // A stereo 16-bit 44100 Hz sound of kSeconds, coded as boards keep it.
  TVFile& Sound(int seed) {
    streams.push_back(std::make_unique<TVFile>(files.ScratchFile(), "*s" + std::to_string(streams.size())));
    TVFile& stream = *streams.back();
    TSoundHeader header;
    header.Format.Channels = 2;
    header.Format.SamplesPerSec = 44100;
    header.Format.BlockAlign = 4;
    header.Format.AvgBytesPerSec = 176400;
    header.PcmBytes = kSeconds * 176400;
    header.Write(stream);
    std::vector<std::uint8_t> bytes(header.PcmBytes);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const auto v = static_cast<std::int16_t>(((i / 2 * (seed + 3)) % 4000) * 4 - 8000);
      bytes[i] = static_cast<std::uint8_t>(v & 0xFF);
      bytes[i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return stream;
  }

  void Play(int count) {
    for (int i = 0; i < count; ++i) {
      sounds.push_back(std::make_unique<TWaveData>(&Sound(i), nullptr));
      sounds.back()->SetVolume(1000, 1000);
      // Looping, a sound keeps being mixed however many blocks a run takes.
      sounds.back()->Loop = true;
      sounds.back()->Play(0);
    }
  }
};

// The reference: the same number of sources added into a block, saturating.
void BM_PlainSaturatingAdd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::vector<std::int16_t>> sources(static_cast<std::size_t>(count), std::vector<std::int16_t>(1024));
  for (int s = 0; s < count; ++s)
    for (int i = 0; i < 1024; ++i) sources[static_cast<std::size_t>(s)][static_cast<std::size_t>(i)] = static_cast<std::int16_t>((i * (s + 3)) % 16000 - 8000);
  std::vector<std::int16_t> block(1024);
  for (auto _ : state) {
    std::fill(block.begin(), block.end(), 0);
    for (const auto& source : sources)
      for (int i = 0; i < 1024; ++i)
        block[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(std::clamp(block[static_cast<std::size_t>(i)] + source[static_cast<std::size_t>(i)] * 1000 / 4096, -32768, 32767));
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_PlainSaturatingAdd)->Arg(1)->Arg(10)->Arg(50);

// A block of the ring with that many sounds decoding, resampling and mixing.
void BM_MixBlock(benchmark::State& state) {
  TBench bench;
  bench.Play(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bench.mixer.NextExportBlock());
}
BENCHMARK(BM_MixBlock)->Arg(1)->Arg(10)->Arg(50);

// A change of volume is mixed anew: 240 blocks taken out and mixed again.
void BM_Remix240Blocks(benchmark::State& state) {
  TBench bench;
  bench.Play(1);
  TWaveData& sound = *bench.sounds.front();
  int volume = 1000;
  double total = 0;
  for (auto _ : state) {
    // The pause between two re-mixes passes first.
    for (int i = 0; i < 50; ++i) bench.mixer.NextExportBlock();
    volume = volume == 1000 ? 2000 : 1000;
    sound.SetVolume(volume, volume);
    const auto start = TBenchClock::now();
    bench.mixer.NextExportBlock();
    const double elapsed = SecondsSince(start);
    total += elapsed;
    state.SetIterationTime(elapsed);
  }
  const double covered = 240.0 * 512 / 44100;
  state.counters["share_of_sound_covered_%"] = 100 * total / static_cast<double>(state.iterations()) / covered;
}
BENCHMARK(BM_Remix240Blocks)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const TTimesReporter& reporter) {
    std::printf("\nplain saturating add time / mixer time (above 1: the mixer is faster)\n");
    for (int n : {1, 10, 50}) {
      const auto ours = reporter.Time("BM_MixBlock/" + std::to_string(n));
      const auto plain = reporter.Time("BM_PlainSaturatingAdd/" + std::to_string(n));
      if (ours && plain) std::printf("  %2d sounds: %.3f\n", n, *plain / *ours);
    }
  });
}
