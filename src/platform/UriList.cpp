#include "platform/UriList.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only text is folded to lower case, so prefix must be given in lower case, as "file:" and
// "localhost" are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (c != prefix[i]) return false;
  }
  return true;
}

// The path of a file: URI on this machine; empty when the line is not one.
std::string LocalPath(std::string_view uri) {
  if (!StartsWithNoCase(uri, "file:")) return {};
  uri.remove_prefix(5);
  if (uri.substr(0, 2) == "//") {
    uri.remove_prefix(2);
    const size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    const std::string_view host = uri.substr(0, slash);
    const bool local = host.empty() || (host.size() == 9 && StartsWithNoCase(host, "localhost"));
    if (!local) return {};
    uri.remove_prefix(slash);
  }
  if (uri.empty() || uri.front() != '/') return {};
  std::string path;
  path.reserve(uri.size());
  for (size_t i = 0; i < uri.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(uri[i]);
    // A URI writes control characters escaped, never as they are.
    if (c < 0x20 || c == 0x7F) return {};
    if (c != '%') {
      path += uri[i];
      continue;
    }
    // A "%" needs two more bytes, so "%4" at the end of the line rejects the whole URI rather than
    // keeping it as text.
    if (uri.size() - i < 3) return {};
    const int high = HexValue(uri[i + 1]);
    const int low = HexValue(uri[i + 2]);
    // Either case of hex is taken, so "%2f" and "%2F" both give "/". A pair that is not hex, or
    // %00, rejects the line.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return path;
}

}  // namespace

std::string PercentEncodePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out += c;
    } else {
      // Each byte outside the set becomes three characters in upper-case hex: a space gives "%20",
      // the byte 0xC3 gives "%C3".
      out += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
    }
  }
  return out;
}

std::string MakeUriList(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += "file://" + PercentEncodePath(path) + "\r\n";
  return list;
}

std::vector<std::string> ReadUriList(std::string_view bytes) {
  std::vector<std::string> paths;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // The last line needs no LF: npos consumes the rest, so the loop ends.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // One trailing CR is stripped, so both CR LF and LF alone end a line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::string path = LocalPath(line);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}
