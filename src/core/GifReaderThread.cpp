/*
 * Runs a worker thread that first counts a GIF's frames with its own decoder, then decodes frames
 * into a queue that one taker drains. A mutex guards all shared state, and one condition variable
 * carries every wake-up. Each side records whether it sleeps, so the other notifies only then;
 * because those flags change under the lock, no wake-up is lost. The queue stops growing once
 * kAheadBytes of indices wait.
 */
#include "core/GifReaderThread.h"

#include <utility>

TGifReadAhead::TGifReadAhead(const std::uint8_t* bytes, std::size_t size, std::size_t skipped)
    : Bytes(bytes), Size(size), Decoder(bytes, size) {
  // With no open decoder no worker starts, and these flags make FrameCount give 0, Take give none
  // and Failed give true at once.
  if (Decoder.IsOpen())
    Worker = std::jthread([this, skipped](std::stop_token stop) { Run(stop, skipped); });
  else
    Counted = Finished = FailedRead = true;
}

TGifReadAhead::~TGifReadAhead() {
  if (!Worker.joinable()) return;
  // The stop request also wakes the worker's wait on Changed, because that wait takes the stop
  // token.
  Worker.request_stop();
  Worker.join();
}

void TGifReadAhead::Run(std::stop_token stop, std::size_t skipped) {
  {
    TGifDecoder counter(Bytes, Size);
    std::size_t count = 0;
    TGifStep step = TGifStep::Frame;
    while (!stop.stop_requested() && (step = counter.Next(nullptr)) == TGifStep::Frame) ++count;
    std::lock_guard guard(Lock);
    Counted = true;
    Count = step == TGifStep::End ? count : 0;
    Loop = counter.LoopCount();
    // A file that fails its walk fails its decoding too.
    if (Count == 0) Finished = FailedRead = true;
    if (TakerWaits) Changed.notify_all();
    if (Finished) return;
  }
  for (std::size_t i = 0; !stop.stop_requested(); ++i) {
    TGifFrame frame;
    const TGifStep step = Decoder.Next(i < skipped ? nullptr : &frame);
    // Skipped frames are passed by without taking the lock.
    if (step == TGifStep::Frame && i < skipped) continue;
    std::unique_lock guard(Lock);
    if (step != TGifStep::Frame) {
      Finished = true;
      FailedRead = step == TGifStep::Failed;
      if (TakerWaits) Changed.notify_all();
      return;
    }
    WorkerWaits = true;
    // One frame always fits, however large.
    const bool room = Changed.wait(guard, stop, [this] { return Ready.empty() || ReadyBytes < kAheadBytes; });
    WorkerWaits = false;
    if (!room) return;
    ReadyBytes += frame.Indices.size();
    Ready.push_back(std::move(frame));
    if (TakerWaits) Changed.notify_all();
  }
}

std::size_t TGifReadAhead::FrameCount() {
  std::unique_lock guard(Lock);
  TakerWaits = true;
  Changed.wait(guard, [this] { return Counted; });
  TakerWaits = false;
  return Count;
}

std::int32_t TGifReadAhead::LoopCount() {
  std::lock_guard guard(Lock);
  return Loop;
}

std::optional<TGifFrame> TGifReadAhead::Take() {
  std::unique_lock guard(Lock);
  TakerWaits = true;
  Changed.wait(guard, [this] { return !Ready.empty() || Finished; });
  TakerWaits = false;
  if (Ready.empty()) return std::nullopt;
  std::optional<TGifFrame> frame(std::move(Ready.front()));
  Ready.pop_front();
  ReadyBytes -= frame->Indices.size();
  if (WorkerWaits) Changed.notify_all();
  return frame;
}

bool TGifReadAhead::Failed() {
  std::lock_guard guard(Lock);
  return FailedRead;
}
