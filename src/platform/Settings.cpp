/*
 * Stores named string values in one per-user text file. Every read parses the whole file; every
 * write reads it, changes or appends one entry, and writes the whole file back through
 * WriteFileSafely. Values are escaped on the way out and unescaped on the way in, so a value
 * cannot break its line. Parse keeps the file's order and one entry per name, which WriteSetting
 * keeps when it rewrites.
 */
#include "platform/Settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "platform/HexEscape.h"
#include "platform/SafeFile.h"

namespace {

// Far more than the few values the program keeps; a larger file is not ours.
constexpr std::int64_t kMaxSettingsBytes = 1 << 20;

using TEntries = std::vector<std::pair<std::string, std::string>>;

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as is a relative HOME; with neither usable the path is
  // empty and every read and write fails.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return std::string(home) + "/.config";
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Escape(const std::string& value) {
  std::string out;
  for (const char c : value) {
    const auto u = static_cast<unsigned char>(c);
    // Backslash, line feed and carriage return become two-character escapes that Unescape
    // reverses; other control characters and DEL go through AppendHexEscape.
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7F) {
      AppendHexEscape(out, u);
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end is kept as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == 'n') {
      out += '\n';
    } else if (next == 'r') {
      out += '\r';
    } else if (next == 'x' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      // Any other escaped character stands for itself, so a doubled backslash gives one backslash.
      out += next;
    }
  }
  return out;
}

// Lines that are not "name=value" with a valid name are skipped; of repeated
// names the last one counts.
TEntries Parse(const std::vector<std::uint8_t>& bytes) {
  TEntries entries;
  const std::string text(bytes.begin(), bytes.end());
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    // Only the first '=' splits, so a value may contain more; the "#" heading line has none and is
    // skipped.
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    if (!IsSettingName(name)) continue;
    std::string value = Unescape(line.substr(eq + 1));
    bool replaced = false;
    for (auto& entry : entries) {
      // A repeated name keeps its first position but takes the later value.
      if (entry.first == name) {
        entry.second = std::move(value);
        replaced = true;
        break;
      }
    }
    if (!replaced) entries.emplace_back(name, std::move(value));
  }
  return entries;
}

TEntries ReadEntries() {
  std::vector<std::uint8_t> bytes;
  const std::string path = SettingsFilePath();
  // A missing, unreadable or over-1 MiB file reads as no settings at all.
  if (path.empty() || !ReadWholeFile(path, bytes, kMaxSettingsBytes)) return {};
  return Parse(bytes);
}

bool MakeFolder(const std::string& folder) {
  // Made with mode 0700; on ENOENT the parent is made first and the folder tried again, recursing
  // up to the first ancestor that exists.
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  if (errno != ENOENT) return false;
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  return MakeFolder(folder.substr(0, slash)) && (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST);
}

}  // namespace

bool IsSettingName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string SettingsFilePath() {
  const std::string home = ConfigHome();
  return home.empty() ? std::string() : home + "/tarmola/settings.ini";
}

std::string ReadSetting(const std::string& name) {
  for (const auto& [key, value] : ReadEntries())
    if (key == name) return value;
  return {};
}

bool WriteSetting(const std::string& name, const std::string& value) {
  const std::string path = SettingsFilePath();
  if (!IsSettingName(name) || path.empty()) return false;
  TEntries entries = ReadEntries();
  bool found = false;
  for (auto& entry : entries) {
    if (entry.first == name) {
      entry.second = value;
      found = true;
    }
  }
  if (!found) entries.emplace_back(name, value);
  // Entries are written back in their read order after the heading line, a new name last.
  std::string text = "# Tarmola settings\n";
  for (const auto& [key, stored] : entries) text += key + "=" + Escape(stored) + "\n";
  if (!MakeFolder(path.substr(0, path.rfind('/')))) return false;
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  // When this fails the earlier file stays as it was.
  return WriteFileSafely(path, std::span<const std::uint8_t>(data, text.size()));
}
