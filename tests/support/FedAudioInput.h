#pragma once

#include <cstdint>
#include <vector>

#include "platform/AudioDevice.h"

// An input that captures what the test gives it and nothing else: bytes
// fed at once, or left in Pending for the next Poll.
class TFedAudioInput final : public TRingAudioInput {
 public:
  using TRingAudioInput::TRingAudioInput;
  void Poll() override {
    Feed(Pending.data(), Pending.size());
    Pending.clear();
  }
  void Feed(const std::uint8_t* data, std::size_t count) { Ring.Feed(data, count); }
  std::uint64_t DroppedBytes() const { return Ring.DroppedBytes; }

  std::vector<std::uint8_t> Pending;
};
