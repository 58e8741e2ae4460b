/*
 * Fetches a web URL into a file: the scheme, path and limit are checked, a new file is created
 * beside the target, the web plugin's transfer entry pushes the body through a write callback that
 * enforces the size cap, and the file then moves into place or is discarded.
 */
#include "net/DownloadUrlToFile.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "media/MediaPlugins.h"
#include "net/WebTransfer.h"
#include "platform/SafeFile.h"

namespace {

bool HasWebScheme(std::string_view url) {
  const auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

// The body's way into the file beside the target; anything that cannot be
// written or would pass the limit ends the transfer.
struct TSink {
  int Handle = -1;
  std::int64_t MaxBytes = 0;
  std::int64_t Written = 0;
};

std::size_t WriteBody(const char* data, std::size_t bytes, void* user) {
  auto& sink = *static_cast<TSink*>(user);
  // A chunk that would pass the limit writes none of itself; with MaxBytes 0, any non-empty body
  // fails.
  if (static_cast<std::int64_t>(bytes) > sink.MaxBytes - sink.Written) return 0;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(sink.Handle, data + done, bytes - done);
    // A write interrupted by a signal is retried; any other failure or a zero-byte write ends the
    // transfer.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  sink.Written += static_cast<std::int64_t>(bytes);
  return bytes;
}

bool Transfer(const std::string& url, const TDownloadLimits& limits, TSink& sink) {
  auto transfer = reinterpret_cast<TWebTransferEntry>(LoadMediaPlugin(TMediaPlugin::Web));
  // No loaded plugin means no transfer.
  return transfer && transfer(url.c_str(), limits, WriteBody, &sink);
}

}  // namespace

bool DownloadUrlToFile(const std::string& url, const std::string& path) {
  return DownloadUrlToFile(url, path, TDownloadLimits{});
}

bool DownloadUrlToFile(const std::string& url, const std::string& path, const TDownloadLimits& limits) {
  if (!HasWebScheme(url) || path.empty() || limits.MaxBytes < 0) return false;
  TFileBeside file = CreateFileBeside(path);
  if (file.Handle < 0) return false;
  TSink sink{file.Handle, limits.MaxBytes, 0};
  if (!Transfer(url, limits, sink) || !MoveIntoPlace(file)) {
    DiscardFileBeside(file);
    return false;
  }
  return ::close(file.Handle) == 0;
}
