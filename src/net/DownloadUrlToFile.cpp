#include "net/DownloadUrlToFile.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/SafeFile.h"

namespace {

constexpr const char* kAllowedSchemes = "http,https";
// Pages first, anything else after them.
constexpr const char* kAccept = "Accept: text/html, */*";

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

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<TSink*>(user);
  const std::size_t bytes = size * count;
  if (static_cast<std::int64_t>(bytes) > sink.MaxBytes - sink.Written) return 0;
  std::size_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(sink.Handle, data + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    done += static_cast<std::size_t>(n);
  }
  sink.Written += static_cast<std::int64_t>(bytes);
  return bytes;
}

// libcurl's global state is made once, before the first transfer of any thread.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

struct TCurlListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool Transfer(const std::string& url, const TDownloadLimits& limits, TSink& sink) {
  InitCurlOnce();
  const std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
  if (!curl) return false;
  CURL* c = curl.get();
  const std::unique_ptr<curl_slist, TCurlListFree> headers(curl_slist_append(nullptr, kAccept));
  if (!headers) return false;
  const bool set =
      curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, kAllowedSchemes) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedSchemes) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits.MaxRedirects) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.ConnectTimeout.count())) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.TotalTimeout.count())) == CURLE_OK &&
      // Time-outs by alarm signals would disturb the rest of the program.
      curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK &&
      // Cookies a server sets on the way (a redirect to a login check, say)
      // go back to it; they live only for this one transfer.
      curl_easy_setopt(c, CURLOPT_COOKIEFILE, "") == CURLE_OK &&
      // Straight to the server, whatever proxy the environment names.
      curl_easy_setopt(c, CURLOPT_NOPROXY, "*") == CURLE_OK &&
      // A server that announces an oversized body is not even listened to.
      curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBytes)) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody) == CURLE_OK &&
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (!set || curl_easy_perform(c) != CURLE_OK) return false;
  long status = 0;
  // A 304 or a redirect without a target ends "successfully" in libcurl's
  // eyes, but it brought no body.
  return curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 && status < 300;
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
