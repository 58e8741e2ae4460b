// Every fuzz target linked into the replay program, with its corpus name.
#pragma once
#include <cstddef>
#include <cstdint>

struct TReplayTarget {
  const char* name;
  int (*run)(const uint8_t* data, size_t size);
};

extern const TReplayTarget kReplayTargets[];
extern const size_t kReplayTargetCount;
