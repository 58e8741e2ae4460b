/*
 * Workers claim file indexes in order under Lock, at most kAhead past Taken. They read each file
 * outside the lock and publish it in Pictures and Read. Take waits for the next Read flag and
 * moves that picture out. A failure lowers FailedAt, past which nothing more is claimed, and its
 * null ends Take. Changed is notified after every change so that both sides recheck.
 */
#include "core/PictureReadAhead.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// One thread is left to the taker.
std::size_t WorkerCount(std::size_t files) {
  // hardware_concurrency may give 0; with at least 2, cores - 1 is at least 1. For 8 cores and 10
  // files this is min(3, 7, 10) = 3 workers; with no files there are none.
  const std::size_t cores = std::max(2u, std::thread::hardware_concurrency());
  return std::min({TPictureReadAhead::kAhead, cores - 1, files});
}

}  // namespace

TPictureReadAhead::TPictureReadAhead(std::vector<std::string> paths, TReader reader)
    : Paths(std::move(paths)), Reader(std::move(reader)), Pictures(Paths.size()), Read(Paths.size(), false),
      FailedAt(Paths.size()) {
  const std::size_t workers = WorkerCount(Paths.size());
  Workers.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i)
    Workers.emplace_back([this](std::stop_token stop) { Run(stop); });
}

TPictureReadAhead::~TPictureReadAhead() {
  // Every stop is requested before any join, so all waiting workers wake from Changed together.
  for (std::jthread& worker : Workers) worker.request_stop();
  for (std::jthread& worker : Workers) worker.join();
}

// With Taken 0, indexes 0, 1 and 2 may be claimed; index 3 waits until the first picture is taken.
bool TPictureReadAhead::MayClaim() const { return Claimed < Taken + kAhead; }

void TPictureReadAhead::Run(std::stop_token stop) {
  for (;;) {
    std::size_t index = 0;
    std::unique_ptr<TImg> picture;
    {
      std::unique_lock guard(Lock);
      const auto nothingLeft = [this] { return Claimed >= FailedAt; };
      Changed.wait(guard, stop, [&] { return nothingLeft() || MayClaim(); });
      if (stop.stop_requested() || nothingLeft()) return;
      index = Claimed++;
      if (!Spares.empty()) {
        picture = std::move(Spares.back());
        Spares.pop_back();
      }
    }
    try {
      if (!picture) picture = std::make_unique<TImg>(32, 32);
      // Reading happens outside the lock so that other workers and the taker go on meanwhile; a
      // picture read without pixels counts as a failure.
      if (!Reader(*picture, Paths[index]) || !picture->HasPixels()) picture.reset();
    } catch (const std::exception&) {
      // Out of memory for this picture: the file counts as unreadable.
      picture.reset();
    }
    {
      std::lock_guard guard(Lock);
      // Workers finish out of order: if index 5 fails and then 4 does, FailedAt ends at 4.
      if (!picture) FailedAt = std::min(FailedAt, index);
      Pictures[index] = std::move(picture);
      Read[index] = true;
    }
    Changed.notify_all();
  }
}

std::unique_ptr<TImg> TPictureReadAhead::Take() {
  std::unique_lock guard(Lock);
  if (Taken >= Paths.size()) return nullptr;
  const std::size_t index = Taken;
  Changed.wait(guard, [&] { return Read[index]; });
  std::unique_ptr<TImg> picture = std::move(Pictures[index]);
  // A null picture sets Taken to the list size, so every later call returns null at once.
  Taken = picture ? Taken + 1 : Paths.size();
  guard.unlock();
  Changed.notify_all();
  return picture;
}

void TPictureReadAhead::GiveBack(std::unique_ptr<TImg> picture) {
  if (!picture) return;
  // What the taker did with it (the stream it was written to) is not the
  // reader's.
  picture->RawStream = nullptr;
  picture->Quality = 0;
  std::lock_guard guard(Lock);
  // Spares are kept only while files remain to be claimed.
  if (Claimed < FailedAt && Spares.size() < kAhead) Spares.push_back(std::move(picture));
}
