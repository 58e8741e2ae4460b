/*
 * Derives save file names by string work alone: a default name stamped with the local time, the
 * extension of a dialog filter entry, and extension swaps. The file name is taken to start after
 * the last '/' or '\\', so a dot in a folder name is never read as the extension.
 */
#include "documents/SaveNames.h"

#include <cstdio>

#include "platform/PlainFileName.h"

namespace {

// Where the file name begins: after the last separator of either kind.
std::size_t FileNameStart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? 0 : slash + 1;
}

// The position of the extension's dot in the file name, or npos.
std::size_t ExtensionDot(const std::string& path) {
  const std::size_t start = FileNameStart(path);
  const std::size_t dot = path.rfind('.');
  // For a name starting with a dot, such as ".profile", the whole name counts as the extension.
  if (dot == std::string::npos || dot < start) return std::string::npos;
  return dot;
}

std::string Trim(const std::string& text) {
  std::size_t a = 0, b = text.size();
  while (a < b && static_cast<unsigned char>(text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(text[b - 1]) <= ' ') --b;
  return text.substr(a, b - a);
}

}  // namespace

std::string DefaultSaveName(const std::string& rootName, const std::tm& when) {
  char stamp[48];
  // Each field is taken modulo 100 so it prints as exactly two digits.
  std::snprintf(stamp, sizeof stamp, " %02d%02d_%02d%02d%02d", (when.tm_mon + 1) % 100, when.tm_mday % 100,
                when.tm_hour % 100, when.tm_min % 100, when.tm_sec % 100);
  return PlainFileName(rootName) + stamp;
}

std::string FilterDefaultExtension(const std::string& filter, int filterIndex) {
  // On "Text|*.txt;*.log|Board|*.jpeg", index 1 stops at the first '|' and gives ".txt", while
  // index 2 stops at the third and gives ".jpeg". An index past the last entry finds no dot and
  // gives empty.
  const long long k = static_cast<long long>(filterIndex) - 1;
  long long separators = 0;
  std::size_t i = 0;
  // The entry's patterns follow its 2k-th separator.
  for (; i < filter.size(); ++i) {
    if (filter[i] == '|') ++separators;
    if (separators > 2 * k) break;
  }
  const std::size_t dot = filter.find('.', i);
  if (dot == std::string::npos) return {};
  const std::size_t end = filter.find_first_of(";| ", dot);
  return Trim(filter.substr(dot, end == std::string::npos ? std::string::npos : end - dot));
}

std::string ChangeExtension(const std::string& path, const std::string& ext) {
  const std::size_t dot = ExtensionDot(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string LowerExtensionOf(const std::string& path) {
  const std::size_t dot = ExtensionDot(path);
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

std::string UpdateBoardPath(const std::string& programPath) {
  return ChangeExtension(programPath, "") + "_update.jpeg";
}
