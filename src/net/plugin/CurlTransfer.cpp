#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "net/WebTransfer.h"

namespace {

constexpr const char* kAllowedSchemes = "http,https";
// Pages first, anything else after them.
constexpr const char* kAccept = "Accept: text/html, */*";

struct TBody {
  TWebBodySink Write;
  void* Sink;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  const auto& body = *static_cast<const TBody*>(user);
  return body.Write(data, size * count, body.Sink);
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

}  // namespace

extern "C" __attribute__((visibility("default"))) bool TarmolaWebTransfer(const char* url,
                                                                          const TDownloadLimits& limits,
                                                                          TWebBodySink write, void* sink) {
  InitCurlOnce();
  const std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
  if (!curl) return false;
  CURL* c = curl.get();
  const std::unique_ptr<curl_slist, TCurlListFree> headers(curl_slist_append(nullptr, kAccept));
  if (!headers) return false;
  TBody body{write, sink};
  const bool set =
      curl_easy_setopt(c, CURLOPT_URL, url) == CURLE_OK &&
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
      curl_easy_setopt(c, CURLOPT_WRITEDATA, &body) == CURLE_OK;
  if (!set || curl_easy_perform(c) != CURLE_OK) return false;
  long status = 0;
  // A 304 or a redirect without a target ends "successfully" in libcurl's
  // eyes, but it brought no body.
  return curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 && status < 300;
}
