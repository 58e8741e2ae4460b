#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "platform/CameraDevice.h"

// A camera without hardware: a test pattern of eight colour bars with a
// white band that moves one step a frame, ten frames a second.
class TSyntheticCamera : public TCameraDevice {
 public:
  ~TSyntheticCamera() override;
  std::vector<TCameraCapability> Capabilities() override;
  bool Start(int capability, int width, int height, TCameraFrameSink& sink) override;
  void Stop() override;

 private:
  std::thread Worker;
  std::atomic<bool> Running{false};
};

// Frame number n of the pattern, bottom-up BGR24, into as many whole rows
// as frame holds.
void PaintTestPattern(std::span<std::uint8_t> frame, int width, int height, std::uint32_t n);
