// The input ring: buffers handed out in order once full, reused only once
// released, and what finds every buffer waiting dropped.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/AudioDevice.h"

namespace {

constexpr int kBytes = TAudioInputRing::kBufferBytes;

// Bytes whose every buffer-sized piece is filled with its own number.
std::vector<std::uint8_t> Pieces(int first, int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), kBytes, static_cast<std::uint8_t>(first + i));
  return bytes;
}

}  // namespace

TEST(AudioInputRing, BuffersComeInOrderOnceFull) {
  TAudioInputRing input;
  const std::vector<std::uint8_t> bytes = Pieces(1, 2);
  input.Feed(bytes.data(), kBytes - 1);
  EXPECT_TRUE(input.NextBuffer().empty());
  input.Feed(bytes.data() + kBytes - 1, kBytes + 1);
  ASSERT_EQ(input.NextBuffer().size(), static_cast<std::size_t>(kBytes));
  EXPECT_EQ(input.NextBuffer()[0], 1);
  EXPECT_EQ(input.NextBuffer()[kBytes - 1], 1);
  input.ReleaseBuffer();
  ASSERT_FALSE(input.NextBuffer().empty());
  EXPECT_EQ(input.NextBuffer()[0], 2);
  input.ReleaseBuffer();
  EXPECT_TRUE(input.NextBuffer().empty());
}

TEST(AudioInputRing, WhatFindsEveryBufferWaitingIsDroppedNotWrittenOver) {
  TAudioInputRing input;
  const std::vector<std::uint8_t> full = Pieces(0, TAudioInputRing::kBuffers);
  input.Feed(full.data(), full.size());
  const std::vector<std::uint8_t> more = Pieces(200, 3);
  input.Feed(more.data(), more.size());
  EXPECT_EQ(input.DroppedBytes, more.size());
  // The waiting buffers are as they were captured.
  for (int i = 0; i < TAudioInputRing::kBuffers; ++i) {
    ASSERT_FALSE(input.NextBuffer().empty()) << i;
    EXPECT_EQ(input.NextBuffer()[0], static_cast<std::uint8_t>(i)) << i;
    EXPECT_EQ(input.NextBuffer()[kBytes - 1], static_cast<std::uint8_t>(i)) << i;
    input.ReleaseBuffer();
  }
  EXPECT_TRUE(input.NextBuffer().empty());
  // A released buffer takes new input again.
  input.Feed(more.data(), kBytes);
  ASSERT_FALSE(input.NextBuffer().empty());
  EXPECT_EQ(input.NextBuffer()[0], 200);
}
