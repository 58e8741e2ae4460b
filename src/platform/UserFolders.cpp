#include "platform/UserFolders.h"

#include <cstdlib>
#include <fstream>

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string FolderFromUserDirs(const std::string& file, const std::string& key, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string prefix = key + "=\"";
  while (std::getline(in, line)) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t end = line.find('"', prefix.size());
    if (end == std::string::npos) return "";
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') return "";
    return value;
  }
  return "";
}

std::string UserFolder(const std::string& key, const std::string& fallback) {
  const std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::string folder = FolderFromUserDirs(config + "/user-dirs.dirs", key, home);
  if (folder.empty()) folder = home + "/" + fallback;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string UserDocumentsFolder() { return UserFolder("XDG_DOCUMENTS_DIR", "Documents"); }

std::string UserDesktopFolder() { return UserFolder("XDG_DESKTOP_DIR", "Desktop"); }
