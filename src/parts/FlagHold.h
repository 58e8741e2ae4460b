#pragma once

#include <cstdint>

// Holds a flag raised for its lifetime and lowers it on every way out, so a
// part's paint that reaches the same part again (through its own children)
// sees the flag and draws nothing.
class TFlagHold {
 public:
  explicit TFlagHold(std::uint8_t& flag) : Flag(flag) { Flag = 1; }
  ~TFlagHold() { Flag = 0; }
  TFlagHold(const TFlagHold&) = delete;
  TFlagHold& operator=(const TFlagHold&) = delete;

 private:
  std::uint8_t& Flag;
};
