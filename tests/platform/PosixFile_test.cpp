#include "platform/PosixFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "support/TempDir.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

// The page cache tells a short file (zeros follow, no error) from a failed
// read (the error is kept for the save) by what ReadAt reports.
TEST(PositionedIo, ReadAtAnswersTheBytesThereAndTheErrorOfAFailedRead) {
  TTempFile file(TBytes{1, 2, 3, 4, 5});
  struct TCase {
    long long Count, Offset, Read;
    TBytes Bytes;
  } cases[] = {
      {3, 1, 3, {2, 3, 4}},
      {8, 2, 3, {3, 4, 5}},  // stops at the end of the file
      {4, 5, 0, {}},
      {4, 100, 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Offset);
    TBytes buffer(static_cast<std::size_t>(c.Count), 0xEE);
    int error = -1;
    ASSERT_EQ(ReadAt(file.Handle, buffer.data(), c.Count, c.Offset, &error), c.Read);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(TBytes(buffer.begin(), buffer.begin() + c.Read), c.Bytes);
  }

  TTempFile writeOnly(TBytes{1, 2, 3}, O_WRONLY);
  std::uint8_t byte = 0;
  int error = 0;
  EXPECT_EQ(ReadAt(writeOnly.Handle, &byte, 1, 0, &error), 0);
  EXPECT_EQ(error, EBADF);
}

TEST(PositionedIo, WriteAtWritesEverythingOrReportsTheError) {
  TTempFile file(TBytes{1, 2, 3});
  const TBytes more = {7, 8, 9, 10};
  int error = -1;
  ASSERT_TRUE(WriteAt(file.Handle, more.data(), 4, 2, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(file.Bytes(), (TBytes{1, 2, 7, 8, 9, 10}));

  TTempFile readOnly(TBytes{1, 2, 3}, O_RDONLY);
  EXPECT_FALSE(WriteAt(readOnly.Handle, more.data(), 4, 0, &error));
  EXPECT_EQ(error, EBADF);
  EXPECT_EQ(readOnly.Bytes(), (TBytes{1, 2, 3}));
}

}  // namespace
