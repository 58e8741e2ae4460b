/*
 * Makes folders and files named by mkdtemp and mkstemp under TempFolder and removes them in the
 * destructors; failures are reported through gtest rather than thrown.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string TempFolder() {
  const char* dir = getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return dir && *dir ? dir : "/tmp";
}

TTempDir::TTempDir() {
  std::string pattern = TempFolder() + "/tarmola_testXXXXXX";
  // mkdtemp fills in the XXXXXX in place; on failure Path stays empty, so the destructor removes
  // nothing.
  if (mkdtemp(pattern.data())) {
    Path = pattern;
  } else {
    ADD_FAILURE() << "cannot make a folder like " << pattern;
  }
}

TTempDir::~TTempDir() {
  if (Path.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(Path, error);
  EXPECT_FALSE(error) << "cannot remove " << Path << ": " << error.message();
}

TTempFile::TTempFile(const std::vector<std::uint8_t>& content, int flags) {
  Path = TempFolder() + "/tarmola_fileXXXXXX";
  int fd = mkstemp(Path.data());
  EXPECT_GE(fd, 0);
  if (!content.empty()) {
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  }
  close(fd);
  // Reopened with the test's flags, so Handle may be read-only even though the content was written
  // through a writable descriptor.
  Handle = open(Path.c_str(), flags);
  EXPECT_GE(Handle, 0);
}

TTempFile::~TTempFile() {
  close(Handle);
  unlink(Path.c_str());
}

std::size_t TTempFile::Size() const {
  struct stat st {};
  fstat(Handle, &st);
  return static_cast<std::size_t>(st.st_size);
}

std::vector<std::uint8_t> TTempFile::Bytes() const {
  std::vector<std::uint8_t> out(Size());
  // Its own descriptor and pread leave Handle's offset where the test put it.
  int fd = open(Path.c_str(), O_RDONLY);
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t got = pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  return out;
}
