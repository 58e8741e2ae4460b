/*
 * Works out why a file named to be opened gave no board, and words the reason for the user.
 * WhyUnusable checks the name with stat first (missing, folder, device), then opens the file and
 * reads one byte. A file with content is Damaged when its first 160 KB hold the board tag or
 * CarriesAppendedBoard finds a board, and NotABoard otherwise. The message functions join the
 * path, the reason text from kReasons and "\r" line breaks.
 */
#include "storage/UnusableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/PictureLimit.h"
#include "platform/PosixFile.h"
#include "storage/ExeLayout.h"

namespace {

// Every board form carries the tag near its start: at the header of a native
// file, in the filler behind the picture of a JPEG board (or, in the older
// form, in the first segment). A picture or a text does not.
constexpr std::string_view kBoardTag = "Brisolune";
// A file shorter than this is searched only over the bytes ReadAt returned.
constexpr long long kTagSearchBytes = 160 * 1024;

// What the user is told of each reason.
constexpr std::pair<TUnusableFile, const char*> kReasons[] = {
    {TUnusableFile::NotFound, "ﾌｧｲﾙが見つかりません。"},
    {TUnusableFile::Folder, "ﾌｧｲﾙではなくﾌｫﾙﾀﾞです。"},
    {TUnusableFile::NotAFile, "ﾃﾞｰﾀを保存したﾌｧｲﾙではありません(装置などです)。"},
    {TUnusableFile::NoPermission, "ﾌｧｲﾙを読む権限がありません。"},
    {TUnusableFile::CannotRead, "ﾌｧｲﾙの読み込み中にｴﾗｰが発生しました。"},
    {TUnusableFile::NotABoard, "ﾎﾞｰﾄﾞのﾌｧｲﾙでも、読み込める画像でもありません。"},
    {TUnusableFile::Damaged, "ﾎﾞｰﾄﾞのﾌｧｲﾙが壊れていて、読み込めません。"},
};

}  // namespace

bool CarriesBoardTag(int fd) {
  std::vector<char> head(static_cast<std::size_t>(kTagSearchBytes));
  const long long got = ReadAt(fd, head.data(), kTagSearchBytes, 0);
  if (got <= 0) return false;
  const std::string_view bytes(head.data(), static_cast<std::size_t>(got));
  return bytes.find(kBoardTag) != std::string_view::npos;
}

TUnusableFile WhyUnusable(const std::string& path) {
  // An empty path skips stat and counts as NotFound; ENOENT or ENOTDIR mean no such name, and any
  // other stat failure is CannotRead.
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR || path.empty() ? TUnusableFile::NotFound : TUnusableFile::CannotRead;
  if (S_ISDIR(st.st_mode)) return TUnusableFile::Folder;
  if (!S_ISREG(st.st_mode)) return TUnusableFile::NotAFile;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM ? TUnusableFile::NoPermission : TUnusableFile::CannotRead;
  char probe = 0;
  // The one-byte probe tells a read error (-1) and an empty file (0) apart from content; the tag
  // is searched only after a byte was read.
  const long long first = ReadAt(fd, &probe, 1, 0);
  const bool board = first == 1 && CarriesBoardTag(fd);
  // Closed before any result is returned, so no path leaks the handle.
  close(fd);
  if (first < 0) return TUnusableFile::CannotRead;
  if (first == 0) return TUnusableFile::NotABoard;
  return board || CarriesAppendedBoard(path) ? TUnusableFile::Damaged : TUnusableFile::NotABoard;
}

bool NamesNoDataFile(const std::string& path) {
  struct stat st {};
  // A missing name or a failed stat answers false, as do files and folders.
  return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
}

std::string CannotOpenFileMessage(const std::string& path, TUnusableFile why) {
  return "ﾌｧｲﾙ " + path + " が開けません。\r" + UnusableFileReason(why);
}

std::string UnusableFileReason(TUnusableFile why) {
  for (const auto& [reason, text] : kReasons)
    if (reason == why) return text;
  // A reason missing from kReasons gives an empty text.
  return {};
}

std::string PictureTooLargeReason() {
  return "画像が大きすぎます(縦横 " + std::to_string(kMaxPictureSide) + " ﾋﾟｸｾﾙまで)。";
}

std::string UnusableFileMessage(const std::string& path, TUnusableFile why) {
  return "ﾌｧｲﾙ " + path + " を開けません。\r\r" + UnusableFileReason(why) +
         "\r新しいﾎﾞｰﾄﾞで始めます。元のﾌｧｲﾙは変更しません。";
}
