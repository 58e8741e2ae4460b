#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/Img.h"

// Reads the pictures of a list of files on a few worker threads, a few files
// ahead of the one thread that takes them in order, so that decoding the next
// files overlaps with whatever the taker does with the pictures before.
class TPictureReadAhead {
 public:
  // Reads path into picture; false when it cannot. Called on the worker
  // threads only, so it must touch nothing the taker uses. picture is a new
  // 32 x 32 one, or one given back whose buffer it may read into again (its
  // pixels are left from before).
  using TReader = std::function<bool(TImg& picture, const std::string& path)>;
  // How many pictures are read or being read ahead of the taker at most:
  // with the one the taker holds, the memory of four pictures.
  static constexpr std::size_t kAhead = 3;

  TPictureReadAhead(std::vector<std::string> paths, TReader reader);
  // Stops the workers after the files they are reading.
  ~TPictureReadAhead();
  TPictureReadAhead(const TPictureReadAhead&) = delete;
  TPictureReadAhead& operator=(const TPictureReadAhead&) = delete;

  // The next file's picture, waiting for it; null when that file could not
  // be read (no file after it is read then) or every file was taken.
  std::unique_ptr<TImg> Take();
  // A picture taken and no longer needed: a file still to be read is read
  // into its buffer, which is already in memory.
  void GiveBack(std::unique_ptr<TImg> picture);

 private:
  void Run(std::stop_token stop);
  // Whether a worker may start on the next file (under Lock).
  bool MayClaim() const;

  const std::vector<std::string> Paths;
  const TReader Reader;
  std::mutex Lock;
  std::condition_variable_any Changed;
  // A file's picture once read; null when it failed.
  std::vector<std::unique_ptr<TImg>> Pictures;
  std::vector<bool> Read;
  // The first file that failed (the list's size while none has).
  std::size_t FailedAt;
  std::size_t Claimed = 0;
  std::size_t Taken = 0;
  std::vector<std::unique_ptr<TImg>> Spares;
  // Last, so that they are joined before the members they use go.
  std::vector<std::jthread> Workers;
};
