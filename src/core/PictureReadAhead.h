#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/Img.h"

// Reads the pictures of a list of files on a worker thread, in order and a
// few files ahead of the one thread that takes them, so that decoding a file
// overlaps with whatever the taker does with the pictures before.
class TPictureReadAhead {
 public:
  // Reads path into picture; false when it cannot. Called on the worker
  // thread only, so it must touch nothing the taker uses.
  using TReader = std::function<bool(TImg& picture, const std::string& path)>;
  // How many pictures wait read at most.
  static constexpr std::size_t kAhead = 2;

  TPictureReadAhead(std::vector<std::string> paths, TReader reader);
  // Stops the worker after the file it is reading.
  ~TPictureReadAhead();
  TPictureReadAhead(const TPictureReadAhead&) = delete;
  TPictureReadAhead& operator=(const TPictureReadAhead&) = delete;

  // The next file's picture, waiting for it; null when that file could not
  // be read (the worker reads no further then) or every file was taken.
  std::unique_ptr<TImg> Take();

 private:
  void Run(std::stop_token stop);

  const std::vector<std::string> Paths;
  const TReader Reader;
  std::mutex Lock;
  std::condition_variable_any Changed;
  // Null entries are files that failed.
  std::deque<std::unique_ptr<TImg>> Ready;
  std::size_t Taken = 0;
  // Last, so that it is joined before the members it uses go.
  std::jthread Worker;
};
