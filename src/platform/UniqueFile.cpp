#include "platform/UniqueFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Enough for every save of a classroom day; a folder holding more of one
// name is not one to keep guessing in.
constexpr int kMaxNumber = 10000;

// Where the extension of the file name begins (its end when it has none); a
// dot that begins the file name or lies in a folder name is no extension.
std::size_t ExtensionAt(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos || dot <= nameStart ? path.size() : dot;
}

// "name.ext" -> "name (n).ext".
std::string Numbered(const std::string& path, int n) {
  const std::size_t dot = ExtensionAt(path);
  return path.substr(0, dot) + " (" + std::to_string(n) + ")" + path.substr(dot);
}

bool CreateExclusively(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

std::string CreateUniqueFile(const std::string& path) {
  if (path.empty()) return {};
  if (CreateExclusively(path)) return path;
  for (int n = 2; errno == EEXIST && n <= kMaxNumber; ++n) {
    const std::string candidate = Numbered(path, n);
    if (CreateExclusively(candidate)) return candidate;
  }
  return {};
}

std::string SaveTimeText(const std::tm& when) {
  char text[96];
  std::snprintf(text, sizeof text, "%d月%d日%02d時%02d分%02d秒", when.tm_mon + 1, when.tm_mday, when.tm_hour,
                when.tm_min, when.tm_sec);
  return text;
}

std::string DatedFileName(const std::string& path, const std::tm& when) {
  const std::size_t dot = ExtensionAt(path);
  return path.substr(0, dot) + " " + SaveTimeText(when) + path.substr(dot);
}
