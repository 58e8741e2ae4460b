// A 1280 x 720 camera frame from the server's capture to the camera part's
// picture in a client: the frame the device wrote into the shared memory
// published, the frame message encoded and read back as the socket carries
// it, the client's view mapped once, and the engine step that draws the
// frame into the part's picture. The device makes each frame in the memory
// the server gives it; making the frame is the device's own work in any
// design (a camera's conversion to BGR rows), so its write is not timed.
// Peer: one memcpy of the frame's bytes. The socket's own round trip is
// timed by bench_family_request.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/Img.h"
#include "media/camera/CaptureImageF.h"
#include "media/camera/CaptureServerF.h"
#include "model/Obj.h"
#include "parts/ExeObjData.h"
#include "parts/PartKinds.h"
#include "platform/FamilyLink.h"
#include "platform/SyntheticCamera.h"
#include "storage/FileM.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kCamera = 0;

// Delivers the frames the benchmark hands it, as a capture thread would.
class TBenchDevice : public TCameraDevice {
 public:
  std::vector<TCameraCapability> Capabilities() override { return {{true, kWidth, kHeight, kWidth, kHeight, 24}}; }
  bool Start(int, int, int, TCameraFrameSink& sink) override {
    Sink = &sink;
    return true;
  }
  void Stop() override { Sink = nullptr; }
  TCameraFrameSink* Sink = nullptr;
};

class TBenchBackend : public TCameraBackend {
 public:
  std::vector<std::string> DeviceNames() override { return {"bench"}; }
  std::unique_ptr<TCameraDevice> OpenDevice(int) override {
    auto device = std::make_unique<TBenchDevice>();
    Last = device.get();
    return device;
  }
  TBenchDevice* Last = nullptr;
};

class TBenchHost : public TCameraClientHost {
 public:
  bool MainWindowShown() override { return true; }
  std::uint32_t StartCameraServer(const std::string&) override { return 1; }
};

void BM_CameraFramePublishToPicture(benchmark::State& state) {
  TFileM files;
  RegisterPartKinds();
  TBenchBackend backend;
  TCameraBackend* previous = InstallCameraBackend(&backend);
  TBenchHost host;
  {
    TCaptureImageF client(host);
    TCaptureServerF server;
    server.Sender = [&client](std::uint32_t, const TFamilyRequest& request) {
      const std::vector<std::uint8_t> bytes = EncodeFamilyRequest(request);
      TFamilyRequest arrived;
      DecodeFamilyRequest(bytes.data(), bytes.size(), arrived);
      return client.HandleCameraMessage(arrived);
    };
    server.AddClientFromCommandLine(CameraStartSwitch(OwnInstanceId(), kCamera, kWidth, kHeight).substr(3));
    auto root = std::make_unique<TObj>(nullptr, "r", kKindControl, 0);
    TObj* part = new TObj(root.get(), "cam", kKindExe, 0);
    part->Width = kWidth, part->Height = kHeight;
    part->PagePos = 0.1;
    part->RunFlags |= kRunShown;
    client.ConnectCamera(part);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(kWidth) * kHeight * 3);
    PaintTestPattern(frame, kWidth, kHeight, 1);
    TCameraFrameSink& sink = *backend.Last->Sink;
    for (auto _ : state) {
      state.PauseTiming();
      const std::span<std::uint8_t> written = sink.BeginSample();
      if (written.size() != frame.size()) {
        state.ResumeTiming();
        state.SkipWithError("the server gave no frame to write");
        break;
      }
      std::memcpy(written.data(), frame.data(), frame.size());
      state.ResumeTiming();
      sink.EndSample(frame.size());
      server.CaptureServerTimerTimer();
      client.UpdateCameraParts();
    }
    auto* data = part->GetTypeData<TExeObjData>();
    if (!data || !data->EditPicture || data->EditPicture->Width != kWidth) state.SkipWithError("no picture arrived");
    client.DisconnectCamera(part, true);
  }
  InstallCameraBackend(previous);
}
BENCHMARK(BM_CameraFramePublishToPicture)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheFrame(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 3, 0x40), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyOfTheFrame)->Unit(benchmark::kMillisecond);

// The least any path from the frame in memory to the 32-bit picture does:
// one pass that reads the frame's bytes and writes the picture's, with no
// pixel reshuffled. Widening can only add to it.
void BM_OnePassFloor(benchmark::State& state) {
  const std::size_t frameBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;
  const std::size_t pictureBytes = static_cast<std::size_t>(kWidth) * kHeight * 4;
  std::vector<std::uint8_t> frame(frameBytes, 0x40);
  TImg picture(kWidth, kHeight);
  auto* bytes = reinterpret_cast<std::uint8_t*>(picture.Pixels);
  for (auto _ : state) {
    std::memcpy(bytes, frame.data(), frameBytes);
    std::memset(bytes + frameBytes, 0x40, pictureBytes - frameBytes);
    benchmark::DoNotOptimize(picture.Pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_OnePassFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunRepeated(argc, argv, [](const TTimesReporter& reporter) {
    if (const auto frame = reporter.Against("BM_CameraFramePublishToPicture", "BM_MemcpyOfTheFrame")) {
      const double ratio = frame->Ratio();
      std::printf("\n1280 x 720 frame, publish to picture / one memcpy: %.1f\n", ratio);
      PrintGoal("camera: a 1280 x 720 frame into the part's picture within 2 x a memcpy of the frame",
                Figure(frame->Ours, 2, "ms"), "memcpy of the frame " + Figure(frame->Peer, 2, "ms"), ratio,
                ratio <= 2.0);
    }
    if (const auto floor = reporter.Against("BM_OnePassFloor", "BM_MemcpyOfTheFrame")) {
      const auto frame = reporter.Against("BM_CameraFramePublishToPicture", "BM_OnePassFloor");
      std::printf("floor (one pass reading the frame and writing the picture): %.3f ms, %.1f x the memcpy; "
                  "publish to picture %.1f x this floor\n",
                  floor->Ours, floor->Ratio(), frame ? frame->Ratio() : 0.0);
    }
    std::printf("load %s\n", MachineLoad().c_str());
  });
}
