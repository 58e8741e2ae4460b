#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// What a download may take before it is given up.
struct TDownloadLimits {
  std::chrono::milliseconds ConnectTimeout{10000};
  // The whole transfer, redirects included.
  std::chrono::milliseconds TotalTimeout{60000};
  // A body larger than this is not kept.
  std::int64_t MaxBytes = std::int64_t{64} << 20;
  long MaxRedirects = 5;
};

// Fetches an http:// or https:// URL (following redirects to http and https
// only) into the file at path: the body goes into a new file beside path,
// which replaces path only once the whole body has arrived with a 2xx status.
// False on any failure (another scheme, no connection, an error status, a
// time-out, a body over the size limit, a disk error); no new file stays
// behind then, and a file already at path is left as it was.
bool DownloadUrlToFile(const std::string& url, const std::string& path);
bool DownloadUrlToFile(const std::string& url, const std::string& path, const TDownloadLimits& limits);
