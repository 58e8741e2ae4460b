/*
 * Turns clipboard bytes offered by other programs into a link and its title. text/x-moz-url bytes
 * are decoded from UTF-16LE or taken as UTF-8, and text/uri-list bytes are split into lines. Each
 * candidate is trimmed of blanks and accepted only as a scheme URI that fits kMaxLinkBytes and is
 * valid UTF-8 without blanks or control characters. The public functions return an empty string
 * for anything refused.
 */
#include "board/ClipboardLink.h"

#include <algorithm>
#include <cctype>

#include "platform/Utf8.h"

namespace {

// What a link part keeps of its target.
constexpr std::size_t kMaxLinkBytes = 8192;

// Decodes byte pairs little-endian, stopping at a NUL unit. A high surrogate followed by a low one
// joins, so D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Decoding also stops once the
// output passes kMaxLinkBytes, a length IsLink refuses anyway.
std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  const auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u == 0) break;
    char32_t code = u;
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      const char16_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, code);
    if (out.size() > kMaxLinkBytes) break;
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// A URI with a scheme ("letters:" then something), in UTF-8 without blanks
// or control characters, of a size a link part keeps.
bool IsLink(std::string_view text) {
  if (text.empty() || text.size() > kMaxLinkBytes) return false;
  const std::size_t colon = text.find(':');
  // Needs a scheme of at least one character before the colon and something after it, so ":x" and
  // "http:" fail.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // Bytes up to and including space are refused; bytes from 0x80 up pass here and are checked by
  // IsValidUtf8.
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }) &&
         IsValidUtf8(text);
}

// The bytes as UTF-8 text: UTF-16 when they hold NULs, as browsers write it.
std::string MozUrlText(std::string_view bytes) {
  return bytes.find('\0') != std::string_view::npos ? Utf16LeToUtf8(bytes) : std::string(bytes);
}

bool IsFileUri(std::string_view text) {
  constexpr std::string_view kFile = "file:";
  // The prefix is compared ignoring case, so "FILE:" also counts.
  return text.size() >= kFile.size() && std::equal(kFile.begin(), kFile.end(), text.begin(), [](char a, char b) {
           return a == std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::string LinkOfMozUrl(std::string_view bytes) {
  const std::string text = MozUrlText(bytes);
  const std::string_view line = Trimmed(std::string_view(text).substr(0, text.find('\n')));
  return IsLink(line) ? std::string(line) : std::string();
}

std::string TitleOfMozUrl(std::string_view bytes) {
  const std::string text = MozUrlText(bytes);
  const std::size_t end = text.find('\n');
  // Without a newline there is no second line, and so no title.
  if (end == std::string::npos) return {};
  std::string_view title = std::string_view(text).substr(end + 1);
  title = Trimmed(title.substr(0, title.find('\n')));
  const bool control = std::any_of(title.begin(), title.end(), [](char c) {
    return static_cast<unsigned char>(c) < ' ' || c == '\x7F';
  });
  return title.size() <= kMaxLinkBytes && !control && IsValidUtf8(title) ? std::string(title) : std::string();
}

std::string SingleLinkOfUriList(std::string_view bytes) {
  std::string_view found;
  int count = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view line = Trimmed(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    // Empty lines and "#" comment lines are skipped; a second URI refuses the whole list.
    if (line.empty() || line.front() == '#') continue;
    if (++count > 1) return {};
    found = line;
  }
  return count == 1 && IsLink(found) && !IsFileUri(found) ? std::string(found) : std::string();
}
