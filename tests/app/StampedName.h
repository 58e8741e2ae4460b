#pragma once

#include <cctype>
#include <string>

// Whether name is stem, "_MMDD_hhmmss" and ".jpeg": the name a part dragged
// out of the window leaves in the mail folder.
inline bool IsStampedJpegName(const std::string& name, const std::string& stem) {
  const std::string pattern = stem + "_0000_000000.jpeg";
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool digit = i >= stem.size() && pattern[i] == '0';
    if (digit ? !std::isdigit(static_cast<unsigned char>(name[i])) : name[i] != pattern[i]) return false;
  }
  return true;
}
