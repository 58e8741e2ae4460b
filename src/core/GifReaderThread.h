#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "core/GifReader.h"

// Decodes a GIF's frames on a worker thread a few frames ahead of the one
// thread that takes them, so that decoding a frame overlaps with whatever
// the taker does with the frames before. The worker runs ahead until the
// frames waiting hold kAheadBytes of pixels.
class TGifReadAhead {
 public:
  static constexpr std::size_t kAheadBytes = std::size_t{32} << 20;

  // bytes must outlive this object. The worker first walks the file for its
  // frame count, then passes over the first `skipped` frames without
  // decoding them (the taker reads those itself) and decodes the rest.
  TGifReadAhead(const std::uint8_t* bytes, std::size_t size, std::size_t skipped);
  // Stops the worker after the frame it is decoding.
  ~TGifReadAhead();
  TGifReadAhead(const TGifReadAhead&) = delete;
  TGifReadAhead& operator=(const TGifReadAhead&) = delete;

  // How many frames the file has (CountGifFrames), waiting for the worker
  // to walk the file first.
  std::size_t FrameCount();
  // The loop count of the file (TGifFile::LoopCount), known with FrameCount.
  std::int32_t LoopCount();
  // The next frame, waiting for it; none once the file ended or failed.
  std::optional<TGifFrame> Take();
  // After Take gave none: whether the file failed.
  bool Failed();

 private:
  void Run(std::stop_token stop, std::size_t skipped);

  const std::uint8_t* Bytes;
  std::size_t Size;
  TGifDecoder Decoder;
  std::mutex Lock;
  std::condition_variable_any Changed;
  std::deque<TGifFrame> Ready;
  std::size_t ReadyBytes = 0;
  bool Counted = false;
  std::size_t Count = 0;
  std::int32_t Loop = -1;
  bool Finished = false;
  bool FailedRead = false;
  // Who sleeps on Changed: only a sleeper is woken (a wake is a system call).
  bool WorkerWaits = false;
  bool TakerWaits = false;
  // Last, so that it is joined before the members it uses go.
  std::jthread Worker;
};
