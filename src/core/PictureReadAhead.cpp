#include "core/PictureReadAhead.h"

#include <exception>
#include <utility>

TPictureReadAhead::TPictureReadAhead(std::vector<std::string> paths, TReader reader)
    : Paths(std::move(paths)), Reader(std::move(reader)) {
  if (!Paths.empty()) Worker = std::jthread([this](std::stop_token stop) { Run(stop); });
}

TPictureReadAhead::~TPictureReadAhead() {
  if (!Worker.joinable()) return;
  Worker.request_stop();
  Worker.join();
}

void TPictureReadAhead::Run(std::stop_token stop) {
  for (const std::string& path : Paths) {
    {
      std::unique_lock guard(Lock);
      if (!Changed.wait(guard, stop, [this] { return Ready.size() < kAhead; })) return;
    }
    std::unique_ptr<TImg> picture;
    try {
      picture = std::make_unique<TImg>(32, 32);
      if (!Reader(*picture, path) || !picture->HasPixels()) picture.reset();
    } catch (const std::exception&) {
      // Out of memory for this picture: the file counts as unreadable.
      picture.reset();
    }
    const bool failed = !picture;
    {
      std::lock_guard guard(Lock);
      Ready.push_back(std::move(picture));
    }
    Changed.notify_all();
    if (failed || stop.stop_requested()) return;
  }
}

std::unique_ptr<TImg> TPictureReadAhead::Take() {
  std::unique_lock guard(Lock);
  if (Taken >= Paths.size()) return nullptr;
  Changed.wait(guard, [this] { return !Ready.empty(); });
  std::unique_ptr<TImg> picture = std::move(Ready.front());
  Ready.pop_front();
  ++Taken;
  if (!picture) Taken = Paths.size();
  guard.unlock();
  Changed.notify_all();
  return picture;
}
