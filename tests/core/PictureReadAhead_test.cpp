// Pictures read ahead of their taker: in the list's order however the
// readers finish, nothing far past a file that failed, and buffers given
// back read into again.

#include "core/PictureReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitUntil.h"

namespace {

std::vector<std::string> Files(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back(std::to_string(i));
  return paths;
}

// What the readers saw, shared with the worker threads.
struct TReads {
  std::mutex Lock;
  std::vector<int> Finished;
  std::vector<int> Started;
  bool Has(int file) {
    std::lock_guard guard(Lock);
    return std::find(Finished.begin(), Finished.end(), file) != Finished.end();
  }
};

TEST(PictureReadAhead, PicturesComeInTheListsOrderWhileLaterFilesAreReadSideBySide) {
  if (std::thread::hardware_concurrency() < 4) GTEST_SKIP() << "one reader on this machine";
  TReads reads;
  // The first file is slow: it is done only once the two after it are.
  TPictureReadAhead pictures(Files(6), [&](TImg& picture, const std::string& path) {
    const int file = std::stoi(path);
    if (file == 0) WaitUntil([&] { return reads.Has(1) && reads.Has(2); });
    picture.ResizeCanvas(file + 1, 1);
    std::lock_guard guard(reads.Lock);
    reads.Finished.push_back(file);
    return true;
  });
  for (int file = 0; file < 6; ++file) {
    const std::unique_ptr<TImg> picture = pictures.Take();
    ASSERT_NE(picture, nullptr) << file;
    EXPECT_EQ(picture->Width, file + 1);
  }
  EXPECT_EQ(pictures.Take(), nullptr);
  std::lock_guard guard(reads.Lock);
  ASSERT_EQ(reads.Finished.size(), 6u);
  EXPECT_NE(reads.Finished.front(), 0);
}

TEST(PictureReadAhead, AFailedFileEndsTheListAndFilesFarPastItAreNeverRead) {
  TReads reads;
  {
    TPictureReadAhead pictures(Files(12), [&](TImg& picture, const std::string& path) {
      const int file = std::stoi(path);
      {
        std::lock_guard guard(reads.Lock);
        reads.Started.push_back(file);
      }
      picture.ResizeCanvas(4, 4);
      return file != 1;
    });
    ASSERT_NE(pictures.Take(), nullptr);
    EXPECT_EQ(pictures.Take(), nullptr);
    EXPECT_EQ(pictures.Take(), nullptr);
  }
  // Taken the first, the readers were at most this far ahead of the taker.
  std::lock_guard guard(reads.Lock);
  EXPECT_LE(*std::max_element(reads.Started.begin(), reads.Started.end()),
            static_cast<int>(TPictureReadAhead::kAhead));
}

TEST(PictureReadAhead, AGivenBackPictureIsReadIntoAgainWithoutWhereItWasWritten) {
  constexpr int kFiles = 8;
  std::mutex lock;
  std::vector<int> started;
  std::vector<const std::uint32_t*> buffers;
  bool streamLeft = false;
  TPictureReadAhead pictures(Files(kFiles), [&](TImg& picture, const std::string& path) {
    {
      std::lock_guard guard(lock);
      started.push_back(std::stoi(path));
      // A new picture is 32 x 32; one of 8 x 8 was given back.
      if (picture.Width == 8) buffers.push_back(picture.Pixels);
      streamLeft = streamLeft || picture.RawStream;
    }
    if (picture.Width != 8) picture.ResizeCanvas(8, 8);
    return true;
  });
  const auto hasStarted = [&](int file) {
    std::lock_guard guard(lock);
    return std::find(started.begin(), started.end(), file) != started.end();
  };
  std::vector<const std::uint32_t*> givenBack;
  int stream = 0;
  const int ahead = static_cast<int>(TPictureReadAhead::kAhead);
  for (int file = 0; file < kFiles; ++file) {
    std::unique_ptr<TImg> picture = pictures.Take();
    ASSERT_NE(picture, nullptr);
    picture->RawStream = reinterpret_cast<TVFile*>(&stream);
    givenBack.push_back(picture->Pixels);
    pictures.GiveBack(std::move(picture));
    // A taker slower than the readers: the file this take let a reader start
    // on is under way before the next take.
    if (file + ahead < kFiles) {
      ASSERT_TRUE(WaitUntil([&] { return hasStarted(file + ahead); }));
    }
  }
  std::lock_guard guard(lock);
  // Each file from the one after the first such file on finds a buffer given
  // back and not yet read into (that first one may start before a picture is
  // given back).
  EXPECT_GE(buffers.size(), static_cast<std::size_t>(kFiles - ahead - 1));
  for (const std::uint32_t* buffer : buffers)
    EXPECT_NE(std::find(givenBack.begin(), givenBack.end(), buffer), givenBack.end());
  EXPECT_FALSE(streamLeft);
}

}  // namespace
