/*
 * Produces test-pattern frames on a worker thread at a fixed pace and hands them to a frame sink.
 * Start first stops any earlier run, then launches the worker, which asks the sink for a buffer,
 * paints frame n into it and commits it. Stop clears the shared running flag and joins the worker,
 * and the destructor calls Stop. The sink is captured by reference, so it must outlive the run.
 */
#include "platform/SyntheticCamera.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr int kFrameMs = 100;

// The sizes it offers, each fixed, all of 24 bits.
constexpr int kSizes[][2] = {{160, 120}, {320, 240}, {640, 480}, {800, 600}, {1280, 720}, {1280, 960}};

}  // namespace

void PaintTestPattern(std::span<std::uint8_t> frame, int width, int height, std::uint32_t n) {
  if (width <= 0 || height <= 0) return;
  // Only whole rows that fit are painted. For example, a width of 640 and a buffer of 10000 bytes
  // give 5 rows.
  const int rows = static_cast<int>(std::min<std::size_t>(height, frame.size() / (static_cast<std::size_t>(width) * 3)));
  // The band moves 8 pixels a frame and wraps at the width. For example, width 160 and frame 25
  // put it at x = 40.
  const int band = (static_cast<int>(n * 8) % width);
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* row = frame.data() + static_cast<std::size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // There are eight equal bars; bits 0, 2 and 1 of the bar number switch on blue, green and
      // red.
      const int bar = x * 8 / width;
      std::uint8_t b = (bar & 1) ? 0xC0 : 0, g = (bar & 4) ? 0xC0 : 0, r = (bar & 2) ? 0xC0 : 0;
      // The moving band, and a dark lower quarter so that up and down differ.
      if (x >= band && x < band + width / 16) b = g = r = 0xFF;
      else if (y < height / 4) b = g = r = 0x20;
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
}

TSyntheticCamera::~TSyntheticCamera() { Stop(); }

std::vector<TCameraCapability> TSyntheticCamera::Capabilities() {
  std::vector<TCameraCapability> list;
  for (const auto& size : kSizes) list.push_back({true, size[0], size[1], size[0], size[1], 24});
  return list;
}

bool TSyntheticCamera::Start(int, int width, int height, TCameraFrameSink& sink) {
  Stop();
  if (width <= 0 || height <= 0) return false;
  Running = true;
  Worker = std::thread([this, width, height, &sink] {
    auto next = std::chrono::steady_clock::now();
    for (std::uint32_t n = 0; Running; ++n) {
      const std::span<std::uint8_t> frame = sink.BeginSample();
      if (!frame.empty()) {
        PaintTestPattern(frame, width, height, n);
        // Commits no more than one full frame, even when the buffer is larger.
        sink.EndSample(std::min(frame.size(), static_cast<std::size_t>(width) * height * 3));
      }
      // The deadline advances from the previous deadline, not from now, so a late frame does not
      // shift the later ones.
      next += std::chrono::milliseconds(kFrameMs);
      // Stop is answered within a few milliseconds.
      while (Running && std::chrono::steady_clock::now() < next)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  return true;
}

void TSyntheticCamera::Stop() {
  Running = false;
  if (Worker.joinable()) Worker.join();
}
